/*
 * Checks that ScrollView.h alone brings BScrollBar and the bar size constants.
 */
#include <ScrollView.h>

#include "Check.h"

int
ScrollViewBringsScrollBar()
{
	int failures = 0;
	BRect frame(0, 0, 99, 99);
	frame.right -= B_V_SCROLL_BAR_WIDTH;
	frame.bottom -= B_H_SCROLL_BAR_HEIGHT;
	// 99 less a bar of 14 leaves 85.
	R5_CHECK(failures, frame.Width() == 85 && frame.Height() == 85);
	BScrollBar bar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH, 99), "bar", NULL, 0, 100, B_VERTICAL);
	bar.SetValue(40);
	R5_CHECK(failures, bar.Value() == 40);
	return failures;
}
