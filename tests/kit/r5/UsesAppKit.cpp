/*
 * Checks that AppKit.h alone brings the App Kit's classes, using some and only taking the size of
 * others.
 */
#include <AppKit.h>

#include "Check.h"

int
UsesAppKit()
{
	int failures = 0;
	BMessage message(B_QUIT_REQUESTED);
	message.AddString("name", "Pendrel");
	R5_CHECK(failures, message.what == B_QUIT_REQUESTED);
	R5_CHECK(failures, message.HasString("name"));
	// Added to no looper, so it has none to report.
	BHandler handler("handler");
	R5_CHECK(failures, handler.Looper() == NULL);
	R5_CHECK(failures, !BMessenger().IsValid());
	R5_CHECK(failures, sizeof(BApplication) > 0 && sizeof(BLooper) > 0 && sizeof(BInvoker) > 0
		&& sizeof(BRoster) > 0 && sizeof(BClipboard) > 0);
	return failures;
}
