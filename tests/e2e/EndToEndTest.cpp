// The installed program tried from outside, on the real X display, as a
// person's desktop drives it: installed by the install script into a
// throw-away home, started from PATH and through xdg-open, driven with
// xdotool's pointer and keys, with files named in its real panels and one
// dropped on it from another program. Each step leaves a screenshot in
// <build>/e2e/<test>/.

#include "Desktop.h"

#include <SoundFiles.h>

#include <MimeType.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace {

using namespace layout;

constexpr char kMainTitle[] = "Pendrel 1.2";
constexpr char kAddPanel[] = "Aggiungi file";
constexpr char kSavePanel[] = "Salva lista";
constexpr char kOpenPanel[] = "Apri lista";
constexpr char kFolderPanel[] = "Seleziona cartella di destinazione";
constexpr char kProgressTitle[] = "Stato della codifica";
constexpr char kListType[] = "text/x-Pendrel-list";

// A few seconds of sound: the run stays short.
constexpr int kRate = 44100;
constexpr sf_count_t kShortFrames = kRate * 2;

std::string
attribute(const std::string& path, const char* name)
{
	char value[2048];
	ssize_t length = getxattr(path.c_str(), name, value, sizeof(value));
	return length < 0 ? std::string() : std::string(value, size_t(length));
}

class EndToEnd : public ::testing::Test {
protected:
	void SetUp() override
	{
		fDesktop = std::make_unique<Desktop>(
			::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::string why;
		ASSERT_TRUE(fDesktop->Ready(&why)) << why;
		if (InstallFirst()) {
			Outcome installed = fDesktop->Install();
			ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
		}
		fWaves = fDesktop->Path("suoni");
		std::filesystem::create_directories(fWaves);
	}

	virtual bool InstallFirst() { return true; }

	// Starts the installed program as a terminal or a launcher does, by
	// its name on PATH (or the one given), and waits for its window.
	void StartProgram(const std::string& program = "Pendrel")
	{
		fProgram = fDesktop->Start({program});
		ASSERT_GT(fProgram, 0);
		fWindow = fDesktop->WaitForWindow(kMainTitle);
		ASSERT_NE(fWindow, "") << fDesktop->Describe(fProgram);
	}

	void Click(Point where) { fDesktop->Click(fWindow, where.x, where.y); }

	// "Aggiungi...", then the folder typed into the panel and the entries
	// at those places of its list picked together.
	void AddFiles(const std::string& folder, const std::vector<int>& entries)
	{
		Click(kTabFile);
		Click(kAddButton);
		std::string panel = fDesktop->WaitForWindow(kAddPanel);
		ASSERT_NE(panel, "");
		fDesktop->GoToFolder(panel, folder);
		for (size_t i = 0; i < entries.size(); i++) {
			int y = kPanelFirstEntry.y + entries[i] * kPanelEntryHeight;
			if (i == 0)
				fDesktop->Click(panel, kPanelFirstEntry.x, y);
			else
				fDesktop->ClickWithControl(panel, kPanelFirstEntry.x, y);
		}
		fDesktop->Click(panel, kPanelDefaultButton.x, kPanelDefaultButton.y);
		ASSERT_TRUE(fDesktop->WaitForNoWindow(kAddPanel));
	}

	// Presses "Codifica!" and waits until the run has made these files and
	// the progress window has gone.
	void Encode(const std::vector<std::string>& outputs)
	{
		Click(kEncodeButton);
		bool made = WaitFor([&] {
			for (const std::string& output : outputs) {
				if (!std::filesystem::exists(output))
					return false;
			}
			return true;
		}, 60000000);
		ASSERT_TRUE(made) << fDesktop->Describe(fProgram);
		ASSERT_TRUE(fDesktop->WaitForNoWindow(kProgressTitle));
	}

	// Ends the program with its "Esci" button.
	void Quit()
	{
		Click(kQuitButton);
		EXPECT_TRUE(fDesktop->WaitForExit(fProgram)) << "the program did not quit";
		EXPECT_TRUE(fDesktop->WaitForNoWindow(kMainTitle));
	}

	std::string Wave(const std::string& name, sf_count_t frames = kShortFrames, int rate = kRate,
		int channels = 2)
	{
		std::string path = fWaves + "/" + name;
		EXPECT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames));
		return path;
	}

	std::unique_ptr<Desktop> fDesktop;
	std::string fWaves;
	pid_t fProgram = -1;
	std::string fWindow;
};

