// The messaging registry (tokens of handlers and loopers), the looper lock,
// the synchronous reply hand-over, and the idle tracking the robot waits on.

#include <private/app/LooperList.h>
#include <private/app/QuitRequests.h>

#include <Handler.h>
#include <Looper.h>
#include <private/app/MessagingPrivate.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <strings.h>

namespace BPrivate {

namespace {

// One mutex for the whole registry: every lookup is short, and a post by
// token holds it only while it appends to a queue. The registry is never
// destroyed, so that loopers still running while the process exits do not
// find it gone.
struct Registry {
	std::mutex lock;
	// Tokens count up from 1, so a registered one can never equal kNoToken (-1) or kPreferredToken
	// (-2).
	int32 nextToken = 1;
	std::map<int32, BHandler*> handlers;
	std::map<int32, BLooper*> loopers;
	int32 applicationToken = kNoToken;
	std::string applicationSignature;

	// Counted without idleLock, which serves only to put waiters to sleep and wake them.
	std::atomic<int64> work{0};
	std::mutex idleLock;
	std::condition_variable idle;
};

Registry&
registry()
{
	static Registry* sRegistry = new Registry;
	return *sRegistry;
}

}  // namespace

// #pragma mark - registry

int32
register_handler(BHandler* handler)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	int32 token = r.nextToken++;
	r.handlers[token] = handler;
	return token;
}

void
unregister_handler(int32 token)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.handlers.erase(token);
}

void
register_looper(int32 token, BLooper* looper)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.loopers[token] = looper;
}

void
unregister_looper(int32 token)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.loopers.erase(token);
	// With its looper gone the application must no longer be found by signature, nor taken for
	// running by is_application().
	if (r.applicationToken == token) {
		r.applicationToken = kNoToken;
		r.applicationSignature.clear();
	}
}

status_t
post_by_token(int32 looperToken, BMessage* message)
{
	Registry& r = registry();
	bool quitRequest;
	status_t status;
	{
		std::lock_guard<std::mutex> guard(r.lock);
		auto it = r.loopers.find(looperToken);
		if (it == r.loopers.end()) {
			// The message was adopted, and no looper is there to take it over.
			delete message;
			return B_BAD_PORT_ID;
		}
		// Read before the post: the looper may handle and delete the
		// message at once.
		quitRequest = looperToken == r.applicationToken && is_quit_request(message, looperToken);
		// The registry stays locked across the post, so the looper cannot leave it between the
		// lookup and the append. Nothing called from here may lock the registry again: the mutex
		// is not recursive.
		status = LooperAccess::Post(it->second, message);
	}
	// This sends messages to the waiting alerts, so it has to come after the block above has let
	// the registry's mutex go.
	if (status == B_OK && quitRequest)
		quit_request_queued();
	return status;
}

// Hands out shared ownership of the lock, so the caller can wait on it after the registry is
// unlocked, even if the looper is deleted meanwhile.
std::shared_ptr<LooperLock>
lock_by_token(int32 looperToken)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.loopers.find(looperToken);
	return it == r.loopers.end() ? nullptr : LooperAccess::LockOf(it->second);
}

bool
looper_alive(int32 looperToken)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	return r.loopers.count(looperToken) != 0;
}

thread_id
looper_thread_by_token(int32 looperToken)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.loopers.find(looperToken);
	return it == r.loopers.end() ? thread_id(B_ERROR) : it->second->Thread();
}

bool
handler_in_looper(int32 handlerToken, int32 looperToken)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto looper = r.loopers.find(looperToken);
	auto handler = r.handlers.find(handlerToken);
	return looper != r.loopers.end() && handler != r.handlers.end()
		&& handler->second->Looper() == looper->second;
}

BHandler*
handler_of_looper(int32 token, const BLooper* looper)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.handlers.find(token);
	return it == r.handlers.end() || it->second->Looper() != looper ? nullptr : it->second;
}

// The registry is unlocked again on return, so the pointer is good only as long as the caller
// knows by other means that the looper lives.
BLooper*
looper_by_token(int32 token)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.loopers.find(token);
	return it == r.loopers.end() ? nullptr : it->second;
}

