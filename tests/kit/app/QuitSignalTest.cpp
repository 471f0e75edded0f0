// The signals by which Linux asks a program to end (kill, a desktop's
// logout, a closed terminal, Ctrl+C), sent to a real application in a
// child process: each one becomes a quit request that the application
// answers in QuitRequested(), and a second one while that is in hand ends
// the process as the signal would.

#include <TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Generous: the machine may be loaded. Waits end as soon as they can.
constexpr std::chrono::seconds kPatience(30);

// Waits until the condition holds or patience runs out; the condition's
// last answer.
bool
wait_until(const std::function<bool()>& condition)
{
	// The answer is asked once a round: a condition about another
	// process's threads may change between two askings.
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	for (;;) {
		if (condition())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		usleep(10000);
	}
}

// quit_signal_app in a child process, its output read as it comes. The
// child starts with the three signals at their default action, as a
// program started from a desktop or a shell does; through nohup when
// asked.
class SignalledApp {
public:
	SignalledApp(const char* mode, const std::string& settings, bool throughNohup = false)
	{
		int ends[2];
		if (pipe2(ends, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
		posix_spawnattr_t attributes;
		posix_spawnattr_init(&attributes);
		sigset_t none, quitSignals;
		sigemptyset(&none);
		sigemptyset(&quitSignals);
		for (int signal : {SIGTERM, SIGHUP, SIGINT})
			sigaddset(&quitSignals, signal);
		posix_spawnattr_setsigmask(&attributes, &none);
		posix_spawnattr_setsigdefault(&attributes, &quitSignals);
		posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
		std::vector<const char*> argv;
		if (throughNohup)
			argv.push_back("nohup");
		argv.insert(argv.end(), {QUIT_SIGNAL_APP, mode, settings.c_str(), nullptr});
		if (posix_spawnp(&fPid, argv[0], &actions, &attributes, const_cast<char* const*>(argv.data()),
				environ) != 0)
			fPid = -1;
		posix_spawnattr_destroy(&attributes);
		posix_spawn_file_actions_destroy(&actions);
		close(ends[1]);
		fOutput = ends[0];
	}

	~SignalledApp()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
		if (fOutput >= 0)
			close(fOutput);
	}

	bool Started() const { return fPid > 0; }
	pid_t Pid() const { return fPid; }

	// Sends the signal once every thread of the child sleeps, as they do
	// when the application waits for work. A person's signal comes at any
	// time, but under ThreadSanitizer one that lands on a running thread
	// waits for that thread's next blocking call, and an application
	// whose loop then sleeps for good never sees it.
	bool Signal(int signal)
	{
		return wait_until([&] { return Sleeping() && (usleep(20000), Sleeping()); })
			&& kill(fPid, signal) == 0;
	}

	// Reads until the child has printed the line (true) or has ended, or
	// patience runs out (false).
	bool WaitForLine(const std::string& line)
	{
		while (!HasLine(line)) {
			if (!ReadSome())
				return false;
		}
		return true;
	}

	// Reads to the end of the output and reaps the child; kills it first
	// when it does not end in time. Returns the wait status.
	int Wait()
	{
		while (ReadSome()) {
		}
		int status = 0;
		if (fPid > 0) {
			if (fOutputOpen)
				kill(fPid, SIGKILL);
			waitpid(fPid, &status, 0);
			fPid = -1;
		}
		return status;
	}

	const std::string& Output() const { return fText; }

	// The process the application reported as "child PID", or -1.
	pid_t Child() const
	{
		int child = -1;
		return sscanf(fText.c_str(), "child %d", &child) == 1 ? pid_t(child) : -1;
	}

private:
	bool Sleeping() const
	{
		const std::string tasks = "/proc/" + std::to_string(fPid) + "/task";
		DIR* folder = opendir(tasks.c_str());
		if (folder == nullptr)
			return false;
		bool sleeping = true;
		while (dirent* entry = readdir(folder)) {
			if (entry->d_name[0] == '.')
				continue;
			std::ifstream file(tasks + "/" + entry->d_name + "/stat");
			std::string line;
			std::getline(file, line);
			// "tid (name) S ...": the name may hold anything.
			size_t close = line.rfind(')');
			if (close == std::string::npos || line.compare(close, 3, ") S") != 0)
				sleeping = false;
		}
		closedir(folder);
		return sleeping;
	}

	bool HasLine(const std::string& line) const
	{
		return fText.compare(0, line.size() + 1, line + "\n") == 0
			|| fText.find("\n" + line + "\n") != std::string::npos;
	}

	bool ReadSome()
	{
		if (!fOutputOpen)
			return false;
		auto deadline = std::chrono::steady_clock::now() + kPatience;
		for (;;) {
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			if (left.count() <= 0)
				return false;
			pollfd readable = {fOutput, POLLIN, 0};
			int ready = poll(&readable, 1, int(left.count()));
			if (ready < 0 && errno == EINTR)
				continue;
			if (ready <= 0)
				return false;
			char buffer[256];
			ssize_t got = read(fOutput, buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0) {
				fOutputOpen = false;
				return false;
			}
			fText.append(buffer, size_t(got));
			return true;
		}
	}

	pid_t fPid = -1;
	int fOutput = -1;
	bool fOutputOpen = true;
	std::string fText;
};

std::string
contents(const std::string& path)
{
	std::ifstream file(path);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool
exited_normally(int status)
{
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bit of the signal in one of /proc/PID/status's signal masks
// ("SigIgn", "SigCgt").
bool
in_mask(pid_t pid, const char* mask, int signal)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	const std::string key = std::string(mask) + ":";
	while (std::getline(file, line)) {
		if (line.compare(0, key.size(), key) == 0)
			return (std::stoull(line.substr(key.size()), nullptr, 16) >> (signal - 1)) & 1;
	}
	return false;
}

// The state letter in /proc/PID/stat ('Z' for a zombie), or 0 when there
// is no such process.
char
process_state(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	std::getline(file, line);
	size_t close = line.rfind(')');
	return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// How many pipes the process holds past stdin, stdout and stderr. (Files
// come and go as a program starts: the C library reads its locale.)
int
pipes_from_3(pid_t pid)
{
	const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
	DIR* folder = opendir(fds.c_str());
	if (folder == nullptr)
		return -1;
	int count = 0;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.' || atoi(entry->d_name) < 3)
			continue;
		char target[256];
		ssize_t length = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof(target) - 1);
		if (length > 0 && std::string(target, size_t(length)).rfind("pipe:", 0) == 0)
			count++;
	}
	closedir(folder);
	return count;
}

}  // namespace

