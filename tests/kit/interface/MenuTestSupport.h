#pragma once

// A window with a menu bar ("Lista", "?", "Altro" with a submenu and a
// disabled item), two menu fields and a view that notes clicks, for the
// menu tests; and a log that every target writes to, whatever its thread.

#include <AppDefs.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// What reached which target, in order.
class MessageLog {
public:
	struct Entry {
		std::string target;
		uint32 what;
		int32 index; // the "index" field, -1 without one
	};

	void Add(const char* target, const BMessage* message)
	{
		int32 index = -1;
		message->FindInt32("index", &index);
		std::lock_guard<std::mutex> guard(fLock);
		fEntries.push_back({target, message->what, index});
	}

	std::vector<Entry> Entries() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fEntries;
	}

	size_t Count() const { return Entries().size(); }

	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEntries.clear();
	}

private:
	mutable std::mutex fLock;
	std::vector<Entry> fEntries;
};

inline MessageLog gLog;

// The commands a person can choose, as the main window of the program
// has them.
enum : uint32 {
	kNew = 'NWLS',
	kSave = 'SVLS',
	kOpen = 'OPLS',
	kClose = 'CLOS',
	kReadme = 'READ',
	kDeep = 'DEEP',
	kOff = 'OFF!',
	kMode = 'MODE'
};

class LoggingWindow : public BWindow {
public:
	explicit LoggingWindow(BRect frame)
		:
		BWindow(frame, "Menus", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kNew: case kSave: case kOpen: case kClose: case kReadme:
			case kDeep: case kOff: case kMode: case B_ABOUT_REQUESTED:
				gLog.Add("window", message);
				return;
			default:
				break;
		}
		BWindow::MessageReceived(message);
	}
};

// Another looper, for an item aimed somewhere other than its window.
class LoggingLooper : public BLooper {
public:
	LoggingLooper() : BLooper("other target") {}
	void MessageReceived(BMessage* message) override { gLog.Add("looper", message); }
};

// Notes the mouse-downs that reach it. Read with the window locked.
class ClickCounter : public BView {
public:
	explicit ClickCounter(BRect frame)
		:
		BView(frame, "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}
	void MouseDown(BPoint) override { fDowns++; }
	int32 fDowns = 0;
};

struct MenuWindowParts {
	LoggingWindow* window = nullptr;
	BMenuBar* bar = nullptr;
	BMenu* lista = nullptr;
	BMenu* help = nullptr;
	BMenu* more = nullptr;
	BMenu* deeper = nullptr;
	BMenuItem* about = nullptr;
	ClickCounter* back = nullptr;
	BPopUpMenu* bitRates = nullptr;
	BMenuField* bitRateField = nullptr;
	BPopUpMenu* modes = nullptr;
	BMenuField* modeField = nullptr;
};

// Builds the window (not shown). The about item's target is `aboutTarget`
// when given; otherwise it keeps the window.
inline MenuWindowParts
BuildMenuWindow(BHandler* aboutTarget)
{
	MenuWindowParts parts;
	parts.window = new LoggingWindow(BRect(100, 100, 540, 380));

	parts.bar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar");
	parts.lista = new BMenu("Lista");
	parts.lista->AddItem(new BMenuItem("Nuova", new BMessage(kNew)));
	parts.lista->AddItem(new BMenuItem("Salva...", new BMessage(kSave)));
	parts.lista->AddItem(new BMenuItem("Apri...", new BMessage(kOpen)));
	parts.lista->AddSeparatorItem();
	parts.lista->AddItem(new BMenuItem("Esci", new BMessage(kClose)));
	parts.bar->AddItem(parts.lista);

	parts.help = new BMenu("?");
	parts.help->AddItem(new BMenuItem("Leggimi", new BMessage(kReadme)));
	parts.help->AddSeparatorItem();
	parts.about = new BMenuItem("Informazioni su...", new BMessage(B_ABOUT_REQUESTED));
	if (aboutTarget != nullptr)
		parts.about->SetTarget(aboutTarget);
	parts.help->AddItem(parts.about);
	parts.bar->AddItem(parts.help);

	parts.more = new BMenu("Altro");
	parts.deeper = new BMenu("Sotto");
	parts.deeper->AddItem(new BMenuItem("Profondo", new BMessage(kDeep)));
	parts.more->AddItem(parts.deeper);
	BMenuItem* off = new BMenuItem("Spento", new BMessage(kOff));
	off->SetEnabled(false);
	parts.more->AddItem(off);
	parts.bar->AddItem(parts.more);
	parts.window->AddChild(parts.bar);

	BRect rest = parts.window->Bounds();
	rest.top = parts.bar->Frame().bottom + 1;
	parts.back = new ClickCounter(rest);
	parts.window->AddChild(parts.back);

	// As the options page builds its bit rates: no messages, radio mode,
	// the label from the marked item.
	parts.bitRates = new BPopUpMenu("BitRate");
	BMenuItem* standard = new BMenuItem("Default", nullptr);
	parts.bitRates->AddItem(standard);
	parts.bitRates->AddSeparatorItem();
	for (int rate : {32, 64, 128, 160, 320}) {
		std::string label = std::to_string(rate) + " kbps";
		parts.bitRates->AddItem(new BMenuItem(label.c_str(), nullptr));
	}
	standard->SetMarked(true);
	parts.bitRates->SetTriggersEnabled(false);
	parts.bitRateField = new BMenuField(BRect(10, 10, 300, 30), "BitRateField", "Bit rate:",
		parts.bitRates);
	parts.bitRateField->SetDivider(117);
	parts.bitRateField->ResizeToPreferred();
	parts.back->AddChild(parts.bitRateField);

	// Items that carry a message as well as a mark.
	parts.modes = new BPopUpMenu("Mode");
	for (const char* label : {"Monofonico", "Stereo", "Joint stereo"})
		parts.modes->AddItem(new BMenuItem(label, new BMessage(kMode)));
	parts.modes->ItemAt(0)->SetMarked(true);
	parts.modeField = new BMenuField(BRect(10, 40, 300, 60), "ModeField", "Modalità:",
		parts.modes);
	parts.modeField->SetDivider(117);
	parts.modeField->ResizeToPreferred();
	parts.back->AddChild(parts.modeField);
	return parts;
}

// Runs the function with the window locked.
template<typename Function>
void
Locked(BWindow* window, Function function)
{
	ASSERT_TRUE(window->Lock());
	function();
	window->Unlock();
}

// Quits the window from the test's thread.
inline void
QuitWindow(BWindow* window)
{
	if (window->Lock())
		window->Quit();
}

// A test of the menu window, its about item aimed at a looper of the
// test's own. SetUp() builds the window and leaves it hidden: a test's
// own SetUp() adds what it needs and then calls ShowWindow().
class MenuWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Each test counts its own messages, whichever ran before it in
		// this process.
		gLog.Clear();
		fOther = new LoggingLooper();
		fOther->Run();
		fParts = BuildMenuWindow(fOther);
		fWindow = fParts.window;
	}

	void ShowWindow()
	{
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	void TearDown() override
	{
		QuitWindow(fWindow);
		if (fOther->Lock())
			fOther->Quit();
		// A pop-up that a choice just closed may still be quitting on its
		// own thread; the process must not end under it.
		EXPECT_TRUE(fRobot.WaitLoopersGone());
	}

	Robot fRobot;
	LoggingLooper* fOther = nullptr;
	MenuWindowParts fParts;
	LoggingWindow* fWindow = nullptr;
};