BLooper*
looper_by_thread(thread_id thread)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	for (auto& [token, looper] : r.loopers) {
		if (looper->Thread() == thread)
			return looper;
	}
	return nullptr;
}

void
set_application(int32 token, const char* signature)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.applicationToken = token;
	r.applicationSignature = signature != nullptr ? signature : "";
}

int32
application_token(const char* signature)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	// Signatures compare without regard to case. An application set with a null signature is
	// stored under "".
	if (signature == nullptr || r.applicationToken == kNoToken
		|| strcasecmp(signature, r.applicationSignature.c_str()) != 0)
		return kNoToken;
	return r.applicationToken;
}

bool
is_application(int32 looperToken)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	// While there is no application, applicationToken is itself kNoToken, and the comparison alone
	// would say true for -1.
	return looperToken != kNoToken && looperToken == r.applicationToken;
}

// #pragma mark - idle tracking

void
add_work(int64 count)
{
	if (count > 0)
		registry().work.fetch_add(count, std::memory_order_acq_rel);
}

void
finish_work(int64 count)
{
	if (count <= 0)
		return;
	// fetch_sub returns the value from before, which equals count just when the work drops to
	// zero. With 3 pending, finishing 2 returns 3 and wakes nobody; finishing the last 1 returns 1
	// and does.
	if (registry().work.fetch_sub(count, std::memory_order_acq_rel) == count) {
		// A waiter holds idleLock from testing the count until it sleeps. Without taking it here,
		// the notification could fall between the two and be lost.
		std::lock_guard<std::mutex> guard(registry().idleLock);
		registry().idle.notify_all();
	}
}

bool
LooperList::WaitForIdle(bigtime_t timeout)
{
	Registry& r = registry();
	std::unique_lock<std::mutex> guard(r.idleLock);
	auto idle = [&r] { return r.work.load(std::memory_order_acquire) <= 0; };
	// Kept apart because adding the infinite time-out to the current time would overflow.
	if (timeout >= B_INFINITE_TIMEOUT) {
		r.idle.wait(guard, idle);
		return true;
	}
	// A negative time-out becomes 0, which still tests the count once.
	return r.idle.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), idle);
}

bool
LooperList::IsIdle()
{
	return registry().work.load(std::memory_order_acquire) <= 0;
}

void LooperList::AddWork(int64 count) { add_work(count); }
void LooperList::FinishWork(int64 count) { finish_work(count); }

int32
LooperList::CountLoopers()
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	return int32(r.loopers.size());
}

std::vector<BMessenger>
LooperList::Loopers()
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	std::vector<BMessenger> result;
	// The map is sorted by token and tokens only grow, which gives the order of making.
	for (auto& [token, looper] : r.loopers)
		result.push_back(BMessenger::_FromTokens(current_team(), token, token, false));
	return result;
}

// #pragma mark - LooperLock

status_t
LooperLock::Acquire(bigtime_t timeout)
{
	const thread_id me = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fLock);
	// Tested before Refused(), so a thread that already holds the lock can still nest after
	// Close(), though not after Kill().
	if (fOwner == me && !fDead) {
		fCount++;
		return B_OK;
	}
	if (Refused(me))
		return B_BAD_VALUE;
	if (fOwner < 0 && fWaiters.empty()) {
		fOwner = me;
		fCount = 1;
		return B_OK;
	}
	// A time-out of zero or less only tries the lock and never queues.
	if (timeout <= 0)
		return B_TIMED_OUT;

	// Wait in line; Release() hands the lock to the first waiter directly.
	Waiter waiter;
	waiter.thread = me;
	// The queue points into this stack frame, so the entry must be gone before returning:
	// _HandOff() removes it on a grant, the code below otherwise.
	fWaiters.push_back(&waiter);
	auto done = [&] { return waiter.granted || Refused(me); };
	if (timeout >= B_INFINITE_TIMEOUT) {
		waiter.wake.wait(guard, done);
	} else {
		auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
		waiter.wake.wait_until(guard, deadline, done);
	}
	// The grant decides, not the clock: a lock handed over just as the deadline passed is kept,
	// and B_OK returned.
	if (!waiter.granted)
		fWaiters.erase(std::find(fWaiters.begin(), fWaiters.end(), &waiter));
	// The lock may be killed or closed after the grant but before this thread wakes. It must then
	// be passed on, or it would stay owned by a thread that was told it failed.
	if (Refused(me)) {
		if (waiter.granted)
			_HandOff();
		return B_BAD_VALUE;
	}
	return waiter.granted ? status_t(B_OK) : status_t(B_TIMED_OUT);
}

