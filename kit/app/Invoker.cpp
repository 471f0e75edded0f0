/*
 * Stores a message, a target and reply settings, which Invoke() combines into one send. Only the
 * message is owned; the reply handler is a plain pointer that is never deleted here. A setter's
 * new value counts from the next Invoke().
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker()
	: fMessage(nullptr),
	  fReplyTo(nullptr),
	  fTimeout(B_INFINITE_TIMEOUT)
{
}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: BInvoker()
{
	fMessage = message;
	// During construction BInvoker's own SetTarget() runs, not an override, and its status is
	// dropped.
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	: BInvoker()
{
	fMessage = message;
	fMessenger = target;
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t
BInvoker::SetMessage(BMessage* message)
{
	// Setting the current message again must not delete it, or fMessage would dangle.
	if (message != fMessage) {
		delete fMessage;
		fMessage = message;
	}
	return B_OK;
}

uint32
BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t
BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t status;
	fMessenger = BMessenger(handler, looper, &status);
	return status;
}

status_t
BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

status_t
BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

status_t
BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}

status_t
BInvoker::Invoke(BMessage* message)
{
	// A message passed in stays the caller's: it is neither stored nor deleted.
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	// Copy what the send needs first: nothing of this invoker is used once
	// the message has gone.
	BMessenger target = fMessenger;
	BHandler* replyTo = fReplyTo;
	return target.SendMessage(message, replyTo, fTimeout);
}
