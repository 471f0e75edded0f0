// The process half of the roster: children start with exactly the given
// arguments and a clean inheritance, failures start nothing, and every
// supervised child is reaped and reported once, while children that others
// started are left alone.

#include <private/app/TeamSupervisor.h>

#include "RosterTestSupport.h"

#include <TempDir.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

using BPrivate::TeamSupervisor;
using namespace rostertest;

namespace {

// Collects the exit hooks' calls and lets a test wait for them.
class ExitLog {
public:
	TeamSupervisor::ExitHook Hook()
	{
		return [this](team_id team, int status) {
			std::lock_guard<std::mutex> guard(fLock);
			fCalls[team].push_back(status);
			fChanged.notify_all();
		};
	}

	// The wait status of the team's end; fails the test after the patience
	// runs out.
	int WaitFor(team_id team)
	{
		std::unique_lock<std::mutex> guard(fLock);
		bool ended = fChanged.wait_for(guard, kPatience, [&] { return fCalls.count(team) > 0; });
		EXPECT_TRUE(ended) << "team " << team << " was never reported";
		return ended ? fCalls[team].front() : -1;
	}

	size_t CallsFor(team_id team)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fCalls.count(team) ? fCalls[team].size() : 0;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::map<team_id, std::vector<int>> fCalls;
};

// Starts the child program and supervises it.
team_id
Start(ExitLog& log, const std::vector<std::string>& arguments)
{
	std::vector<const char*> argv{ROSTER_CHILD_PATH};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	team_id team = -1;
	EXPECT_EQ(TeamSupervisor::Default().Spawn(ROSTER_CHILD_PATH, argv.data(), &team), B_OK);
	EXPECT_EQ(TeamSupervisor::Default().Supervise(team, log.Hook()), B_OK);
	return team;
}

class TeamSupervisorTest : public testing::Test {
protected:
	void SetUp() override
	{
		fReport = fTemp / "report";
		setenv("ROSTER_CHILD_OUT", fReport.c_str(), 1);
		setenv("ROSTER_CHILD_MODE", "record", 1);
	}

	TempDir fTemp;
	std::string fReport;
	ExitLog fLog;
};

} // namespace


TEST_F(TeamSupervisorTest, ArgumentsArriveVerbatim)
{
	std::vector<std::string> many;
	for (int i = 0; i < 300; i++)
		many.push_back("argument " + std::to_string(i));
	const std::vector<std::vector<std::string>> cases = {
		{},
		{"plain"},
		{"with blank", "\"double quoted\"", "'single'", "", "back\\slash", "tab\there", ""},
		{"*", "$HOME", "; rm -rf /", "`id`", "line\nfeed", "-o", "--", "é ü ß"},
		{"", "", ""},
		many,
	};
	for (const auto& arguments : cases) {
		SCOPED_TRACE("case of " + std::to_string(arguments.size()) + " arguments");
		unlink(fReport.c_str());
		team_id team = Start(fLog, arguments);
		int status = fLog.WaitFor(team);
		ASSERT_TRUE(WIFEXITED(status));
		ASSERT_EQ(WEXITSTATUS(status), 0);
		std::vector<std::string> expected{ROSTER_CHILD_PATH};
		expected.insert(expected.end(), arguments.begin(), arguments.end());
		EXPECT_EQ(ReadArguments(fReport), expected);
	}
}


TEST_F(TeamSupervisorTest, ChildrenInheritNoDescriptorsMaskOrIgnoredSignals)
{
	// A descriptor without close-on-exec, a blocked signal on the spawning
	// thread and an ignored SIGPIPE: none of these may reach the child.
	int leaked = open("/dev/null", O_RDONLY);
	ASSERT_GE(leaked, 3);
	int pipeEnds[2];
	ASSERT_EQ(pipe(pipeEnds), 0);
	sigset_t usr1, saved;
	sigemptyset(&usr1);
	sigaddset(&usr1, SIGUSR1);
	pthread_sigmask(SIG_BLOCK, &usr1, &saved);
	struct sigaction ignore = {}, previous;
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &ignore, &previous);

	team_id team = Start(fLog, {});
	int status = fLog.WaitFor(team);

	pthread_sigmask(SIG_SETMASK, &saved, nullptr);
	sigaction(SIGPIPE, &previous, nullptr);
	close(leaked);
	close(pipeEnds[0]);
	close(pipeEnds[1]);

	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(ReadInfo(fReport, "fds"), "0 1 2 ");
	EXPECT_EQ(ReadInfo(fReport, "blocked"), "");
	EXPECT_EQ(ReadInfo(fReport, "sigpipe"), "default");
}


