// Alerts answered without a click: Escape, a quit request that comes while
// threads wait in Go(), and a display that went away.

#include "InterfaceTestSupport.h"

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <private/app/QuitRequests.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

const uint32 kRaise = 'TRAI';

// What the windows and the application did, in order, across threads.
class Notes {
public:
	static void Add(const std::string& note)
	{
		std::lock_guard<std::mutex> guard(sLock);
		sNotes.push_back(note);
	}
	static std::vector<std::string> All()
	{
		std::lock_guard<std::mutex> guard(sLock);
		return sNotes;
	}
	static void Forget()
	{
		std::lock_guard<std::mutex> guard(sLock);
		sNotes.clear();
	}
	// The notes that start with the prefix, in order.
	static std::vector<std::string> Starting(const std::string& prefix)
	{
		std::vector<std::string> matching;
		for (const std::string& note : All()) {
			if (note.compare(0, prefix.size(), prefix) == 0)
				matching.push_back(note);
		}
		return matching;
	}

private:
	static std::mutex sLock;
	static std::vector<std::string> sNotes;
};

std::mutex Notes::sLock;
std::vector<std::string> Notes::sNotes;

using Maker = std::function<BAlert*()>;

// A window that, told to, raises its alerts one after the other on its own
// thread with Go() and notes what each returned, as the program's windows
// do. Its QuitRequested() notes that it ran (where the program writes its
// settings), after a question of its own when it has one.
class Asker : public BWindow {
public:
	explicit Asker(std::vector<Maker> makers, Maker question = {})
		:
		BWindow(BRect(100, 100, 399, 299), "Asker", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS),
		fMakers(std::move(makers)),
		fQuestion(std::move(question))
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kRaise) {
			BWindow::MessageReceived(message);
			return;
		}
		for (const Maker& make : fMakers)
			Notes::Add("window go " + std::to_string(make()->Go()));
	}

	bool QuitRequested() override
	{
		if (fQuestion)
			Notes::Add("window question " + std::to_string(fQuestion()->Go()));
		Notes::Add("window quit");
		return true;
	}

private:
	std::vector<Maker> fMakers;
	Maker fQuestion;
};

// An application that raises an alert on its own thread when told, as the
// about box does, and notes whether a quit request came from a lost
// display before it asks its windows as BApplication does.
class AskingApp : public BApplication {
public:
	AskingApp(std::function<void()> ready, Maker onItsThread = {})
		:
		BApplication("application/x-vnd.Pendrel-alert-test"),
		fReady(std::move(ready)),
		fOnItsThread(std::move(onItsThread))
	{
	}

	void ReadyToRun() override { fReady(); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRaise && fOnItsThread) {
			Notes::Add("application go " + std::to_string(fOnItsThread()->Go()));
			return;
		}
		BApplication::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		bool lost = false;
		CurrentMessage()->FindBool(B_KIT_DISPLAY_LOST_FIELD, &lost);
		Notes::Add(lost ? "application quit, display lost" : "application quit");
		return BApplication::QuitRequested();
	}

private:
	std::function<void()> fReady;
	Maker fOnItsThread;
};

BAlert*
OneButton()
{
	return new BAlert("Done", "Codifica terminata.", "OK");
}

BAlert*
ThreeButtons(int32 escape, const char* title = "Overwrite")
{
	BAlert* alert = new BAlert(title, "Il file esiste gi\xc3\xa0.", "Annulla", "Salta",
		"Sovrascrivi", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	if (escape >= 0)
		alert->SetShortcut(escape, B_ESCAPE);
	return alert;
}

// As the about box: two buttons, no escape button.
BAlert*
AboutLike()
{
	return new BAlert("AboutDialog", "Pendrel 1.2 (Italiano)", "Apri sito", "Chiudi");
}

BAlert*
WaitForAlertTitled(Robot& robot, const char* title)
{
	return dynamic_cast<BAlert*>(robot.FindWindow(title));
}

}  // namespace

