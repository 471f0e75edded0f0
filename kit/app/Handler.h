#pragma once

// BHandler: something that messages are dispatched to. A handler belongs
// to at most one looper at a time (AddHandler); the looper calls its
// MessageReceived() on the looper's thread with the looper locked.
//
// A message a handler does not understand goes to its next handler (by
// default, once added, the looper itself); at the end of the chain the
// sender gets B_MESSAGE_NOT_UNDERSTOOD if it waits for a reply.
//
// Delete a handler only after removing it from its looper, or with that
// looper locked: the destructor takes it out of its looper.
//
// A handler may have filters of its own (<MessageFilter.h>), which see
// the messages dispatched to it first; it owns them and deletes them with
// itself.

#include <SupportDefs.h>

#include <atomic>
#include <string>

class BApplication;
class BList;
class BLooper;
class BMessage;
class BMessageFilter;
class BMessenger;

namespace BPrivate {
class LooperAccess;
}

class BHandler {
public:
	explicit BHandler(const char* name = NULL);
	virtual ~BHandler();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// On the looper's thread, the looper locked.
	virtual void MessageReceived(BMessage* message);

	// Any thread; the answer may be stale unless the looper is locked.
	BLooper* Looper() const { return fLooper.load(std::memory_order_acquire); }

	// Lock holder (or before the handler is added).
	void SetName(const char* name);
	const char* Name() const;
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Locks the handler's looper, if it has one and it still lives. Any
	// thread.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// The handler's filters, in the order they run; with its looper locked
	// (when it is in one), else refused. AddFilter takes the filter over,
	// unless it is NULL or in a list already; RemoveFilter gives it back to
	// the caller, false when it is not the handler's. SetFilterList makes
	// the filters of the list the handler's and deletes the ones it had
	// that the list leaves out; the BList itself stays the caller's.
	// FilterList is NULL while there are none.
	virtual void AddFilter(BMessageFilter* filter);
	virtual bool RemoveFilter(BMessageFilter* filter);
	virtual void SetFilterList(BList* filters);
	BList* FilterList();

private:
	friend class BApplication;
	friend class BLooper;
	friend class BMessenger;
	friend class BPrivate::LooperAccess;

	// The handler's token in the messaging registry, and the looper's
	// bookkeeping when it adds or removes the handler.
	int32 _Token() const { return fToken; }
	void _SetLooper(BLooper* looper);

	int32 fToken;
	std::string fName;
	bool fHasName;
	std::atomic<BLooper*> fLooper;
	std::atomic<int32> fLooperToken;  // lets LockLooper() reach a looper that may be gone
	BHandler* fNextHandler;
	BList* fFilters;  // made with the first filter
};
