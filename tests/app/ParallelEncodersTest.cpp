// Several encoders at once, when the user asks for it: the setting, its
// field, and runs with the fake encoder held in each state, and one with
// the real encoder.

#include "PendrelFixture.h"

#include "SoundFiles.h"
#include "window/ProgramView.h"
#include "window/TabView.h"

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <algorithm>
#include <filesystem>

#include <cerrno>
#include <csignal>

namespace {

using Arguments = std::vector<std::string>;

class ParallelEncodersTest : public PendrelFixture {
protected:
	void StartWith(int files, int32 parallel)
	{
		Start();
		for (int i = 1; i <= files; i++)
			fPaths.push_back(MakeFile("file " + std::to_string(i) + ".wav"));
		ASSERT_TRUE(fRobot.DropFiles("FilesList", fPaths));
		ASSERT_TRUE(fRobot.WaitIdle());
		ASSERT_TRUE(Window()->Lock());
		App()->AppSettings().SetNumber(Settings::PARALLEL_ENCODERS, parallel);
		Window()->Unlock();
	}

	bool Gone(int pid)
	{
		return fRobot.WaitFor([pid] { return kill(pid, 0) != 0 && errno == ESRCH; });
	}

	// The fake encoders start side by side and number their records as
	// they come, and a later number may be written before an earlier one:
	// all the records up to the count are waited for, and a file's run is
	// found by its arguments.
	bool WaitForRuns(int count)
	{
		return fRobot.WaitFor([&] {
			for (int n = 1; n <= count; n++) {
				if (!RunExists(n))
					return false;
			}
			return true;
		});
	}

	static constexpr int kMostRuns = 20;

	int RunOf(int file)
	{
		for (int n = 1; n <= kMostRuns; n++) {
			if (RunExists(n) && RunArguments(n) == Arguments{fPaths[file]})
				return n;
		}
		return 0;
	}

	// The files whose encoders started, counted from the records.
	std::vector<int> Started()
	{
		std::vector<int> files;
		for (int n = 1; n <= kMostRuns; n++) {
			for (size_t file = 0; RunExists(n) && file < fPaths.size(); file++) {
				if (RunArguments(n) == Arguments{fPaths[file]})
					files.push_back(int(file));
			}
		}
		std::sort(files.begin(), files.end());
		return files;
	}

	void ReleaseFile(int file)
	{
		int n = RunOf(file);
		ASSERT_GT(n, 0) << "no run of file " << file;
		Release(n);
	}

	// The fake encoders that have started and not ended.
	int Alive()
	{
		int alive = 0;
		for (int n = 1; n <= kMostRuns; n++) {
			if (RunExists(n) && kill(RunPid(n), 0) == 0)
				alive++;
		}
		return alive;
	}

	std::vector<std::string> fPaths;
};

TEST_F(ParallelEncodersTest, ThreeAtOnceInListOrderAndTheWindowShowsTheFirstStillRunning)
{
	StartWith(5, 3);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
	EXPECT_FALSE(RunExists(4));
	EXPECT_EQ(ProgressText("FileNumber"), "File 1 di 5");
	EXPECT_EQ(ProgressText("FileName"), fPaths[0]);

	// The second ends first: the fourth file starts, the first still shows.
	ReleaseFile(1);
	ASSERT_TRUE(WaitForRuns(4));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2, 3}));
	EXPECT_EQ(ProgressText("FileNumber"), "File 1 di 5");
	EXPECT_EQ(Alive(), 3);
	EXPECT_FALSE(RunExists(5));

	// The first ends: the third is the first of the list still running.
	ReleaseFile(0);
	ASSERT_TRUE(WaitForRuns(5));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2, 3, 4}));
	EXPECT_EQ(ProgressText("FileNumber"), "File 3 di 5");
	EXPECT_EQ(ProgressText("FileName"), fPaths[2]);
	EXPECT_LE(Alive(), 3);

	for (int file = 2; file < 5; file++)
		ReleaseFile(file);
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(RunExists(6));
}

TEST_F(ParallelEncodersTest, SkipEndsTheFileShownAndStopEndsThemAll)
{
	StartWith(5, 3);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(3));
	ASSERT_TRUE(fRobot.WaitIdle());

	const int first = RunOf(0);
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	EXPECT_TRUE(Gone(RunPid(first)));
	ASSERT_TRUE(WaitForRuns(4));
	EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2, 3}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(ProgressText("FileNumber"), "File 2 di 5");
	EXPECT_TRUE(IsEnabled("SkipFile"));

	ASSERT_TRUE(fRobot.Click("StopEncoding"));
	EXPECT_TRUE(WaitProgressHidden());
	for (int file = 1; file <= 3; file++)
		EXPECT_TRUE(Gone(RunPid(RunOf(file)))) << file;
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(RunExists(5));
	// The waves of the files that were running are kept.
	for (const std::string& path : fPaths)
		EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ParallelEncodersTest, AFailingFileIsToldWhenTheRunIsOver)
{
	setenv("PENDREL_FAKE_GOGO_REASON", "disco pieno", 1);
	SetFakeMode("wait");
	setenv("PENDREL_FAKE_GOGO_FAIL", "file 2.wav", 1);
	StartWith(3, 3);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(3));
	ReleaseFile(0);
	ReleaseFile(2);
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_EQ(alert.text, "1 file su 3 non è stato codificato:\n\n" + fPaths[1]
		+ ": disco pieno");
}

