// What OS.h tells of threads and teams while they run: the main thread,
// threads made by spawn_thread and threads made by others, asked from
// many threads at once.

#include <OS.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Meaningful only for info about the calling thread, since it compares the address of this call's
// own frame with the reported bounds.
bool
OnOwnStack(const thread_info& info)
{
	char* here = static_cast<char*>(__builtin_frame_address(0));
	return static_cast<char*>(info.stack_base) < here && here < static_cast<char*>(info.stack_end);
}

// Shared by the four spawned threads and kept on the test's stack, so they must all be waited for
// before the test returns. Failures are counted here and checked once by the test thread.
struct Worker {
	sem_id release = -1;
	std::atomic<int> failures{0};
	std::atomic<int> askedMain{0};
};

status_t
AskAndWait(void* data)
{
	Worker* worker = static_cast<Worker*>(data);
	thread_info self, main;
	for (int round = 0; round < 50; round++) {
		// Only the first six characters are compared, because the full name is longer than the
		// field and arrives cut.
		if (get_thread_info(find_thread(nullptr), &self) != B_OK
			|| strncmp(self.name, "asker ", 6) != 0 || self.team != current_team()
			|| !OnOwnStack(self) || self.state != B_THREAD_RUNNING)
			worker->failures++;
		// The main thread's id equals the team id, so asking for the team id as a thread must
		// return that same id.
		if (get_thread_info(current_team(), &main) != B_OK || main.thread != current_team())
			worker->failures++;
		// Team 0 stands for the caller's own team, and the cookie must start at 0 for each new
		// walk.
		int32 cookie = 0;
		thread_info any;
		while (get_next_thread_info(0, &cookie, &any) == B_OK) {
			if (any.team != current_team())
				worker->failures++;
		}
	}
	// Counted before blocking, so a thread seen waiting on the semaphore has finished its 50
	// rounds.
	worker->askedMain++;
	// The acquire status becomes the thread's result: B_OK shows that it was released, not woken
	// by a deletion.
	return acquire_sem(worker->release);
}

}  // namespace

