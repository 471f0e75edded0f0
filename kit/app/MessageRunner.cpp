// BMessageRunner: one thread serves every runner of the process.
//
// The runners' thread is made with the first runner and lives as long as
// the process (it and its state are never destroyed, so that it can still
// run while static objects are torn down at exit). Its state, a schedule
// of the runners ordered by when each sends next, is under one mutex. The
// thread sleeps in ppoll() on an eventfd until the first runner is due or
// the schedule changes (a change writes to the eventfd), then sends what is
// due with the mutex held. Sending only posts to a queue, which never
// waits for a looper's lock, so holding the mutex meanwhile is short; and
// because a runner leaves the schedule under the same mutex, a runner
// whose destructor has returned can never be sent again.
//
// fork(): the child has no runners' thread. As on BeOS, where a runner
// belonged to the team that made it, the runners inherited stop (they are
// spent in the child), and those the child makes get a thread of its own.

#include <MessageRunner.h>

#include <Message.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace BPrivate {

struct RunnerEntry {
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	// Below: under the runners' mutex.
	bigtime_t interval = 0;
	int32 left = 0;		// messages still to send; -1: without end
	bigtime_t due = 0;	// system_time() of the next one
	bool spent = false;
};

}	// namespace BPrivate

namespace {

using BPrivate::RunnerEntry;

constexpr bigtime_t kShortestInterval = 1000;	// microseconds

bigtime_t
usable_interval(bigtime_t interval)
{
	return interval < kShortestInterval ? kShortestInterval : interval;
}

class RunnerThread {
public:
	static RunnerThread& Get()
	{
		static RunnerThread* sThread = new RunnerThread;
		return *sThread;
	}

	std::mutex& Mutex() { return fLock; }

	// Under the mutex, as the rest.
	status_t Add(RunnerEntry* entry)
	{
		if (!fRunning) {
			if (fWake < 0)
				return B_NO_MORE_FDS;
			try {
				std::thread thread(&RunnerThread::_Loop, this);
				// Named before anyone can look for it.
				pthread_setname_np(thread.native_handle(), "BMessageRunner");
				thread.detach();
			} catch (const std::system_error&) {
				return B_NO_MORE_THREADS;
			}
			fRunning = true;
		}
		_Insert(entry);
		return B_OK;
	}

	void Remove(RunnerEntry* entry) { fSchedule.erase({entry->due, entry}); }

	void Reschedule(RunnerEntry* entry, bigtime_t due)
	{
		Remove(entry);
		entry->due = due;
		_Insert(entry);
	}

private:
	RunnerThread()
		:
		fWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
		fRunning(false)
	{
		pthread_atfork(&_BeforeFork, &_AfterForkInParent, &_AfterForkInChild);
	}

	void _Insert(RunnerEntry* entry)
	{
		bool first = fSchedule.empty() || entry->due < fSchedule.begin()->first;
		fSchedule.insert({entry->due, entry});
		if (first) {
			uint64_t one = 1;
			ssize_t ignored = write(fWake, &one, sizeof(one));
			(void)ignored;	// the counter only saturates, and is read anyway
		}
	}

	void _Loop()
	{
		std::unique_lock<std::mutex> guard(fLock);
		for (;;) {
			bigtime_t wait = -1;
			if (!fSchedule.empty()) {
				bigtime_t now = system_time();
				RunnerEntry* entry = fSchedule.begin()->second;
				if (entry->due <= now) {
					_Send(entry, now);
					continue;
				}
				wait = entry->due - now;
			}
			int wake = fWake;
			guard.unlock();
			_Sleep(wake, wait);
			guard.lock();
		}
	}

	// Sleeps until the eventfd is written to, or wait microseconds have
	// passed (wait < 0: without end), and takes what was written.
	static void _Sleep(int wake, bigtime_t wait)
	{
		struct pollfd poll = {wake, POLLIN, 0};
		struct timespec timeout;
		timeout.tv_sec = time_t(wait / 1000000);
		timeout.tv_nsec = long(wait % 1000000) * 1000;
		if (ppoll(&poll, 1, wait < 0 ? nullptr : &timeout, nullptr) > 0) {
			uint64_t count;
			ssize_t ignored = read(wake, &count, sizeof(count));
			(void)ignored;
		}
	}

