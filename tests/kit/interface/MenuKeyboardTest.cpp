// The menus without the mouse: F10 opens the bar's first menu and the keys
// walk it, and an item's shortcut invokes it from anywhere in its window.

#include "MenuTestSupport.h"

#include <TextControl.h>

#include <functional>
#include <string>

namespace {

class MenuKeyboardTest : public MenuWindowTest {
protected:
	void SetUp() override
	{
		MenuWindowTest::SetUp();
		// Shortcuts given before the bar is in the window and after it,
		// deep in a submenu and on a disabled item.
		fParts.lista->ItemAt(0)->SetShortcut('N', 0);
		fText = new BTextControl(BRect(10, 80, 300, 100), "Name", "Nome:", "", nullptr);
		fParts.back->AddChild(fText);
		ASSERT_NO_FATAL_FAILURE(ShowWindow());
		Locked(fWindow, [&] {
			fParts.help->FindItem(B_ABOUT_REQUESTED)->SetShortcut('I', 0);
			fParts.deeper->ItemAt(0)->SetShortcut('P', 0);
			fParts.more->FindItem(kOff)->SetShortcut('D', 0);
			fText->MakeFocus(true);
		});
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	void PressF10()
	{
		ASSERT_TRUE(fRobot.KeyPress(B_FUNCTION_KEY, 0, fWindow, B_F10_KEY));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	// Presses the keys, the first to the main window and each other to the
	// window that has the focus then, and waits until nothing moves.
	void Press(const std::vector<uint32>& keys, uint32 modifiers = 0)
	{
		for (size_t i = 0; i < keys.size(); i++) {
			ASSERT_TRUE(fRobot.KeyPress(keys[i], modifiers, i == 0 ? fWindow : nullptr));
			ASSERT_TRUE(fRobot.WaitIdle());
		}
	}

	std::string Text()
	{
		std::string text;
		Locked(fWindow, [&] { text = fText->Text(); });
		return text;
	}

	BTextControl* fText = nullptr;
};

TEST_F(MenuKeyboardTest, F10OpensTheFirstMenuAndTheKeysWalkAndChoose)
{
	struct Case {
		std::vector<uint32> keys;
		const char* target;
		uint32 what;
	};
	const Case cases[] = {
		// The first item is selected: Enter chooses it.
		{{B_ENTER}, "window", kNew},
		{{B_DOWN_ARROW, B_ENTER}, "window", kSave},
		// Right opens the next title's menu.
		{{B_RIGHT_ARROW, B_DOWN_ARROW, B_ENTER}, "looper", B_ABOUT_REQUESTED},
		{{B_LEFT_ARROW, B_ENTER, B_ENTER}, "window", kDeep},
	};
	size_t expected = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(expected);
		PressF10();
		ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.lista));
		for (uint32 key : test.keys) {
			ASSERT_TRUE(fRobot.KeyPress(key));
			ASSERT_TRUE(fRobot.WaitIdle());
		}
		std::vector<MessageLog::Entry> log;
		ASSERT_TRUE(fRobot.WaitFor([&] { return gLog.Count() > expected; }));
		ASSERT_TRUE(fRobot.WaitIdle());
		log = gLog.Entries();
		ASSERT_EQ(log.size(), ++expected);
		EXPECT_EQ(log.back().target, test.target);
		EXPECT_EQ(log.back().what, test.what);
		EXPECT_TRUE(fRobot.WaitMenusClosed());
	}
	// The text control that had the focus saw none of those keys.
	EXPECT_EQ(Text(), "");
}

TEST_F(MenuKeyboardTest, EscapeClosesWhatF10OpenedAndF10AgainReopens)
{
	PressF10();
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.lista));
	ASSERT_TRUE(fRobot.KeyPress(B_RIGHT_ARROW));
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.help));
	ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
	EXPECT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(gLog.Count(), 0u);

	PressF10();
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.lista));
	ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
	EXPECT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(gLog.Count(), 0u);
}

TEST_F(MenuKeyboardTest, AShortcutInvokesItsItemFromAFocusedTextControl)
{
	struct Case {
		uint32 key;
		uint32 modifiers;
		const char* target;
		uint32 what;
	};
	const Case cases[] = {
		{'n', B_COMMAND_KEY, "window", kNew},
		{'n', B_CONTROL_KEY, "window", kNew},
		// The letter is the same key whichever its case.
		{'N', B_COMMAND_KEY, "window", kNew},
		// An item with a target of its own, and one deep in a submenu.
		{'i', B_COMMAND_KEY, "looper", B_ABOUT_REQUESTED},
		{'p', B_CONTROL_KEY, "window", kDeep},
	};
	size_t expected = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(expected);
		Press({test.key}, test.modifiers);
		ASSERT_TRUE(fRobot.WaitFor([&] { return gLog.Count() > expected; }));
		ASSERT_TRUE(fRobot.WaitIdle());
		std::vector<MessageLog::Entry> log = gLog.Entries();
		ASSERT_EQ(log.size(), ++expected);
		EXPECT_EQ(log.back().target, test.target);
		EXPECT_EQ(log.back().what, test.what);
	}
	// No menu opened, and the text kept the focus and none of the letters.
	EXPECT_TRUE(fRobot.OpenMenus().empty());
	EXPECT_EQ(Text(), "");
	Locked(fWindow, [&] { EXPECT_TRUE(fText->TextView()->IsFocus()); });
}

