// The progress window: how it is made, where it shows during a run, that
// it keeps the main window from taking input, and its two buttons.

#include "PendrelFixture.h"

#include "model/Settings.h"

#include "window/KelvProgressWindow.h"

#include <Button.h>
#include <Font.h>
#include <StatusBar.h>
#include <StringView.h>
#include <Window.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ProgressWindowTest : public PendrelFixture {
protected:
	void StartWith(int files)
	{
		Start();
		std::vector<std::string> paths;
		for (int i = 1; i <= files; i++)
			paths.push_back(MakeFile("file " + std::to_string(i) + ".wav"));
		ASSERT_TRUE(fRobot.DropFiles("FilesList", paths));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	KelvProgressWindow* Progress() { return Window()->ProgressWindow(); }
};

TEST_F(ProgressWindowTest, ItIsMadeHiddenWithItsViewsLaidOutByTheFont)
{
	Start();
	KelvProgressWindow* progress = Progress();
	ASSERT_TRUE(progress->Lock());
	EXPECT_TRUE(progress->IsHidden());
	EXPECT_STREQ(progress->Title(), "Stato della codifica");
	EXPECT_EQ(progress->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(progress->Feel(), B_MODAL_APP_WINDOW_FEEL);
	EXPECT_EQ(progress->Flags(),
		uint32(B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS));

	BView* back = progress->FindView("BackView");
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back, progress->fBackView);
	EXPECT_EQ(back->Frame(), progress->Bounds());

	BStringView* heading = dynamic_cast<BStringView*>(progress->FindView("NowEncoding"));
	ASSERT_NE(heading, nullptr);
	EXPECT_STREQ(heading->Text(), "Codifica in corso del file:");
	float width, height;
	heading->GetPreferredSize(&width, &height);
	EXPECT_EQ(heading->Frame(), BRect(5, 5, 5 + width, 5 + height));

	// Each row below the one above, 6 pixels apart; the two texts keep a
	// width of 330 and a height of 15 whatever they show.
	const float h = heading->Frame().Height();
	EXPECT_EQ(progress->fFileName->Frame(), BRect(5, 5 + h + 6, 335, 5 + h + 21));
	EXPECT_STREQ(progress->fFileName->Text(), "#");
	const float nameBottom = progress->fFileName->Frame().bottom;
	EXPECT_EQ(progress->fFileNumber->Frame(), BRect(5, nameBottom + 6, 335, nameBottom + 21));
	EXPECT_STREQ(progress->fFileNumber->Text(), "#");
	// Under the number, the current file's bar, as wide as the texts; only
	// the buttons move down for it.
	BStatusBar* bar = progress->fFileProgress;
	ASSERT_EQ(progress->FindView("FileProgress"), bar);
	bar->GetPreferredSize(&width, &height);
	const float numberBottom = progress->fFileNumber->Frame().bottom;
	EXPECT_EQ(bar->Frame(), BRect(5, numberBottom + 6, 335, numberBottom + 6 + height));
	EXPECT_EQ(bar->CurrentValue(), 0);
	const float grown = bar->Frame().Height() + 6;

	const float buttonsTop = bar->Frame().bottom + 6;
	BButton* skip = progress->fSkipButton;
	BButton* stop = progress->fStopButton;
	EXPECT_STREQ(skip->Name(), "SkipFile");
	EXPECT_STREQ(skip->Label(), "Salta file");
	EXPECT_EQ(skip->Message()->what, uint32('SKIP'));
	skip->GetPreferredSize(&width, &height);
	EXPECT_EQ(skip->Frame(), BRect(5, buttonsTop, 5 + width, buttonsTop + height));
	EXPECT_STREQ(stop->Name(), "StopEncoding");
	EXPECT_STREQ(stop->Label(), "Ferma codifica");
	EXPECT_EQ(stop->Message()->what, uint32('STOP'));
	stop->GetPreferredSize(&width, &height);
	const float stopLeft = skip->Frame().right + 5;
	EXPECT_EQ(stop->Frame(), BRect(stopLeft, buttonsTop, stopLeft + width, buttonsTop + height));
	// The buttons talk to this window, the run's view, which hands them to
	// the run.
	EXPECT_EQ(skip->Target(), progress);
	EXPECT_EQ(stop->Target(), progress);
	for (BView* view : {static_cast<BView*>(heading), static_cast<BView*>(progress->fFileName),
			 static_cast<BView*>(bar), static_cast<BView*>(progress->fFileNumber),
			 static_cast<BView*>(skip), static_cast<BView*>(stop)})
		EXPECT_EQ(view->Parent(), back) << view->Name();

	// The height follows the font, grows by the bar, and always holds the
	// buttons whole.
	const float b = skip->Frame().Height();
	EXPECT_EQ(progress->Bounds(),
		BRect(0, 0, 340, std::max(3 * h + 28 + b + grown, skip->Frame().bottom + 5)));
	EXPECT_LT(skip->Frame().bottom, progress->Bounds().bottom);
	progress->Unlock();
}

