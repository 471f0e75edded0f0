#pragma once

// The lists of message filters that handlers and loopers keep, and the
// walk through them that a looper makes before it dispatches a message
// (the order is described in <MessageFilter.h>). Kit-internal.
//
// A list is made with its first filter and lives until its owner goes.
// Every call here is made with the owner's looper locked (or before the
// owner is in one).

#include <MessageFilter.h>

class BHandler;
class BList;
class BLooper;
class BMessage;

namespace BPrivate {

class FilterAccess {
public:
	// Adds the filter at the end of *list (made when there is none yet) for
	// owner; false, and nothing done, for NULL or a filter in a list already.
	static bool Add(BList*& list, BMessageFilter* filter, BHandler* owner);
	// False when the filter is not in this list.
	static bool Remove(BList* list, BMessageFilter* filter);
	// The filters of `filters`, in order, become the list's, and the ones
	// they leave out are deleted. The BList given stays the caller's; a
	// filter of another list in it is left out. NULL empties the list.
	static void Replace(BList*& list, const BList* filters, BHandler* owner);
	// Deletes every filter and the list.
	static void DeleteAll(BList*& list);

	// The looper's walk: the common filters, then those of the handler
	// the message goes to, and of each handler a filter sends it on to.
	// Returns the handler to dispatch to, NULL to drop the message.
	static BHandler* Run(BList* commonFilters, BMessage* message, BHandler* target, BLooper* looper);

private:
	static bool _Matches(const BMessageFilter* filter, const BMessage* message);
	static BHandler* _RunList(BList* list, BMessage* message, BHandler* target, BLooper* looper);
};

}  // namespace BPrivate
