/*
 * Attaches a filter for one message code to a handler, then calls the filter's hook directly, so
 * no looper has to run.
 */
#include <MessageFilter.h>

#include "Check.h"

namespace {

// Lets a message through only if its code is 'KEEP' and it has a target.
filter_result
Keep(BMessage* message, BHandler** target, BMessageFilter*)
{
	return message->what == 'KEEP' && *target != NULL ? B_DISPATCH_MESSAGE : B_SKIP_MESSAGE;
}

}  // namespace

int
MessageFilterBringsHandlerAndMessage()
{
	int failures = 0;
	BHandler handler("gestore");
	BMessageFilter* filter = new BMessageFilter(B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, 'KEEP', Keep);
	handler.AddFilter(filter);
	R5_CHECK(failures, handler.FilterList() != NULL && filter->Command() == 'KEEP');
	BMessage message('KEEP');
	BHandler* target = &handler;
	R5_CHECK(failures, Keep(&message, &target, filter) == B_DISPATCH_MESSAGE);
	return failures;
}
