/*
 * Checks that Be.h alone brings messages, strings, threads, rectangles and paths, by using one of
 * each.
 */
#include <Be.h>

#include "Check.h"

int
UsesBe()
{
	int failures = 0;
	BMessage message(B_REFS_RECEIVED);
	BString text("ok");
	R5_CHECK(failures, message.what == B_REFS_RECEIVED && text.Length() == 2);
	R5_CHECK(failures, find_thread(NULL) > 0);
	R5_CHECK(failures, BRect(0, 0, 9, 9).IsValid());
	R5_CHECK(failures, BPath("/tmp").InitCheck() == B_OK);
	return failures;
}
