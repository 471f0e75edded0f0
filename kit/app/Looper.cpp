// BLooper: the threading design of the messaging kit.
//
// Each looper has three things guarded separately:
//
//  - The queue, under the queue mutex. Posting (any thread) appends to it
//    and wakes the looper; nothing else happens under that mutex, so a post
//    never waits for a dispatch and never takes the looper lock.
//  - The looper lock (BPrivate::LooperLock), recursive, owned by one thread
//    at a time and handed to waiters first come, first served. Whoever
//    holds it may touch the looper's handlers and, for windows, views.
//  - The registry entry (LooperList.cpp), which maps the looper's token to
//    the object. Messengers post through the registry with its mutex held,
//    so a looper cannot be freed in the middle of a post: its destructor
//    takes the entry out first.
//
// The loop (on the looper's thread, or on the caller's for BApplication)
// waits for the queue, takes the whole queue at once under the queue
// mutex, and dispatches that batch with the mutex released: for each
// message it takes the looper lock, resolves the target handler by token
// (dropping the message when that handler has left the looper or is gone),
// calls DispatchMessage, deletes the message unless it was detached, and
// releases the lock, so other threads get the lock between two messages.
// After the last message of a batch, still locked, it calls
// _QueueEmptied(), where a window draws.
//
// Quitting. A flag under the queue mutex stops the loop: posts are refused
// from then on, and whatever is still queued is deleted (synchronous
// senders get B_NO_REPLY). Quit() on the looper's own thread only sets the
// flag; the loop keeps the lock it dispatched under, leaves, and deletes
// the looper, so no other thread can slip in between. Quit() from another
// thread sets the flag with the lock held and closes the lock to everyone
// but the looper's thread, so that thread alone can take it (to finish the
// message in hand and see the flag) while every other waiter fails at
// once; then it gives the lock up, joins the thread and deletes the
// looper. Deleting kills the lock: a thread still waiting for it wakes
// with a failure instead of touching freed memory.
//
// Idle tracking: every message queued on a running looper counts as work
// until its batch is done (hook included); see <private/app/LooperList.h>.

#include <Looper.h>

#include <Message.h>
#include <Messenger.h>
#include <private/app/MessageFilters.h>
#include <private/app/MessagingPrivate.h>
#include <private/app/QuitRequests.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <chrono>
#include <mutex>

#include <pthread.h>
#include <thread>

using BPrivate::LooperAccess;

namespace BPrivate {

struct LooperQueue {
	std::mutex lock;
	std::condition_variable changed;
	std::deque<BMessage*> messages;
	// Written under the mutex; read without it by the loop between two
	// messages.
	std::atomic<bool> quitting{false};
	// The loop is running: queued messages count as work.
	bool running = false;
	// Set by Quit() on the looper's own thread: the thread deletes it.
	bool deleteOnExit = false;
	std::thread thread;
	thread_id threadID = -1;
	bool threadReady = false;
	// A synchronous B_QUIT_REQUESTED that the looper agreed to: answered
	// once the looper is deleted, so the asker knows it is gone.
	std::unique_ptr<BMessage> quitRequest;
};

status_t
LooperAccess::Post(BLooper* looper, BMessage* message)
{
	return looper->_Post(message);
}

std::shared_ptr<LooperLock>
LooperAccess::LockOf(BLooper* looper)
{
	return looper->fLock;
}

}  // namespace BPrivate

BLooper::BLooper(const char* name, int32 /*priority*/, int32 /*portCapacity*/)
	: BHandler(name),
	  fLock(std::make_shared<BPrivate::LooperLock>()),
	  fQueue(std::make_unique<BPrivate::LooperQueue>()),
	  fPreferred(nullptr),
	  fCommonFilters(nullptr),
	  fCurrentMessage(nullptr),
	  fThread(B_ERROR),
	  fRunCalled(false),
	  fOwnThread(false)
{
	fLock->Acquire(B_INFINITE_TIMEOUT);
	fHandlers.AddItem(static_cast<BHandler*>(this));
	_SetLooper(this);
	BPrivate::register_looper(_Token(), this);
}