TEST(QuitSignals, EachOneAsksTheApplicationAndItStoresItsSettings)
{
	for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
		TempDir folder;
		const std::string settings = folder / "settings";
		SignalledApp app("agree", settings);
		ASSERT_TRUE(app.Started());
		ASSERT_TRUE(app.WaitForLine("ready")) << strsignal(signal) << ": " << app.Output();
		ASSERT_TRUE(app.Signal(signal));
		int status = app.Wait();
		EXPECT_TRUE(exited_normally(status)) << strsignal(signal) << ": status " << status;
		EXPECT_EQ(app.Output(), "ready\nasked 1\nended\n") << strsignal(signal);
		EXPECT_EQ(contents(settings), "saved\n") << strsignal(signal);
	}
}

TEST(QuitSignals, AnAlertWaitingOnAWindowsThreadIsAnsweredAndTheWindowAsked)
{
	// A logout while the program asks something: the alert answers with
	// its escape button, so that the window's thread goes on and its
	// QuitRequested() runs, and the process ends by itself.
	TempDir folder;
	const std::string settings = folder / "settings";
	SignalledApp app("alert", settings);
	ASSERT_TRUE(app.Started());
	ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
	ASSERT_TRUE(app.Signal(SIGTERM));
	int status = app.Wait();
	EXPECT_TRUE(exited_normally(status)) << "status " << status;
	EXPECT_EQ(app.Output(), "ready\nasked 1\nwindow, alert answered 0\nended\n");
	EXPECT_EQ(contents(settings), "saved\n");
}

TEST(QuitSignals, AfterARefusalTheNextSignalAsksAgain)
{
	TempDir folder;
	const std::string settings = folder / "settings";
	SignalledApp app("refuse-once", settings);
	ASSERT_TRUE(app.Started());
	ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
	ASSERT_TRUE(app.Signal(SIGINT));
	ASSERT_TRUE(app.WaitForLine("listening")) << app.Output();
	EXPECT_EQ(contents(settings), "");
	ASSERT_TRUE(app.Signal(SIGINT));
	int status = app.Wait();
	EXPECT_TRUE(exited_normally(status)) << "status " << status;
	EXPECT_EQ(app.Output(), "ready\nasked 1\nlistening\nasked 2\nended\n");
	EXPECT_EQ(contents(settings), "saved\n");
}

