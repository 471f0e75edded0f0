// The desktop's notice at the end of a run, for a person who is doing
// something else, through a notification service of the test's own on a
// session bus of its own.

#include "PendrelFixture.h"

#include "FakeNotificationService.h"
#include "window/KelvProgressWindow.h"
#include "model/RunNotice.h"

#include <Window.h>

namespace {

class RunNoticeTest : public PendrelFixture {
protected:
	void SetUp() override
	{
		PendrelFixture::SetUp();
		fBus = std::make_unique<PrivateBus>(fTemp.Path());
		ASSERT_FALSE(fBus->Address().empty()) << "dbus-daemon did not start";
		setenv("DBUS_SESSION_BUS_ADDRESS", fBus->Address().c_str(), 1);
		fService = std::make_unique<FakeNotificationService>(fBus->Address());
		ASSERT_TRUE(fService->IsReady());
	}

	void TearDown() override
	{
		PendrelFixture::TearDown();
		fService.reset();
		fBus.reset();
	}

	// Runs the files; with elsewhere, another window is in front when the
	// run ends, as when the person has gone on to something else.
	void RunTwo(bool elsewhere, const char* modes)
	{
		SetFakeMode(modes);
		// The fake encoder numbers its runs across the test.
		int second = 2;
		while (RunExists(second - 1))
			second++;
		Start();
		ASSERT_TRUE(fRobot.DropFiles("FilesList", {MakeFile("a.wav"), MakeFile("b.wav")}));
		ASSERT_TRUE(fRobot.WaitIdle());
		ASSERT_TRUE(fRobot.Click("EncodeButton"));
		ASSERT_TRUE(WaitForRun(second));
		ASSERT_TRUE(fRobot.WaitIdle());
		BWindow* other = nullptr;
		if (elsewhere) {
			other = new BWindow(BRect(500, 500, 600, 600), "Altro programma", B_TITLED_WINDOW,
				0);
			other->Show();
			ASSERT_TRUE(other->Lock());
			other->Activate(true);
			other->Unlock();
			ASSERT_TRUE(fRobot.WaitFor([&] {
				return !Window()->ProgressWindow()->IsFrontWindow() && !WindowActive();
			}));
		}
		Release(second);
		ASSERT_TRUE(WaitProgressHidden());
		if (other != nullptr && other->Lock())
			other->Quit();
	}

	bool WindowActive()
	{
		if (!Window()->Lock())
			return false;
		bool active = Window()->IsActive();
		Window()->Unlock();
		return active;
	}

	std::unique_ptr<PrivateBus> fBus;
	std::unique_ptr<FakeNotificationService> fService;
};

TEST_F(RunNoticeTest, ARunThatEndsWhileThePersonIsElsewhereIsToldByTheDesktop)
{
	setenv("PENDREL_FAKE_GOGO_REASON", "disco pieno", 1);
	RunTwo(true, "fail,wait");
	ASSERT_TRUE(fRobot.WaitFor([&] { return fService->Calls().size() == 1; }));
	NotifyCall call = fService->Calls()[0];
	EXPECT_EQ(call.appName, "Pendrel");
	EXPECT_EQ(call.summary, "Codifica completata");
	EXPECT_EQ(call.body, "2 file, di cui 1 non riuscito.");
	EXPECT_EQ(call.appIcon, "x-vnd.Pendrel");
	// The program's own picture too.
	EXPECT_TRUE(call.hasImage);
	EXPECT_EQ(call.width, 32);
}

TEST_F(RunNoticeTest, APersonWhoWatchesTheRunIsNotToldAgain)
{
	// A run watched to its end, then one that ends while the person is
	// elsewhere: the desktop hears of the second alone.
	const char* modes = "exit,wait,fail,wait";
	RunTwo(false, modes);
	Leave(Road::FromOutside);
	RunTwo(true, modes);
	ASSERT_TRUE(fRobot.WaitFor([&] { return !fService->Calls().empty(); }));
	std::vector<NotifyCall> calls = fService->Calls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].body, "2 file, di cui 1 non riuscito.");
}

TEST(RunNoticeText, SaysHowManyFilesAndHowManyFailed)
{
	EXPECT_EQ(run_end_text(1, 0), "1 file codificato.");
	EXPECT_EQ(run_end_text(12, 0), "12 file codificati.");
	EXPECT_EQ(run_end_text(3, 1), "3 file, di cui 1 non riuscito.");
	EXPECT_EQ(run_end_text(3, 2), "3 file, di cui 2 non riusciti.");
}

}  // namespace
