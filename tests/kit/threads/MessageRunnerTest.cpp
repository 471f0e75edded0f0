// BMessageRunner delivering to real loopers. Where a test must show that a
// runner sends nothing more, a second runner serves as its witness: once
// the witness has sent several of its own messages, of the same interval,
// any message still to come from the first would have come.

#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr bigtime_t kTick = 10000;	// microseconds

// Counts what arrives by command, notes when the first of each came, and
// answers 'ASK?' with 'ANSR'. Deletes the runner it is given at the first
// 'STOP'.
class CountingLooper : public BLooper {
public:
	CountingLooper() : BLooper("counting") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fCounts[message->what]++ == 0)
			fFirst[message->what] = system_time();
		if (message->what == 'ASK?') {
			BMessage answer('ANSR');
			message->SendReply(&answer);
		} else if (message->what == 'STOP') {
			fRunnerToStop.reset();
		}
	}

	int Count(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fCounts[what];
	}

	bigtime_t FirstAt(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fFirst[what];
	}

	void StopOnFirst(std::unique_ptr<BMessageRunner> runner)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fRunnerToStop = std::move(runner);
	}

private:
	std::mutex fLock;
	std::map<uint32, int> fCounts;
	std::map<uint32, bigtime_t> fFirst;
	std::unique_ptr<BMessageRunner> fRunnerToStop;
};

CountingLooper*
start_looper()
{
	CountingLooper* looper = new CountingLooper;
	looper->Run();
	return looper;
}

void
quit(BLooper* looper)
{
	looper->Lock();
	looper->Quit();
}

// Waits until a witness runner of that interval has sent count messages.
bool
witnessed(CountingLooper* looper, bigtime_t interval, int count)
{
	const int before = looper->Count('WTNS');
	BMessage tick('WTNS');
	BMessageRunner witness(BMessenger(looper), &tick, interval, count);
	return witness.InitCheck() == B_OK
		&& eventually([&] { return looper->Count('WTNS') >= before + count; });
}

// Runs one test of this program in a process of its own, so that it sees
// the process as it is before anything else has run; true when it passed.
bool
passes_in_a_fresh_process(const char* test)
{
	std::string filter = std::string("--gtest_filter=") + test;
	char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
	std::vector<char*> environment;
	for (char** variable = environ; *variable != nullptr; variable++)
		environment.push_back(*variable);
	std::string fresh = "PENDREL_FRESH_PROCESS=1";
	environment.push_back(fresh.data());
	environment.push_back(nullptr);
	pid_t child;
	if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environment.data()) != 0)
		return false;
	int status = 0;
	if (waitpid(child, &status, 0) != child)
		return false;
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int
runner_threads()
{
	int count = 0;
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(0, &cookie, &info) == B_OK) {
		if (strcmp(info.name, "BMessageRunner") == 0)
			count++;
	}
	return count;
}

}	// namespace