// Which of the two heights is in effect follows the font: with a heading
// of 13 pixels or more (R5's taller plain font), three rows and the
// buttons; with a smaller one, the buttons' bottom and the margin.
TEST_F(ProgressWindowTest, TheHeightTakesThreeRowsAndTheButtonsOnceTheHeadingIsTallEnough)
{
	for (float size : {10.0f, 16.0f}) {
		SCOPED_TRACE(size);
		BFont* plain = const_cast<BFont*>(be_plain_font);
		const float normal = plain->Size();
		plain->SetSize(size);
		Start();
		KelvProgressWindow* progress = Progress();
		plain->SetSize(normal);
		ASSERT_TRUE(progress->Lock());
		const float h = progress->FindView("NowEncoding")->Frame().Height();
		const float b = progress->fSkipButton->Frame().Height();
		const float grown = progress->fFileProgress->Frame().Height() + 6;
		const float rows = 3 * h + 28 + b + grown;
		const float buttons = progress->fSkipButton->Frame().bottom + 5;
		const float height = progress->Bounds().Height();
		progress->Unlock();
		if (h >= 13) {
			EXPECT_GE(rows, buttons);
			EXPECT_EQ(height, rows);
		} else {
			EXPECT_GT(buttons, rows);
			EXPECT_EQ(height, buttons);
		}
		EXPECT_EQ(h >= 13, size >= 16);
		Leave(Road::FromOutside);
	}
}

TEST_F(ProgressWindowTest, DuringARunItShowsBesideTheMainWindowWhichTakesNoInput)
{
	StartWith(1);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(ProgressShown());
	BRect main, progress;
	ASSERT_TRUE(fRobot.WindowFrame(Window(), &main));
	ASSERT_TRUE(fRobot.WindowFrame(Progress(), &progress));
	EXPECT_EQ(progress.LeftTop(), main.LeftTop() + BPoint(50, 50));

	// Clicks, keys and the menus of the main window go nowhere: no second
	// run, no panel, no menu.
	EXPECT_FALSE(fRobot.Click("EncodeButton"));
	EXPECT_FALSE(fRobot.Click("AddFiles"));
	EXPECT_FALSE(fRobot.KeyPress(B_TAB, 0, Window()));
	EXPECT_FALSE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Items().size(), 1u);
	EXPECT_FALSE(RunExists(2));

	Release(1);
	ASSERT_TRUE(WaitProgressHidden());
	// Once it has gone, the main window takes input again.
	EXPECT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_TRUE(Items().empty());
}

TEST_F(ProgressWindowTest, SkippingDisablesBothButtonsUntilTheNextLaunch)
{
	StartWith(2);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(ProgressText("FileNumber"), "File 1 di 2");

	// Hold the run's thread, where the encoder's quit moves the run on, to
	// see the buttons between the skip and the next launch.
	ASSERT_TRUE(Window()->Lock());
	BMessenger run = Window()->CurrentRun();
	Window()->Unlock();
	ASSERT_TRUE(run.LockTarget());
	BLooper* looper = nullptr;
	run.Target(&looper);
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !IsEnabled("SkipFile"); }));
	EXPECT_FALSE(IsEnabled("StopEncoding"));
	looper->Unlock();

	ASSERT_TRUE(WaitForRun(2));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(ProgressText("FileNumber"), "File 2 di 2");
	EXPECT_TRUE(IsEnabled("SkipFile"));
	EXPECT_TRUE(IsEnabled("StopEncoding"));

	// Skipping the last file ends the run; the next run's first launch
	// enables them again.
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(IsEnabled("SkipFile"));
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_TRUE(IsEnabled("SkipFile"));
	EXPECT_TRUE(IsEnabled("StopEncoding"));
}

