/*
 * Addresses a handler by team and token numbers and turns each send into a queued copy of the
 * message. The constructors resolve live objects or a signature to tokens, and later calls look
 * those tokens up again, so a looper that has gone shows up as a failed lookup. The sending
 * overloads funnel into _Post(), which stamps target and reply address on the copy; the
 * synchronous one also attaches a waiter and blocks on it. The token and byte helpers at the end
 * carry the same four fields in and out of messages.
 */
#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <private/app/MessagingPrivate.h>

#include <cstring>
#include <tuple>

using BPrivate::LooperAccess;

BMessenger be_app_messenger;

// The other constructors delegate here first, so one whose checks fail leaves an untargeted
// messenger that IsTargetLocal() rejects.
BMessenger::BMessenger()
	: fTeam(-1),
	  fLooperToken(BPrivate::kNoToken),
	  fHandlerToken(BPrivate::kNoToken),
	  fPreferred(false)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	status_t status = B_OK;
	if (handler != nullptr) {
		BLooper* handlerLooper = handler->Looper();
		if (handlerLooper == nullptr)
			status = B_BAD_HANDLER;
		else if (looper != nullptr && looper != handlerLooper)
			status = B_MISMATCHED_VALUES;
		else {
			// Tokens are written only after both checks pass, so a mismatched looper never leaves
			// a half-filled target.
			fTeam = current_team();
			fLooperToken = handlerLooper->_Token();
			fHandlerToken = handler->_Token();
		}
	} else if (looper != nullptr) {
		fTeam = current_team();
		fLooperToken = looper->_Token();
		// The token and the flag are set together because operator== compares both.
		fHandlerToken = BPrivate::kPreferredToken;
		fPreferred = true;
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
	: BMessenger()
{
	status_t status = B_OK;
	// The comparison covers the 12 characters of "application/" and ignores case, so
	// "Application/x" passes and "text/plain" gives B_BAD_TYPE.
	if (signature == nullptr)
		status = B_BAD_VALUE;
	else if (strncasecmp(signature, "application/", 12) != 0)
		status = B_BAD_TYPE;
	else if (team >= 0 && team != current_team())
		status = B_BAD_VALUE;
	else {
		int32 token = BPrivate::application_token(signature);
		if (token == BPrivate::kNoToken)
			status = B_BAD_VALUE;
		else {
			fTeam = current_team();
			// Equal looper and handler tokens mean the looper itself is the target; Target() and
			// IsValid() test for this.
			fLooperToken = token;
			fHandlerToken = token;
		}
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool
BMessenger::operator==(const BMessenger& other) const
{
	return fTeam == other.fTeam && fLooperToken == other.fLooperToken
		&& fHandlerToken == other.fHandlerToken && fPreferred == other.fPreferred;
}

bool
BMessenger::operator<(const BMessenger& other) const
{
	// Compares the same four fields as operator==, so two messengers are equivalent as map keys
	// exactly when they are equal.
	return std::tie(fTeam, fLooperToken, fHandlerToken, fPreferred)
		< std::tie(other.fTeam, other.fLooperToken, other.fHandlerToken, other.fPreferred);
}

bool
BMessenger::IsTargetLocal() const
{
	return fTeam == current_team() && fLooperToken != BPrivate::kNoToken;
}

BHandler*
BMessenger::Target(BLooper** looper) const
{
	// For a preferred target the result is NULL while *looper is still set, so a NULL handler
	// alone does not mean the target is gone.
	BLooper* targetLooper = IsTargetLocal() ? BPrivate::looper_by_token(fLooperToken) : nullptr;
	BHandler* handler = nullptr;
	if (targetLooper != nullptr && !fPreferred) {
		if (fHandlerToken == fLooperToken)
			handler = targetLooper;
		else
			handler = BPrivate::handler_of_looper(fHandlerToken, targetLooper);
	}
	if (looper != nullptr)
		*looper = targetLooper;
	return handler;
}

bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal())
		return B_BAD_PORT_ID;
	// The shared pointer keeps the lock object alive during the wait, even if the looper goes
	// away. On B_OK the looper stays locked, and the caller has to unlock it.
	std::shared_ptr<BPrivate::LooperLock> lock = BPrivate::lock_by_token(fLooperToken);
	if (lock == nullptr)
		return B_BAD_PORT_ID;
	status_t status = lock->Acquire(timeout);
	// A lock that is dead means the looper went away while we waited.
	return status == B_BAD_VALUE ? status_t(B_BAD_PORT_ID) : status;
}

bool
BMessenger::IsValid() const
{
	if (!IsTargetLocal())
		return false;
	if (fPreferred || fHandlerToken == fLooperToken)
		return BPrivate::looper_alive(fLooperToken);
	return BPrivate::handler_in_looper(fHandlerToken, fLooperToken);
}

// #pragma mark - sending

status_t
BMessenger::_Post(const BMessage* message, const BMessenger& replyTo, bool isReply,
	std::shared_ptr<BPrivate::ReplyWaiter> waiter) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (!IsTargetLocal())
		return B_BAD_PORT_ID;
	// The caller's message is left unchanged: the delivery fields below are set on the copy alone,
	// before it is queued.
	BMessage* copy = new BMessage(*message);
	auto& delivery = LooperAccess::DeliveryOf(copy);
	delivery.delivered = true;
	delivery.isReply = isReply;
	delivery.target = fPreferred ? BPrivate::kPreferredToken : fHandlerToken;
	replyTo._GetTokens(&delivery.replyTeam, &delivery.replyLooper, &delivery.replyHandler,
		&delivery.replyPreferred);
	delivery.waiter = std::move(waiter);
	return BPrivate::post_by_token(fLooperToken, copy);
}

