// Launch-and-notice round trips of the roster against the bare floor.
//
// Floor: posix_spawn of /bin/true and waitpid on it, in a loop.
// Supervisor: the roster's own spawn and its exit hook, without messaging.
// Roster: be_roster->Launch of /bin/true until a watching looper has the
// B_SOME_APP_QUIT notice in hand: the whole path a program sees; once
// plain, once with a pipe handed as the program's standard error, as a
// program that reads its encoder's errors launches it.
// The aim is a roster round trip within 1.5 times the floor.

#include <AppDefs.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <private/app/TeamSupervisor.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const char* const kProgram = "/bin/true";

// Counts quit notices and wakes whoever waits for the next one.
class QuitCounter : public BLooper {
public:
	QuitCounter() : BLooper("quit counter") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_SOME_APP_QUIT) {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(fLock);
		fCount++;
		fChanged.notify_all();
	}

	void WaitBeyond(int64_t count)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [&] { return fCount > count; });
	}

	int64_t Count()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fCount;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int64_t fCount = 0;
};

void
BM_Floor_SpawnAndWaitpid(benchmark::State& state)
{
	char* argv[] = {const_cast<char*>(kProgram), nullptr};
	for (auto _ : state) {
		pid_t pid;
		if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) {
			state.SkipWithError("posix_spawn failed");
			break;
		}
		int status;
		waitpid(pid, &status, 0);
	}
}
BENCHMARK(BM_Floor_SpawnAndWaitpid)->UseRealTime();

void
BM_Supervisor_SpawnUntilHook(benchmark::State& state)
{
	BPrivate::TeamSupervisor& supervisor = BPrivate::TeamSupervisor::Default();
	const char* argv[] = {kProgram, nullptr};
	std::mutex lock;
	std::condition_variable ended;
	int64_t count = 0;
	for (auto _ : state) {
		team_id team;
		if (supervisor.Spawn(kProgram, argv, &team) != B_OK) {
			state.SkipWithError("spawn failed");
			break;
		}
		int64_t before;
		{
			std::lock_guard<std::mutex> guard(lock);
			before = count;
		}
		supervisor.Supervise(team, [&](team_id, int) {
			std::lock_guard<std::mutex> guard(lock);
			count++;
			ended.notify_all();
		});
		std::unique_lock<std::mutex> guard(lock);
		ended.wait(guard, [&] { return count > before; });
	}
}
BENCHMARK(BM_Supervisor_SpawnUntilHook)->UseRealTime();

// descriptorCount 0 is the plain launch.
void
RosterLaunchUntilQuitNotice(benchmark::State& state, int32 descriptorCount)
{
	QuitCounter* counter = new QuitCounter;
	counter->Run();
	BMessenger messenger(counter);
	be_roster->StartWatching(messenger, B_REQUEST_QUIT);
	entry_ref program;
	get_ref_for_path(kProgram, &program);

	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0) {
		state.SkipWithError("no pipe");
		return;
	}
	launch_descriptor standardError = {ends[1], 2};

	for (auto _ : state) {
		int64_t before = counter->Count();
		status_t status = descriptorCount == 0
			? be_roster->Launch(&program, 0, nullptr)
			: be_roster->Launch(&program, 0, nullptr, &standardError, descriptorCount);
		if (status != B_OK) {
			state.SkipWithError("launch failed");
			break;
		}
		counter->WaitBeyond(before);
	}

	close(ends[0]);
	close(ends[1]);
	be_roster->StopWatching(messenger);
	counter->Lock();
	counter->Quit();
}

void
BM_Roster_LaunchUntilQuitNotice(benchmark::State& state)
{
	RosterLaunchUntilQuitNotice(state, 0);
}
BENCHMARK(BM_Roster_LaunchUntilQuitNotice)->UseRealTime();

void
BM_Roster_LaunchWithStandardErrorPipeUntilQuitNotice(benchmark::State& state)
{
	RosterLaunchUntilQuitNotice(state, 1);
}
BENCHMARK(BM_Roster_LaunchWithStandardErrorPipeUntilQuitNotice)->UseRealTime();

} // namespace
