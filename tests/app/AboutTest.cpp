// The "?" menu: the about box with its web page, and the readme beside the
// executable. The desktop's opener is a stand-in on PATH that writes down
// what it was asked to open.

#include "PendrelFixture.h"
#include "PrivateExecutable.h"

#include <Alert.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the "?" menu of the program running inside the test process and checks what reaches the
// desktop's opener. The fixture puts a script ahead of PATH that appends its arguments to a file,
// and Opened() reads that file back, so a test chooses an item, waits for a line or an alert, then
// compares the whole list. PATH belongs to the whole process, so SetUp() and TearDown() must stay
// paired. The last test needs no window and looks only at the built files.
const char kAboutStart[]
	= "Pendrel 1.2 (Italiano)\n"
	  "Per le istruzioni e la licenza vedi il file leggimi.\n\n"
	  "E-Mail: pendrel@c-seed-d9c46709.example\n"
	  "Web: https://c-seed-d9c46709.example/pendrel\n\n"
	  "Compilato il ";

class AboutTest : public PendrelFixture {
protected:
	void SetUp() override
	{
		PendrelFixture::SetUp();
		std::string bin = fTemp / "bin";
		std::filesystem::create_directory(bin);
		fOpened = fTemp / "opened";
		std::string opener = bin + "/xdg-open";
		// The temporary stream closes at the end of this statement; Linux refuses to execute a
		// script's file while it is still open for writing. ">>" keeps earlier calls, so an
		// unwanted second opening shows as an extra line.
		std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << fOpened << "'\n";
		chmod(opener.c_str(), 0755);
		const char* path = getenv("PATH");
		fOldPath = path != nullptr ? path : "";
		setenv("PATH", (bin + ":" + fOldPath).c_str(), 1);
	}

	void TearDown() override
	{
		PendrelFixture::TearDown();
		setenv("PATH", fOldPath.c_str(), 1);
	}

	// What the opener was asked to open, one line each time.
	std::vector<std::string> Opened()
	{
		std::vector<std::string> lines;
		// Until the script first runs there is no file: the stream fails to open and the result is
		// an empty list, which the waits rely on.
		std::ifstream file(fOpened);
		for (std::string line; std::getline(file, line);)
			lines.push_back(line);
		return lines;
	}

	BAlert* ChooseHelpItem(const char* label)
	{
		// An ASSERT cannot be used in a function that returns a value, so callers check the alert
		// for nullptr themselves.
		EXPECT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", label}));
		return fRobot.WaitForAlert();
	}

	void Press(BAlert* alert, int32 index)
	{
		ASSERT_TRUE(fRobot.PressAlertButton(alert, index));
		ASSERT_TRUE(fRobot.WaitAlertGone(alert));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	std::string fOpened;
	std::string fOldPath;
};

TEST_F(AboutTest, TheAboutBoxTellsTheBuildAndOpensTheWebPageOnlyWhenAsked)
{
	Start();
	BAlert* about = ChooseHelpItem("Informazioni su...");
	ASSERT_NE(about, nullptr);
	Robot::AlertInfo info = fRobot.ReadAlert(about);
	EXPECT_EQ(info.title, "AboutDialog");
	EXPECT_EQ(info.type, B_INFO_ALERT);
	EXPECT_EQ(info.buttons, (std::vector<std::string>{"Apri sito", "Chiudi"}));
	// sizeof counts the closing null, hence the 1 taken off here and below.
	ASSERT_EQ(info.text.substr(0, sizeof(kAboutStart) - 1), kAboutStart);
	// The whole rest of the text must match: "Mar 7 2024 09:05:00" does, "Mar 07 2024 09:05:00" or
	// a day padded with a second space does not.
	EXPECT_TRUE(std::regex_match(info.text.substr(sizeof(kAboutStart) - 1),
		std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? [0-9]{4} "
				   "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
		<< info.text;

	// "Chiudi" starts nothing; "Apri sito", the next time, the web page.
	Press(about, 1);
	about = ChooseHelpItem("Informazioni su...");
	ASSERT_NE(about, nullptr);
	Press(about, 0);
	ASSERT_TRUE(fRobot.WaitFor([&] { return !Opened().empty(); }));
	// The file was not cleared after the first box, so exactly one entry also shows that "Chiudi"
	// opened nothing.
	EXPECT_EQ(Opened(), (std::vector<std::string>{"https://c-seed-d9c46709.example/pendrel"}));
}

TEST_F(AboutTest, AnEncoderThatQuitsWhileTheAboutBoxIsOpenIsFollowedAtOnce)
{
	Start();
	// Two files, so that a second run is still due when the first encoder quits.
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {MakeFile("a.wav"), MakeFile("b.wav")}));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitIdle());