status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger reply;
	// A NULL replyTo yields an untargeted reply address and B_OK; a handler in no looper yields
	// B_BAD_HANDLER, and nothing is posted.
	status_t status = BPrivate::reply_messenger(replyTo, &reply);
	if (status != B_OK)
		return status;
	return SendMessage(message, reply, timeout);
}

status_t
BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t /*timeout*/) const
{
	return _Post(message, replyTo, false, nullptr);
}

status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t /*deliveryTimeout*/,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	if (!IsTargetLocal())
		return B_BAD_PORT_ID;
	// The target's own thread could never answer while it waits here, nor
	// could the target's thread dispatch while the caller holds its lock.
	if (BPrivate::looper_thread_by_token(fLooperToken) == find_thread(nullptr))
		return B_MESSAGE_TO_SELF;
	std::shared_ptr<BPrivate::LooperLock> lock = BPrivate::lock_by_token(fLooperToken);
	if (lock != nullptr && lock->IsOwner())
		return B_WOULD_BLOCK;

	// Ownership is shared with the posted copy, so the waiter can outlive this call when the wait
	// times out first.
	auto waiter = std::make_shared<BPrivate::ReplyWaiter>();
	status_t status = _Post(message, BMessenger(), false, waiter);
	if (status != B_OK)
		return status;
	// No answer of any kind is reported as B_TIMED_OUT, and *reply is then left as it was.
	std::unique_ptr<BMessage> answer = waiter->Wait(replyTimeout);
	if (answer == nullptr)
		return B_TIMED_OUT;
	*reply = *answer;
	// The reply keeps where it came from, and a sender waiting on it.
	LooperAccess::DeliveryOf(reply) = std::move(LooperAccess::DeliveryOf(answer.get()));
	// After this, destroying answer on return cannot drop a waiter that now belongs to reply.
	LooperAccess::DeliveryOf(answer.get()).waiter.reset();
	LooperAccess::DeliveryOf(reply).isReply = true;
	return B_OK;
}

// #pragma mark - kit-internal

status_t
BPrivate::reply_messenger(const BHandler* replyTo, BMessenger* messenger)
{
	status_t status = B_OK;
	*messenger = replyTo != nullptr ? BMessenger(replyTo, nullptr, &status) : BMessenger();
	return status;
}

BMessenger
BMessenger::_FromTokens(team_id team, int32 looper, int32 handler, bool preferred)
{
	BMessenger messenger;
	messenger.fTeam = team;
	messenger.fLooperToken = looper;
	// With preferred set the handler argument is ignored: (7, 12, 5, true) stores kPreferredToken
	// instead of 5, matching what the looper constructor builds.
	messenger.fHandlerToken = preferred ? BPrivate::kPreferredToken : handler;
	messenger.fPreferred = preferred;
	return messenger;
}

void
BMessenger::_GetTokens(team_id* team, int32* looper, int32* handler, bool* preferred) const
{
	*team = fTeam;
	*looper = fLooperToken;
	*handler = fHandlerToken;
	*preferred = fPreferred;
}

BMessenger
BMessenger::_FromBytes(const char* bytes)
{
	// Four int32 values make 16 bytes, which the buffer must hold; memcpy lets it be unaligned.
	// Only the lowest bit of the last value counts, so 3 reads as preferred and 2 does not.
	int32 values[4];
	memcpy(values, bytes, sizeof(values));
	return _FromTokens(values[0], values[1], values[2], (values[3] & 1) != 0);
}

void
BMessenger::_ToBytes(char* bytes) const
{
	// The order must match _FromBytes(), and the values are in the machine's own byte order.
	int32 values[4] = {fTeam, fLooperToken, fHandlerToken, fPreferred ? 1 : 0};
	memcpy(bytes, values, sizeof(values));
}
