#pragma once

// Driving the shared X display from a test: running xdotool and friends,
// waiting for what they cause, and finding a window of the program.

#include <SupportDefs.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

inline constexpr bigtime_t kTimeout = 20000000;

inline bool
WaitFor(const std::function<bool()>& condition, bigtime_t timeout = kTimeout)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

// Pointers to the strings for posix_spawn's argv or envp, the last null;
// valid while the strings are.
inline std::vector<char*>
Pointers(std::vector<std::string>& strings)
{
	std::vector<char*> pointers;
	for (std::string& text : strings)
		pointers.push_back(text.data());
	pointers.push_back(nullptr);
	return pointers;
}

// The process's environment less the named variables, with the extra
// ones ("NAME=value") after it.
inline std::vector<std::string>
EnvironmentWithout(const std::vector<std::string>& names,
	const std::vector<std::string>& extra = {})
{
	std::vector<std::string> environment;
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		bool drop = false;
		for (const std::string& name : names)
			drop = drop || entry.compare(0, name.size() + 1, name + "=") == 0;
		if (!drop)
			environment.push_back(entry);
	}
	environment.insert(environment.end(), extra.begin(), extra.end());
	return environment;
}

// The environment of a program that is to use that display (none when
// empty): every variable that would choose another one is left out, and
// so are the `unset` ones; the `extra` ones ("NAME=value") come last.
// It has no session bus: without one, SDL's start-up has libdbus fork
// to launch a bus, and a child forked in a threaded process under the
// address sanitizer can hang on the allocator's lock before it execs,
// leaving the program waiting for it with no window.
inline std::vector<std::string>
EnvironmentOnDisplay(const std::string& display, const std::vector<std::string>& extra = {},
	const std::vector<std::string>& unset = {})
{
	std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY", "PENDREL_DISPLAY",
		"DBUS_SESSION_BUS_ADDRESS"};
	names.insert(names.end(), unset.begin(), unset.end());
	std::vector<std::string> added = {
		"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pendrel-test-bus"};
	if (!display.empty())
		added.push_back("DISPLAY=" + display);
	added.insert(added.end(), extra.begin(), extra.end());
	return EnvironmentWithout(names, added);
}

// Runs a program with arguments (no shell) and returns its exit status
// and what it wrote on stdout and stderr.
struct Outcome {
	int status = -1;
	std::string out;
	std::string err;
};

inline Outcome
RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {})
{
	Outcome outcome;
	int outPipe[2], errPipe[2];
	if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
		return outcome;
	std::vector<std::string> environment = EnvironmentWithout(unset);
	std::vector<char*> envp = Pointers(environment);
	std::vector<std::string> copy = argv;
	std::vector<char*> args = Pointers(copy);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
	posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
	posix_spawn_file_actions_addclose(&actions, outPipe[0]);
	posix_spawn_file_actions_addclose(&actions, errPipe[0]);
	pid_t pid;
	int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(outPipe[1]);
	close(errPipe[1]);
	if (spawned != 0) {
		close(outPipe[0]);
		close(errPipe[0]);
		return outcome;
	}
	auto drain = [](int fd, std::string* into) {
		char buffer[4096];
		ssize_t got;
		while ((got = read(fd, buffer, sizeof(buffer))) > 0)
			into->append(buffer, size_t(got));
		close(fd);
	};
	std::thread errReader(drain, errPipe[0], &outcome.err);
	drain(outPipe[0], &outcome.out);
	errReader.join();
	int status;
	waitpid(pid, &status, 0);
	outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return outcome;
}

// Whether the display can take xdotool's input. The keyboard gets an
// Italian layout, so that the accented letters typed are keys of their
// own: xdotool would otherwise remap a spare key for each and, racing
// with the program's reading of the map, sometimes lose the letter.
inline bool
PrepareDisplay()
{
	const char* display = getenv("DISPLAY");
	if (display == nullptr || *display == 0 || RunProgram({"xdotool", "version"}).status != 0)
		return false;
	RunProgram({"setxkbmap", "it"});
	return true;
}

// The X id of the program's window of that title, or "" when it does
// not show within the time-out (xdotool's --sync alone would wait without
// end, and a window that never shows must fail the test, not hang it).
inline std::string
FindWindow(const char* title)
{
	Outcome found = RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--name", title});
	if (found.status != 0)
		return "";
	return found.out.substr(0, found.out.find('\n'));
}

