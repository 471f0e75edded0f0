/*
 * Decides, for each message, which handler of a looper receives it, if any, and keeps the
 * ownership links between filters and the lists that hold them. FilterAccess::Run marks drops
 * first, then walks the common list, then the list of the current target, following the target as
 * filters change it; a null result means that nobody gets the message. Add, Remove, Replace and
 * DeleteAll keep fList and fOwner in step with list membership, which the destructor and Looper()
 * depend on. Nothing here takes a lock.
 */
#include <MessageFilter.h>

#include <Handler.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <private/app/MessageFilters.h>
#include <private/app/MessagingPrivate.h>

#include <algorithm>
#include <vector>

BMessageFilter::BMessageFilter(uint32 what, filter_hook func)
	:
	fWhat(what),
	fFiltersAny(false),
	fDelivery(B_ANY_DELIVERY),
	fSource(B_ANY_SOURCE),
	fFilterFunction(func),
	fList(nullptr),
	fOwner(nullptr)
{
}

// The zero in fWhat is only a filler: fFiltersAny makes _Matches skip the command test. Command()
// returns 0 here too, so FiltersAnyCommand() is what tells this filter from one made for command
// 0.
BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook func)
	:
	fWhat(0),
	fFiltersAny(true),
	fDelivery(delivery),
	fSource(source),
	fFilterFunction(func),
	fList(nullptr),
	fOwner(nullptr)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
	filter_hook func)
	:
	fWhat(what),
	fFiltersAny(false),
	fDelivery(delivery),
	fSource(source),
	fFilterFunction(func),
	fList(nullptr),
	fOwner(nullptr)
{
}

BMessageFilter::BMessageFilter(const BMessageFilter& filter)
	:
	fWhat(filter.fWhat),
	fFiltersAny(filter.fFiltersAny),
	fDelivery(filter.fDelivery),
	fSource(filter.fSource),
	fFilterFunction(filter.fFilterFunction),
	fList(nullptr),
	fOwner(nullptr)
{
}

// A null pointer gives a filter that matches every message and, having no function, dispatches it
// through the default Filter().
BMessageFilter::BMessageFilter(const BMessageFilter* filter)
	:
	BMessageFilter(filter != nullptr ? *filter : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE))
{
}

BMessageFilter::~BMessageFilter()
{
	// Without this the list would keep a dangling pointer. Replace clears fList before it deletes,
	// so this step is skipped there.
	if (fList != nullptr)
		fList->RemoveItem(static_cast<void*>(this));
}

BMessageFilter&
BMessageFilter::operator=(const BMessageFilter& from)
{
	fWhat = from.fWhat;
	fFiltersAny = from.fFiltersAny;
	fDelivery = from.fDelivery;
	fSource = from.fSource;
	fFilterFunction = from.fFilterFunction;
	return *this;
}

filter_result
BMessageFilter::Filter(BMessage*, BHandler**)
{
	return B_DISPATCH_MESSAGE;
}

message_delivery BMessageFilter::MessageDelivery() const { return fDelivery; }
message_source BMessageFilter::MessageSource() const { return fSource; }
uint32 BMessageFilter::Command() const { return fWhat; }
bool BMessageFilter::FiltersAnyCommand() const { return fFiltersAny; }
filter_hook BMessageFilter::FilterFunction() const { return fFilterFunction; }

BLooper*
BMessageFilter::Looper() const
{
	// A looper's common filters are owned by the looper, whose looper is
	// itself.
	return fOwner != nullptr ? fOwner->Looper() : nullptr;
}

// #pragma mark - the lists

