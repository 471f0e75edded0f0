// The application's side of quitting: a quit request asks every window,
// each on its own thread, and the application quits only when all agree.

#include "InterfaceTestSupport.h"

#include <Application.h>
#include <OS.h>

#include <mutex>

namespace {

// A window that notes the thread QuitRequested() runs on and answers as
// it is told.
class Voter : public BWindow {
public:
	Voter(const char* title, bool agree)
		:
		BWindow(BRect(10, 10, 109, 59), title, B_TITLED_WINDOW, 0),
		fAgree(agree)
	{
	}

	bool QuitRequested() override
	{
		std::lock_guard<std::mutex> lock(sLock);
		sAsked.push_back({Title(), find_thread(nullptr), Thread()});
		return fAgree;
	}

	void SetAgree(bool agree) { fAgree = agree; }

	struct Asked {
		std::string title;
		thread_id caller;
		thread_id own;
	};
	static std::vector<Asked> AskedSoFar()
	{
		std::lock_guard<std::mutex> lock(sLock);
		return sAsked;
	}

private:
	std::atomic<bool> fAgree;
	static std::mutex sLock;
	static std::vector<Asked> sAsked;
};

std::mutex Voter::sLock;
std::vector<Voter::Asked> Voter::sAsked;

class VotingApp : public BApplication {
public:
	VotingApp() : BApplication("application/x-vnd.Pendrel-quit-test") {}

	void ReadyToRun() override
	{
		for (auto [title, agree] : {std::pair{"Primo", true}, {"Secondo", false}, {"Terzo", true}}) {
			Voter* voter = new Voter(title, agree);
			voter->Show();
			fVoters.push_back(voter);
		}
	}

	std::vector<Voter*> fVoters;
};

}

TEST(Quit, TheApplicationAsksEveryWindowOnItsOwnThreadAndQuitsOnlyIfAllAgree)
{
	Robot robot;
	ASSERT_TRUE(robot.StartApp([] { return new VotingApp(); }));
	Voter* second = dynamic_cast<Voter*>(robot.FindWindow("Secondo"));
	ASSERT_NE(second, nullptr);

	// The second window refuses: the first has agreed and gone, the third
	// is not asked, and the application keeps running.
	be_app->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(robot.WaitFor([] { return Voter::AskedSoFar().size() >= 2; }));
	ASSERT_TRUE(robot.WaitIdle());
	std::vector<Voter::Asked> asked = Voter::AskedSoFar();
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_EQ(asked[0].title, "Primo");
	EXPECT_EQ(asked[1].title, "Secondo");
	for (const Voter::Asked& a : asked)
		EXPECT_EQ(a.caller, a.own) << a.title << " was asked on another thread";
	EXPECT_NE(asked[0].caller, asked[1].caller);
	EXPECT_TRUE(robot.AppRunning());
	EXPECT_TRUE(robot.WaitFor([&] { return robot.FindWindow("Primo", 0) == nullptr; }));
	EXPECT_NE(robot.FindWindow("Terzo"), nullptr);

	// Once it agrees, the application quits and every window is gone.
	second->Lock();
	second->SetAgree(true);
	second->Unlock();
	ASSERT_TRUE(robot.StopApp());
	asked = Voter::AskedSoFar();
	ASSERT_EQ(asked.size(), 4u);
	EXPECT_EQ(asked[2].title, "Secondo");
	EXPECT_EQ(asked[3].title, "Terzo");
	EXPECT_EQ(asked[3].caller, asked[3].own);
	EXPECT_TRUE(robot.WaitFor([&] { return robot.Windows().empty(); }));
}
