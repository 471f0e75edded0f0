// What a run tells when files fail, and what it refuses before it starts:
// two files that would make one MP3, an encoder that fails, crashes or is
// killed, a location that changes under a run, lines too long to name a
// file.

#include "PendrelFixture.h"

#include "SoundFiles.h"
#include "window/FilesList.h"

#include <Alert.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <filesystem>

#include <cerrno>
#include <csignal>

namespace {

namespace fs = std::filesystem;

class RunFailuresTest : public PendrelFixture {
protected:
	std::vector<std::string> MakeFiles(const std::vector<std::string>& names)
	{
		std::vector<std::string> paths;
		for (const std::string& name : names) {
			fs::create_directories(fs::path(fTemp / name).parent_path());
			paths.push_back(MakeFile(name));
		}
		return paths;
	}

	void Drop(const std::vector<std::string>& paths)
	{
		ASSERT_TRUE(fRobot.WaitMenusClosed());
		ASSERT_TRUE(fRobot.WaitIdle());
		ASSERT_TRUE(fRobot.DropFiles("FilesList", paths));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	std::vector<int32> Selected()
	{
		std::vector<int32> selected;
		EXPECT_TRUE(Window()->Lock());
		for (int32 i = 0; Window()->fFilesList->CurrentSelection(i) >= 0; i++)
			selected.push_back(Window()->fFilesList->CurrentSelection(i));
		Window()->Unlock();
		return selected;
	}

	bool NoAlertComes()
	{
		// An alert would be up before the thread that raises it is idle.
		return fRobot.WaitIdle() && fRobot.WaitForAlert(0) == nullptr;
	}

	void SetOutputFolder(const std::string& folder)
	{
		ClickTab(1);
		TypeInto("OutputDirText", folder);
		ClickTab(0);
	}
};

TEST_F(RunFailuresTest, TwoFilesThatWouldMakeOneMp3StopTheRunBeforeItStarts)
{
	struct Case {
		std::vector<std::string> names;
		std::string outputFolder; // under the temporary folder; "" for none
		int32 first, second;
		std::string mp3;
	};
	const std::vector<Case> cases = {
		{{"w1/song.wav", "w2/song.wav"}, "out", 0, 1, "out/song.mp3"},
		{{"x/take.wav", "x/other.wav", "x/take.aiff"}, "", 0, 2, "x/take.mp3"},
	};
	Start();
	// With the waves to be deleted, the first MP3 would have been all
	// that is left of the first file.
	ClickTab(1);
	SetCheckBox("DeleteWave", true);
	ClickTab(0);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.names.back());
		fs::create_directories(fTemp / "out");
		std::vector<std::string> paths = MakeFiles(c.names);
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
		Drop(paths);
		SetOutputFolder(c.outputFolder.empty() ? "" : fTemp / c.outputFolder);

		ASSERT_TRUE(fRobot.Click("EncodeButton"));
		Robot::AlertInfo alert = TakeAlert();
		EXPECT_EQ(alert.title, "SameOutputFile");
		EXPECT_EQ(alert.type, B_WARNING_ALERT);
		EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
		EXPECT_NE(alert.text.find(paths[c.first] + "\n" + paths[c.second]), std::string::npos)
			<< alert.text;
		EXPECT_NE(alert.text.find(fTemp / c.mp3), std::string::npos) << alert.text;
		EXPECT_NE(alert.text.find("un'altra cartella di destinazione"), std::string::npos);
		// Nothing started, nothing was removed, and the two are shown.
		EXPECT_FALSE(Encoding());
		EXPECT_FALSE(ProgressShown());
		EXPECT_FALSE(RunExists(1));
		for (const std::string& path : paths)
			EXPECT_TRUE(fs::exists(path)) << path;
		EXPECT_EQ(Selected(), (std::vector<int32>{c.first, c.second}));
	}

	// The same names in two folders, each MP3 beside its wave, make two.
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
	Drop({fTemp / "w1/song.wav", fTemp / "w2/song.wav"});
	SetOutputFolder("");
	SetFakeMode("exit");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRun(2));
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_TRUE(NoAlertComes());
}