TEST(ThreadInfo, TheMainThreadAndSpawnedThreadsAnswerWhileOthersAsk)
{
	Worker worker;
	worker.release = create_sem(0, "release");
	std::vector<thread_id> threads;
	for (int i = 0; i < 4; i++) {
		std::string name = "asker " + std::to_string(i) + " with a name longer than the field holds";
		thread_id thread = spawn_thread(AskAndWait, name.c_str(), B_LOW_PRIORITY + i, &worker);
		ASSERT_GT(thread, 0);
		threads.push_back(thread);
	}

	thread_info info;
	ASSERT_EQ(get_thread_info(threads[0], &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	// The last byte of the field holds the terminator, which leaves B_OS_NAME_LENGTH - 1
	// characters of the name.
	EXPECT_EQ(strlen(info.name), size_t(B_OS_NAME_LENGTH - 1));
	EXPECT_NE(info.stack_base, nullptr);

	for (thread_id thread : threads)
		ASSERT_EQ(resume_thread(thread), B_OK);
	// While they ask, their priorities change under them.
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(set_thread_priority(threads[i], B_DISPLAY_PRIORITY), B_LOW_PRIORITY + i);

	// The main thread, from itself.
	ASSERT_EQ(get_thread_info(find_thread(nullptr), &info), B_OK);
	EXPECT_EQ(info.thread, current_team());
	EXPECT_TRUE(OnOwnStack(info));
	// -1 means the thread is not blocked on a semaphore, which must be so for one that is asking.
	EXPECT_EQ(info.sem, -1);
	EXPECT_GT(strlen(info.name), 0u);

	for (thread_id thread : threads) {
		// Times are in microseconds, so each thread gets up to 20 seconds to block. The snooze in
		// the loop condition keeps the polling from spinning.
		bigtime_t deadline = system_time() + 20000000;
		do {
			ASSERT_EQ(get_thread_info(thread, &info), B_OK);
		} while (info.state != B_THREAD_WAITING && system_time() < deadline && snooze(1000) == B_OK);
		EXPECT_EQ(info.state, B_THREAD_WAITING);
		EXPECT_EQ(info.sem, worker.release);
		EXPECT_EQ(info.priority, B_DISPLAY_PRIORITY);
	}
	EXPECT_EQ(worker.askedMain.load(), 4);
	EXPECT_EQ(worker.failures.load(), 0);

	// Four releases, one for each worker; with fewer, a wait below would never end.
	ASSERT_EQ(release_sem_etc(worker.release, 4, 0), B_OK);
	for (thread_id thread : threads) {
		status_t result = B_ERROR;
		EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
		EXPECT_EQ(result, B_OK);
		EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
	}
	delete_sem(worker.release);
}

TEST(ThreadInfo, ThreadsTheKitDidNotMakeAndOtherTeams)
{
	// A thread of the process that spawn_thread did not make: the name the
	// system knows, and a priority of its own once set.
	std::atomic<thread_id> id{-1};
	sem_id done = create_sem(0, "done");
	std::thread other([&] {
		// The name is set before the id is published, so whoever sees the id also finds the name.
		pthread_setname_np(pthread_self(), "altro");
		id = find_thread(nullptr);
		acquire_sem(done);
	});
	while (id.load() < 0)
		snooze(1000);
	thread_info info;
	ASSERT_EQ(get_thread_info(id, &info), B_OK);
	EXPECT_STREQ(info.name, "altro");
	EXPECT_EQ(info.priority, B_NORMAL_PRIORITY);
	// Setting a priority returns the old one. The 500 asked for lies above the range and is cut to
	// B_REAL_TIME_PRIORITY.
	EXPECT_EQ(set_thread_priority(id, 500), B_NORMAL_PRIORITY);
	ASSERT_EQ(get_thread_info(id, &info), B_OK);
	EXPECT_EQ(info.priority, B_REAL_TIME_PRIORITY);

	// Walking the team meets the main thread and this one, once each.
	std::multiset<thread_id> seen;
	// A multiset keeps repeats, so a thread reported twice gives a count of 2 where a plain set
	// would hide it.
	int32 cookie = 0;
	while (get_next_thread_info(0, &cookie, &info) == B_OK)
		seen.insert(info.thread);
	EXPECT_EQ(seen.count(current_team()), 1u);
	EXPECT_EQ(seen.count(id), 1u);
	team_info team;
	ASSERT_EQ(get_team_info(0, &team), B_OK);
	EXPECT_EQ(team.team, current_team());
	EXPECT_GE(team.thread_count, 2);
	EXPECT_EQ(team.uid, getuid());
	EXPECT_GE(team.argc, 1);
	EXPECT_GE(team.area_count, team.image_count);
	// A thread is not a team; a team that is not there, neither.
	EXPECT_EQ(get_team_info(id, &team), B_BAD_TEAM_ID);
	EXPECT_EQ(get_next_thread_info(id, &cookie, &info), B_BAD_TEAM_ID);
	EXPECT_EQ(get_team_info(0x7ffffff0, &team), B_BAD_TEAM_ID);
	// The checks on id need the thread alive, so it is let go only now.
	release_sem(done);
	other.join();
	delete_sem(done);

	// Another team's threads are shown but not changed.
	ASSERT_EQ(get_thread_info(1, &info), B_OK);
	EXPECT_EQ(info.team, 1);
	// The refusal is B_NOT_ALLOWED for a thread that exists elsewhere and B_BAD_THREAD_ID for one
	// that does not exist.
	EXPECT_EQ(set_thread_priority(1, B_LOW_PRIORITY), B_NOT_ALLOWED);
	EXPECT_EQ(set_thread_priority(0x7ffffff0, B_LOW_PRIORITY), B_BAD_THREAD_ID);
	EXPECT_EQ(get_thread_info(0x7ffffff0, &info), B_BAD_THREAD_ID);
	EXPECT_EQ(get_thread_info(find_thread(nullptr), nullptr), B_BAD_VALUE);
}

TEST(ThreadInfo, AtomicsCountEveryThreadsChanges)
{
	vint32 counter = 0;
	vint32 bits = 0;
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&, i] {
			for (int n = 0; n < 10000; n++)
				atomic_add(&counter, 1);
			// Each thread sets its own bit, 0 to 7, so together they give 0xff; a lost update
			// would leave a gap.
			atomic_or(&bits, 1 << i);
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(counter, 80000);
	EXPECT_EQ(bits, 0xff);
	// The call returns the value before the change, 0xff, while the variable keeps 0x0f.
	EXPECT_EQ(atomic_and(&bits, 0x0f), 0xff);
	EXPECT_EQ(bits, 0x0f);
}

TEST(ThreadInfo, SnoozeUntilWaitsForTheSystemTime)
{
	// 30000 microseconds ahead, so the wait lasts about 30 ms.
	bigtime_t deadline = system_time() + 30000;
	EXPECT_EQ(snooze_until(deadline, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time(), deadline);
	// A time past returns at once.
	EXPECT_EQ(snooze_until(system_time() - 1000000, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_EQ(snooze_until(deadline, B_SYSTEM_TIMEBASE + 1), B_BAD_VALUE);
}

TEST(ThreadInfoDeathTest, DebuggerStopsTheProgramWithItsMessage)
{
	// This style runs the test binary afresh for the child instead of continuing from a bare fork,
	// which suits a process that may have other threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(debugger("stato impossibile"), "debugger: stato impossibile");
}