TEST(AlertKeys, EscapePressesTheOnlyButtonOrTheEscapeButtonAndNothingElse)
{
	struct Case {
		const char* name;
		Maker make;
		// Whether Escape answers; when it does not, Enter (the last
		// button, the default) does after it.
		bool escapeAnswers;
		int32 answer;
	};
	const Case cases[] = {
		{"one button", OneButton, true, 0},
		{"escape on the first of three", [] { return ThreeButtons(0); }, true, 0},
		{"escape on the middle of three", [] { return ThreeButtons(1); }, true, 1},
		{"three without an escape button", [] { return ThreeButtons(-1); }, false, 2},
	};
	for (const Case& c : cases) {
		Notes::Forget();
		Robot robot;
		Asker* asker = nullptr;
		ASSERT_TRUE(robot.StartTestApp([&] {
			asker = new Asker({c.make});
			asker->Show();
		})) << c.name;
		asker->PostMessage(kRaise);
		BAlert* alert = robot.WaitForAlert();
		ASSERT_NE(alert, nullptr) << c.name;
		ASSERT_TRUE(robot.KeyPress(B_ESCAPE, 0, alert)) << c.name;
		if (!c.escapeAnswers) {
			// Keys are handled in order: Enter answers an alert that
			// ignored Escape, and would come too late for one that took it.
			ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, alert)) << c.name;
		}
		ASSERT_TRUE(robot.WaitAlertGone(alert)) << c.name;
		ASSERT_TRUE(robot.WaitFor([] { return Notes::All().size() == 1; })) << c.name;
		EXPECT_EQ(Notes::All()[0], "window go " + std::to_string(c.answer)) << c.name;
		ASSERT_TRUE(robot.StopApp()) << c.name;
	}
}

// The window's thread waits in an alert that has an escape button, the
// application's thread in one without (the about box). A quit request
// answers both; what the window raises after that answers at once; the
// question its QuitRequested() asks waits for the user; then the window
// and the application quit.
TEST(AlertQuit, AQuitRequestAnswersTheWaitingAlertsAndTheWindowsAreAsked)
{
	Notes::Forget();
	Robot robot;
	Asker* asker = nullptr;
	ASSERT_TRUE(robot.StartApp([&] {
		return new AskingApp([&] {
			asker = new Asker({[] { return ThreeButtons(0); }, [] { return ThreeButtons(-1); }},
				[] { return ThreeButtons(0, "SaveList"); });
			asker->Show();
		}, AboutLike);
	}));
	asker->PostMessage(kRaise);
	ASSERT_NE(WaitForAlertTitled(robot, "Overwrite"), nullptr);
	be_app->PostMessage(kRaise);
	ASSERT_NE(WaitForAlertTitled(robot, "AboutDialog"), nullptr);

	// As another program asks, or a signal.
	be_app->PostMessage(B_QUIT_REQUESTED);
	BAlert* question = WaitForAlertTitled(robot, "SaveList");
	ASSERT_NE(question, nullptr) << "the window's own question must show";
	ASSERT_TRUE(robot.PressAlertButton(question, 2));
	ASSERT_TRUE(robot.WaitFor([&] { return !robot.AppRunning(); }));

	EXPECT_EQ(Notes::Starting("window"), (std::vector<std::string>{"window go 0", "window go -1",
		"window question 2", "window quit"}));
	EXPECT_EQ(Notes::Starting("application"), (std::vector<std::string>{"application go -1",
		"application quit"}));
	EXPECT_TRUE(robot.WaitLoopersGone());
}

// The quit request the kit sends for a lost display says so, and the
// application's QuitRequested() reads it as the current message; the
// default still asks every window. No alert waits for a user who cannot
// see it, not even the window's own question.
TEST(AlertQuit, AQuitForALostDisplaySaysSoAndNoAlertWaits)
{
	struct Case {
		const char* name;
		bool lost;
	};
	for (const Case& c : {Case{"asked", false}, Case{"display lost", true}}) {
		Notes::Forget();
		Robot robot;
		Asker* asker = nullptr;
		ASSERT_TRUE(robot.StartApp([&] {
			return new AskingApp([&] {
				asker = c.lost ? new Asker({OneButton}, [] { return ThreeButtons(1, "SaveList"); })
							   : new Asker({OneButton});
				asker->Show();
			});
		})) << c.name;
		asker->PostMessage(kRaise);
		ASSERT_NE(WaitForAlertTitled(robot, "Done"), nullptr) << c.name;
		if (c.lost)
			BPrivate::quit_for_lost_display();
		else
			be_app->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(robot.WaitFor([&] { return !robot.AppRunning(); })) << c.name;

		std::vector<std::string> expected = {"window go 0",
			c.lost ? "application quit, display lost" : "application quit"};
		if (c.lost)
			expected.push_back("window question 1");
		expected.push_back("window quit");
		std::vector<std::string> notes = Notes::All();
		ASSERT_EQ(notes.size(), expected.size()) << c.name;
		// The window's alert is answered as the request is queued, so its
		// note and the application's may come in either order.
		std::sort(notes.begin(), notes.begin() + 2);
		std::sort(expected.begin(), expected.begin() + 2);
		EXPECT_EQ(notes, expected) << c.name;
		EXPECT_TRUE(robot.WaitLoopersGone()) << c.name;
	}
}