TEST_F(RunFailuresTest, AFileThatJoinsARunIsNotEncodedOverAnMp3OfTheSameRun)
{
	std::vector<std::string> paths = MakeFiles({"take.wav"});
	std::string late = MakeFile("take.aiff");
	Start();
	Drop(paths);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	HandOver({late});
	Release(1);
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_EQ(alert.text, "1 file su 2 non è stato codificato:\n\n" + late
		+ ": darebbe lo stesso MP3 di un altro file di questa codifica (" + (fTemp / "take.mp3")
		+ ")");
	EXPECT_FALSE(RunExists(2));
}

TEST_F(RunFailuresTest, FailedFilesAreToldWithTheirReasonsWhenTheRunEndsAndAreSelected)
{
	std::vector<std::string> paths = MakeFiles({"good.wav", "bad.wav", "crash.wav", "killed.wav",
		"skipped.wav", "last.wav"});
	setenv("PENDREL_FAKE_GOGO_REASON", "la cartella di destinazione non esiste", 1);
	SetFakeMode("exit,fail,segv,wait,wait,exit");
	Start();
	Drop(paths);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(4));
	// Killed from outside, as a person or the system may; then skipped.
	ASSERT_EQ(kill(RunPid(4), SIGKILL), 0);
	ASSERT_TRUE(WaitForRun(5));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("SkipFile"));

	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_EQ(alert.type, B_STOP_ALERT);
	EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
	EXPECT_EQ(alert.text, "3 file su 6 non sono stati codificati:\n\n"
		+ paths[1] + ": la cartella di destinazione non esiste\n"
		+ paths[2] + ": l'encoder si è interrotto (segnale SIGSEGV)\n"
		+ paths[3] + ": l'encoder si è interrotto (segnale SIGKILL)");
	EXPECT_TRUE(RunExists(6));
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(ProgressShown());
	EXPECT_EQ(Selected(), (std::vector<int32>{1, 2, 3}));
	EXPECT_TRUE(IsEnabled("RemoveFiles"));
}

TEST_F(RunFailuresTest, ARunWithoutFailuresAStoppedRunAndSkipsTellNothing)
{
	std::vector<std::string> paths = MakeFiles({"a.wav", "b.wav"});
	Start();
	Drop(paths);

	// Skipped, then done.
	SetFakeMode("wait,exit");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_TRUE(NoAlertComes());

	// A failure, then "Ferma codifica": the user asked for the end.
	SetFakeMode("wait,exit,fail,wait");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(4));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("StopEncoding"));
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_TRUE(NoAlertComes());
	EXPECT_TRUE(Selected().empty());
}

TEST_F(RunFailuresTest, FilesThatFailForOneReasonAreToldTogether)
{
	std::vector<std::string> names;
	for (int i = 1; i <= 12; i++)
		names.push_back("f" + std::to_string(i) + ".wav");
	std::vector<std::string> paths = MakeFiles(names);
	SetFakeMode("fail");
	Start();
	Drop(paths);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo alert = TakeAlert();
	// The reason once, how many, the first three, and how many more.
	EXPECT_EQ(alert.text, "12 file su 12 non sono stati codificati:\n\nfile inesistente, 12 file:\n"
		+ paths[0] + "\n" + paths[1] + "\n" + paths[2] + "\ne altri 9");
	EXPECT_EQ(Selected().size(), size_t(12));
}

TEST_F(RunFailuresTest, TheRealEncodersReasonsReachTheAlert)
{
	Start();
	std::string good = fTemp / "good.wav";
	ASSERT_TRUE(WriteTone(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 4410));
	std::string gone = MakeFile("gone.wav");
	std::string noise = MakeFile("noise.wav", "not a sound file at all");
	Drop({gone, good, noise});
	fs::remove(gone);
	SetGogoLocation(REAL_GOGO);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	// gogo's own words follow each path; the program adds nothing to them.
	EXPECT_EQ(alert.text.rfind("2 file su 3 non sono stati codificati:\n\n" + gone + ": ", 0),
		size_t(0)) << alert.text;
	EXPECT_NE(alert.text.find("\n" + noise + ": "), std::string::npos) << alert.text;
	EXPECT_EQ(alert.text.find("gogo:"), std::string::npos) << alert.text;
	EXPECT_TRUE(fs::exists(fTemp / "good.mp3"));
	EXPECT_EQ(Selected(), (std::vector<int32>{0, 2}));
}

