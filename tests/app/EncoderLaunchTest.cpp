// Encode runs as a person starts them, with the fake encoder: the
// arguments each file gets, the run's states (encoding, skipping, stopped,
// a launch that fails, an encoder that is missing), and one run of the
// real encoder.

#include "PendrelFixture.h"

#include "model/EncodeRun.h"

#include "SoundFiles.h"
#include "window/KelvProgressWindow.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <filesystem>

#include <cerrno>
#include <csignal>

namespace {

using Arguments = std::vector<std::string>;

class EncodeTest : public PendrelFixture {
protected:
	void StartWith(const std::vector<std::string>& names)
	{
		Start();
		for (const std::string& name : names)
			fPaths.push_back(MakeFile(name));
		if (!fPaths.empty()) {
			ASSERT_TRUE(fRobot.DropFiles("FilesList", fPaths));
			ASSERT_TRUE(fRobot.WaitIdle());
		}
	}

	bool Gone(int pid)
	{
		return fRobot.WaitFor([pid] { return kill(pid, 0) != 0 && errno == ESRCH; });
	}

	int32 CurrentFile()
	{
		return EncodeRun::NextFileOfRun();
	}

	std::vector<std::string> fPaths;
};

TEST_F(EncodeTest, TheArgumentsFollowTheOptionsPage)
{
	StartWith({"plain.wav"});
	ClickTab(1);
	const std::string path = fPaths[0];
	// The folders typed are looked at before a run: they are there, the
	// relative ones in the program's working folder.
	const std::string out = fTemp / "out";
	const std::string spaced = fTemp / "my music";
	const std::string quoted = fTemp / "x\" -delete \"y";
	for (const std::string& folder : {out, spaced, quoted})
		std::filesystem::create_directories(folder);
	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path(fTemp.Path());
	for (const char* relative : {"  ", "-dash"})
		std::filesystem::create_directories(fTemp / relative);

	struct Case {
		std::string rate, mode, folder;
		bool psycho, wipe;
		Arguments expected;
	};
	std::vector<Case> cases = {
		{"Default", "Default", "", false, false, {path}},
		{"Default", "Monofonico", "", false, false, {"-m", "m", path}},
		{"Default", "Stereo", "", false, false, {"-m", "s", path}},
		{"Default", "Joint stereo", "", false, false, {"-m", "j", path}},
		{"Default", "Default", out, false, false, {"-o", out, path}},
		{"Default", "Default", spaced, false, false, {"-o", spaced, path}},
		{"Default", "Default", "  ", false, false, {"-o", "  ", path}},
		{"Default", "Default", "-dash", false, false, {"-o", "-dash", path}},
		// A folder that would have become an option of its own.
		{"Default", "Default", quoted, false, false, {"-o", quoted, path}},
		{"Default", "Default", "", true, false, {"-nopsy", path}},
		{"Default", "Default", "", false, true, {"-delete", path}},
		{"128 kbps", "Joint stereo", out, true, true,
			{"-b", "128", "-m", "j", "-o", out, "-nopsy", "-delete", path}},
	};
	for (int rate : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
		cases.push_back({std::to_string(rate) + " kbps", "Default", "", false, false,
			{"-b", std::to_string(rate), path}});

	// Only what changes from one case to the next is touched.
	std::string rate = "Default", mode = "Default", folder;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.rate + ", " + c.mode + ", [" + c.folder + "]");
		if (c.rate != rate) {
			ASSERT_TRUE(fRobot.ChooseFromMenuField("BitRateField", c.rate.c_str()));
			ASSERT_TRUE(fRobot.WaitMenusClosed());
			rate = c.rate;
		}
		if (c.mode != mode) {
			ASSERT_TRUE(fRobot.ChooseFromMenuField("OutputModeField", c.mode.c_str()));
			ASSERT_TRUE(fRobot.WaitMenusClosed());
			mode = c.mode;
		}
		ASSERT_TRUE(fRobot.WaitIdle());
		if (c.folder != folder) {
			TypeInto("OutputDirText", c.folder);
			folder = c.folder;
		}
		SetCheckBox("DisablePsycho", c.psycho);
		SetCheckBox("DeleteWave", c.wipe);
		EXPECT_EQ(RunOnce(), c.expected);
	}
	std::filesystem::current_path(before);
}