TEST_F(MenuKeyboardTest, AShortcutThatCannotBeChosenDoesNothing)
{
	// Each way leaves the shortcut with nothing to invoke.
	struct Case {
		const char* name;
		uint32 key;
		std::function<void()> change;
	};
	const Case cases[] = {
		{"a disabled item", 'd', [] {}},
		{"an item in a disabled menu", 'p', [&] { fParts.more->SetEnabled(false); }},
		{"a disabled superitem", 'p', [&] {
			fParts.more->SetEnabled(true);
			fParts.more->ItemAt(0)->SetEnabled(false);
		}},
		{"a disabled bar", 'n', [&] { fParts.bar->SetEnabled(false); }},
		{"a removed item", 'i', [&] {
			fParts.bar->SetEnabled(true);
			fParts.help->RemoveItem(fParts.about);
			delete fParts.about;
		}},
		{"a changed shortcut", 'n', [&] { fParts.lista->ItemAt(0)->SetShortcut('U', 0); }},
		{"a bar no longer in the window", 'u', [&] { fParts.bar->RemoveSelf(); }},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Locked(fWindow, [&] { test.change(); });
		Press({test.key}, B_COMMAND_KEY);
		EXPECT_EQ(gLog.Count(), 0u);
	}
	// The changed shortcut works in its new place, and the bar brings its
	// shortcuts back when it comes back.
	Locked(fWindow, [&] { fWindow->AddChild(fParts.bar); });
	Press({'u'}, B_COMMAND_KEY);
	ASSERT_TRUE(fRobot.WaitFor([&] { return gLog.Count() == 1; }));
	EXPECT_EQ(gLog.Entries().back().what, kNew);
	EXPECT_TRUE(fRobot.OpenMenus().empty());
}

TEST_F(MenuKeyboardTest, ABarDeletedInItsWindowTakesItsShortcutsAlong)
{
	// "Nuova" takes Alt+A from the window, which otherwise selects the
	// focused text; once the bar is deleted, Alt+A selects the text again.
	Locked(fWindow, [&] {
		fParts.lista->ItemAt(0)->SetShortcut('A', 0);
		fText->SetText("nome");
	});
	Press({'a'}, B_COMMAND_KEY);
	ASSERT_TRUE(fRobot.WaitFor([&] { return gLog.Count() == 1; }));
	EXPECT_EQ(gLog.Entries().back().what, kNew);

	Locked(fWindow, [&] {
		delete fParts.bar;
		fParts.bar = nullptr;
	});
	Press({'a'}, B_COMMAND_KEY);
	Locked(fWindow, [&] {
		int32 start = -1, end = -1;
		fText->TextView()->GetSelection(&start, &end);
		EXPECT_EQ(start, 0);
		EXPECT_EQ(end, 4);
	});
	EXPECT_EQ(gLog.Count(), 1u);
}

}  // namespace

// F10 opens the key menu bar: the first bar the window was given unless
// the program chose another, and nothing once that bar is gone.
TEST_F(MenuKeyboardTest, F10OpensTheKeyMenuBarWhicheverItIs)
{
	BMenuBar* second = nullptr;
	BMenu* tools = nullptr;
	Locked(fWindow, [&] {
		EXPECT_EQ(fWindow->KeyMenuBar(), fParts.bar);
		second = new BMenuBar(BRect(0, 40, 200, 50), "SecondBar");
		tools = new BMenu("Strumenti");
		tools->AddItem(new BMenuItem("Opzioni", new BMessage(kNew)));
		second->AddItem(tools);
		fParts.back->AddChild(second);
		EXPECT_EQ(fWindow->KeyMenuBar(), fParts.bar);
		fWindow->SetKeyMenuBar(second);
	});
	PressF10();
	ASSERT_TRUE(fRobot.WaitMenuOpen(tools));
	ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
	ASSERT_TRUE(fRobot.WaitMenusClosed());

	// Deleted, the key bar is forgotten: F10 opens nothing and is handed
	// on to the focused text control, which types nothing for it.
	Locked(fWindow, [&] {
		delete second;
		EXPECT_EQ(fWindow->KeyMenuBar(), nullptr);
	});
	PressF10();
	EXPECT_TRUE(fRobot.OpenMenus().empty());
	EXPECT_EQ(Text(), "");
	EXPECT_EQ(gLog.Count(), 0u);
}