namespace BPrivate {

// The list is passed by reference because the first filter creates it. On false nothing has
// changed and the filter still belongs to the caller.
bool
FilterAccess::Add(BList*& list, BMessageFilter* filter, BHandler* owner)
{
	if (filter == nullptr || filter->fList != nullptr)
		return false;
	if (list == nullptr)
		list = new BList;
	list->AddItem(filter);
	filter->fList = list;
	filter->fOwner = owner;
	return true;
}

// Hands the filter back to the caller without deleting it; a filter held by another list is
// refused.
bool
FilterAccess::Remove(BList* list, BMessageFilter* filter)
{
	if (list == nullptr || filter == nullptr || filter->fList != list)
		return false;
	list->RemoveItem(static_cast<void*>(filter));
	filter->fList = nullptr;
	filter->fOwner = nullptr;
	return true;
}

// With A and B in the list and B, C, B given, kept becomes B, C: A is deleted and the list ends as
// B, C.
void
FilterAccess::Replace(BList*& list, const BList* filters, BHandler* owner)
{
	// Collected before the list is emptied, so filters may be the very list being replaced.
	std::vector<BMessageFilter*> kept;
	for (int32 i = 0; filters != nullptr && i < filters->CountItems(); i++) {
		auto* filter = static_cast<BMessageFilter*>(filters->ItemAt(i));
		if (filter == nullptr || (filter->fList != nullptr && filter->fList != list))
			continue;
		if (std::find(kept.begin(), kept.end(), filter) == kept.end())
			kept.push_back(filter);
	}
	std::vector<BMessageFilter*> old;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++)
		old.push_back(static_cast<BMessageFilter*>(list->ItemAt(i)));
	if (list != nullptr)
		list->MakeEmpty();
	for (BMessageFilter* filter : old) {
		// Cleared for kept filters too, since Add refuses one that still has a list.
		filter->fList = nullptr;
		filter->fOwner = nullptr;
		if (std::find(kept.begin(), kept.end(), filter) == kept.end())
			delete filter;
	}
	for (BMessageFilter* filter : kept)
		Add(list, filter, owner);
}

void
FilterAccess::DeleteAll(BList*& list)
{
	if (list == nullptr)
		return;
	// With no filters given, this deletes every filter and adds none, leaving an empty list to
	// free.
	Replace(list, nullptr, nullptr);
	delete list;
	list = nullptr;
}

// #pragma mark - the looper's walk

bool
FilterAccess::_Matches(const BMessageFilter* filter, const BMessage* message)
{
	if (!filter->fFiltersAny && message->what != filter->fWhat)
		return false;
	const bool dropped = message->WasDropped();
	if ((filter->fDelivery == B_DROPPED_DELIVERY && !dropped)
		|| (filter->fDelivery == B_PROGRAMMED_DELIVERY && dropped))
		return false;
	const bool remote = message->IsSourceRemote();
	if ((filter->fSource == B_REMOTE_SOURCE && !remote)
		|| (filter->fSource == B_LOCAL_SOURCE && remote))
		return false;
	return true;
}

BHandler*
FilterAccess::_RunList(BList* list, BMessage* message, BHandler* target, BLooper* looper)
{
	// By index on the live list: a filter may take itself (or another)
	// out of it while it runs.
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		auto* filter = static_cast<BMessageFilter*>(list->ItemAt(i));
		if (!_Matches(filter, message))
			continue;
		filter_hook hook = filter->fFilterFunction;
		filter_result result = hook != nullptr ? hook(message, &target, filter)
			: filter->Filter(message, &target);
		// Checked after each filter, so the next one never receives a null target or a handler
		// outside this looper.
		if (result == B_SKIP_MESSAGE || target == nullptr || target->Looper() != looper)
			return nullptr;
	}
	return target;
}

BHandler*
FilterAccess::Run(BList* commonFilters, BMessage* message, BHandler* target, BLooper* looper)
{
	// Drops (the desktop's files, a message dragged in the program) reach
	// a window as the display server's message, which the window marks as
	// dropped only as it dispatches it; mark it now, as the window would
	// (kit/private/interface/DragSession.h names the fields), so that the
	// filters see what was dropped.
	BPoint dropPoint;
	if (message->FindPoint("be:_server_drop_point", &dropPoint) == B_OK) {
		BPoint offset = B_ORIGIN;
		message->FindPoint("be:_server_drop_offset", &offset);
		// Read before removal, as the fields are the only source of the point and offset; the
		// delivery state carries them from here on.
		message->RemoveName("be:_server_drop_point");
		message->RemoveName("be:_server_drop_offset");
		auto& delivery = LooperAccess::DeliveryOf(message);
		delivery.dropped = true;
		delivery.dropPoint = dropPoint;
		delivery.dropOffset = offset;
	}

	target = _RunList(commonFilters, message, target, looper);
	// A handler's filters run once for a message, so that two filters
	// sending it each other's way cannot hold the looper for ever.
	std::vector<BHandler*> seen;
	// If A's filters choose B and B's choose A, seen holds A and B when A comes up again: the loop
	// stops and A gets the message without a second pass. A null target ends it as well.
	while (target != nullptr && std::find(seen.begin(), seen.end(), target) == seen.end()) {
		seen.push_back(target);
		BHandler* next = _RunList(target->FilterList(), message, target, looper);
		if (next == target)
			break;
		target = next;
	}
	return target;
}

}  // namespace BPrivate