TEST_F(TeamSupervisorTest, FailedSpawnsReturnAnErrorAndLeaveNothing)
{
	const std::string notExecutable = fTemp / "plain-file";
	std::ofstream(notExecutable) << "#!/bin/sh\necho should not run\n";
	chmod(notExecutable.c_str(), 0644);
	const std::string noFormat = fTemp / "no-format";
	std::ofstream(noFormat) << "neither ELF nor a script\n";
	chmod(noFormat.c_str(), 0755);

	struct Case {
		std::string path;
		status_t expected;	// B_ERROR: any error will do
	};
	const Case cases[] = {
		{fTemp / "missing", B_ENTRY_NOT_FOUND},
		{fTemp.Path(), B_ERROR},
		{notExecutable, B_PERMISSION_DENIED},
		{noFormat, B_ERROR},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		const char* argv[] = {c.path.c_str(), nullptr};
		team_id team = -1;
		status_t status = TeamSupervisor::Default().Spawn(c.path.c_str(), argv, &team);
		EXPECT_NE(status, B_OK);
		if (c.expected != B_ERROR) {
			EXPECT_EQ(status, c.expected);
		}
		EXPECT_EQ(team, -1);
	}
	EXPECT_TRUE(ZombieChildren().empty());
	EXPECT_FALSE(std::ifstream(fReport).good());
}


TEST_F(TeamSupervisorTest, EveryChildIsReapedAndReportedOnce)
{
	setenv("ROSTER_CHILD_MODE", "exit", 1);
	setenv("ROSTER_CHILD_CODE", "7", 1);
	team_id exiting = Start(fLog, {});
	setenv("ROSTER_CHILD_MODE", "sleep", 1);
	std::vector<team_id> sleepers;
	for (int i = 0; i < 12; i++)
		sleepers.push_back(Start(fLog, {}));

	int status = fLog.WaitFor(exiting);
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 7);
	EXPECT_EQ(ChildState(exiting), 0) << "left behind as a zombie";

	// Ended in the reverse order of their start, each is reported as
	// killed, once, and gone from the process table by then.
	for (auto it = sleepers.rbegin(); it != sleepers.rend(); ++it)
		ASSERT_EQ(kill(*it, SIGKILL), 0);
	for (team_id team : sleepers) {
		status = fLog.WaitFor(team);
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
		EXPECT_EQ(ChildState(team), 0);
	}
	for (team_id team : sleepers)
		EXPECT_EQ(fLog.CallsFor(team), 1u);
	EXPECT_EQ(fLog.CallsFor(exiting), 1u);
	EXPECT_TRUE(ZombieChildren().empty());
}


TEST_F(TeamSupervisorTest, ChildrenStartedElsewhereAreNeverReaped)
{
	pid_t foreign = fork();
	ASSERT_GE(foreign, 0);
	if (foreign == 0)
		_exit(42);

	// While the foreign child lies there as a zombie, the supervisor sees
	// several children of its own come and go.
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	while (ChildState(foreign) != 'Z' && std::chrono::steady_clock::now() < deadline)
		usleep(1000);
	ASSERT_EQ(ChildState(foreign), 'Z');
	setenv("ROSTER_CHILD_MODE", "exit", 1);
	for (int i = 0; i < 3; i++)
		fLog.WaitFor(Start(fLog, {}));

	EXPECT_EQ(ChildState(foreign), 'Z');
	int status = 0;
	ASSERT_EQ(waitpid(foreign, &status, WNOHANG), foreign);
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 42);
}


TEST_F(TeamSupervisorTest, ChildrenAreReapedByWaitingThreadsWhereThereAreNoPidFds)
{
	// The method the supervisor falls back on without pidfds: the children
	// must still be reaped and told, each once, and nobody else's touched.
	// Supervisors live for the whole process, like the default one.
	static TeamSupervisor* supervisor = new TeamSupervisor(TeamSupervisor::kWatchThreadPerChild);
	pid_t foreign = fork();
	ASSERT_GE(foreign, 0);
	if (foreign == 0)
		_exit(42);

	setenv("ROSTER_CHILD_MODE", "exit", 1);
	setenv("ROSTER_CHILD_CODE", "3", 1);
	const char* argv[] = {ROSTER_CHILD_PATH, nullptr};
	std::vector<team_id> teams;
	for (int i = 0; i < 4; i++) {
		team_id team = -1;
		ASSERT_EQ(supervisor->Spawn(ROSTER_CHILD_PATH, argv, &team), B_OK);
		ASSERT_EQ(supervisor->Supervise(team, fLog.Hook()), B_OK);
		teams.push_back(team);
	}
	for (team_id team : teams) {
		int status = fLog.WaitFor(team);
		EXPECT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 3);
		EXPECT_EQ(ChildState(team), 0);
		EXPECT_EQ(fLog.CallsFor(team), 1u);
	}
	int status = 0;
	ASSERT_EQ(waitpid(foreign, &status, 0), foreign);
	EXPECT_EQ(WEXITSTATUS(status), 42);
}


TEST_F(TeamSupervisorTest, RefusesBadRequests)
{
	TeamSupervisor& supervisor = TeamSupervisor::Default();
	team_id team = -1;
	const char* noArguments[] = {nullptr};
	EXPECT_EQ(supervisor.Spawn(nullptr, noArguments, &team), B_BAD_VALUE);
	EXPECT_EQ(supervisor.Spawn(ROSTER_CHILD_PATH, noArguments, &team), B_BAD_VALUE);
	EXPECT_EQ(supervisor.Supervise(0, fLog.Hook()), B_BAD_VALUE);
	EXPECT_EQ(supervisor.Supervise(getpid(), nullptr), B_BAD_VALUE);
}
