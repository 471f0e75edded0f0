// Menus on a real X display: while a menu is open it has the keyboard,
// and once it closes (an item chosen, Escape, a menu field's pop-up) the
// window it was opened from has it again, so that typing goes on in the
// window's text field. A click in a window gives that window the keyboard.

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include "XDisplay.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32 kNew = 'NWLS';
constexpr uint32 kSave = 'SVLS';
constexpr uint32 kDeep = 'DEEP';

// Notes the commands its menus send it.
class CommandWindow : public BWindow {
public:
	CommandWindow(BRect frame, const char* title)
		:
		BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kNew || message->what == kSave || message->what == kDeep) {
			std::lock_guard<std::mutex> lock(fLock);
			fCommands.push_back(message->what);
			return;
		}
		BWindow::MessageReceived(message);
	}

	std::vector<uint32> Commands()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fCommands;
	}

private:
	std::mutex fLock;
	std::vector<uint32> fCommands;
};

// As the program's main window: a menu bar, a folder field and a bit
// rate field; the folder field has the focus when a test starts.
class MenuFocus : public testing::Test {
protected:
	void SetUp() override
	{
		if (!PrepareDisplay())
			GTEST_SKIP() << "needs an X display and xdotool";
		unsetenv("PENDREL_DISPLAY");

		fWindow = new CommandWindow(BRect(140, 130, 479, 279), kTitle);
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar");
		BMenu* list = new BMenu("Lista");
		list->AddItem(new BMenuItem("Nuova", new BMessage(kNew)));
		list->AddItem(new BMenuItem("Salva...", new BMessage(kSave)));
		BMenu* more = new BMenu("Altro");
		more->AddItem(new BMenuItem("Profondo", new BMessage(kDeep)));
		list->AddItem(more);
		bar->AddItem(list);
		fWindow->AddChild(bar);
		BRect rest = fWindow->Bounds();
		rest.top = bar->Frame().bottom + 1;
		BView* back = new BView(rest, "BackView", B_FOLLOW_ALL_SIDES, 0);
		back->SetViewColor(216, 216, 216);
		fWindow->AddChild(back);
		fFolder = new BTextControl(BRect(10, 10, 320, 30), "OutputDirText", "Cartella:", "",
			nullptr);
		back->AddChild(fFolder);
		fRates = new BPopUpMenu("BitRate");
		for (const char* label : {"Default", "32 kbps", "64 kbps", "128 kbps"})
			fRates->AddItem(new BMenuItem(label, nullptr));
		fRates->ItemAt(0)->SetMarked(true);
		BMenuField* rateField = new BMenuField(BRect(10, 50, 320, 70), "BitRateField",
			"Bit rate:", fRates);
		back->AddChild(rateField);
		fWindow->Show();

		fId = FindWindow(kTitle);
		ASSERT_FALSE(fId.empty());
		ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", fId}).status, 0);
		fWindow->Lock();
		fBarTitle = CenterInWindow(bar);
		fBarTitle.x = (bar->ItemAt(0)->Frame().left + bar->ItemAt(0)->Frame().right) / 2;
		fFolderBox = CenterInWindow(fFolder->TextView());
		fRateBox = CenterInWindow(rateField->MenuBar());
		fWindow->Unlock();
		Click(fFolderBox);
		ASSERT_TRUE(WaitFor([&] {
			fWindow->Lock();
			bool focused = fWindow->CurrentFocus() == fFolder->TextView();
			fWindow->Unlock();
			return focused;
		}));
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	BPoint CenterInWindow(BView* view)
	{
		BRect frame = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	}

	// A click at a point of the window, in its coordinates.
	void Click(BPoint where)
	{
		ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", fId,
			std::to_string(int(where.x)), std::to_string(int(where.y)), "click", "1"}).status, 0);
	}

	void Keys(const std::vector<std::string>& keys)
	{
		std::vector<std::string> command = {"xdotool", "key", "--delay", "50"};
		command.insert(command.end(), keys.begin(), keys.end());
		ASSERT_EQ(RunProgram(command).status, 0);
	}

	// The X window with the keyboard focus, or "" when none has it.
	static std::string FocusedWindow()
	{
		Outcome focus = RunProgram({"xdotool", "getwindowfocus"});
		if (focus.status != 0)
			return "";
		return focus.out.substr(0, focus.out.find('\n'));
	}

	static bool MenuHasFocus()
	{
		Outcome name = RunProgram({"xdotool", "getwindowfocus", "getwindowname"});
		return name.status == 0 && name.out == "menu\n";
	}

	// The window has the keyboard back, and what is typed lands in the
	// folder field.
	void ExpectTypingReachesTheFolder(const char* folder)
	{
		std::string focused;
		EXPECT_TRUE(WaitFor([&] { return (focused = FocusedWindow()) == fId; }))
			<< "focus on \"" << focused << "\", not the window " << fId;
		fWindow->Lock();
		fFolder->SetText("");
		fWindow->Unlock();
		ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "20", folder}).status, 0);
		std::string typed;
		EXPECT_TRUE(WaitFor([&] {
			fWindow->Lock();
			typed = fFolder->Text();
			fWindow->Unlock();
			return typed == folder;
		})) << "the folder field holds \"" << typed << "\"";
	}

	std::string MarkedRate()
	{
		fWindow->Lock();
		BMenuItem* marked = fRates->FindMarked();
		std::string label = marked != nullptr ? marked->Label() : "";
		fWindow->Unlock();
		return label;
	}

	static constexpr const char* kTitle = "Pendrel prova menu";
	CommandWindow* fWindow = nullptr;
	BTextControl* fFolder = nullptr;
	BPopUpMenu* fRates = nullptr;
	std::string fId;
	BPoint fBarTitle;
	BPoint fFolderBox;
	BPoint fRateBox;
};

}

