#pragma once

// BLocker: a lock that nests. The thread that holds it may lock it again,
// and holds it until it has unlocked it as often as it locked it.
//
// Threads that wait for the lock wait on its semaphore (Sem()), so that
// get_thread_info shows them waiting on it, as on BeOS. Both styles of
// BeOS's constructors make the same lock: an uncontended Lock() costs no
// semaphore call in either, which is what BeOS's benaphores were for.
//
// Deleting a BLocker while other threads wait for it wakes them: their
// Lock() answers false (LockWithTimeout B_BAD_SEM_ID) without touching the
// deleted object. Unlock() by a thread that does not hold the lock does
// nothing. Every method may be called from any thread.

#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BLocker {
public:
	BLocker();
	explicit BLocker(const char* name);
	explicit BLocker(bool benaphoreStyle);
	BLocker(const char* name, bool benaphoreStyle);
	virtual ~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	// B_OK once held; B_TIMED_OUT when timeout (microseconds;
	// B_INFINITE_TIMEOUT waits for ever, 0 only tries) passed first;
	// B_BAD_SEM_ID when the lock was deleted meanwhile, or B_NO_MORE_SEMS
	// when it could never be made.
	status_t LockWithTimeout(bigtime_t timeout);
	bool Lock();
	void Unlock();

	// The thread that holds the lock, B_ERROR when none does.
	thread_id LockingThread() const;
	// True only for the thread that holds the lock.
	bool IsLocked() const;
	// How often the holder has locked it and not yet unlocked.
	int32 CountLocks() const;
	// The threads that hold the lock or wait for it.
	int32 CountLockRequests() const;
	sem_id Sem() const;

private:
	struct State;

	void _Init(const char* name);

	// Shared with the threads that wait, so that a waiter woken by the
	// lock's deletion finds its state still there.
	std::shared_ptr<State> fState;
};