BLooper::~BLooper()
{
	BPrivate::unregister_looper(_Token());
	// Wait out any other holder of the lock before anything is freed
	// (unless Quit() has closed the lock, and so made sure there is none).
	if (!fLock->IsOwner())
		fLock->Acquire(B_INFINITE_TIMEOUT);
	fLock->Kill();

	std::deque<BMessage*> left;
	{
		std::lock_guard<std::mutex> guard(fQueue->lock);
		fQueue->quitting = true;
		left.swap(fQueue->messages);
		if (fQueue->running)
			BPrivate::finish_work(int64(left.size()));
		fQueue->running = false;
	}
	for (BMessage* message : left)
		delete message;

	for (int32 i = 0; i < fHandlers.CountItems(); i++) {
		BHandler* handler = static_cast<BHandler*>(fHandlers.ItemAt(i));
		handler->_SetLooper(nullptr);
		if (handler != this && handler->NextHandler() == this)
			handler->SetNextHandler(nullptr);
	}
	fHandlers.MakeEmpty();
	BPrivate::FilterAccess::DeleteAll(fCommonFilters);
	if (fQueue->thread.joinable())
		fQueue->thread.detach();
}

// #pragma mark - posting

status_t
BLooper::_Post(BMessage* message)
{
	{
		std::lock_guard<std::mutex> guard(fQueue->lock);
		if (fQueue->quitting) {
			delete message;
			return B_BAD_PORT_ID;
		}
		fQueue->messages.push_back(message);
		if (fQueue->running)
			BPrivate::add_work(1);
	}
	// Woken after the mutex is free, so the looper does not wake up only to
	// wait for it. The caller (the registry) keeps the looper alive.
	fQueue->changed.notify_one();
	return B_OK;
}

status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t
BLooper::PostMessage(BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return BMessenger::_FromTokens(current_team(), _Token(), _Token(), false)
		._Post(message, BMessenger(), false, nullptr);
}

status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessenger target;
	if (handler == nullptr) {
		target = BMessenger::_FromTokens(current_team(), _Token(), BPrivate::kPreferredToken, true);
	} else {
		if (handler->Looper() != this)
			return B_MISMATCHED_VALUES;
		target = BMessenger::_FromTokens(current_team(), _Token(), handler->_Token(), false);
	}
	BMessenger reply;
	status_t status = BPrivate::reply_messenger(replyTo, &reply);
	if (status != B_OK)
		return status;
	return target._Post(message, reply, false, nullptr);
}

// #pragma mark - dispatching

void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != nullptr)
		handler->MessageReceived(message);
}

void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage*
BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}

BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = nullptr;
	return message;
}

bool
BLooper::IsMessageWaiting() const
{
	std::lock_guard<std::mutex> guard(fQueue->lock);
	return !fQueue->messages.empty();
}

void
BLooper::_Dispatch(BMessage* message)
{
	const int32 target = LooperAccess::DeliveryOf(message).target;
	BHandler* handler = nullptr;
	if (target == BPrivate::kPreferredToken)
		handler = fPreferred != nullptr ? fPreferred : this;
	else if (target == _Token())
		handler = this;
	else
		handler = BPrivate::handler_of_looper(target, this);

	if (handler == nullptr) {
		delete message;
		return;
	}

	BMessage* previous = fCurrentMessage;
	fCurrentMessage = message;
	// The filters may keep the message from every handler, or choose another.
	handler = BPrivate::FilterAccess::Run(fCommonFilters, message, handler, this);
	if (handler == this && message->what == B_QUIT_REQUESTED)
		_QuitRequested(message);
	else if (handler != nullptr)
		DispatchMessage(message, handler);
	delete fCurrentMessage;
	fCurrentMessage = previous;
}

void
BLooper::_QuitRequested(BMessage* message)
{
	bool quit;
	{
		BPrivate::AskingToQuit asking(this);
		quit = QuitRequested();
	}
	if (quit && fOwnThread && message->IsSourceWaiting() && message == fCurrentMessage) {
		std::lock_guard<std::mutex> guard(fQueue->lock);
		fQueue->quitRequest.reset(DetachCurrentMessage());
	} else if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		reply.AddBool("result", quit);
		message->SendReply(&reply);
	}
	if (quit)
		Quit();
}

void
BLooper::_QueueEmptied()
{
}

bigtime_t
BLooper::_IdleDelay() const
{
	return -1;
}

void
BLooper::_Idle()
{
}

bool
BLooper::_IsQuitting() const
{
	return fQueue->quitting.load();
}

void
BLooper::_EndLoop()
{
	std::lock_guard<std::mutex> guard(fQueue->lock);
	fQueue->quitting = true;
	fQueue->changed.notify_all();
}

