/*
 * Keeps a handler's name, filters and tie to its looper, and passes along messages it does not
 * understand. BLooper calls _SetLooper() when it adds or drops the handler, which records the
 * looper twice: as a pointer for direct use, and as a token for locking a looper that may be gone.
 * Filter changes are refused unless the caller holds that looper's lock or there is no looper.
 */
#include <Handler.h>

#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <private/app/MessageFilters.h>
#include <private/app/MessagingPrivate.h>

BHandler::BHandler(const char* name)
	: fToken(BPrivate::register_handler(this)),
	  fName(name != nullptr ? name : ""),
	  fHasName(name != nullptr),
	  fLooper(nullptr),
	  fLooperToken(-1),
	  fNextHandler(nullptr),
	  fFilters(nullptr)
{
}

BHandler::~BHandler()
{
	// A looper is in its own handler list, but ~BLooper has already cleared that tie by the time
	// this runs for one.
	BLooper* looper = Looper();
	if (looper != nullptr && looper != this)
		looper->RemoveHandler(this);
	BPrivate::FilterAccess::DeleteAll(fFilters);
	BPrivate::unregister_handler(fToken);
}

void
BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message != nullptr && message->IsSourceWaiting())
		message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

void
BHandler::SetName(const char* name)
{
	fName = name != nullptr ? name : "";
	fHasName = name != nullptr;
}

const char*
BHandler::Name() const
{
	// The flag keeps a NULL name distinct from an empty one, since fName is "" for both.
	return fHasName ? fName.c_str() : nullptr;
}

void
BHandler::SetNextHandler(BHandler* handler)
{
	// A handler that passed messages to itself would never stop.
	if (handler != this)
		fNextHandler = handler;
}

bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	// Starts from the token, not the pointer, which could dangle; the shared lock outlives the
	// looper while we wait.
	int32 token = fLooperToken.load(std::memory_order_acquire);
	std::shared_ptr<BPrivate::LooperLock> lock = BPrivate::lock_by_token(token);
	if (lock == nullptr)
		return B_BAD_VALUE;
	status_t status = lock->Acquire(timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved while we waited.
	if (fLooperToken.load(std::memory_order_acquire) != token) {
		// If the handler moved from looper 7 to 9 meanwhile, we hold 7's lock, which no longer
		// guards it.
		lock->Release();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void
BHandler::UnlockLooper()
{
	BLooper* looper = Looper();
	if (looper != nullptr)
		looper->Unlock();
}

// #pragma mark - filters

// Filters change only under the lock of the looper that runs them.
static bool
may_change_filters(const BHandler* handler)
{
	BLooper* looper = handler->Looper();
	return looper == nullptr || looper->IsLocked();
}

void
BHandler::AddFilter(BMessageFilter* filter)
{
	if (may_change_filters(this))
		BPrivate::FilterAccess::Add(fFilters, filter, this);
}

bool
BHandler::RemoveFilter(BMessageFilter* filter)
{
	return may_change_filters(this) && BPrivate::FilterAccess::Remove(fFilters, filter);
}

void
BHandler::SetFilterList(BList* filters)
{
	if (may_change_filters(this))
		BPrivate::FilterAccess::Replace(fFilters, filters, this);
}

BList*
BHandler::FilterList()
{
	return fFilters != nullptr && !fFilters->IsEmpty() ? fFilters : nullptr;
}

void
BHandler::_SetLooper(BLooper* looper)
{
	fLooperToken.store(looper != nullptr ? looper->_Token() : -1, std::memory_order_release);
	fLooper.store(looper, std::memory_order_release);
}
