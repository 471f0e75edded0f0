/*
 * Checks that InterfaceKit.h alone brings the geometry, the colors and the view classes.
 */
#include <InterfaceKit.h>

#include "Check.h"

int
UsesInterfaceKit()
{
	int failures = 0;
	BRect frame(0, 0, 99, 49);
	// Width is right less left, so 99 for 100 columns of pixels.
	R5_CHECK(failures, frame.Width() == 99 && frame.Contains(BPoint(10, 10)));
	rgb_color grey = {216, 216, 216, 255};
	// make_color fills in an alpha of 255.
	R5_CHECK(failures, grey == make_color(216, 216, 216));
	R5_CHECK(failures, B_PANEL_BACKGROUND_COLOR == 1);
	R5_CHECK(failures, sizeof(BWindow) > 0 && sizeof(BButton) > 0 && sizeof(BTextView) > 0
		&& sizeof(BListView) > 0 && sizeof(BScrollView) > 0 && sizeof(BMenuBar) > 0
		&& sizeof(BAlert) > 0 && sizeof(BTabView) > 0 && sizeof(BBitmap) > 0);
	return failures;
}