// With "Elimina" the waves encoded go to the Trash: their entries leave the
// list, which keeps what is left to do, the failed files selected.
TEST_F(RunFailuresTest, WavesGoneToTheTrashLeaveTheListAndTheFailedStaySelected)
{
	Start();
	std::string first = fTemp / "primo.wav";
	std::string second = fTemp / "secondo.wav";
	for (const std::string& wave : {first, second})
		ASSERT_TRUE(WriteTone(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 4410));
	std::string noise = MakeFile("rumore.wav", "not a sound file at all");
	Drop({first, noise, second});
	ClickTab(1);
	SetCheckBox("DeleteWave", true);
	ClickTab(0);
	SetGogoLocation(REAL_GOGO);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_FALSE(fs::exists(first));
	EXPECT_FALSE(fs::exists(second));
	EXPECT_TRUE(fs::exists(fTemp / "primo.mp3"));
	EXPECT_EQ(Items(), (std::vector<std::string>{noise}));
	EXPECT_EQ(Selected(), (std::vector<int32>{0}));
}

TEST_F(RunFailuresTest, ARunGoesOnWhenTheEncodersLocationChangesUnderIt)
{
	// The location is a link to one copy of the encoder; during the first
	// file that copy becomes a link to another, so the second file's
	// encoder is another executable than the one the run began with.
	fs::path self = fs::canonical("/proc/self/exe").parent_path();
	for (const char* copy : {"one", "two"}) {
		fs::create_directories(fTemp / copy);
		fs::copy_file(self / "gogo", fTemp / (std::string(copy) + "/gogo"));
	}
	fs::create_symlink(fTemp / "one/gogo", fTemp / "gogo-link");
	std::vector<std::string> paths = MakeFiles({"a.wav", "b.wav", "c.wav"});
	Start();
	Drop(paths);
	SetGogoLocation(fTemp / "gogo-link");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	fs::remove(fTemp / "one/gogo");
	fs::create_symlink(fTemp / "two/gogo", fTemp / "one/gogo");
	Release(1);
	ASSERT_TRUE(WaitForRun(2));
	Release(2);
	ASSERT_TRUE(WaitForRun(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(ProgressText("FileNumber"), "File 3 di 3");
	Release(3);
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
}

// A failure's reason may come a moment after its encoder's end: the run
// waits for it on its own thread, and the main window stays free meanwhile.
TEST_F(RunFailuresTest, AReasonThatComesLateReachesTheAlertWhileTheWindowStaysFree)
{
	std::vector<std::string> paths = MakeFiles({"tardi.wav"});
	Start();
	Drop(paths);
	SetFakeMode("late");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	// Until the run is over, the window's lock is always to be had at once.
	while (ProgressShown()) {
		ASSERT_EQ(Window()->LockWithTimeout(100000), B_OK);
		Window()->Unlock();
		usleep(10000);
	}
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_EQ(alert.text, "1 file su 1 non è stato codificato:\n\n" + paths[0] + ": motivo tardivo");
}

// The same file listed twice (by its path, or a link to it) makes its MP3
// once: no clash stops the run, and the second entry is done with the first.
TEST_F(RunFailuresTest, AFileListedTwiceIsEncodedOnceAndBothEntriesEndAsItDoes)
{
	std::vector<std::string> paths = MakeFiles({"a.wav", "b.wav"});
	fs::create_symlink(paths[0], fTemp / "link-a.wav");
	Start();
	Drop({paths[0], paths[1], paths[0]});
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_EQ(Items().size(), 3u);
	SetFakeMode("exit");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(2));
	EXPECT_TRUE(WaitProgressHidden());
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(fRobot.WaitForAlert(0), nullptr);
	EXPECT_TRUE(RunExists(2));
	EXPECT_FALSE(RunExists(3));
	EXPECT_EQ(RunArguments(1), (std::vector<std::string>{paths[0]}));
	EXPECT_EQ(RunArguments(2), (std::vector<std::string>{paths[1]}));

	// When the first entry fails, so does the second, and both are told.
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
	Drop({paths[0], paths[1]});
	HandOver({fTemp / "link-a.wav"});
	SetFakeMode("fail");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "FilesFailed");
	EXPECT_EQ(alert.text, "3 file su 3 non sono stati codificati:\n\nfile inesistente, 3 file:\n"
		+ paths[0] + "\n" + paths[1] + "\n" + paths[0]);
	EXPECT_FALSE(RunExists(5));
}

}  // namespace