// The output folder is looked at before the run: "~" is the home folder, a
// missing one is made when the person says so, one that takes no file stops
// the run before any file fails.
TEST_F(EncodeTest, TheOutputFolderIsCheckedBeforeTheRunStarts)
{
	StartWith({"a.wav"});
	setenv("HOME", fTemp.Path().c_str(), 1);
	std::filesystem::create_directories(fTemp / "Musica");
	ClickTab(1);
	TypeInto("OutputDirText", "~/Musica");
	ClickTab(0);
	EXPECT_EQ(RunOnce(), (Arguments{"-o", fTemp / "Musica", fPaths[0]}));

	// Missing: "Annulla" starts nothing, "Crea" makes it and runs.
	const std::string missing = fTemp / "nuova/cartella";
	ClickTab(1);
	TypeInto("OutputDirText", missing);
	ClickTab(0);
	for (int32 button : {0, 1}) {
		ASSERT_TRUE(fRobot.Click("EncodeButton"));
		BAlert* alert = fRobot.WaitForAlert();
		ASSERT_NE(alert, nullptr);
		Robot::AlertInfo info = fRobot.ReadAlert(alert);
		EXPECT_EQ(info.title, "OutputFolderMissing");
		EXPECT_EQ(info.text, "La cartella di destinazione " + missing + " non esiste. Crearla?");
		EXPECT_EQ(info.buttons, (std::vector<std::string>{"Annulla", "Crea"}));
		ASSERT_TRUE(fRobot.PressAlertButton(alert, button));
		ASSERT_TRUE(fRobot.WaitAlertGone(alert));
		ASSERT_TRUE(fRobot.WaitIdle());
		if (button == 0) {
			EXPECT_FALSE(std::filesystem::exists(missing));
			EXPECT_FALSE(RunExists(2));
		}
	}
	EXPECT_TRUE(std::filesystem::is_directory(missing));
	ASSERT_TRUE(WaitForRun(2));
	EXPECT_EQ(RunArguments(2), (Arguments{"-o", missing, fPaths[0]}));
	Release(2);
	ASSERT_TRUE(WaitProgressHidden());

	// A file where the folder should be: told, and nothing runs.
	const std::string file = MakeFile("non una cartella");
	ClickTab(1);
	TypeInto("OutputDirText", file);
	ClickTab(0);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, "OutputFolderUnusable");
	EXPECT_EQ(info.type, B_WARNING_ALERT);
	EXPECT_EQ(info.text, file + " non è una cartella. Scegliete un'altra cartella di "
		"destinazione in \"Opzioni di Gogo\".");
	EXPECT_FALSE(RunExists(3));
}

// A library's road: its folders kept below the output folder (each made
// before its file's encoder starts, and two "01.wav" of two albums no
// clash), what is encoded already skipped, VBR and ReplayGain.
TEST_F(EncodeTest, ALibraryKeepsItsFoldersSkipsWhatIsDoneAndTakesVbr)
{
	namespace fs = std::filesystem;
	for (const char* folder : {"m/A/X", "m/A/Y/Z"})
		fs::create_directories(fTemp / folder);
	const std::vector<std::string> files = {MakeFile("m/A/X/01.wav"), MakeFile("m/A/Y/01.wav"),
		MakeFile("m/A/Y/Z/02.wav")};
	const std::string out = fTemp / "out";
	fs::create_directories(out);
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", files));
	ASSERT_TRUE(fRobot.WaitIdle());
	ClickTab(1);
	TypeInto("OutputDirText", out);
	SetCheckBox("KeepFolders", true);
	ASSERT_TRUE(fRobot.ChooseFromMenuField("QualityField", "VBR V2 (~190 kbps)"));
	ASSERT_TRUE(fRobot.WaitMenusClosed());
	SetCheckBox("ReplayGain", true);
	EXPECT_FALSE(IsEnabled("BitRateField"));
	ClickTab(0);
	SetFakeMode("exit");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(3));
	ASSERT_TRUE(WaitProgressHidden());
	const std::vector<std::string> folders = {out + "/X", out + "/Y", out + "/Y/Z"};
	for (int n = 1; n <= 3; n++) {
		EXPECT_EQ(RunArguments(n), (Arguments{"-v", "2", "-o", folders[n - 1], "-replaygain",
			files[n - 1]}));
		EXPECT_TRUE(fs::is_directory(folders[n - 1]));
	}

	// Run again, skipping what is done: an MP3 newer than its wave, or of
	// the same time, is not made again; an older one is.
	ClickTab(1);
	SetCheckBox("SkipDone", true);
	ClickTab(0);
	const auto now = fs::file_time_type::clock::now();
	for (int n = 0; n < 3; n++) {
		std::string mp3 = folders[size_t(n)] + "/" + (n == 2 ? "02.mp3" : "01.mp3");
		WriteFile(mp3, "");
		fs::last_write_time(files[size_t(n)], now);
		fs::last_write_time(mp3, n == 0 ? now + std::chrono::seconds(5)
			: n == 1 ? now : now - std::chrono::seconds(5));
	}
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(4));
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_EQ(RunArguments(4).back(), files[2]);
	EXPECT_FALSE(RunExists(5));

	// Two files that make one MP3 by the same rule stop the run before it
	// starts: "take.wav" and "take.aiff" of one album.
	const std::string take = MakeFile("m/A/Y/take.wav");
	const std::string other = MakeFile("m/A/Y/take.aiff");
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
	ASSERT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {files[0], take, other}));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_EQ(Items(), (Arguments{files[0], take, other}));
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	Robot::AlertInfo alert = TakeAlert();
	EXPECT_EQ(alert.title, "SameOutputFile");
	EXPECT_NE(alert.text.find("→ " + out + "/Y/take.mp3"), std::string::npos) << alert.text;
	EXPECT_FALSE(RunExists(5));
}