// The encoders that the program runs now: its children running gogo.
std::vector<pid_t>
running_encoders(pid_t program)
{
	std::vector<pid_t> found;
	std::error_code ignored;
	for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
		std::string name = entry.path().filename();
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::string stat = ReadFile(entry.path() / "stat");
		size_t close = stat.rfind(')');
		if (close == std::string::npos || stat.size() < close + 4)
			continue;
		// "pid (name) state ppid ...": a zombie is gone already.
		char state = stat[close + 2];
		pid_t parent = pid_t(atoi(stat.c_str() + close + 4));
		if (parent == program && state != 'Z' && stat.find("(gogo)") != std::string::npos)
			found.push_back(pid_t(atoi(name.c_str())));
	}
	return found;
}

// Whether the encoder has an output open in the folder (its temporary
// file has no name there until it is complete).
bool
writing_into(pid_t encoder, const std::string& folder, const std::string& input)
{
	std::error_code ignored;
	std::string fds = "/proc/" + std::to_string(encoder) + "/fd";
	for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
		std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
		if (target.compare(0, folder.size() + 1, folder + "/") == 0 && target != input)
			return true;
	}
	return false;
}

}	// namespace

// Steps one to four: start, encode three files with chosen options, save
// the list, quit, and open the list again from the desktop.
TEST_F(EndToEnd, EncodesSavesAndOpensTheListAgainFromTheDesktop)
{
	std::string first = Wave("1 primo.wav");
	std::string second = Wave("2 secondo.wav", kShortFrames + 1234);
	std::string third = Wave("3 terzo.wav", kShortFrames / 2);
	std::string output = fDesktop->Path("mp3");
	std::filesystem::create_directories(output);

	// 1. The window, with its title and the first tab.
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	fDesktop->Screenshot("1-started");

	// 2. Two files in one choice, the third in another; 128 kbps, joint
	// stereo and the output folder; "Codifica!".
	ASSERT_NO_FATAL_FAILURE(AddFiles(fWaves, {0, 1}));
	ASSERT_NO_FATAL_FAILURE(AddFiles(fWaves, {2}));
	fDesktop->Screenshot("2-files-added");
	Click(kTabGogoOptions);
	Click(kBitRateField);
	ASSERT_TRUE(fDesktop->ChooseFromMenu(9, 1));	// "128 kbps"
	Click(kModeField);
	ASSERT_TRUE(fDesktop->ChooseFromMenu(3, 1));	// "Joint stereo"
	Click(kBrowseButton);
	std::string folderPanel = fDesktop->WaitForWindow(kFolderPanel);
	ASSERT_NE(folderPanel, "");
	fDesktop->GoToFolder(folderPanel, output);
	fDesktop->Screenshot("2-output-folder-panel");
	fDesktop->Click(folderPanel, kPanelDefaultButton.x, kPanelDefaultButton.y);
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kFolderPanel));
	fDesktop->Screenshot("2-options");
	ASSERT_NO_FATAL_FAILURE(
		Encode({output + "/1 primo.mp3", output + "/2 secondo.mp3", output + "/3 terzo.mp3"}));
	fDesktop->Screenshot("2-encoded");

	EXPECT_EQ(Listing(output),
		(std::vector<std::string>{"1 primo.mp3", "2 secondo.mp3", "3 terzo.mp3"}));
	const struct {
		std::string mp3;
		sf_count_t frames;
	} kOutputs[] = {
		{output + "/1 primo.mp3", kShortFrames},
		{output + "/2 secondo.mp3", kShortFrames + 1234},
		{output + "/3 terzo.mp3", kShortFrames / 2},
	};
	for (const auto& o : kOutputs) {
		Mp3Facts mp3 = InspectMp3(o.mp3);
		ASSERT_EQ(mp3.problem, "") << o.mp3;
		EXPECT_EQ(mp3.kbps, 128) << o.mp3;
		EXPECT_EQ(mp3.mode, 1) << o.mp3 << ": not joint stereo";
		EXPECT_NEAR(double(mp3.decodedFrames), double(o.frames), mp3.samplesPerFrame) << o.mp3;
	}
	EXPECT_EQ(Listing(fWaves),
		(std::vector<std::string>{"1 primo.wav", "2 secondo.wav", "3 terzo.wav"}));

	// 3. The list saved under a typed name; its bytes and its type.
	std::string lists = fDesktop->Path("liste");
	std::filesystem::create_directories(lists);
	std::string list = lists + "/mia lista.prl";
	Click(kMenuLista);
	ASSERT_TRUE(fDesktop->ChooseFromMenu(kListaSave, 0));
	std::string savePanel = fDesktop->WaitForWindow(kSavePanel);
	ASSERT_NE(savePanel, "");
	fDesktop->GoToFolder(savePanel, lists);
	fDesktop->Click(savePanel, kSavePanelNameField.x, kSavePanelNameField.y);
	fDesktop->Type("mia lista.prl");
	fDesktop->Screenshot("3-save-panel");
	fDesktop->Click(savePanel, kSavePanelDefaultButton.x, kSavePanelDefaultButton.y);
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kSavePanel));
	const std::string bytes = "# Generated by Pendrel 1.2\n0;" + first + "\n0;" + second + "\n0;"
		+ third + "\n";
	ASSERT_TRUE(WaitFor([&] { return attribute(list, "user.mime_type") == kListType; }))
		<< "the saved list has no type";
	EXPECT_EQ(ReadFile(list), bytes);
	// What a file manager sees of it.
	Outcome filetype = RunProgram({"xdg-mime", "query", "filetype", list});
	EXPECT_EQ(filetype.out, std::string(kListType) + "\n") << filetype.err;
	Outcome gio = RunProgram({"gio", "info", "-a", "standard::content-type,standard::icon", list});
	EXPECT_NE(gio.out.find(std::string("standard::content-type: ") + kListType), std::string::npos)
		<< gio.out << gio.err;
	// Its icon is the program's, at a file manager's sizes too.
	EXPECT_NE(gio.out.find("standard::icon: text-x-Pendrel-list,"), std::string::npos) << gio.out;
	for (const char* size : {"16x16", "32x32", "48x48", "128x128"}) {
		std::string icon = fDesktop->DataHome() + "/icons/hicolor/" + size
			+ "/mimetypes/text-x-Pendrel-list.png";
		EXPECT_TRUE(std::filesystem::exists(icon)) << icon;
	}
	fDesktop->Screenshot("3-saved");
	// A switch changed on the program's page is what the quit stores.
	Click(kTabProgramOptions);
	Click(kDontCloseOnAddBox);
	Quit();

	// The settings went onto the real executable behind bin/Pendrel; the
	// encoder, found beside it, was not changed, so not stored.
	std::string executable = fDesktop->Prefix() + "/lib/pendrel/Pendrel";
	EXPECT_EQ(attribute(executable, "user.dont_close_on_add"), "BOOL" + std::string(1, '\1'));
	EXPECT_EQ(attribute(executable, "user.gogo_location"), "");

	// 4. The list opened through the desktop: its default application is
	// the installed entry, which starts a new instance with the list.
	char desktopId[B_PATH_NAME_LENGTH];
	ASSERT_EQ(BMimeType::GetDesktopFileId("application/x-vnd.Pendrel", desktopId,
		sizeof(desktopId)), B_OK);
	Outcome preferred = RunProgram({"xdg-mime", "query", "default", kListType});
	EXPECT_EQ(preferred.out, std::string(desktopId) + "\n") << preferred.err;
	for (const auto& o : kOutputs)
		std::filesystem::remove(o.mp3);
	pid_t opener = fDesktop->Start({"xdg-open", list});
	ASSERT_GT(opener, 0);
	fWindow = fDesktop->WaitForWindow(kMainTitle);
	ASSERT_NE(fWindow, "") << fDesktop->Log(opener);
	fProgram = fDesktop->WindowPid(fWindow);
	ASSERT_GT(fProgram, 0);
	fDesktop->Adopt(fProgram);
	fDesktop->Screenshot("4-opened-from-the-desktop");
	// A new start shows the default options: the files go beside the waves.
	ASSERT_NO_FATAL_FAILURE(
		Encode({fWaves + "/1 primo.mp3", fWaves + "/2 secondo.mp3", fWaves + "/3 terzo.mp3"}));
	fDesktop->Screenshot("4-encoded-again");
	for (const auto& o : kOutputs) {
		std::string mp3 = fWaves + "/" + std::filesystem::path(o.mp3).filename().string();
		Mp3Facts facts = InspectMp3(mp3);
		ASSERT_EQ(facts.problem, "") << mp3;
		EXPECT_NEAR(double(facts.decodedFrames), double(o.frames), facts.samplesPerFrame) << mp3;
	}
	Quit();
	EXPECT_TRUE(fDesktop->WaitForExit(opener)) << "xdg-open did not end with the program";
}