	void _Send(RunnerEntry* entry, bigtime_t now)
	{
		Remove(entry);
		if (entry->left > 0)
			entry->left--;
		if (entry->left == 0) {
			entry->spent = true;
		} else {
			// Ticks missed by a thread that fell far behind are not made
			// up for with a burst.
			bigtime_t next = entry->due + entry->interval;
			entry->due = next > now ? next : now + entry->interval;
			_Insert(entry);
		}
		entry->target.SendMessage(&entry->message, entry->replyTo);
	}

	static void _BeforeFork() { Get().fLock.lock(); }
	static void _AfterForkInParent() { Get().fLock.unlock(); }

	static void _AfterForkInChild()
	{
		RunnerThread& self = Get();
		for (const auto& [due, entry] : self.fSchedule)
			entry->spent = true;
		self.fSchedule.clear();
		self.fRunning = false;
		// The eventfd is shared with the parent's thread: one of its own.
		if (self.fWake >= 0)
			close(self.fWake);
		self.fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		self.fLock.unlock();
	}

	std::mutex fLock;
	std::set<std::pair<bigtime_t, RunnerEntry*>> fSchedule;
	int fWake;		// eventfd: the schedule's first entry changed
	bool fRunning;
};

}	// namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count)
	:
	fInitStatus(B_NO_INIT)
{
	_Start(target, message, interval, count, be_app_messenger);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count, BMessenger replyTo)
	:
	fInitStatus(B_NO_INIT)
{
	_Start(target, message, interval, count, replyTo);
}

BMessageRunner::~BMessageRunner()
{
	if (fEntry == nullptr)
		return;
	RunnerThread& thread = RunnerThread::Get();
	std::lock_guard<std::mutex> guard(thread.Mutex());
	thread.Remove(fEntry.get());
}

void
BMessageRunner::_Start(const BMessenger& target, const BMessage* message, bigtime_t interval,
	int32 count, const BMessenger& replyTo)
{
	if (message == nullptr || interval <= 0 || count == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	auto entry = std::make_unique<RunnerEntry>();
	entry->target = target;
	entry->replyTo = replyTo;
	entry->message = *message;
	entry->interval = usable_interval(interval);
	entry->left = count < 0 ? -1 : count;

	RunnerThread& thread = RunnerThread::Get();
	std::lock_guard<std::mutex> guard(thread.Mutex());
	entry->due = system_time() + entry->interval;
	fInitStatus = thread.Add(entry.get());
	if (fInitStatus == B_OK)
		fEntry = std::move(entry);
}

status_t
BMessageRunner::InitCheck() const
{
	return fInitStatus;
}

status_t
BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fEntry == nullptr || interval <= 0)
		return B_BAD_VALUE;
	RunnerThread& thread = RunnerThread::Get();
	std::lock_guard<std::mutex> guard(thread.Mutex());
	if (fEntry->spent)
		return B_BAD_VALUE;
	fEntry->interval = usable_interval(interval);
	thread.Reschedule(fEntry.get(), system_time() + fEntry->interval);
	return B_OK;
}

status_t
BMessageRunner::SetCount(int32 count)
{
	if (fEntry == nullptr || count == 0)
		return B_BAD_VALUE;
	RunnerThread& thread = RunnerThread::Get();
	std::lock_guard<std::mutex> guard(thread.Mutex());
	if (fEntry->spent)
		return B_BAD_VALUE;
	fEntry->left = count < 0 ? -1 : count;
	return B_OK;
}

status_t
BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fEntry == nullptr)
		return B_BAD_VALUE;
	RunnerThread& thread = RunnerThread::Get();
	std::lock_guard<std::mutex> guard(thread.Mutex());
	if (fEntry->spent)
		return B_BAD_VALUE;
	if (interval != nullptr)
		*interval = fEntry->interval;
	if (count != nullptr)
		*count = fEntry->left;
	return B_OK;
}
