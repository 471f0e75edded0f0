// Alerts answered without a click: Escape, and a quit request that comes
// while a thread waits in Go().

#include "InterfaceTestSupport.h"

#include <Alert.h>
#include <Application.h>
#include <Button.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

const uint32 kRaise = 'TRAI';

// A window that, told to, raises alerts one after the other on its own
// thread with Go() and notes what each returned, as the program's
// windows do. Its QuitRequested() notes that it ran (where the program
// writes its settings) and may ask a question of its own first.
class Asker : public BWindow {
public:
	using Maker = std::function<BAlert*()>;

	explicit Asker(std::vector<Maker> makers, Maker onQuit = {})
		:
		BWindow(BRect(100, 100, 399, 299), "Asker", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS),
		fMakers(std::move(makers)),
		fOnQuit(std::move(onQuit))
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kRaise) {
			BWindow::MessageReceived(message);
			return;
		}
		for (const Maker& make : fMakers)
			Note("go " + std::to_string(make()->Go()));
	}

	bool QuitRequested() override
	{
		if (fOnQuit)
			Note("quit question " + std::to_string(fOnQuit()->Go()));
		Note("quit requested");
		return true;
	}

	static std::vector<std::string> Notes()
	{
		std::lock_guard<std::mutex> guard(sLock);
		return sNotes;
	}
	static void Forget()
	{
		std::lock_guard<std::mutex> guard(sLock);
		sNotes.clear();
	}

private:
	static void Note(const std::string& note)
	{
		std::lock_guard<std::mutex> guard(sLock);
		sNotes.push_back(note);
	}

	std::vector<Maker> fMakers;
	Maker fOnQuit;
	static std::mutex sLock;
	static std::vector<std::string> sNotes;
};

std::mutex Asker::sLock;
std::vector<std::string> Asker::sNotes;

BAlert*
OneButton()
{
	return new BAlert("Done", "Codifica terminata.", "OK");
}

BAlert*
ThreeButtons(int32 escape)
{
	BAlert* alert = new BAlert("Overwrite", "Il file esiste gi\xc3\xa0.", "Annulla", "Salta",
		"Sovrascrivi", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	if (escape >= 0)
		alert->SetShortcut(escape, B_ESCAPE);
	return alert;
}

size_t
CountNotes()
{
	return Asker::Notes().size();
}

}  // namespace

TEST(AlertKeys, EscapePressesTheOnlyButtonOrTheEscapeButtonAndNothingElse)
{
	struct Case {
		const char* name;
		Asker::Maker make;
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
		Asker::Forget();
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
		ASSERT_TRUE(robot.WaitFor([] { return CountNotes() == 1; })) << c.name;
		EXPECT_EQ(Asker::Notes()[0], "go " + std::to_string(c.answer)) << c.name;
		ASSERT_TRUE(robot.StopApp()) << c.name;
	}
}
