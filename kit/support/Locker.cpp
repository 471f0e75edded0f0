// BLocker: how the lock is handed from thread to thread.
//
// The state (owner, nesting, how many wait) lives under a mutex that is
// only held for a moment, never while anyone waits. A thread that finds
// the lock taken counts itself as waiting and waits on the semaphore.
// Unlock() by the last level of the owner, when anyone waits, marks the
// lock as being handed over and releases the semaphore once: whichever
// waiter takes that count becomes the owner. While a hand-over is under
// way nobody else may take the free lock, so that the waiter cannot find
// it taken again. A waiter whose time runs out checks, under the mutex,
// whether a count came for it meanwhile, and takes the lock if so;
// otherwise it stops counting itself, and no count can come for it any
// more. So the semaphore never holds more than the one count of a
// hand-over in progress.

#include <Locker.h>

#include <OS.h>

namespace {

// Waits this long or more are taken as waits without end, which also
// keeps the semaphore's deadline (now plus the wait) from overflowing.
constexpr bigtime_t kEndlessWait = B_INFINITE_TIMEOUT / 2;

}	// namespace

struct BLocker::State {
	std::mutex lock;
	sem_id sem = -1;		// a count for each hand-over to a waiter
	thread_id owner = -1;
	int32 count = 0;		// the owner's nesting
	int32 waiting = 0;		// waiting, or handed the lock and about to take it
	bool handingOver = false;
	bool deleted = false;
};

BLocker::BLocker()
{
	_Init("some BLocker");
}

BLocker::BLocker(const char* name)
{
	_Init(name);
}

BLocker::BLocker(bool)
{
	_Init("some BLocker");
}

BLocker::BLocker(const char* name, bool)
{
	_Init(name);
}

void
BLocker::_Init(const char* name)
{
	fState = std::make_shared<State>();
	fState->sem = create_sem(0, name != nullptr ? name : "some BLocker");
}

BLocker::~BLocker()
{
	// Waiters wake on the semaphore's deletion; they hold the state and
	// see that the lock is gone.
	std::lock_guard<std::mutex> guard(fState->lock);
	fState->deleted = true;
	if (fState->sem >= 0) {
		delete_sem(fState->sem);
		fState->sem = B_BAD_SEM_ID;
	}
}

status_t
BLocker::LockWithTimeout(bigtime_t timeout)
{
	const thread_id me = find_thread(nullptr);
	std::shared_ptr<State> state;
	sem_id sem;
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		if (fState->owner == me) {
			fState->count++;
			return B_OK;
		}
		if (fState->owner < 0 && !fState->handingOver) {
			fState->owner = me;
			fState->count = 1;
			return B_OK;
		}
		if (timeout <= 0)
			return B_TIMED_OUT;
		if (fState->sem < 0)
			return fState->sem;
		fState->waiting++;
		state = fState;
		sem = fState->sem;
	}

	status_t status = timeout >= kEndlessWait ? acquire_sem(sem)
		: acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, timeout);

	// From here on only the shared state is touched: this BLocker may have
	// been deleted meanwhile.
	std::lock_guard<std::mutex> guard(state->lock);
	if (state->deleted)
		return B_BAD_SEM_ID;
	if (status != B_OK && acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0) == B_OK)
		status = B_OK;
	state->waiting--;
	if (status != B_OK)
		return B_TIMED_OUT;
	state->handingOver = false;
	state->owner = me;
	state->count = 1;
	return B_OK;
}

bool
BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

void
BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fState->lock);
	if (fState->owner != find_thread(nullptr) || fState->count <= 0)
		return;
	if (--fState->count > 0)
		return;
	fState->owner = -1;
	if (fState->waiting > 0 && fState->sem >= 0) {
		fState->handingOver = true;
		release_sem(fState->sem);
	}
}

thread_id
BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return fState->owner >= 0 ? fState->owner : thread_id(B_ERROR);
}

bool
BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return fState->owner == find_thread(nullptr);
}

int32
BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return fState->count;
}

int32
BLocker::CountLockRequests() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return fState->waiting + (fState->owner >= 0 ? 1 : 0);
}

sem_id
BLocker::Sem() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return fState->sem;
}
