#pragma once

// Kit-internal plumbing shared by BMessage, BHandler, BLooper, BMessenger
// and BApplication. Not for programs.
//
// Every BHandler (a BLooper is one) gets a token, an int32 that is never
// reused. The registry maps live tokens to handlers and loopers under one
// mutex; a BMessenger holds tokens only, so it can never reach a looper
// that is gone: a post by token happens with the registry locked, and a
// looper leaves the registry before its destructor frees anything.
//
// A looper's lock is a separate object shared by the looper and anyone
// waiting to take it (BMessenger::LockTarget), so a waiter whose looper is
// deleted meanwhile wakes up to a "dead" lock instead of freed memory.

#include <Handler.h>
#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class BHandler;
class BLooper;

namespace BPrivate {

// The special handler token of a message aimed at the looper's preferred
// handler.
constexpr int32 kPreferredToken = -2;
constexpr int32 kNoToken = -1;

// One synchronous sender waiting for its reply.
struct ReplyWaiter {
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	std::unique_ptr<BMessage> reply;

	// Hands the reply over once; false when one was given already.
	bool Deliver(std::unique_ptr<BMessage> message);
	// Waits until a reply is there or the time-out passes.
	std::unique_ptr<BMessage> Wait(bigtime_t timeout);
};

// A recursive lock that knows its owner and hands itself to waiters in
// the order they came, so that a looper that dispatches message after
// message cannot starve another thread that wants its lock.
class LooperLock {
public:
	// B_OK, B_TIMED_OUT, or B_BAD_VALUE once the looper is gone.
	status_t Acquire(bigtime_t timeout);
	void Release();
	// Releases every level the caller holds and returns how many.
	int32 ReleaseAll();
	// Marks the lock dead: every waiter, now and later, fails.
	void Kill();
	// While a looper quits: only the admitted thread (the looper's own,
	// which must finish the message in hand) may still take the lock;
	// every other waiter, now and later, fails.
	void Close(thread_id admitted);

	bool IsOwner() const;
	thread_id Owner() const;
	int32 Count() const;
	int32 Requests() const;

private:
	struct Waiter {
		thread_id thread;
		bool granted = false;
		std::condition_variable wake;
	};

	mutable std::mutex fLock;
	thread_id fOwner = -1;
	int32 fCount = 0;
	bool fDead = false;
	bool fClosed = false;
	thread_id fAdmitted = -1;
	std::deque<Waiter*> fWaiters;

	void _HandOff();
	bool Refused(thread_id thread) const { return fDead || (fClosed && thread != fAdmitted); }
};

class LooperAccess {
public:
	static BMessage::Delivery& DeliveryOf(BMessage* message) { return message->fDelivery; }
	static const BMessage::Delivery& DeliveryOf(const BMessage* message) { return message->fDelivery; }
	static int32 TokenOf(const BHandler* handler) { return handler->_Token(); }
	// Defined in Looper.cpp.
	static status_t Post(BLooper* looper, BMessage* message);
	static std::shared_ptr<LooperLock> LockOf(BLooper* looper);

	static status_t UnflattenNested(BMessage* message, const char* data, size_t size, int depth)
	{
		return message->_Unflatten(data, size, depth);
	}
};

// Where replies go when a sender names a handler for them: nowhere for a
// null handler, else that handler (B_BAD_HANDLER while it has no looper).
// Defined in Messenger.cpp.
status_t reply_messenger(const BHandler* replyTo, BMessenger* messenger);

// The registry. register_handler gives a new token.
int32 register_handler(BHandler* handler);
void unregister_handler(int32 token);
void register_looper(int32 token, BLooper* looper);
void unregister_looper(int32 token);

// Posts message (adopted; deleted on failure) to the looper with that
// token. B_BAD_PORT_ID when the looper is gone or quitting.
status_t post_by_token(int32 looperToken, BMessage* message);
// The lock of the looper with that token, or null.
std::shared_ptr<LooperLock> lock_by_token(int32 looperToken);
// Whether a looper with that token lives, its thread, and (for handler
// tokens) whether the handler still belongs to it.
bool looper_alive(int32 looperToken);
thread_id looper_thread_by_token(int32 looperToken);
bool handler_in_looper(int32 handlerToken, int32 looperToken);
// The live handler with that token when it belongs to looper, else null.
// Looked up and checked under the registry's mutex, so that a handler that
// another looper is deleting is never touched; the answer holds for as
// long as the caller holds looper's lock.
BHandler* handler_of_looper(int32 token, const BLooper* looper);
BLooper* looper_by_token(int32 token);
BLooper* looper_by_thread(thread_id thread);

// The running application: its looper's token and signature, so that a
// messenger can be made from a signature without knowing BApplication.
void set_application(int32 token, const char* signature);
int32 application_token(const char* signature);
bool is_application(int32 looperToken);

// Idle tracking for the robot, see <app/LooperList.h>: work counts every
// message queued on a running looper and every pending dispatch.
void add_work(int64 count);
void finish_work(int64 count);

}  // namespace BPrivate
