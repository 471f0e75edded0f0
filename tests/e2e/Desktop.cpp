/*
 * Drives programs from outside by running command-line tools such as xdotool and gdb and judging
 * by their exit status and output. The constructor changes the environment of this whole process,
 * which the programs it starts then inherit. Start records each pid with a log file: the pid list
 * is what the destructor kills, and the log is what Log and Describe read back. A window is the id
 * string printed by xdotool, handed on unchanged to the click methods.
 */
#include "Desktop.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pop-up menu's items and separators, in pixels, and its frame.
constexpr int kMenuItemHeight = 17;
constexpr int kMenuSeparatorHeight = 10;
constexpr int kMenuFrame = 1;
constexpr int kMenuTextX = 30;

void
set(const char* name, const std::string& value)
{
	setenv(name, value.c_str(), 1);
}

std::string
first_line(const std::string& text)
{
	// Without a newline, find gives npos and substr returns the whole text, so empty output stays
	// empty.
	return text.substr(0, text.find('\n'));
}

}	// namespace

Desktop::Desktop(const std::string& name)
	: fName(name)
{
	std::filesystem::create_directories(Home());
	set("HOME", Home());
	set("XDG_DATA_HOME", DataHome());
	set("XDG_CONFIG_HOME", ConfigHome());
	set("XDG_CACHE_HOME", Home() + "/.cache");
	// The user's data first, then the system's, as a session has them.
	set("XDG_DATA_DIRS", DataHome() + ":/usr/local/share:/usr/share");
	// As a profile puts ~/.local/bin on PATH once it exists.
	const char* path = getenv("PATH");
	set("PATH", Prefix() + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
	// No desktop session: xdg-open and xdg-mime take their generic ways.
	unsetenv("XDG_CURRENT_DESKTOP");
	unsetenv("DESKTOP_SESSION");
	unsetenv("PENDREL_DISPLAY");
	// Clicks go where the windows are at a scale of 1 (Xvfb has no
	// Xft.dpi), whatever the desktop the tests are run from asks.
	unsetenv("GDK_SCALE");
	unsetenv("PENDREL_SCALE");
	// Screenshots lie in the build tree, not under fRoot, so they outlast the temporary folder.
	std::filesystem::create_directories(std::string(PENDREL_BUILD_DIR) + "/e2e/" + fName);
}

Desktop::~Desktop()
{
	for (pid_t pid : fPrograms) {
		// Signal 0 only probes whether the pid exists. The programs are killed here, before the
		// members are destroyed and fRoot removes the folder they use.
		if (kill(pid, 0) == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, WNOHANG);
		}
	}
}

bool
Desktop::Ready(std::string* why)
{
	if (!PrepareDisplay()) {
		*why = "no X display that xdotool can drive (DISPLAY=" +
			std::string(getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "") + ")";
		return false;
	}
	return true;
}

Outcome
Desktop::Install(const std::vector<std::string>& environment)
{
	std::vector<std::string> argv{"env", "PREFIX=" + Prefix()};
	// env applies assignments from left to right, so a PREFIX among the extra entries overrides
	// the default one placed before it.
	argv.insert(argv.end(), environment.begin(), environment.end());
	argv.insert(argv.end(), {"bash", std::string(PENDREL_SOURCE_DIR) + "/tools/install.sh", "install",
		std::string(PENDREL_BUILD_DIR) + "/app"});
	return RunProgram(argv);
}

pid_t
Desktop::Start(const std::vector<std::string>& argv)
{
	// The argument array needs writable char pointers; they point into this copy, which must stay
	// unchanged until the spawn returns.
	std::vector<std::string> copy = argv;
	std::vector<char*> args;
	for (std::string& arg : copy)
		args.push_back(arg.data());
	args.push_back(nullptr);
	std::string log = Path("program-" + std::to_string(fPrograms.size()) + ".log");
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	// File actions run in order: descriptor 1 must already be the log when 2 is duplicated from
	// it, or errors would go to this process's own output.
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	pid_t pid = -1;
	int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawnp returns an error number; on failure nothing is recorded, so the next start uses
	// the same log name.
	if (spawned != 0)
		return -1;
	fPrograms.push_back(pid);
	fLogs[pid] = log;
	return pid;
}