// Step five: "Ferma codifica" during a long file ends the encoder at once
// and leaves the folder as it was, even with the wave to be deleted.
TEST_F(EndToEnd, StoppingALongRunLeavesTheFolderAsItWas)
{
	// Three hours of telephone-quality sound: long enough to stop in the
	// middle (gogo encodes an hour of it in a few seconds).
	std::string wave = Wave("lungo.wav", sf_count_t(8000) * 3 * 3600, 8000, 1);
	const std::string before = ReadFile(wave);
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	ASSERT_NO_FATAL_FAILURE(AddFiles(fWaves, {0}));
	Click(kTabGogoOptions);
	Click(kDeleteWaveBox);
	fDesktop->Screenshot("5-delete-wave-ticked");
	Click(kEncodeButton);
	std::string progress = fDesktop->WaitForWindow(kProgressTitle);
	ASSERT_NE(progress, "");
	std::vector<pid_t> encoders;
	ASSERT_TRUE(WaitFor([&] {
		encoders = running_encoders(fProgram);
		return encoders.size() == 1 && writing_into(encoders[0], fWaves, wave);
	})) << "no encoder writing";

	// At once: a picture first would take a while of a busy machine's.
	fDesktop->Click(progress, kStopButton.x, kStopButton.y);
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kProgressTitle));
	// Gone, and not by finishing: it had most of the hours still to do.
	EXPECT_TRUE(WaitFor([&] { return running_encoders(fProgram).empty(); }, 5000000))
		<< "the encoder still runs";
	for (pid_t encoder : encoders)
		EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(encoder)));
	fDesktop->Screenshot("5-stopped");
	// Hidden files too: the encoder's own temporary one must have gone.
	EXPECT_EQ(Listing(fWaves), std::vector<std::string>{"lungo.wav"});
	EXPECT_TRUE(ReadFile(wave) == before) << "the wave file changed";
	Quit();
}

