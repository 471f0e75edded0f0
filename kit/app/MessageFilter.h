#pragma once

// BMessageFilter: looks at a message before its handler does, and may
// keep it from the handler or send it to another handler of the same
// looper.
//
// A filter belongs to one list at a time: a handler's own
// (BHandler::AddFilter), which sees the messages dispatched to that
// handler, or a looper's common list (BLooper::AddCommonFilter), which
// sees every message the looper dispatches, whatever its handler. The
// common filters run first, in the order they were added, then the
// filters of the handler the message is for; a filter that hands the
// message to another handler (by setting *target) passes it on to that
// handler's filters in turn. The first filter that answers
// B_SKIP_MESSAGE ends it: the message reaches no handler. A target set to
// NULL, or to a handler of another looper, drops the message too.
//
// A filter only looks at the messages that meet all its criteria: the
// command (unless made without one), how the message came
// (B_DROPPED_DELIVERY: dropped by the user on a window; B_PROGRAMMED_DELIVERY:
// posted or sent) and where from (B_LOCAL_SOURCE: this team;
// B_REMOTE_SOURCE: another). Those it lets by pass on untouched.
//
// What decides is the filter function given to the constructor when
// there is one, else the Filter() hook; both default to dispatching.
//
// The list owns its filters: a handler or looper deletes its filters with
// itself. A filter deleted while in a list takes itself out of it.
//
// Threads: Filter() and the filter function run on the looper's thread,
// with the looper locked, just before the message is dispatched.

// The handler and the message come along, as a filter needs both.
#include <Handler.h>
#include <Message.h>
#include <SupportDefs.h>

class BList;
class BLooper;
class BMessageFilter;

namespace BPrivate {
class FilterAccess;
}

enum filter_result {
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE
};

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

enum message_delivery {
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY,
	B_PROGRAMMED_DELIVERY
};

enum message_source {
	B_ANY_SOURCE,
	B_REMOTE_SOURCE,
	B_LOCAL_SOURCE
};

class BMessageFilter {
public:
	// The messages of one command, from anywhere, however they came.
	explicit BMessageFilter(uint32 what, filter_hook func = NULL);
	// Every command, by delivery and source.
	BMessageFilter(message_delivery delivery, message_source source, filter_hook func = NULL);
	BMessageFilter(message_delivery delivery, message_source source, uint32 what,
		filter_hook func = NULL);
	// A copy has the criteria and the function, and belongs to no list.
	BMessageFilter(const BMessageFilter& filter);
	explicit BMessageFilter(const BMessageFilter* filter);
	virtual ~BMessageFilter();

	// Takes the criteria and the function; the list it is in stays.
	BMessageFilter& operator=(const BMessageFilter& from);

	// The hook, called when there is no filter function. *target is the
	// handler the message is going to; set it to send it to another.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const;
	message_source MessageSource() const;
	uint32 Command() const;
	bool FiltersAnyCommand() const;
	// The looper of the handler (or the looper) whose list holds the
	// filter; NULL while it is in none, or its handler is in no looper.
	BLooper* Looper() const;

private:
	friend class BPrivate::FilterAccess;

	filter_hook FilterFunction() const;

	uint32 fWhat;
	bool fFiltersAny;
	message_delivery fDelivery;
	message_source fSource;
	filter_hook fFilterFunction;
	// The list that holds the filter and the handler (or looper) it
	// belongs to; both NULL while it is in none.
	BList* fList;
	BHandler* fOwner;
};