	// The progress window keeps the menus from the user meanwhile; the
	// desktop asks the application itself.
	ASSERT_EQ(be_app->PostMessage(B_ABOUT_REQUESTED), B_OK);
	BAlert* about = fRobot.WaitForAlert();
	ASSERT_NE(about, nullptr);
	int pid = RunPid(1);
	Release(1);
	// Signal 0 sends nothing and only asks whether the process exists. One that has exited but was
	// not yet waited for still counts, so this also waits until it has been reaped.
	ASSERT_TRUE(fRobot.WaitFor([&] { return kill(pid, 0) != 0; }));
	// The application's thread waits in the box; the run, on a thread of
	// its own, goes on meanwhile.
	EXPECT_TRUE(WaitForRun(2));
	Press(about, 1);
	Release(2);
	EXPECT_TRUE(WaitProgressHidden());
}

TEST_F(AboutTest, LeggimiOpensTheReadmeBesideTheExecutableAlsoThroughALink)
{
	std::string readme = private_folder() + "/leggimi";
	std::string elsewhere = MakeFile("documento.txt", "Istruzioni\n");
	struct Case {
		const char* name;
		std::function<void()> make;
		std::string opened; // empty: the readme is missing
	};
	const std::vector<Case> cases = {
		{"a document", [&] { std::ofstream(readme) << "Leggimi\n"; }, readme},
		{"a link to a document elsewhere",
			[&] { ASSERT_EQ(symlink(elsewhere.c_str(), readme.c_str()), 0); }, elsewhere},
		{"a link whose target is gone",
			[&] { ASSERT_EQ(symlink((fTemp / "gone").c_str(), readme.c_str()), 0); }, ""},
		{"nothing", [] {}, ""},
	};
	Start();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// On a link this removes the link itself, so the document elsewhere survives for later
		// cases; a name that is not there is no error.
		std::filesystem::remove(readme);
		std::filesystem::remove(fOpened);
		c.make();
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", "Leggimi"}));
		if (!c.opened.empty()) {
			ASSERT_TRUE(fRobot.WaitFor([&] { return !Opened().empty(); }));
			EXPECT_EQ(Opened(), (std::vector<std::string>{c.opened}));
			continue;
		}
		ExpectStopAlert("ReadmeDialog", "File leggimi non trovato!");
		EXPECT_TRUE(Opened().empty());
	}
}

TEST_F(AboutTest, LeggimiSaysWhereTheReadmeIsWhenTheDesktopCannotOpenIt)
{
	std::string readme = private_folder() + "/leggimi";
	std::ofstream(readme) << "Leggimi\n";
	std::string bare = fTemp / "bare";
	std::string broken = fTemp / "broken";
	std::filesystem::create_directory(bare);
	std::filesystem::create_directory(broken);
	// An opener that the system cannot execute: no interpreter line.
	std::ofstream(broken + "/xdg-open") << "printf '%s\\n' \"$@\"\n";
	// With its execute bit set the file is found on PATH and only starting it fails, unlike in the
	// empty folder.
	chmod((broken + "/xdg-open").c_str(), 0755);
	struct Case {
		const char* name;
		std::string path;
		std::string text;
	};
	const std::string where = ".\n\nPotete aprirlo a mano; il file si trova in:\n" + readme;
	const std::vector<Case> cases = {
		{"no opener on PATH", bare,
			"Impossibile aprire il file leggimi: non è stato trovato nessun programma "
			"per aprire i documenti" + where},
		{"an opener that cannot run", broken, "Impossibile aprire il file leggimi" + where},
	};
	Start();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// This replaces PATH whole, so neither the fixture's script nor an installed opener can be
		// found.
		setenv("PATH", c.path.c_str(), 1);
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", "Leggimi"}));
		ExpectStopAlert("ReadmeOpenFailed", c.text);
	}
	// With the opener back, the readme opens again.
	setenv("PATH", (fTemp / "bin").c_str(), 1);
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", "Leggimi"}));
	ASSERT_TRUE(fRobot.WaitFor([&] { return !Opened().empty(); }));
	// The failed cases left no line either, or the list would be longer.
	EXPECT_EQ(Opened(), (std::vector<std::string>{readme}));
}

TEST(ReadmeBuildTest, TheBuildPutsTheReadmeBesideTheProgramAsADocument)
{
	std::filesystem::path folder = std::filesystem::path(PENDREL_BUILD_DIR) / "app";
	for (const char* program : {"Pendrel", "gogo"})
		EXPECT_TRUE(std::filesystem::is_regular_file(folder / program)) << program;
	struct stat info;
	ASSERT_EQ(stat((folder / "leggimi").c_str(), &info), 0);
	EXPECT_TRUE(S_ISREG(info.st_mode));
	// Without an execute bit it is opened, never run.
	EXPECT_EQ(info.st_mode & 07777, 0644u);

	std::ifstream file(folder / "leggimi");
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::ifstream source(std::filesystem::path(PENDREL_SOURCE_DIR) / "resources/leggimi");
	std::string original((std::istreambuf_iterator<char>(source)),
		std::istreambuf_iterator<char>());
	EXPECT_EQ(text, original);
	// Two files that could not be read would compare equal as empty strings; finding a word of the
	// text rules that out.
	EXPECT_NE(text.find("Licenza"), std::string::npos);
}

} // namespace