// Step six: a file dropped on the list from another program, over the X
// drag-and-drop protocol, as a file manager drags it.
TEST_F(EndToEnd, AFileDroppedFromAnotherProgramJoinsTheList)
{
	std::string wave = Wave("trascinato.wav");
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	pid_t source = fDesktop->Start({PENDREL_DRAG_SOURCE, "700", "100", wave});
	ASSERT_GT(source, 0);
	std::string sourceWindow = fDesktop->WaitForWindow("Sorgente");
	ASSERT_NE(sourceWindow, "") << fDesktop->Log(source);
	ASSERT_TRUE(WaitFor([&] { return fDesktop->Log(source).find("ready") != std::string::npos; }));
	fDesktop->Screenshot("6-before-the-drag");

	// Press on the source, move past the drag threshold, across and over
	// the list, and let go there.
	RunProgram({"xdotool", "mousemove", "--window", sourceWindow, "80", "60", "mousedown", "1"});
	for (int step = 1; step <= 5; step++)
		RunProgram({"xdotool", "mousemove", "--window", sourceWindow, std::to_string(80 - 4 * step),
			std::to_string(60 + 2 * step)});
	for (int step = 0; step < 5; step++)
		RunProgram({"xdotool", "mousemove", "--window", fWindow,
			std::to_string(kFilesList.x + 3 * step), std::to_string(kFilesList.y + step)});
	// A drag let go before the source heard the program take it ends
	// without a drop.
	ASSERT_TRUE(WaitFor([&] { return fDesktop->Log(source).find("accepted") != std::string::npos; }))
		<< fDesktop->Log(source);
	RunProgram({"xdotool", "mouseup", "1"});
	ASSERT_TRUE(WaitFor([&] {
		std::string log = fDesktop->Log(source);
		return log.find("dropped") != std::string::npos || log.find("refused") != std::string::npos;
	})) << "the drag never ended";
	EXPECT_NE(fDesktop->Log(source).find("dropped"), std::string::npos) << "the drop was refused";
	fDesktop->Screenshot("6-dropped");

	// The dropped file is in the list: the run encodes it.
	std::string mp3 = fWaves + "/trascinato.mp3";
	ASSERT_NO_FATAL_FAILURE(Encode({mp3}));
	Mp3Facts facts = InspectMp3(mp3);
	EXPECT_EQ(facts.problem, "");
	Quit();
}