TEST(MessageRunner, SendsCountMessagesTheFirstAfterOneInterval)
{
	CountingLooper* looper = start_looper();
	BMessage message('TICK');
	message.AddInt32("field", 7);
	const bigtime_t made = system_time();
	BMessageRunner runner(BMessenger(looper), &message, 3 * kTick, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	bigtime_t interval = 0;
	int32 left = 0;
	ASSERT_EQ(runner.GetInfo(&interval, &left), B_OK);
	EXPECT_EQ(interval, 3 * kTick);
	EXPECT_LE(left, 3);

	ASSERT_TRUE(eventually([&] { return looper->Count('TICK') == 3; }));
	EXPECT_GE(looper->FirstAt('TICK') - made, 3 * kTick);
	ASSERT_TRUE(eventually([&] { return runner.GetInfo(&interval, &left) == B_BAD_VALUE; }));
	EXPECT_EQ(runner.SetInterval(kTick), B_BAD_VALUE);
	EXPECT_EQ(runner.SetCount(5), B_BAD_VALUE);
	EXPECT_EQ(runner.InitCheck(), B_OK);
	ASSERT_TRUE(witnessed(looper, 3 * kTick, 4));
	EXPECT_EQ(looper->Count('TICK'), 3);
	quit(looper);
}

TEST(MessageRunner, SetIntervalAndSetCountChangeWhatIsToCome)
{
	CountingLooper* looper = start_looper();
	BMessage message('TICK');
	const bigtime_t anHour = 3600LL * 1000000;
	BMessageRunner runner(BMessenger(looper), &message, anHour);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	int32 left = 0;
	ASSERT_EQ(runner.GetInfo(nullptr, &left), B_OK);
	EXPECT_EQ(left, -1);

	// Two more, starting an interval from now.
	ASSERT_EQ(runner.SetCount(2), B_OK);
	ASSERT_EQ(runner.SetInterval(kTick), B_OK);
	bigtime_t interval = 0;
	ASSERT_EQ(runner.GetInfo(&interval, nullptr), B_OK);
	EXPECT_EQ(interval, kTick);
	ASSERT_TRUE(eventually([&] { return looper->Count('TICK') == 2; }));
	ASSERT_TRUE(witnessed(looper, kTick, 5));
	EXPECT_EQ(looper->Count('TICK'), 2);

	// And back to a long wait: what was sent by then is all there is.
	BMessage other('MORE');
	BMessageRunner more(BMessenger(looper), &other, kTick);
	ASSERT_TRUE(eventually([&] { return looper->Count('MORE') >= 1; }));
	ASSERT_EQ(more.SetInterval(anHour), B_OK);
	// Whatever it sent before is queued ahead of this.
	looper->PostMessage('MARK');
	ASSERT_TRUE(eventually([&] { return looper->Count('MARK') == 1; }));
	int sent = looper->Count('MORE');
	ASSERT_TRUE(witnessed(looper, kTick, 5));
	EXPECT_EQ(looper->Count('MORE'), sent);
	quit(looper);
}

TEST(MessageRunner, ADeletedRunnerSendsNoMore)
{
	CountingLooper* looper = start_looper();
	BMessage message('TICK');
	auto runner = std::make_unique<BMessageRunner>(BMessenger(looper), &message, kTick / 2);
	ASSERT_TRUE(eventually([&] { return looper->Count('TICK') >= 2; }));
	runner.reset();
	// Whatever it sent before is queued ahead of this.
	looper->PostMessage('MARK');
	ASSERT_TRUE(eventually([&] { return looper->Count('MARK') == 1; }));
	int sent = looper->Count('TICK');
	ASSERT_TRUE(witnessed(looper, kTick / 2, 6));
	EXPECT_EQ(looper->Count('TICK'), sent);

	// Deleted by the target itself, in its handler, at its first message.
	BMessage stop('STOP');
	looper->StopOnFirst(std::make_unique<BMessageRunner>(BMessenger(looper), &stop, kTick / 2));
	ASSERT_TRUE(eventually([&] { return looper->Count('STOP') >= 1; }));
	looper->PostMessage('MARK');
	ASSERT_TRUE(eventually([&] { return looper->Count('MARK') == 2; }));
	sent = looper->Count('STOP');
	ASSERT_TRUE(witnessed(looper, kTick / 2, 6));
	EXPECT_EQ(looper->Count('STOP'), sent);
	quit(looper);
}

TEST(MessageRunner, RepliesGoWhereTheRunnerWasTold)
{
	CountingLooper* target = start_looper();
	CountingLooper* answers = start_looper();
	BMessage question('ASK?');
	BMessageRunner runner(BMessenger(target), &question, kTick, 2, BMessenger(answers));
	ASSERT_EQ(runner.InitCheck(), B_OK);
	ASSERT_TRUE(eventually([&] { return answers->Count('ANSR') == 2; }));
	EXPECT_EQ(target->Count('ASK?'), 2);
	quit(target);
	quit(answers);
}

TEST(MessageRunner, RefusesWhatCouldNeverBeSentAndToleratesAGoneTarget)
{
	BMessage message('TICK');
	CountingLooper* looper = start_looper();
	BMessenger target(looper);
	struct Case {
		const BMessage* message;
		bigtime_t interval;
		int32 count;
	};
	const Case refused[] = {
		{nullptr, kTick, 1},
		{&message, 0, 1},
		{&message, -kTick, 1},
		{&message, kTick, 0},
	};
	for (const Case& c : refused) {
		BMessageRunner runner(target, c.message, c.interval, c.count);
		EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE) << c.interval << " " << c.count;
		EXPECT_EQ(runner.GetInfo(nullptr, nullptr), B_BAD_VALUE);
		EXPECT_EQ(runner.SetInterval(kTick), B_BAD_VALUE);
		EXPECT_EQ(runner.SetCount(1), B_BAD_VALUE);
	}
	BMessageRunner runner(target, &message, kTick);
	EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
	EXPECT_EQ(runner.SetCount(0), B_BAD_VALUE);
	// Below the shortest interval, it is that.
	ASSERT_EQ(runner.SetInterval(1), B_OK);
	bigtime_t interval = 0;
	ASSERT_EQ(runner.GetInfo(&interval, nullptr), B_OK);
	EXPECT_EQ(interval, 1000);

	// Its target gone, it goes on without harm, and others with it.
	quit(looper);
	CountingLooper* other = start_looper();
	ASSERT_TRUE(witnessed(other, kTick, 3));
	EXPECT_EQ(runner.GetInfo(&interval, nullptr), B_OK);
	quit(other);
}

TEST(MessageRunner, OneThreadServesEveryRunnerFromTheFirstOn)
{
	if (getenv("PENDREL_FRESH_PROCESS") == nullptr) {
		EXPECT_TRUE(passes_in_a_fresh_process("MessageRunner.OneThreadServesEveryRunnerFromTheFirstOn"));
		return;
	}
	CountingLooper* looper = start_looper();
	EXPECT_EQ(runner_threads(), 0);
	std::vector<std::unique_ptr<BMessageRunner>> runners;
	BMessage message('TICK');
	for (int i = 0; i < 20; i++) {
		runners.push_back(std::make_unique<BMessageRunner>(BMessenger(looper), &message,
			kTick * (1 + i % 4)));
		ASSERT_EQ(runners.back()->InitCheck(), B_OK);
	}
	EXPECT_EQ(runner_threads(), 1);
	ASSERT_TRUE(eventually([&] { return looper->Count('TICK') >= 40; }));
	runners.clear();
	quit(looper);
	EXPECT_EQ(runner_threads(), 1);
}

TEST(MessageRunner, RunnersMadeChangedAndDeletedFromManyThreadsAtOnce)
{
	CountingLooper* looper = start_looper();
	BMessage message('TICK');
	constexpr int kThreads = 6;
	constexpr int kEach = 40;
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < kEach; i++) {
				BMessageRunner runner(BMessenger(looper), &message, 1000 + (i % 5) * 500, 1 + i % 2);
				EXPECT_EQ(runner.InitCheck(), B_OK);
				if (i % 2 == 0)
					runner.SetInterval(1000);
				if (i % 4 == t % 4)
					runner.SetCount(1);
				bigtime_t interval;
				int32 left;
				runner.GetInfo(&interval, &left);
				std::this_thread::yield();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	looper->PostMessage('MARK');
	ASSERT_TRUE(eventually([&] { return looper->Count('MARK') == 1; }));
	// None sent more than its count and the one more that SetCount gave.
	EXPECT_LE(looper->Count('TICK'), kThreads * kEach * 3);
	quit(looper);
}