TEST_F(MenuFocus, ChoosingAnItemWithTheKeysGivesTheKeyboardBackToTheWindow)
{
	// An item of the menu, and one of a submenu: two menus close at once.
	struct Case {
		std::vector<std::string> keys;
		uint32 command;
		const char* folder;
	};
	for (const Case& choice : {Case{{"Down", "Down", "Return"}, kSave, "musica"},
			Case{{"Down", "Down", "Down", "Right", "Return"}, kDeep, "nastri"}}) {
		SCOPED_TRACE(choice.folder);
		size_t before = fWindow->Commands().size();
		Click(fBarTitle);
		ASSERT_TRUE(WaitFor(MenuHasFocus)) << "the open menu should have the keyboard";
		Keys(choice.keys);
		ASSERT_TRUE(WaitFor([&] { return fWindow->Commands().size() > before; }));
		EXPECT_EQ(fWindow->Commands().back(), choice.command);
		ExpectTypingReachesTheFolder(choice.folder);
	}
}

TEST_F(MenuFocus, EscapeGivesTheKeyboardBackToTheWindow)
{
	Click(fBarTitle);
	ASSERT_TRUE(WaitFor(MenuHasFocus)) << "the open menu should have the keyboard";
	Keys({"Down", "Escape"});
	ExpectTypingReachesTheFolder("dischi");
	EXPECT_TRUE(fWindow->Commands().empty());
}

TEST_F(MenuFocus, AMenuFieldsPopUpGivesTheKeyboardBackToTheWindow)
{
	Click(fRateBox);
	ASSERT_TRUE(WaitFor(MenuHasFocus)) << "the open pop-up should have the keyboard";
	Keys({"Down", "Down", "Return"});
	ASSERT_TRUE(WaitFor([&] { return MarkedRate() == "32 kbps"; })) << MarkedRate();
	ExpectTypingReachesTheFolder("brani");
}

TEST_F(MenuFocus, AClickGivesAWindowTheKeyboard)
{
	// Another window of the program takes the keyboard, the way a newly
	// shown one does.
	const char* otherTitle = "Pendrel prova altra finestra";
	BWindow* other = new BWindow(BRect(600, 130, 799, 229), otherTitle, B_TITLED_WINDOW,
		B_NOT_RESIZABLE);
	other->AddChild(new BView(other->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0));
	other->Show();
	std::string otherId = FindWindow(otherTitle);
	ASSERT_FALSE(otherId.empty());
	ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", otherId}).status, 0);

	Click(fFolderBox);
	ExpectTypingReachesTheFolder("cartella");
	// Also after a menu: the click still hands the keyboard over.
	Click(fBarTitle);
	ASSERT_TRUE(WaitFor(MenuHasFocus));
	Keys({"Escape"});
	ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", otherId}).status, 0);
	Click(fFolderBox);
	ExpectTypingReachesTheFolder("ancora");

	other->Lock();
	other->Quit();
}