// The keyboard where a person reaches for it: in the file panel, letters
// typed in the list select the file that begins with them and Return
// takes it; Alt+S saves the list under a path typed with "~/", Alt+Q ends
// the program.
TEST_F(EndToEnd, TheKeyboardChoosesAFileSavesTheListAndQuits)
{
	Wave("1 primo.wav");
	std::string second = Wave("2 secondo.wav");
	Wave("3 terzo.wav");
	std::filesystem::create_directories(fDesktop->Home() + "/liste");
	ASSERT_NO_FATAL_FAILURE(StartProgram());

	Click(kAddButton);
	std::string panel = fDesktop->WaitForWindow(kAddPanel);
	ASSERT_NE(panel, "");
	fDesktop->GoToFolder(panel, fWaves);
	// The list takes the keys once clicked where no file is.
	fDesktop->Click(panel, kPanelFirstEntry.x, kPanelFirstEntry.y + 8 * kPanelEntryHeight);
	fDesktop->Type("2");
	fDesktop->Screenshot("typed-to-select");
	fDesktop->Key("Return");
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kAddPanel));

	fDesktop->Key("alt+s");
	std::string savePanel = fDesktop->WaitForWindow(kSavePanel);
	ASSERT_NE(savePanel, "");
	fDesktop->Type("~/liste/da tastiera.prl");
	fDesktop->Screenshot("save-path-typed");
	fDesktop->Key("Return");
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kSavePanel));
	std::string list = fDesktop->Home() + "/liste/da tastiera.prl";
	ASSERT_TRUE(WaitFor([&] { return attribute(list, "user.mime_type") == kListType; }))
		<< "no list saved as " << list;
	EXPECT_EQ(ReadFile(list), "# Generated by Pendrel 1.2\n0;" + second + "\n");

	fDesktop->Key("alt+q");
	EXPECT_TRUE(fDesktop->WaitForExit(fProgram)) << fDesktop->Describe(fProgram);
}

// A list that lost its type on the way, as a mail attachment does, opens
// with "Apri..." all the same.
TEST_F(EndToEnd, AListWithoutItsTypeOpensWithApri)
{
	std::string wave = Wave("dalla posta.wav");
	std::string lists = fDesktop->Path("posta");
	std::filesystem::create_directories(lists);
	WriteFile(lists + "/lista ricevuta", "# Generated by Pendrel 1.2\n0;" + wave + "\n");
	ASSERT_EQ(attribute(lists + "/lista ricevuta", "user.mime_type"), "");
	ASSERT_NO_FATAL_FAILURE(StartProgram());

	Click(kMenuLista);
	ASSERT_TRUE(fDesktop->ChooseFromMenu(kListaOpen, 0));
	std::string panel = fDesktop->WaitForWindow(kOpenPanel);
	ASSERT_NE(panel, "");
	fDesktop->GoToFolder(panel, lists);
	fDesktop->Click(panel, kPanelFirstEntry.x, kPanelFirstEntry.y);
	fDesktop->Screenshot("apri-panel");
	fDesktop->Click(panel, kPanelDefaultButton.x, kPanelDefaultButton.y);
	ASSERT_TRUE(fDesktop->WaitForNoWindow(kOpenPanel));
	fDesktop->Screenshot("apri-opened");

	std::string mp3 = fWaves + "/dalla posta.mp3";
	ASSERT_NO_FATAL_FAILURE(Encode({mp3}));
	EXPECT_EQ(InspectMp3(mp3).problem, "");
	Quit();
}