void
LooperLock::Release()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fOwner != find_thread(nullptr) || fCount <= 0)
		return;
	// Taken three times, the lock goes from 3 to 2 to 1 here, and only the third Release() hands
	// it on.
	if (--fCount > 0)
		return;
	_HandOff();
}

// Called with fLock held.
void
LooperLock::_HandOff()
{
	// The next waiter in line that may still have the lock gets it.
	fOwner = -1;
	fCount = 0;
	for (auto it = fWaiters.begin(); it != fWaiters.end(); ++it) {
		Waiter* next = *it;
		// Refused waiters are skipped, not removed; each takes itself out of the line in
		// Acquire().
		if (Refused(next->thread))
			continue;
		fWaiters.erase(it);
		// The sleeping thread becomes owner before it wakes, so no other thread can slip in
		// between.
		fOwner = next->thread;
		fCount = 1;
		next->granted = true;
		next->wake.notify_one();
		return;
	}
}

int32
LooperLock::ReleaseAll()
{
	int32 count;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fOwner != find_thread(nullptr))
			return 0;
		count = fCount;
		// Folding the levels into one lets a single Release() free the lock. That call takes fLock
		// itself, hence the block; in between, the caller still owns the lock. Held three times,
		// it returns 3.
		fCount = 1;
	}
	Release();
	return count;
}

void
LooperLock::Kill()
{
	std::lock_guard<std::mutex> guard(fLock);
	// The owner is left as it is, and its Release() still works, but finds nobody to hand the lock
	// to.
	fDead = true;
	for (Waiter* waiter : fWaiters)
		waiter->wake.notify_one();
}

void
LooperLock::Close(thread_id admitted)
{
	std::lock_guard<std::mutex> guard(fLock);
	fClosed = true;
	fAdmitted = admitted;
	for (Waiter* waiter : fWaiters) {
		// The admitted thread keeps its place in line and sleeps on until the lock is handed to
		// it.
		if (waiter->thread != admitted)
			waiter->wake.notify_one();
	}
}

bool
LooperLock::IsOwner() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fOwner == find_thread(nullptr);
}

thread_id
LooperLock::Owner() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fOwner >= 0 ? fOwner : thread_id(B_ERROR);
}

int32
LooperLock::Count() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fCount;
}

int32
LooperLock::Requests() const
{
	std::lock_guard<std::mutex> guard(fLock);
	// The holder counts once however deeply it nests: held three times with two waiters makes 3.
	return int32(fWaiters.size()) + (fOwner >= 0 ? 1 : 0);
}

// #pragma mark - ReplyWaiter

bool
ReplyWaiter::Deliver(std::unique_ptr<BMessage> message)
{
	std::lock_guard<std::mutex> guard(lock);
	// The refused message is deleted with the parameter that owns it.
	if (done)
		return false;
	done = true;
	reply = std::move(message);
	changed.notify_all();
	return true;
}

std::unique_ptr<BMessage>
ReplyWaiter::Wait(bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(lock);
	if (timeout >= B_INFINITE_TIMEOUT) {
		// A reply delivered before the wait began has set done already, so this returns at once.
		changed.wait(guard, [&] { return done; });
	} else {
		changed.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
			[&] { return done; });
	}
	// Past the time-out nobody waits any more: a late reply is refused.
	done = true;
	// Null when the time-out passed without a reply.
	return std::move(reply);
}

}  // namespace BPrivate
