// One step of undo in a text view, as a person uses it: typing, then
// Alt+Z (the Command key) to take it back and again to put it again.

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <TextView.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the function with the view's window locked.
template<typename Function>
auto
Locked(BView* view, Function function)
{
	view->Window()->Lock();
	auto result = function();
	view->Window()->Unlock();
	return result;
}

class UndoTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fRobot.StartTestApp([this] {
			fWindow = new BWindow(BRect(100, 100, 400, 200), "Notes", B_TITLED_WINDOW, 0);
			fText = new BTextView(BRect(10, 10, 290, 90), "NotesText", BRect(0, 0, 270, 80),
				B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
			fText->SetText("Note:");
			fText->SetDoesUndo(true);
			fWindow->AddChild(fText);
			fWindow->Show();
		}));
		ASSERT_TRUE(fRobot.Click("NotesText"));
		ASSERT_TRUE(fRobot.KeyPress(B_END, 0, fWindow));
	}

	std::string Text()
	{
		EXPECT_TRUE(fRobot.WaitIdle());
		return Locked(fText, [&] { return std::string(fText->Text()); });
	}

	undo_state State(bool* isRedo)
	{
		EXPECT_TRUE(fRobot.WaitIdle());
		return Locked(fText, [&] { return fText->UndoState(isRedo); });
	}

	bool Undo() { return fRobot.KeyPress('z', B_COMMAND_KEY, fWindow); }

	Robot fRobot;
	BWindow* fWindow = nullptr;
	BTextView* fText = nullptr;
};

}  // namespace

TEST_F(UndoTest, AltZTakesBackTheTypingAndPutsItAgain)
{
	bool isRedo = true;
	EXPECT_EQ(State(&isRedo), B_UNDO_UNAVAILABLE);

	// Typing, a Backspace and more typing are one step.
	ASSERT_TRUE(fRobot.Type(" ciao", fWindow));
	ASSERT_TRUE(fRobot.KeyPress(B_BACKSPACE, 0, fWindow));
	ASSERT_TRUE(fRobot.Type("o mondo", fWindow));
	EXPECT_EQ(Text(), "Note: ciao mondo");
	EXPECT_EQ(State(&isRedo), B_UNDO_TYPING);
	EXPECT_FALSE(isRedo);

	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note:");
	EXPECT_EQ(State(&isRedo), B_UNDO_TYPING);
	EXPECT_TRUE(isRedo);
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note: ciao mondo");
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note:");

	// A caret move ends the step: only the typing after it comes back.
	ASSERT_TRUE(fRobot.Type(" uno", fWindow));
	ASSERT_TRUE(fRobot.KeyPress(B_LEFT_ARROW, 0, fWindow));
	ASSERT_TRUE(fRobot.KeyPress(B_RIGHT_ARROW, 0, fWindow));
	ASSERT_TRUE(fRobot.Type(" due", fWindow));
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note: uno");
	// The caret is back where the step began, so typing goes on from there.
	ASSERT_TRUE(fRobot.Type("!", fWindow));
	EXPECT_EQ(Text(), "Note: uno!");
}

TEST_F(UndoTest, ACutIsOneStepAndTheProgramsTextForgetsIt)
{
	ASSERT_TRUE(fRobot.KeyPress('a', B_COMMAND_KEY, fWindow));
	ASSERT_TRUE(fRobot.KeyPress('x', B_COMMAND_KEY, fWindow));
	EXPECT_EQ(Text(), "");
	bool isRedo = true;
	EXPECT_EQ(State(&isRedo), B_UNDO_CUT);
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note:");
	EXPECT_EQ(Locked(fText, [&] {
		int32 start, end;
		fText->GetSelection(&start, &end);
		return std::make_pair(start, end);
	}), std::make_pair(0, 5));

	// What the program sets is never taken back.
	ASSERT_TRUE(fRobot.Type("x", fWindow));
	EXPECT_EQ(Text(), "x");
	Locked(fText, [&] {
		fText->SetText("Dal programma");
		return true;
	});
	EXPECT_EQ(State(&isRedo), B_UNDO_UNAVAILABLE);
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Dal programma");
}

TEST_F(UndoTest, WithoutDoesUndoAltZChangesNothing)
{
	Locked(fText, [&] {
		fText->SetDoesUndo(false);
		return true;
	});
	EXPECT_FALSE(Locked(fText, [&] { return fText->DoesUndo(); }));
	ASSERT_TRUE(fRobot.Type(" ciao", fWindow));
	ASSERT_TRUE(Undo());
	EXPECT_EQ(Text(), "Note: ciao");
	bool isRedo = true;
	EXPECT_EQ(State(&isRedo), B_UNDO_UNAVAILABLE);
}