// Xvfb on a display number of its own choosing (-displayfd), so that it
// never meets another test's or the user's: a test may end it, or put a
// window manager on it, without touching anybody else.
class PrivateXServer {
public:
	explicit PrivateXServer(const std::string& screen = "800x600x24")
	{
		int ends[2];
		if (pipe(ends) != 0)
			return;
		fcntl(ends[0], F_SETFD, FD_CLOEXEC);
		// -noreset: what a test puts on the root window (the resources)
		// stays when the last client leaves, as on a desktop.
		std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(ends[1]),
			"-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
		std::vector<char*> args = Pointers(argv);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		if (posix_spawnp(&fPid, args[0], &actions, nullptr, args.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(ends[1]);
		// It says its number once it takes connections.
		std::string number;
		pollfd readable = {ends[0], POLLIN, 0};
		while (fPid > 0 && poll(&readable, 1, int(kTimeout / 1000)) > 0) {
			char c;
			if (read(ends[0], &c, 1) != 1 || c == '\n')
				break;
			number += c;
		}
		close(ends[0]);
		if (!number.empty())
			fName = ":" + number;
	}

	~PrivateXServer() { End(SIGKILL); }

	PrivateXServer(const PrivateXServer&) = delete;
	PrivateXServer& operator=(const PrivateXServer&) = delete;

	// ":N", or "" when the server did not start.
	const std::string& Name() const { return fName; }

	void End(int signal)
	{
		if (fPid <= 0)
			return;
		kill(fPid, signal);
		waitpid(fPid, nullptr, 0);
		fPid = -1;
	}

private:
	pid_t fPid = -1;
	std::string fName;
};

// Starts a program on that display, in EnvironmentOnDisplay(display,
// extra, unset), with its stdin, stdout and stderr on the descriptors
// given, when they are (stderr on /dev/null otherwise); -1 when it cannot.
inline pid_t
SpawnOnDisplay(const std::vector<std::string>& argv, const std::string& display, int in = -1,
	int out = -1, int err = -1, const std::vector<std::string>& extra = {},
	const std::vector<std::string>& unset = {})
{
	std::vector<std::string> environment = EnvironmentOnDisplay(display, extra, unset);
	std::vector<char*> envp = Pointers(environment);
	std::vector<std::string> copy = argv;
	std::vector<char*> args = Pointers(copy);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (in >= 0)
		posix_spawn_file_actions_adddup2(&actions, in, 0);
	if (out >= 0)
		posix_spawn_file_actions_adddup2(&actions, out, 1);
	if (err >= 0)
		posix_spawn_file_actions_adddup2(&actions, err, 2);
	else
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

// Kills the process, if there is one, and reaps it.
inline void
EndProcess(pid_t& pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	pid = -1;
}

// A test's program on a display that takes a word a line on stdin and
// answers each with one line on stdout. Ended when this goes.
class AnsweringChild {
public:
	AnsweringChild(const std::vector<std::string>& argv, const std::string& display,
		const std::vector<std::string>& extra = {}, const std::vector<std::string>& unset = {})
	{
		int in[2], out[2];
		if (pipe2(in, O_CLOEXEC) != 0)
			return;
		if (pipe2(out, O_CLOEXEC) != 0) {
			close(in[0]);
			close(in[1]);
			return;
		}
		fPid = SpawnOnDisplay(argv, display, in[0], out[1], -1, extra, unset);
		close(in[0]);
		close(out[1]);
		fTo = in[1];
		fFrom = out[0];
	}

	~AnsweringChild()
	{
		close(fTo);
		close(fFrom);
		EndProcess(fPid);
	}

	AnsweringChild(const AnsweringChild&) = delete;
	AnsweringChild& operator=(const AnsweringChild&) = delete;

	// -1 when it did not start.
	pid_t Pid() const { return fPid; }

	// Its answer to the word, without the line's end; "" when none comes
	// within the time-out.
	std::string Ask(const std::string& word)
	{
		std::string line = word + "\n";
		if (fPid <= 0 || write(fTo, line.data(), line.size()) != ssize_t(line.size()))
			return "";
		std::string answer;
		pollfd readable = {fFrom, POLLIN, 0};
		char c = 0;
		while (c != '\n') {
			if (poll(&readable, 1, int(kTimeout / 1000)) <= 0 || read(fFrom, &c, 1) != 1)
				return "";
			if (c != '\n')
				answer += c;
		}
		return answer;
	}

private:
	pid_t fPid = -1;
	int fTo = -1;
	int fFrom = -1;
};
