/*
 * Puts a child view in a labelled BBox and checks the child count, the default border and the
 * panel colour.
 */
#include <Box.h>

#include "Check.h"

int
BoxBringsView()
{
	int failures = 0;
	BBox box(BRect(0, 0, 99, 49), "gruppo");
	box.SetLabel("Opzioni");
	BView* inside = new BView(BRect(10, 20, 40, 40), "dentro", B_FOLLOW_NONE, B_WILL_DRAW);
	box.AddChild(inside);
	R5_CHECK(failures, box.CountChildren() == 1 && box.Border() == B_FANCY_BORDER);
	R5_CHECK(failures, ui_color(B_PANEL_BACKGROUND_COLOR).red == 216);
	return failures;
}
