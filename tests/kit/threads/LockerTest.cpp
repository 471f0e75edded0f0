// BLocker and BAutolock between real threads.

#include <Autolock.h>
#include <Locker.h>
#include <Looper.h>
#include <OS.h>

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Runs the same steps for both kinds of locker: the main thread locks three deep, a second thread
// fails to release or take the lock, then blocks until the third unlock.
TEST(Locker, NestsForItsOwnerAndMakesOthersWaitForTheLastUnlock)
{
	for (bool benaphore : {false, true}) {
		BLocker locker("nesting", benaphore);
		EXPECT_EQ(locker.LockingThread(), B_ERROR);
		ASSERT_TRUE(locker.Lock());
		// A zero timeout succeeds because the owner nests without waiting.
		ASSERT_EQ(locker.LockWithTimeout(0), B_OK);
		ASSERT_TRUE(locker.Lock());
		EXPECT_EQ(locker.CountLocks(), 3);
		EXPECT_TRUE(locker.IsLocked());
		EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));

		// The 1 means no answer yet; it is neither B_OK nor B_TIMED_OUT.
		std::atomic<status_t> tried{1};
		std::atomic<bool> sawLocked{true};
		std::atomic<bool> holds{false};
		std::atomic<thread_id> otherThread{-1};
		std::thread other([&] {
			otherThread = find_thread(nullptr);
			sawLocked = locker.IsLocked();
			// Not the owner's: this changes nothing.
			locker.Unlock();
			tried = locker.LockWithTimeout(2000);
			if (locker.Lock()) {
				holds = true;
				EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
				EXPECT_EQ(locker.CountLocks(), 1);
				locker.Unlock();
			}
		});
		// The count is also 2 during the timed wait, so only once `tried` is set does it mean the
		// thread is in its blocking Lock(). The owner's three nested locks count as one request,
		// and the timed-out one is withdrawn.
		ASSERT_TRUE(eventually([&] { return tried != 1 && locker.CountLockRequests() == 2; }));
		EXPECT_EQ(tried.load(), B_TIMED_OUT);
		EXPECT_FALSE(sawLocked.load());
		EXPECT_EQ(locker.CountLocks(), 3);
		// It waits on the lock's semaphore, as BeOS showed it.
		thread_info info;
		// A counted request may not be asleep yet, so the thread's state is polled too; the last
		// poll leaves its semaphore in `info`.
		ASSERT_TRUE(eventually([&] {
			return get_thread_info(otherThread, &info) == B_OK && info.state == B_THREAD_WAITING;
		}));
		EXPECT_EQ(info.sem, locker.Sem());

		locker.Unlock();
		locker.Unlock();
		EXPECT_EQ(locker.CountLocks(), 1);
		EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));
		EXPECT_FALSE(holds.load());
		locker.Unlock();
		other.join();
		EXPECT_TRUE(holds.load());
		EXPECT_EQ(locker.LockingThread(), B_ERROR);
		EXPECT_EQ(locker.CountLockRequests(), 0);
	}
}

TEST(Locker, ManyThreadsWithAndWithoutTimeOutsShareItSafely)
{
	BLocker locker("shared");
	int64 counter = 0;	// guarded by locker alone
	std::atomic<int64> taken{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 6; t++) {
		// `t` is captured by value because the loop changes it while earlier threads run.
		threads.emplace_back([&, t] {
			for (int i = 0; i < 3000; i++) {
				// Half the threads give up quickly and often, so that time-outs
				// meet hand-overs.
				bool held = t % 2 == 0 ? locker.Lock()
					: locker.LockWithTimeout(1 + i % 50) == B_OK;
				if (!held)
					continue;
				// Every third round nests, so the inner Unlock() must not let another thread in.
				if (i % 3 == 0) {
					EXPECT_TRUE(locker.Lock());
					counter++;
					locker.Unlock();
				} else {
					counter++;
				}
				taken++;
				locker.Unlock();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	ASSERT_TRUE(locker.Lock());
	// `counter` is not atomic, so two threads inside at once could lose an increment and leave it
	// below `taken`.
	EXPECT_EQ(counter, taken.load());
	// The three threads that wait without limit succeed in all 3000 rounds each; the timed ones
	// may add more.
	EXPECT_GE(taken.load(), 3 * 3000);
	// Only this thread's own request is left, so those that timed out took theirs back.
	EXPECT_EQ(locker.CountLockRequests(), 1);
	locker.Unlock();
	// Nothing is left handed over to nobody: the lock is free at once.
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
	locker.Unlock();
}

TEST(Locker, DeletingItWakesItsWaitersWithAFailure)
{
	BLocker* locker = new BLocker("doomed");
	ASSERT_TRUE(locker->Lock());
	std::atomic<int> answered{0};
	std::atomic<status_t> timed{1};
	std::thread forever([&] {
		EXPECT_FALSE(locker->Lock());
		answered++;
	});
	std::thread patient([&] {
		// Sixty seconds, so that the deletion and not the timeout ends the wait.
		timed = locker->LockWithTimeout(60 * 1000000LL);
		answered++;
	});
	// The holder and both waiters make 3. Deleting sooner could let a thread call into a freed
	// locker.
	ASSERT_TRUE(eventually([&] { return locker->CountLockRequests() == 3; }));
	delete locker;
	forever.join();
	patient.join();
	EXPECT_EQ(answered.load(), 2);
	EXPECT_EQ(timed.load(), B_BAD_SEM_ID);
}

TEST(Autolock, HoldsForItsScopeOnlyWhatItCouldLock)
{
	BLocker locker;
	{
		BAutolock byPointer(&locker);
		EXPECT_TRUE(byPointer.IsLocked());
		BAutolock byReference(locker);
		EXPECT_TRUE(byReference.IsLocked());
		EXPECT_EQ(locker.CountLocks(), 2);
	}
	// Both autolocks have unlocked in their destructors, which undoes the two nested locks.
	EXPECT_EQ(locker.LockingThread(), B_ERROR);

	// Held by another thread for a moment: the autolock waits for it.
	ASSERT_TRUE(locker.Lock());
	std::atomic<bool> inside{false};
	std::thread other([&] {
		BAutolock lock(locker);
		inside = lock.IsLocked();
	});
	// The holder and the blocked autolock make 2, so `inside` is checked while the constructor is
	// really waiting.
	ASSERT_TRUE(eventually([&] { return locker.CountLockRequests() == 2; }));
	EXPECT_FALSE(inside.load());
	locker.Unlock();
	other.join();
	EXPECT_TRUE(inside.load());
	EXPECT_EQ(locker.LockingThread(), B_ERROR);

	BAutolock nothing(static_cast<BLocker*>(nullptr));
	EXPECT_FALSE(nothing.IsLocked());

	// On the heap because Quit() deletes the looper; Quit() also needs the looper locked, hence
	// the Lock() before it.
	BLooper* looper = new BLooper("autolocked");
	looper->Run();
	{
		BAutolock lock(looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(looper->IsLocked());
	}
	EXPECT_FALSE(looper->IsLocked());
	BAutolock noLooper(static_cast<BLooper*>(nullptr));
	EXPECT_FALSE(noLooper.IsLocked());
	looper->Lock();
	looper->Quit();
}
