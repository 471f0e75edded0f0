#pragma once

// A throw-away desktop for one end-to-end test, on the real X display the
// tests run on: a home folder of its own with its XDG folders, the program
// installed there by tools/install.sh as a user installs it, and the means
// to drive it from outside only, as a desktop does: xdotool's pointer and
// keys on the real windows, xdg-open, screenshots of the whole screen.
//
// Windows are found by their titles; positions inside a window are the
// program's fixed layout, measured from its screenshots.

#include <XDisplay.h>

#include <TempDir.h>

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

class Desktop {
public:
	// Sets HOME, the XDG folders and PATH of this process (and so of every
	// program it starts) to the throw-away ones; screenshots go to
	// <build>/e2e/<name>/.
	explicit Desktop(const std::string& name);
	// Ends whatever program of this desktop still runs.
	~Desktop();

	Desktop(const Desktop&) = delete;
	Desktop& operator=(const Desktop&) = delete;

	// Whether the display takes xdotool's input; the reason when not.
	bool Ready(std::string* why);

	std::string Home() const { return fRoot / "home"; }
	std::string Prefix() const { return Home() + "/.local"; }
	std::string Path(const std::string& leaf) const { return fRoot / leaf; }
	std::string DataHome() const { return Home() + "/.local/share"; }
	std::string ConfigHome() const { return Home() + "/.config"; }

	// make install's script, for this desktop's user, with the built
	// application folder. Extra "NAME=value" entries go to its environment.
	Outcome Install(const std::vector<std::string>& environment = {});

	// Starts a program found on PATH, its output kept in a log of its own.
	pid_t Start(const std::vector<std::string>& argv);
	// Takes on a program the desktop started (through xdg-open, say), to
	// end it with the rest.
	void Adopt(pid_t pid) { fPrograms.push_back(pid); }
	// Whether the program ended (within the time-out), reaping it when it
	// is this process's child.
	bool WaitForExit(pid_t pid, bigtime_t timeout = kTimeout);
	std::string Log(pid_t pid) const;
	// For a failure: the program's log, whether it runs, and where each of
	// its threads is (through gdb, when it is installed).
	std::string Describe(pid_t pid) const;

	// The visible window of that exact title, once it shows ("" when it
	// does not within the time-out), and the wait for it to go.
	std::string WaitForWindow(const std::string& title, bigtime_t timeout = kTimeout);
	bool WaitForNoWindow(const std::string& title, bigtime_t timeout = kTimeout);
	pid_t WindowPid(const std::string& window);

	// Pointer and keys, as a person uses them.
	void Click(const std::string& window, int x, int y);
	void ClickWithControl(const std::string& window, int x, int y);
	void Type(const std::string& text);
	void Key(const std::string& key);
	// Picks the item of a pop-up menu that has just opened, by its index
	// (separators count as items of their own height).
	bool ChooseFromMenu(int itemIndex, int separatorsAbove);
	// Types a folder into a file panel's folder field and goes there.
	void GoToFolder(const std::string& panel, const std::string& folder);

	// The whole screen as <build>/e2e/<name>/<step>.png, once it has
	// stopped changing (the program draws on threads of its own); the path.
	std::string Screenshot(const std::string& step);

private:
	TempDir fRoot;
	std::string fName;
	std::vector<pid_t> fPrograms;
	std::map<pid_t, std::string> fLogs;
};

// Where the main window, its pages and the panels have their controls,
// in window coordinates.
namespace layout {

struct Point {
	int x;
	int y;
};

// The main window.
constexpr Point kMenuLista{21, 10};
constexpr Point kMenuHelp{43, 10};
constexpr Point kTabFile{66, 36};
constexpr Point kTabGogoOptions{200, 36};
constexpr Point kTabProgramOptions{320, 36};
constexpr Point kFilesList{190, 90};
constexpr Point kAddButton{305, 223};
constexpr Point kEncodeButton{321, 262};
constexpr Point kQuitButton{384, 262};
// "Opzioni di Gogo".
constexpr Point kBitRateField{165, 67};
constexpr Point kModeField{165, 92};
constexpr Point kBrowseButton{398, 116};
constexpr Point kDeleteWaveBox{25, 157};
// "Opzioni del programma".
constexpr Point kDontCloseOnAddBox{25, 90};
constexpr Point kDontClearOnOpenBox{25, 109};
// The menu "Lista": "Nuova", "Salva...", "Apri...", a separator, "Esci".
constexpr int kListaSave = 1;
constexpr int kListaOpen = 2;
// The menu "?": "Leggimi", a separator, "Informazioni su...".
constexpr int kHelpReadme = 0;
// A file panel: the folder field, the first entry of the list (entries are
// 16 pixels apart), the default button; a save panel's name field.
constexpr Point kPanelFolderField{250, 15};
constexpr Point kPanelFirstEntry{55, 49};
constexpr int kPanelEntryHeight = 16;
constexpr Point kPanelDefaultButton{432, 318};
constexpr Point kSavePanelDefaultButton{435, 321};
constexpr Point kSavePanelNameField{180, 292};
// The progress window.
constexpr Point kStopButton{128, 113};

}	// namespace layout