status_t
BLooper::_PostFirst(BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	auto& delivery = LooperAccess::DeliveryOf(message);
	delivery.delivered = true;
	delivery.target = _Token();
	std::lock_guard<std::mutex> guard(fQueue->lock);
	if (fQueue->quitting) {
		delete message;
		return B_BAD_PORT_ID;
	}
	fQueue->messages.push_front(message);
	if (fQueue->running)
		BPrivate::add_work(1);
	fQueue->changed.notify_one();
	return B_OK;
}

void
BLooper::_Loop()
{
	BPrivate::LooperQueue& queue = *fQueue;
	if (!fOwnThread)
		fThread = find_thread(nullptr);
	{
		std::lock_guard<std::mutex> guard(queue.lock);
		if (!queue.running) {
			queue.running = true;
			BPrivate::add_work(int64(queue.messages.size()));
		}
	}

	bool lockHeld = false;
	bigtime_t idleDelay = -1;
	for (;;) {
		std::deque<BMessage*> batch;
		{
			std::unique_lock<std::mutex> guard(queue.lock);
			auto woken = [&] { return queue.quitting || !queue.messages.empty(); };
			if (idleDelay < 0) {
				queue.changed.wait(guard, woken);
			} else if (!queue.changed.wait_for(guard, std::chrono::microseconds(idleDelay),
					woken)) {
				guard.unlock();
				idleDelay = -1;
				fLock->Acquire(B_INFINITE_TIMEOUT);
				if (!_IsQuitting())
					_Idle();
				fLock->Release();
				continue;
			}
			if (queue.quitting)
				break;
			batch.swap(queue.messages);
		}
		const int64 taken = int64(batch.size());
		while (!batch.empty()) {
			BMessage* message = batch.front();
			batch.pop_front();
			fLock->Acquire(B_INFINITE_TIMEOUT);
			if (!_IsQuitting()) {
				_Dispatch(message);
				if (batch.empty() && !_IsQuitting()) {
					_QueueEmptied();
					idleDelay = _IdleDelay();
				}
			} else {
				delete message;
			}
			if (_IsQuitting()) {
				lockHeld = true;
				break;
			}
			fLock->Release();
		}
		for (BMessage* message : batch)
			delete message;
		BPrivate::finish_work(taken);
		if (lockHeld)
			break;
	}

	std::deque<BMessage*> left;
	bool deleteSelf;
	{
		std::lock_guard<std::mutex> guard(queue.lock);
		left.swap(queue.messages);
		BPrivate::finish_work(int64(left.size()));
		queue.running = false;
		deleteSelf = queue.deleteOnExit;
	}
	for (BMessage* message : left)
		delete message;

	// Quit() from another thread waits for this thread to end, with the
	// lock closed to everyone else. On the looper's own thread the lock is
	// kept until the looper is deleted.
	if (lockHeld && !deleteSelf)
		fLock->Release();
}

// #pragma mark - running and quitting

void
BLooper::_ThreadEntry(BLooper* looper)
{
	BPrivate::LooperQueue& queue = *looper->fQueue;
	// The thread is known by its looper's name (a window's title), as on
	// BeOS, where ps and a debugger show it; Linux keeps 15 bytes of it.
	if (const char* name = looper->Name(); name != nullptr && name[0] != '\0') {
		char shown[16];
		snprintf(shown, sizeof(shown), "%s", name);
		pthread_setname_np(pthread_self(), shown);
	}
	{
		std::unique_lock<std::mutex> guard(queue.lock);
		queue.threadID = find_thread(nullptr);
		queue.changed.notify_all();
		queue.changed.wait(guard, [&] { return queue.threadReady; });
	}
	looper->_Loop();
	bool deleteSelf;
	{
		std::lock_guard<std::mutex> guard(queue.lock);
		deleteSelf = queue.deleteOnExit;
	}
	if (deleteSelf) {
		std::unique_ptr<BMessage> quitRequest;
		{
			std::lock_guard<std::mutex> guard(queue.lock);
			quitRequest = std::move(queue.quitRequest);
		}
		queue.thread.detach();
		delete looper;
		if (quitRequest != nullptr) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", true);
			quitRequest->SendReply(&reply);
		}
	}
}