TEST_F(ParallelEncodersTest, LateNoticesOfAStoppedRunStartNothingInTheNext)
{
	StartWith(3, 3);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(3));
	ASSERT_TRUE(fRobot.WaitIdle());

	// The application's thread, where the quits arrive, held until the
	// next run has begun.
	ASSERT_TRUE(App()->Lock());
	ASSERT_TRUE(fRobot.Click("StopEncoding"));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !ProgressShown(); }));
	for (int n = 1; n <= 3; n++)
		EXPECT_TRUE(Gone(RunPid(n)));
	EXPECT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRuns(6));
	App()->Unlock();
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Alive(), 3);
	EXPECT_FALSE(RunExists(7));
	for (int n = 4; n <= 6; n++)
		Release(n);
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(RunExists(7));
}

// The encoders of a run start together; when they cannot start, the run
// ends at once with the launch's alert, and the next begins at the top.
TEST_F(ParallelEncodersTest, EncodersThatCannotStartEndTheRunAndTheNextBeginsAtTheTop)
{
	const std::filesystem::path encoder = fTemp / "gogo";
	std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe").parent_path() / "gogo",
		encoder);
	std::filesystem::permissions(encoder, std::filesystem::perms::owner_read
		| std::filesystem::perms::owner_write);
	StartWith(4, 3);
	SetGogoLocation(encoder);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ExpectStopAlert("LaunchFailed",
		"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si trovi dove "
		"dovrebbe essere e non sia in uso e riprovate.");
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(RunExists(1));

	std::filesystem::permissions(encoder, std::filesystem::perms::owner_all);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Started(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ParallelEncodersTest, AListShorterThanTheSettingStartsWhatItHas)
{
	StartWith(2, 3);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRuns(2));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_FALSE(RunExists(3));
	ReleaseFile(1);
	ReleaseFile(0);
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(RunExists(3));
}

TEST_F(ParallelEncodersTest, TheRealEncoderMakesEveryMp3WholeFourAtATime)
{
	Start();
	std::vector<std::string> waves;
	std::vector<sf_count_t> frames;
	for (int i = 0; i < 6; i++) {
		waves.push_back(fTemp / ("onda " + std::to_string(i) + ".wav"));
		frames.push_back(11025 * (i + 1));
		ASSERT_TRUE(WriteTone(waves.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100,
			frames.back()));
	}
	ASSERT_TRUE(fRobot.DropFiles("FilesList", waves));
	ASSERT_TRUE(fRobot.WaitIdle());
	SetGogoLocation(REAL_GOGO);
	ASSERT_TRUE(Window()->Lock());
	App()->AppSettings().SetNumber(Settings::PARALLEL_ENCODERS, 4);
	Window()->Unlock();
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	auto mp3Of = [&](size_t i) { return waves[i].substr(0, waves[i].size() - 4) + ".mp3"; };
	ASSERT_TRUE(fRobot.WaitFor([&] {
		for (size_t i = 0; i < waves.size(); i++) {
			if (!std::filesystem::exists(mp3Of(i)))
				return false;
		}
		return !Encoding();
	}, 60000000));
	for (size_t i = 0; i < waves.size(); i++) {
		std::string mp3 = mp3Of(i);
		SCOPED_TRACE(mp3);
		Mp3Facts facts = InspectMp3(mp3);
		EXPECT_EQ(facts.problem, "");
		EXPECT_NEAR(double(facts.decodedFrames), double(frames[i]), facts.samplesPerFrame);
	}
}

TEST_F(ParallelEncodersTest, TheFieldOffersOneUpToTheProcessorsAndTheChoiceIsKept)
{
	Start();
	ClickTab(2);
	BMenuField* field = dynamic_cast<BMenuField*>(fRobot.FindView("ParallelEncoders"));
	ASSERT_NE(field, nullptr);
	ASSERT_TRUE(Window()->Lock());
	EXPECT_STREQ(field->Label(), "Codifiche contemporanee:");
	ProgramView* page = Window()->fTabView->fProgramView;
	BView* install = page->FindView("RegisterMIMETypeNow");
	ASSERT_NE(install, nullptr);
	// Under the two buttons, at the page's left edge, its label whole.
	EXPECT_EQ(field->Frame().LeftTop(), BPoint(0, install->Frame().bottom + 5));
	EXPECT_GE(field->Divider(), field->StringWidth(field->Label()));
	BMenu* menu = field->Menu();
	ASSERT_EQ(menu->CountItems(), Settings::UsableProcessors());
	for (int32 i = 0; i < menu->CountItems(); i++)
		EXPECT_EQ(menu->ItemAt(i)->Label(), std::to_string(i + 1));
	EXPECT_TRUE(menu->ItemAt(0)->IsMarked());
	Window()->Unlock();

	const std::string last = std::to_string(Settings::UsableProcessors());
	ASSERT_TRUE(fRobot.ChooseFromMenuField("ParallelEncoders", last.c_str()));
	ASSERT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(App()->AppSettings().Number(Settings::PARALLEL_ENCODERS), Settings::UsableProcessors());
	Window()->Unlock();
}

}  // namespace
