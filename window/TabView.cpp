/*
 * Builds the three pages on one common frame and adds them as tabs, in the order of the AddTab()
 * calls.
 */
#include "window/TabView.h"

#include "window/FilesView.h"
#include "window/OptionsView.h"
#include "window/ProgramView.h"

TabView::TabView(BRect frame, BButton* encodeButton, PendrelWindow* window,
	Settings* settings)
	:
	BTabView(frame, "TabView", B_WIDTH_AS_USUAL, B_FOLLOW_ALL_SIDES,
		B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS | B_NAVIGABLE)
{
	// With a right edge of 400, a page runs from 10 to 388 across.
	BRect page = Bounds();
	page.InsetBy(10, 10);
	page.right -= 2;
	page.bottom -= TabHeight() + 3;

	fFilesView = new FilesView(page, encodeButton, window, settings);
	AddTab(fFilesView, new BTab());
	fOptionsView = new OptionsView(page);
	AddTab(fOptionsView, new BTab());
	fProgramView = new ProgramView(page, settings);
	AddTab(fProgramView, new BTab());
}
