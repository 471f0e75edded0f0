#pragma once

// BMessenger: the address of a handler in a looper, to send it messages
// from any thread.
//
// A messenger holds tokens, not pointers: once its looper has quit, or its
// handler has left the looper, sending fails cleanly (B_BAD_PORT_ID) and
// IsValid() turns false; nothing is ever reached through a stale pointer.
// A messenger aimed at a looper without naming a handler reaches whatever
// is the looper's preferred handler when the message is dispatched.
//
// Sending never blocks on the target's lock, and queues never fill, so the
// delivery time-outs of the BeOS signatures are accepted and never needed.
// Messengers are values: copy them freely; one object is not for two
// threads at once.

#include <Message.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BApplication;
class BHandler;
class BLooper;

namespace BPrivate {
class LooperAccess;
class LooperList;
struct ReplyWaiter;
}

class BMessenger {
public:
	BMessenger();
	// Aims at handler in its looper (looper, when given, must be that
	// looper: else B_MISMATCHED_VALUES), or at looper's preferred handler
	// when handler is NULL. B_BAD_HANDLER for a handler in no looper,
	// B_BAD_VALUE when both are NULL. Any thread that knows both live.
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	// Aims at the running application with that signature. Only this
	// process's own application can be reached: another program's
	// messenger is not valid (B_BAD_VALUE, or B_BAD_TYPE for a signature
	// that is not an application's).
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BMessenger& other);
	~BMessenger();

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	// An arbitrary but fixed order, so messengers can key a map.
	bool operator<(const BMessenger& other) const;

	// The target, while it lives. The pointers are only safe to use by a
	// thread that holds the looper's lock (see LockTarget). Any thread.
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: the message is copied, the caller keeps it. Replies go
	// to replyTo (when NULL: to be_app). Any thread.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	// Synchronous: waits for the reply, which replaces *reply. When the
	// target handles the message without replying, the reply is
	// B_NO_REPLY. B_MESSAGE_TO_SELF when the caller is the target looper's
	// own thread, which could never answer; B_TIMED_OUT when replyTimeout
	// passes. Any other thread.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const { return fTeam; }

private:
	friend class BApplication;
	friend class BLooper;
	friend class BMessage;
	friend class BPrivate::LooperAccess;
	friend class BPrivate::LooperList;

	// For the message and the loopers: a messenger's tokens, and its
	// bytes in a flattened message.
	static BMessenger _FromTokens(team_id team, int32 looper, int32 handler, bool preferred);
	void _GetTokens(team_id* team, int32* looper, int32* handler, bool* preferred) const;
	static BMessenger _FromBytes(const char* bytes);
	void _ToBytes(char* bytes) const;
	status_t _Post(const BMessage* message, const BMessenger& replyTo, bool isReply,
		std::shared_ptr<BPrivate::ReplyWaiter> waiter) const;

	team_id fTeam;
	int32 fLooperToken;
	int32 fHandlerToken;
	bool fPreferred;
};

// The running application's messenger; invalid while there is none.
extern BMessenger be_app_messenger;