// "Leggimi" of the program started through bin/Pendrel opens the readme
// of its application folder with the desktop's application for text.
TEST_F(EndToEnd, TheReadmeBesideTheInstalledProgramOpens)
{
	std::string opened = fDesktop->Path("aperto");
	std::string reader = fDesktop->Path("lettore");
	WriteFile(reader, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + opened + ".new && mv " + opened
		+ ".new " + opened + "\n");
	std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
	WriteFile(fDesktop->DataHome() + "/applications/lettore.desktop",
		"[Desktop Entry]\nType=Application\nName=Lettore\nExec=" + reader + " %f\n");
	Outcome chosen = RunProgram({"xdg-mime", "default", "lettore.desktop", "text/plain"});
	ASSERT_EQ(chosen.status, 0) << chosen.err;
	ASSERT_NO_FATAL_FAILURE(StartProgram());

	Click(kMenuHelp);
	ASSERT_TRUE(fDesktop->ChooseFromMenu(kHelpReadme, 0));
	ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(opened); })) << "no readme opened";
	EXPECT_EQ(ReadFile(opened), fDesktop->Prefix() + "/lib/pendrel/leggimi\n");
	Quit();
}

// A program never installed, run from its build folder.
class FromTheBuildFolder : public EndToEnd {
protected:
	bool InstallFirst() override { return false; }
};

// Its start makes it known to the desktop, so a list opens with it from
// there too.
TEST_F(FromTheBuildFolder, AListOpensWithItFromTheDesktop)
{
	const std::string program = std::string(PENDREL_BUILD_DIR) + "/app/Pendrel";
	ASSERT_NO_FATAL_FAILURE(StartProgram(program));
	std::string entry = ReadFile(fDesktop->DataHome() + "/applications/x-vnd.Pendrel.desktop");
	EXPECT_NE(entry.find("\nExec=" + program + " %f\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nNoDisplay=true\n"), std::string::npos) << entry;
	Quit();

	std::string wave = Wave("dal desktop.wav");
	std::string list = fDesktop->Path("lista.prl");
	WriteFile(list, "# Generated by Pendrel 1.2\n0;" + wave + "\n");
	pid_t opener = fDesktop->Start({"xdg-open", list});
	fWindow = fDesktop->WaitForWindow(kMainTitle);
	ASSERT_NE(fWindow, "") << fDesktop->Log(opener);
	fProgram = fDesktop->WindowPid(fWindow);
	ASSERT_GT(fProgram, 0);
	fDesktop->Adopt(fProgram);
	EXPECT_EQ(std::filesystem::canonical("/proc/" + std::to_string(fProgram) + "/exe"),
		std::filesystem::canonical(program));
	fDesktop->Screenshot("opened-from-the-desktop");
	std::string mp3 = fWaves + "/dal desktop.mp3";
	ASSERT_NO_FATAL_FAILURE(Encode({mp3}));
	Quit();
	EXPECT_TRUE(fDesktop->WaitForExit(opener));
}

// Installed for every user, the executable is not the user's: the program
// keeps the user's settings on a file of the user's own instead.
class SystemWide : public EndToEnd {
protected:
	bool InstallFirst() override { return false; }
};