// The bar follows the encoder's progress lines, reaches its end with the
// file, and starts again with the next; the time the run still needs
// shows beside it.
TEST_F(ProgressWindowTest, TheBarFollowsTheCurrentFileAndTellsTheTimeLeft)
{
	// Two files of one size: the time left is told by their bytes.
	Start();
	std::vector<std::string> paths = {MakeFile("one.wav", std::string(4000, 'x')),
		MakeFile("two.wav", std::string(4000, 'y'))};
	ASSERT_TRUE(fRobot.DropFiles("FilesList", paths));
	ASSERT_TRUE(fRobot.WaitIdle());
	SetFakeMode("progress");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	auto bar = [&](float* value, std::string* trailing) {
		if (!Progress()->Lock())
			return false;
		*value = Progress()->fFileProgress->CurrentValue();
		*trailing = Progress()->fFileProgress->TrailingText();
		Progress()->Unlock();
		return true;
	};
	float value = -1;
	std::string trailing;
	// The fake says half, then, after a second and more, all of it.
	EXPECT_TRUE(fRobot.WaitFor([&] { return bar(&value, &trailing) && value == 50; }));
	EXPECT_TRUE(fRobot.WaitFor([&] { return bar(&value, &trailing) && value == 100; }));
	// Half of the run's bytes in over a second: about as long again.
	EXPECT_EQ(trailing.rfind("circa ", 0), 0u) << trailing;
	EXPECT_TRUE(trailing.ends_with(" s")) << trailing;

	Release(1);
	ASSERT_TRUE(WaitForRun(2));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(bar(&value, &trailing));
	EXPECT_LT(value, 100);
	Release(2);
	EXPECT_TRUE(WaitProgressHidden());
}

// With several encoders the window tells the whole run: the bar is the
// share of the run's sound done across every file being encoded, and the
// number names the first file still running.
TEST_F(ProgressWindowTest, WithSeveralEncodersTheBarIsTheWholeRuns)
{
	Start();
	std::vector<std::string> paths;
	for (const char* name : {"uno.wav", "due.wav", "tre.wav", "quattro.wav"})
		paths.push_back(MakeFile(name, std::string(4000, 'x')));
	ASSERT_TRUE(fRobot.DropFiles("FilesList", paths));
	ASSERT_TRUE(fRobot.WaitIdle());
	App()->AppSettings().SetNumber(Settings::PARALLEL_ENCODERS, 2);
	SetFakeMode("progress");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	auto value = [&] {
		float current = -1;
		if (Progress()->Lock()) {
			current = Progress()->fFileProgress->CurrentValue();
			Progress()->Unlock();
		}
		return current;
	};
	// Two of four files at once, each whole: half of the run.
	EXPECT_TRUE(fRobot.WaitFor([&] { return value() == 50; })) << value();
	EXPECT_EQ(ProgressText("FileNumber"), "File 1 di 4");
	// The first ends: the number goes on to the second, the bar stays.
	// (The two start side by side and may number their records either way.)
	ASSERT_TRUE(WaitForRun(2));
	const int first = RunArguments(1).back() == paths[0] ? 1 : 2;
	Release(first);
	ASSERT_TRUE(fRobot.WaitFor([&] { return ProgressText("FileNumber") == "File 2 di 4"; }));
	EXPECT_GE(value(), 50);
	Release(3 - first);
	for (int n = 3; n <= 4; n++) {
		ASSERT_TRUE(WaitForRun(n));
		Release(n);
	}
	EXPECT_TRUE(WaitProgressHidden());
}

// Files that follow each other faster than a person reads are drawn at
// most every so often; the file that then takes its time shows all the
// same, without anything else happening.
TEST_F(ProgressWindowTest, AfterABurstOfShortFilesTheFileThatTakesItsTimeShows)
{
	StartWith(6);
	SetFakeMode("exit,exit,exit,exit,exit,wait");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(6));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(ProgressText("FileNumber"), "File 6 di 6");
	EXPECT_TRUE(fRobot.WaitFor([&] {
		if (!Progress()->Lock())
			return false;
		bool drawn = !Progress()->NeedsUpdate();
		Progress()->Unlock();
		return drawn;
	}));
	Release(6);
	EXPECT_TRUE(WaitProgressHidden());
}

} // namespace