TEST_F(EncodeTest, TheFolderChosenInThePanelReplacesWhatWasTypedAndIsPassedWhole)
{
	std::string folder = fTemp / "mp3 out";
	std::filesystem::create_directory(folder);
	std::filesystem::create_symlink(folder, fTemp / "link");
	StartWith({"a.wav"});
	ClickTab(1);
	TypeInto("OutputDirText", "/typed/before");
	ASSERT_TRUE(fRobot.Click("OutputDirButton"));
	ASSERT_NE(fRobot.FindWindow("Seleziona cartella di destinazione"), nullptr);
	// A link is followed to the folder it names.
	ASSERT_TRUE(fRobot.ChooseInPanel("Seleziona cartella di destinazione", {fTemp / "link"}));
	ASSERT_TRUE(fRobot.WaitIdle());
	std::string expected = std::filesystem::canonical(folder).string();
	EXPECT_EQ(RunOnce(), (Arguments{"-o", expected, fPaths[0]}));
}

TEST_F(EncodeTest, EveryPathReachesTheEncoderWhole)
{
	StartWith({"with blanks.wav", "with \"quotes\".wav", "\" -delete \".wav", "-dash.wav"});
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	for (int n = 1; n <= 4; n++) {
		ASSERT_TRUE(WaitForRun(n));
		EXPECT_EQ(RunArguments(n), (Arguments{fPaths[n - 1]}));
		Release(n);
	}
	EXPECT_TRUE(WaitProgressHidden());
}

TEST_F(EncodeTest, ARunOfThreeLaunchesOneAfterTheOtherInOrder)
{
	StartWith({"a.wav", "b.wav", "c.wav"});
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	for (int n = 1; n <= 3; n++) {
		ASSERT_TRUE(WaitForRun(n));
		ASSERT_TRUE(fRobot.WaitIdle());
		EXPECT_TRUE(ProgressShown());
		EXPECT_TRUE(Encoding());
		EXPECT_EQ(ProgressText("FileName"), fPaths[n - 1]);
		EXPECT_EQ(ProgressText("FileNumber"), "File " + std::to_string(n) + " di 3");
		EXPECT_EQ(RunArguments(n), (Arguments{fPaths[n - 1]}));
		// One at a time: the next waits for this one's end.
		EXPECT_FALSE(RunExists(n + 1));
		Release(n);
	}
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
	EXPECT_EQ(CurrentFile(), 0);
	EXPECT_FALSE(RunExists(4));

	// The progress window sat 50 pixels right of and below the window.
	BRect main = Window()->Frame();
	BRect progress = Window()->ProgressWindow()->Frame();
	EXPECT_EQ(progress.LeftTop(), main.LeftTop() + BPoint(50, 50));
}

TEST_F(EncodeTest, SkippingAMiddleAndTheLastFile)
{
	StartWith({"a.wav", "b.wav", "c.wav"});
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	Release(1);
	ASSERT_TRUE(WaitForRun(2));
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	ASSERT_TRUE(Gone(RunPid(2)));
	ASSERT_TRUE(WaitForRun(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(RunArguments(3), (Arguments{fPaths[2]}));
	EXPECT_TRUE(IsEnabled("SkipFile"));
	EXPECT_TRUE(IsEnabled("StopEncoding"));

	ASSERT_TRUE(fRobot.Click("SkipFile"));
	ASSERT_TRUE(Gone(RunPid(3)));
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(RunExists(4));
}

TEST_F(EncodeTest, AStoppedEncodersLateQuitDoesNotStartASecondOne)
{
	StartWith({"a.wav", "b.wav"});
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitIdle());

	// Hold the application's thread, where quit notices are handled, so
	// that the stopped encoder's notice arrives only after the new run
	// has begun.
	ASSERT_TRUE(App()->Lock());
	ASSERT_TRUE(fRobot.Click("StopEncoding"));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !ProgressShown(); }));
	EXPECT_TRUE(Gone(RunPid(1)));
	EXPECT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRun(2));
	App()->Unlock();
	ASSERT_TRUE(fRobot.WaitIdle());

	EXPECT_EQ(RunArguments(2), (Arguments{fPaths[0]}));
	EXPECT_EQ(CurrentFile(), 1);
	EXPECT_EQ(ProgressText("FileNumber"), "File 1 di 2");

	// The new run goes on as usual.
	Release(2);
	ASSERT_TRUE(WaitForRun(3));
	EXPECT_EQ(RunArguments(3), (Arguments{fPaths[1]}));
	Release(3);
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(RunExists(4));
}

