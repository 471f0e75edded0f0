#pragma once

// BInvoker: a message and a target to send copies of it to. Controls and
// menu items are invokers; by default their window sets itself as target.
//
// The invoker owns its message. Invoke() sends a copy, so the invoker's
// message stays as it was, and so the invoker (and whatever derives from
// it) is never touched after the send: a target that deletes the sender
// on receipt does no harm. Not thread-safe: the thread that owns the
// invoker (a control's window thread) uses it.

#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of message (NULL clears it) and deletes the old one.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	// The message's code, or 0 without a message.
	uint32 Command() const;

	// The same rules as BMessenger's constructor; a refused target leaves
	// the invoker without one.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return fMessenger.IsTargetLocal(); }
	BHandler* Target(BLooper** looper = NULL) const { return fMessenger.Target(looper); }
	BMessenger Messenger() const { return fMessenger; }

	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const { return fTimeout; }

	// Sends a copy of message, or of the invoker's own when NULL.
	// B_BAD_VALUE without either, B_BAD_PORT_ID when the target is gone.
	virtual status_t Invoke(BMessage* message = NULL);

private:
	BMessage* fMessage;
	BMessenger fMessenger;
	BHandler* fReplyTo;
	bigtime_t fTimeout;
};