thread_id
BLooper::_StartThread()
{
	BPrivate::LooperQueue& queue = *fQueue;
	std::unique_lock<std::mutex> guard(queue.lock);
	if (fOwnThread || queue.quitting)
		return B_ERROR;
	try {
		queue.thread = std::thread(&BLooper::_ThreadEntry, this);
	} catch (const std::system_error&) {
		return B_NO_MORE_THREADS;
	}
	queue.changed.wait(guard, [&] { return queue.threadID >= 0; });
	fOwnThread = true;
	fThread = queue.threadID;
	// Counted as work from now on, so an idle wait right after Run() sees
	// what is queued even before the thread gets going.
	queue.running = true;
	BPrivate::add_work(int64(queue.messages.size()));
	queue.threadReady = true;
	queue.changed.notify_all();
	return queue.threadID;
}

thread_id
BLooper::Run()
{
	if (fRunCalled)
		return B_ERROR;
	fRunCalled = true;
	thread_id thread = _StartThread();
	if (thread < 0)
		return thread;
	// From here on the looper may be gone at any moment once the lock is
	// free: touch nothing after giving it up.
	if (fLock->IsOwner())
		fLock->Release();
	return thread;
}

void
BLooper::Quit()
{
	if (fOwnThread && find_thread(nullptr) == fThread) {
		std::lock_guard<std::mutex> guard(fQueue->lock);
		fQueue->quitting = true;
		fQueue->deleteOnExit = true;
		fQueue->changed.notify_all();
		return;
	}

	std::shared_ptr<BPrivate::LooperLock> lock = fLock;
	if (!lock->IsOwner() && lock->Acquire(B_INFINITE_TIMEOUT) != B_OK)
		return;
	if (!fOwnThread) {
		delete this;
		return;
	}
	{
		std::lock_guard<std::mutex> guard(fQueue->lock);
		if (fQueue->quitting && fQueue->deleteOnExit) {
			// The looper quits itself already; it must not be deleted twice.
			lock->ReleaseAll();
			return;
		}
		fQueue->quitting = true;
		fQueue->changed.notify_all();
	}
	// Only the looper's thread may take the lock from here on, to finish
	// the message in hand; once it has ended nobody can hold the lock, and
	// the looper is deleted.
	lock->Close(fThread);
	lock->ReleaseAll();
	fQueue->thread.join();
	delete this;
}

bool
BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - handlers

void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() != nullptr)
		return;
	fHandlers.AddItem(handler);
	handler->_SetLooper(this);
	if (handler != this && handler->NextHandler() == nullptr)
		handler->SetNextHandler(this);
}

bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	fHandlers.RemoveItem(static_cast<void*>(handler));
	handler->_SetLooper(nullptr);
	if (handler->NextHandler() == this)
		handler->SetNextHandler(nullptr);
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const { return fHandlers.CountItems(); }
BHandler* BLooper::HandlerAt(int32 index) const { return static_cast<BHandler*>(fHandlers.ItemAt(index)); }
int32 BLooper::IndexOf(BHandler* handler) const { return fHandlers.IndexOf(handler); }
BHandler* BLooper::PreferredHandler() const { return fPreferred; }

void
BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

void
BLooper::AddCommonFilter(BMessageFilter* filter)
{
	if (IsLocked())
		BPrivate::FilterAccess::Add(fCommonFilters, filter, this);
}

bool
BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	return IsLocked() && BPrivate::FilterAccess::Remove(fCommonFilters, filter);
}

void
BLooper::SetCommonFilterList(BList* filters)
{
	if (IsLocked())
		BPrivate::FilterAccess::Replace(fCommonFilters, filters, this);
}

BList*
BLooper::CommonFilterList() const
{
	return fCommonFilters != nullptr && !fCommonFilters->IsEmpty() ? fCommonFilters : nullptr;
}

// #pragma mark - locking

bool
BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

void
BLooper::Unlock()
{
	fLock->Release();
}

status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<BPrivate::LooperLock> lock = fLock;
	return lock->Acquire(timeout);
}

bool BLooper::IsLocked() const { return fLock->IsOwner(); }
thread_id BLooper::LockingThread() const { return fLock->Owner(); }
int32 BLooper::CountLocks() const { return fLock->Count(); }
int32 BLooper::CountLockRequests() const { return fLock->Requests(); }
thread_id BLooper::Thread() const { return fThread.load(); }
team_id BLooper::Team() const { return current_team(); }

BLooper*
BLooper::LooperForThread(thread_id thread)
{
	return BPrivate::looper_by_thread(thread);
}