TEST_F(EncodeTest, ALaunchThatFailsEndsTheRunAndTheNextStartsAtTheTop)
{
	std::string encoder = fTemp / "gogo";
	std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe").parent_path() / "gogo",
		encoder);
	StartWith({"a.wav", "b.wav", "c.wav"});
	SetGogoLocation(encoder);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	std::filesystem::remove(encoder);
	Release(1);

	ExpectStopAlert("LaunchFailed",
		"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si trovi dove "
		"dovrebbe essere e non sia in uso e riprovate.");
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());

	std::filesystem::copy_file(std::filesystem::canonical("/proc/self/exe").parent_path() / "gogo",
		encoder);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(2));
	EXPECT_EQ(RunArguments(2), (Arguments{fPaths[0]}));
}

TEST_F(EncodeTest, AMissingEncoderOrADanglingLinkStopsTheRunBeforeItStarts)
{
	StartWith({"a.wav"});
	std::string dangling = fTemp / "link";
	std::filesystem::create_symlink(fTemp / "nowhere", dangling);
	for (const std::string& location : {fTemp / "missing/gogo", dangling}) {
		SCOPED_TRACE(location);
		SetGogoLocation(location);
		ASSERT_TRUE(fRobot.Click("EncodeButton"));
		ExpectStopAlert("EncodeFailed",
			location
				+ " non trovato. Assicuratevi che il campo \"Posizioni di Gogo\" nel pannello "
				  "\"Opzioni programma\" punti direttamente a Gogo o ad un suo symlink (non alla "
				  "cartella in cui si trova).");
		EXPECT_FALSE(ProgressShown());
		EXPECT_FALSE(Encoding());
	}
	EXPECT_FALSE(RunExists(1));
}

TEST_F(EncodeTest, ARunOnAnEmptyListEndsAtOnce)
{
	Start();
	EXPECT_FALSE(IsEnabled("EncodeButton"));
	// The button is off, so the command comes from outside.
	ASSERT_EQ(BMessenger(Window()).SendMessage('ENCD'), B_OK);
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
	EXPECT_FALSE(RunExists(1));
}

TEST_F(EncodeTest, FilesHandedOverDuringARunJoinIt)
{
	StartWith({"a.wav"});
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));

	std::string late = MakeFile("late.wav");
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(late.c_str(), &ref), B_OK);
	refs.AddRef("refs", &ref);
	ASSERT_EQ(BMessenger(be_app).SendMessage(&refs), B_OK);
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Items(), (std::vector<std::string>{fPaths[0], late}));

	Release(1);
	ASSERT_TRUE(WaitForRun(2));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(RunArguments(2), (Arguments{late}));
	EXPECT_EQ(ProgressText("FileNumber"), "File 2 di 2");
	Release(2);
	EXPECT_TRUE(WaitProgressHidden());
}

TEST_F(EncodeTest, TheRealEncoderMakesAnMp3OfEachFile)
{
	Start();
	std::vector<std::string> waves = {fTemp / "one.wav", fTemp / "two.wav"};
	const sf_count_t frames[] = {22050, 33075};
	for (size_t i = 0; i < waves.size(); i++)
		ASSERT_TRUE(WriteTone(waves[i], SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, frames[i]));
	ASSERT_TRUE(fRobot.DropFiles("FilesList", waves));
	ASSERT_TRUE(fRobot.WaitIdle());
	SetGogoLocation(REAL_GOGO);
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(fRobot.WaitFor([&] {
		return std::filesystem::exists(fTemp / "two.mp3") && !Encoding();
	}, 60000000));
	for (size_t i = 0; i < waves.size(); i++) {
		std::string mp3 = waves[i].substr(0, waves[i].size() - 4) + ".mp3";
		SCOPED_TRACE(mp3);
		Mp3Facts facts = InspectMp3(mp3);
		EXPECT_EQ(facts.problem, "");
		EXPECT_NEAR(double(facts.decodedFrames), double(frames[i]), facts.samplesPerFrame);
	}
}

}  // namespace