TEST_F(SystemWide, AUserWhoCannotWriteTheExecutableKeepsTheSettingsOnAFileOfTheirOwn)
{
	const std::string prefix = fDesktop->Path("usr/local");
	Outcome installed = fDesktop->Install({"PREFIX=" + prefix});
	ASSERT_EQ(installed.status, 0) << installed.err;
	const std::string executable = prefix + "/lib/pendrel/Pendrel";
	std::vector<std::string> program{prefix + "/bin/Pendrel"};
	if (geteuid() == 0) {
		// Root writes anything: the program runs as an ordinary user, with
		// a home of its own and the display's key.
		const std::string nobody = "65534";
		std::filesystem::permissions(fDesktop->Path(""), std::filesystem::perms::owner_all
			| std::filesystem::perms::group_read | std::filesystem::perms::group_exec
			| std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
		for (const std::string& folder : {fDesktop->Home(), fWaves})
			ASSERT_EQ(RunProgram({"chown", "-R", nobody + ":" + nobody, folder}).status, 0);
		const char* key = getenv("XAUTHORITY");
		if (key != nullptr && key[0] != '\0') {
			std::string copy = fDesktop->Path("Xauthority");
			std::filesystem::copy_file(key, copy);
			std::filesystem::permissions(copy, std::filesystem::perms::owner_read
				| std::filesystem::perms::group_read | std::filesystem::perms::others_read);
			setenv("XAUTHORITY", copy.c_str(), 1);
		}
		program.insert(program.begin(), {"setpriv", "--reuid=" + nobody, "--regid=" + nobody,
			"--clear-groups", "--"});
	} else {
		// Not the user's to change, as root's files are not.
		std::filesystem::permissions(executable, std::filesystem::perms::owner_read
			| std::filesystem::perms::owner_exec | std::filesystem::perms::group_read
			| std::filesystem::perms::group_exec | std::filesystem::perms::others_read
			| std::filesystem::perms::others_exec);
	}
	std::string wave = Wave("per tutti.wav");
	if (geteuid() == 0) {
		ASSERT_EQ(RunProgram({"chown", "65534:65534", wave}).status, 0);
	}

	std::vector<std::string> pictures;
	for (int start = 0; start < 2; start++) {
		fProgram = fDesktop->Start(program);
		ASSERT_GT(fProgram, 0);
		fWindow = fDesktop->WaitForWindow(kMainTitle);
		ASSERT_NE(fWindow, "") << fDesktop->Describe(fProgram);
		if (geteuid() == 0) {
			std::string status = ReadFile("/proc/" + std::to_string(fProgram) + "/status");
			EXPECT_NE(status.find("\nUid:\t65534\t"), std::string::npos) << status;
		}
		// The encoder beside it is found, and runs for this user.
		std::string mp3 = fWaves + "/per tutti.mp3";
		std::filesystem::remove(mp3);
		ASSERT_NO_FATAL_FAILURE(AddFiles(fWaves, {0}));
		ASSERT_NO_FATAL_FAILURE(Encode({mp3}));
		// A switch changed at the first start; the second shows it as the
		// first left it.
		Click(kTabProgramOptions);
		if (start == 0)
			Click(kDontClearOnOpenBox);
		pictures.push_back(fDesktop->Screenshot("switch-" + std::to_string(start)));
		// Quitting says nothing: no alert holds it.
		ASSERT_NO_FATAL_FAILURE(Quit());
		char names[1024];
		EXPECT_EQ(listxattr(executable.c_str(), names, sizeof(names)), 0)
			<< "settings were stored on the executable";
		std::string settings = fDesktop->ConfigHome() + "/pendrel/impostazioni";
		EXPECT_EQ(attribute(settings, "user.dont_clear_on_open"), "BOOL" + std::string(1, '\1'));
		EXPECT_EQ(ReadFile(settings), "");
	}
	// The window's page with the switches, the same in both pictures.
	Point window{100, 100};
	std::string page = "300x100+" + std::to_string(window.x) + "+" + std::to_string(window.y + 60);
	Outcome compared = RunProgram({"compare", "-metric", "AE", "-extract", page, pictures[0],
		pictures[1], "null:"});
	EXPECT_EQ(compared.err, "0") << "the second start did not show the first one's setting";
}