TEST(QuitSignals, ASecondOneWhileTheFirstIsInHandEndsTheProcessByIt)
{
	struct Case {
		int first;
		int second;
	};
	const Case cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}};
	for (const Case& c : cases) {
		TempDir folder;
		SignalledApp app("hang", folder / "settings");
		ASSERT_TRUE(app.Started());
		ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
		ASSERT_TRUE(app.Signal(c.first));
		ASSERT_TRUE(app.WaitForLine("asked 1")) << strsignal(c.first) << ": " << app.Output();
		ASSERT_TRUE(app.Signal(c.second));
		int status = app.Wait();
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second)
			<< strsignal(c.first) << ", then " << strsignal(c.second) << ": status " << status;
		EXPECT_EQ(app.Output(), "ready\nasked 1\n");
	}
}

TEST(QuitSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
	// nohup ignores SIGHUP for the program it starts, so that it outlives
	// its terminal; SIGTERM still asks.
	TempDir folder;
	const std::string settings = folder / "settings";
	SignalledApp app("refuse-once", settings, true);
	ASSERT_TRUE(app.Started());
	ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
	EXPECT_TRUE(in_mask(app.Pid(), "SigIgn", SIGHUP));
	EXPECT_FALSE(in_mask(app.Pid(), "SigIgn", SIGTERM));
	EXPECT_TRUE(in_mask(app.Pid(), "SigCgt", SIGTERM));
	ASSERT_TRUE(app.Signal(SIGHUP));
	ASSERT_TRUE(app.Signal(SIGTERM));
	ASSERT_TRUE(app.WaitForLine("listening")) << app.Output();
	ASSERT_TRUE(app.Signal(SIGTERM));
	int status = app.Wait();
	EXPECT_TRUE(exited_normally(status)) << "status " << status;
	EXPECT_EQ(app.Output(), "ready\nasked 1\nlistening\nasked 2\nended\n");
	EXPECT_EQ(contents(settings), "saved\n");
}

TEST(QuitSignals, WhatTheApplicationLaunchesKeepsEveryDefault)
{
	// The encoder that the program launches still ends on these signals
	// and holds none of the relay's descriptors.
	TempDir folder;
	SignalledApp app("launch", folder / "settings");
	ASSERT_TRUE(app.Started());
	ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
	const pid_t child = app.Child();
	ASSERT_GT(child, 0) << app.Output();
	for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
		for (const char* mask : {"SigBlk", "SigIgn", "SigCgt"})
			EXPECT_FALSE(in_mask(child, mask, signal)) << mask << " " << strsignal(signal);
	}
	EXPECT_EQ(pipes_from_3(child), 0);

	// The roster reaps it once it has ended.
	ASSERT_EQ(kill(child, SIGTERM), 0);
	EXPECT_TRUE(wait_until([&] { return process_state(child) == 0; }));

	ASSERT_TRUE(app.Signal(SIGTERM));
	int status = app.Wait();
	EXPECT_TRUE(exited_normally(status)) << "status " << status;
	EXPECT_EQ(app.Output(), "child " + std::to_string(child) + "\nready\nasked 1\nended\n");
}

TEST(QuitSignals, AForkedChildsSignalsAreItsOwn)
{
	// A child forked without exec shares the relay's pipe, but a signal to
	// it ends it, and never asks its parent.
#if defined(__SANITIZE_THREAD__)
	GTEST_SKIP() << "ThreadSanitizer runs no signal handler in a child forked from threads";
#endif
	TempDir folder;
	SignalledApp app("fork", folder / "settings");
	ASSERT_TRUE(app.Started());
	ASSERT_TRUE(app.WaitForLine("ready")) << app.Output();
	const pid_t child = app.Child();
	ASSERT_GT(child, 0) << app.Output();
	ASSERT_EQ(kill(child, SIGTERM), 0);
	EXPECT_TRUE(wait_until([&] { return process_state(child) == 'Z'; }));
	kill(child, SIGKILL);  // holds the output open while it lives

	ASSERT_TRUE(app.Signal(SIGTERM));
	int status = app.Wait();
	EXPECT_TRUE(exited_normally(status)) << "status " << status;
	EXPECT_EQ(app.Output(), "child " + std::to_string(child) + "\nready\nasked 1\nended\n");
}

TEST(QuitSignals, AProgramThatCallsExitEndsWithItsStatus)
{
	// exit() runs the destructors of the statics while the relay's
	// thread still runs: a thread object destroyed then would abort the
	// process instead.
	TempDir folder;
	SignalledApp app("exit", folder / "settings");
	ASSERT_TRUE(app.Started());
	int status = app.Wait();
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
	EXPECT_EQ(app.Output(), "ready\n");
}
