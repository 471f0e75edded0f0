#pragma once

// BLooper: a thread with a message queue and the handlers its messages go
// to. The threading design is described at the top of Looper.cpp.
//
// A new looper is locked by the thread that made it, as on BeOS; Run()
// starts the thread and gives that lock up. Messages posted before Run()
// wait in the queue. The looper thread dispatches every message with the
// looper locked, so any thread that holds the lock may touch what the
// looper's handlers own.
//
// Quit() ends a looper and deletes it. Called on the looper's own thread
// (from a handler), it returns, and the looper is deleted as soon as the
// current dispatch returns: touch nothing of it after that. From another
// thread, the caller must hold the lock (Quit takes it when the caller
// does not); it stops the thread, waits for it and deletes the looper
// before returning. Never delete a looper whose thread runs.
//
// B_QUIT_REQUESTED aimed at the looper itself is handled by the loop, for
// every kind of looper: QuitRequested() is asked and the looper Quit()s
// when it says yes; a sender waiting for a reply gets B_REPLY with the
// bool "result", and, when the answer is yes, only once the looper has
// been deleted.

#include <Handler.h>
#include <List.h>
#include <OS.h>

#include <memory>

class BApplication;
class BMessage;
class BMessenger;

namespace BPrivate {
class LooperAccess;
class LooperLock;
struct LooperQueue;
}

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	// Any thread; the new looper is locked by that thread.
	explicit BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// Posting: the message is copied, never blocks on the looper's lock,
	// any thread. Without a handler the message goes to the looper itself;
	// with handler NULL explicitly, to the preferred handler. A handler of
	// another looper is refused with B_MISMATCHED_VALUES; a looper that
	// quits, with B_BAD_PORT_ID.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	// On the looper's thread, locked: hands the message to the handler.
	// The default calls handler->MessageReceived(); derived loopers
	// (windows) route their own messages here and call this for the rest.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The message being dispatched, on the looper's thread. Detaching it
	// hands it to the caller, who must delete it; a sender waiting on it is
	// answered when it is deleted.
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	// Handlers; lock holder. AddHandler makes the looper the handler's next
	// handler; the looper does not delete its handlers.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// The filters that see every message the looper dispatches, before
	// the handler's own (<MessageFilter.h>); lock holder, else refused.
	// Owned as a handler owns its filters (BHandler::AddFilter).
	virtual void AddCommonFilter(BMessageFilter* filter);
	virtual bool RemoveCommonFilter(BMessageFilter* filter);
	virtual void SetCommonFilterList(BList* filters);
	BList* CommonFilterList() const;

	// Starts the looper's thread and gives up one level of the caller's
	// lock; returns the thread's id, or B_ERROR when the thread runs
	// already. The constructing thread, or another lock holder.
	virtual thread_id Run();
	virtual void Quit();
	// On the looper's thread (as B_QUIT_REQUESTED arrives), or by a lock
	// holder. The default agrees.
	virtual bool QuitRequested();

	// The lock: recursive, knows its owner, first come first served. Any
	// thread. Lock() fails only once the looper is gone.
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// True only for the thread that holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;

	// The looper's thread once Run() started it, else B_ERROR. Any thread.
	thread_id Thread() const;
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);

private:
	friend class BApplication;
	friend class BMessenger;
	friend class BPrivate::LooperAccess;

	// The loop itself, for BApplication, which runs it on the caller's
	// thread. Runs until Quit(); the caller must not hold the lock.
	void _Loop();
	// Starts the looper's own thread without touching the lock; returns
	// its id, or B_ERROR when the thread already runs.
	thread_id _StartThread();
	// Called on the looper's thread, locked, each time the loop has
	// dispatched everything it took from the queue: a window draws here.
	virtual void _QueueEmptied();
	// How long, after _QueueEmptied(), the loop may wait for a message
	// before it calls _Idle() (locked, on its thread); negative for never.
	// Asked locked, on the looper's thread.
	virtual bigtime_t _IdleDelay() const;
	virtual void _Idle();
	// True once Quit() has begun: no more messages will be dispatched.
	bool _IsQuitting() const;
	// Makes _Loop() return after the message in hand, without deleting
	// the looper. Any thread.
	void _EndLoop();
	// Puts a message (adopted) aimed at the looper itself ahead of
	// everything queued. Any thread; fails once the looper quits.
	status_t _PostFirst(BMessage* message);

	status_t _Post(BMessage* message);
	void _Dispatch(BMessage* message);
	void _QuitRequested(BMessage* message);
	static void _ThreadEntry(BLooper* looper);

	std::shared_ptr<BPrivate::LooperLock> fLock;
	std::unique_ptr<BPrivate::LooperQueue> fQueue;
	BList fHandlers;
	BHandler* fPreferred;
	BList* fCommonFilters;  // made with the first filter
	BMessage* fCurrentMessage;
	std::atomic<thread_id> fThread;
	bool fRunCalled;
	bool fOwnThread;
};
