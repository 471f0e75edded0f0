#pragma once

// BMessageRunner: sends a copy of a message to a target again and again,
// every interval, the first one interval after the runner is made.
//
// count messages in all (a negative count: for as long as the runner
// lives); after the last one the runner is spent: GetInfo, SetInterval and
// SetCount answer B_BAD_VALUE from then on (InitCheck keeps its B_OK). Replies to the messages go
// to replyTo, by default to the application (be_app_messenger as it is when
// the runner is made). A message that cannot be delivered (the target is
// gone) is dropped, and the runner goes on.
//
// Intervals below a millisecond are taken as one: the runners' thread
// sleeps no shorter, and a target cannot be flooded faster than that. A
// thread that falls behind (a suspended machine) sends what was missed as
// one message, not as a burst.
//
// Every runner of the process is served by one thread of the kit's, made
// with the first runner; it never takes a looper's lock. Once the
// destructor has returned, no more messages of that runner are sent. Every
// method may be called from any thread.

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BMessage;

namespace BPrivate {
struct RunnerEntry;
}

class BMessageRunner {
public:
	// interval in microseconds; B_BAD_VALUE (in InitCheck) for a null
	// message, an interval that is not positive, or a count of 0.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count, BMessenger replyTo);
	virtual ~BMessageRunner();

	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

	status_t InitCheck() const;

	// The next message goes interval after this call, the others every
	// interval after it.
	status_t SetInterval(bigtime_t interval);
	// count more messages from now on (negative: without end); 0 is
	// B_BAD_VALUE. When they go is left as it was.
	status_t SetCount(int32 count);
	// The interval and the messages still to send (-1: without end);
	// either pointer may be null.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
	void _Start(const BMessenger& target, const BMessage* message, bigtime_t interval,
		int32 count, const BMessenger& replyTo);

	std::unique_ptr<BPrivate::RunnerEntry> fEntry;	// null when refused
	status_t fInitStatus;
};