bool
Desktop::WaitForExit(pid_t pid, bigtime_t timeout)
{
	return WaitFor([pid] {
		// A child is reaped; a program started by another is gone once
		// no process of that id is left.
		pid_t reaped = waitpid(pid, nullptr, WNOHANG);
		if (reaped == pid)
			return true;
		// waitpid gives 0 while a child still runs, and a negative result for a pid that is no
		// child or was reaped earlier; only then does the probe decide.
		return reaped < 0 && kill(pid, 0) != 0;
	}, timeout);
}

std::string
Desktop::Log(pid_t pid) const
{
	auto found = fLogs.find(pid);
	// An adopted program has no log here, so its text is empty.
	if (found == fLogs.end())
		return "";
	std::ifstream file(found->second);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string
Desktop::Describe(pid_t pid) const
{
	std::string text = "log:\n" + Log(pid);
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(stat, line))
		return text + "\nthe program has ended";
	text += "\nstat: " + line;
	Outcome threads = RunProgram({"gdb", "-p", std::to_string(pid), "-batch", "-nx",
		"-ex", "thread apply all bt 12"});
	return text + "\nthreads:\n" + threads.out;
}

std::string
Desktop::WaitForWindow(const std::string& title, bigtime_t timeout)
{
	std::string window;
	WaitFor([&] {
		// xdotool takes the title as a regular expression; the anchors keep longer titles from
		// matching. Of several matches, the first is used.
		Outcome found = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
		window = found.status == 0 ? first_line(found.out) : "";
		return !window.empty();
	}, timeout);
	return window;
}

bool
Desktop::WaitForNoWindow(const std::string& title, bigtime_t timeout)
{
	return WaitFor([&] {
		return RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).status != 0;
	}, timeout);
}

pid_t
Desktop::WindowPid(const std::string& window)
{
	Outcome found = RunProgram({"xdotool", "getwindowpid", window});
	return found.status == 0 ? pid_t(atoi(found.out.c_str())) : -1;
}

void
Desktop::Click(const std::string& window, int x, int y)
{
	RunProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
		"click", "1"});
}

void
Desktop::ClickWithControl(const std::string& window, int x, int y)
{
	RunProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
		"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
}

void
Desktop::Type(const std::string& text)
{
	RunProgram({"xdotool", "type", "--delay", "15", text});
}

void
Desktop::Key(const std::string& key)
{
	RunProgram({"xdotool", "key", key});
}

bool
Desktop::ChooseFromMenu(int itemIndex, int separatorsAbove)
{
	std::string menu = WaitForWindow("menu");
	if (menu.empty())
		return false;
	// Aims at the middle of the item: index 9 below one separator gives 1 + 9 * 17 + 10 + 8 = 172.
	int y = kMenuFrame + itemIndex * kMenuItemHeight + separatorsAbove * kMenuSeparatorHeight
		+ kMenuItemHeight / 2;
	Click(menu, kMenuTextX, y);
	return WaitForNoWindow("menu");
}

void
Desktop::GoToFolder(const std::string& panel, const std::string& folder)
{
	Click(panel, layout::kPanelFolderField.x, layout::kPanelFolderField.y);
	// Selecting the old text first makes the typed folder replace it.
	Key("ctrl+a");
	Type(folder);
	Key("Return");
}

std::string
Desktop::Screenshot(const std::string& step)
{
	std::string path = std::string(PENDREL_BUILD_DIR) + "/e2e/" + fName + "/" + step + ".png";
	std::string previous;
	WaitFor([&] {
		RunProgram({"import", "-window", "root", path});
		std::ifstream file(path, std::ios::binary);
		std::string picture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		// Settled means two successive captures with identical bytes, so at least two are taken;
		// the empty check keeps failed captures from counting. After three seconds the path is
		// returned anyway.
		bool settled = !picture.empty() && picture == previous;
		previous = picture;
		return settled;
	}, 3000000);
	return path;
}
