// A display that goes away under a running application: its X server
// ends, or xdotool windowkill closes the program's connection. The
// application must quit as when asked to (its QuitRequested() and its
// windows' run, so the program stores its settings), leave what it
// launched running, say what happened in one line, and end with a status,
// not by a signal. Each case runs on an X server of the test's own, so
// that ending it touches nobody else.

#include <TempDir.h>

#include <gtest/gtest.h>

#include "XDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <vector>

namespace {

constexpr int kPatienceMs = 30000;

// A program started with its stdout and stderr read as they come, and
// the environment's DISPLAY replaced.
class Started {
public:
	Started(const std::vector<std::string>& argv, const std::string& display)
	{
		int out[2], err[2];
		if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
			return;
		fPid = SpawnOnDisplay(argv, display, -1, out[1], err[1]);
		close(out[1]);
		close(err[1]);
		fOut = out[0];
		fErr = err[0];
	}

	~Started()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
		for (int fd : {fOut, fErr}) {
			if (fd >= 0)
				close(fd);
		}
	}

	bool Running() const { return fPid > 0; }

	bool WaitForLine(const std::string& line)
	{
		while (fOutText.find(line + "\n") == std::string::npos) {
			if (!ReadSome())
				return false;
		}
		return true;
	}

	// Reads the outputs until the program has ended, killed first if it
	// does not end in time, and reaps it. The wait status. (What it
	// launched holds the outputs open after it.)
	int Wait()
	{
		int status = -1;
		if (fPid <= 0)
			return status;
		auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
		while (waitpid(fPid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() > deadline) {
				kill(fPid, SIGKILL);
				waitpid(fPid, &status, 0);
				break;
			}
			ReadSome(10);
		}
		fPid = -1;
		while (ReadSome(0)) {
		}
		return status;
	}

	const std::string& Out() const { return fOutText; }
	const std::string& Err() const { return fErrText; }

private:
	bool ReadSome(int timeoutMs = kPatienceMs)
	{
		pollfd fds[2] = {{fOut, POLLIN, 0}, {fErr, POLLIN, 0}};
		if (fOut < 0 && fErr < 0)
			return false;
		int ready = poll(fds, 2, timeoutMs);
		if (ready < 0 && errno == EINTR)
			return true;
		if (ready <= 0)
			return false;
		int* ends[2] = {&fOut, &fErr};
		std::string* texts[2] = {&fOutText, &fErrText};
		for (int i = 0; i < 2; i++) {
			if (fds[i].revents == 0)
				continue;
			char buffer[4096];
			ssize_t got = read(*ends[i], buffer, sizeof(buffer));
			if (got > 0) {
				texts[i]->append(buffer, size_t(got));
			} else if (got == 0 || errno != EINTR) {
				close(*ends[i]);
				*ends[i] = -1;
			}
		}
		return true;
	}

	pid_t fPid = -1;
	int fOut = -1;
	int fErr = -1;
	std::string fOutText;
	std::string fErrText;
};

std::string
Contents(const std::string& path)
{
	std::ifstream file(path);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The lines of stderr, but for the summary a sanitizer's run adds at exit.
std::string
WithoutSanitizerSummary(const std::string& text)
{
	const std::string rule(53, '-');
	size_t start = text.find(rule + "\nSuppressions used:");
	if (start == std::string::npos)
		return text;
	size_t end = text.find(rule, start + rule.size());
	end = end == std::string::npos ? text.size() : text.find_first_not_of('\n', end + rule.size());
	return text.substr(0, start) + (end == std::string::npos ? "" : text.substr(end));
}

size_t
Count(const std::string& text, const std::string& what)
{
	size_t count = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		count++;
	return count;
}

}  // namespace

TEST(DisplayLoss, TheApplicationQuitsAsAskedAndEndsWithAStatus)
{
	if (RunProgram({"sh", "-c", "command -v Xvfb && command -v xdotool"}).status != 0)
		GTEST_SKIP() << "needs Xvfb and xdotool";
	enum How { kServerEnds, kWindowKill };
	for (How how : {kServerEnds, kWindowKill}) {
		const char* name = how == kServerEnds ? "the X server ends" : "xdotool windowkill";
		TempDir folder;
		const std::string record = folder / "record";
		PrivateXServer x;
		ASSERT_FALSE(x.Name().empty()) << name;
		Started app({DISPLAY_LOSS_CHILD, record}, x.Name());
		ASSERT_TRUE(app.Running()) << name;
		ASSERT_TRUE(app.WaitForLine("ready")) << name << ": " << app.Out() << app.Err();
		int team = -1;
		ASSERT_EQ(sscanf(app.Out().c_str(), "child %d", &team), 1) << app.Out();
		ASSERT_GT(team, 0);

		// Mapped and drawing, so the connection is in full use.
		Outcome found = RunProgram({"env", "DISPLAY=" + x.Name(), "timeout", "30", "xdotool",
			"search", "--sync", "--name", "Pendrel perdita del display"});
		ASSERT_EQ(found.status, 0) << name << ": " << found.err;
		std::string window = found.out.substr(0, found.out.find('\n'));
		if (how == kServerEnds)
			x.End(SIGTERM);
		else
			ASSERT_EQ(RunProgram({"env", "DISPLAY=" + x.Name(), "xdotool", "windowkill",
				window}).status, 0) << name;

		int status = app.Wait();
		EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1))
			<< name << ": status " << status << "\n" << app.Err();
		EXPECT_EQ(Contents(record), "application\nwindow\n") << name;
		EXPECT_EQ(Count(app.Err(), "connessione al display perduta"), 1u) << name << ": " << app.Err();
		EXPECT_EQ(Count(WithoutSanitizerSummary(app.Err()), "\n"), 1u) << name << ": " << app.Err();
		// What the application launched goes on.
		EXPECT_EQ(kill(pid_t(team), 0), 0) << name;
		kill(pid_t(team), SIGKILL);
	}
}
