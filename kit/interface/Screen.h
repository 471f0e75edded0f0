#pragma once

// BScreen: what a program may know of the screen its windows are on, as
// BeOS R5 told it. The kit knows one screen, the desktop's first.
//
// Frame() is in the kit's points, as every coordinate of the kit's API
// is: on a screen drawn at a scale of 2 (DisplayScale in the server) a
// 3840 x 2160 screen is 1920 x 1080 points, and a window placed in it
// with those numbers lands where they say.
//
// Threads: any; a BScreen asks the display server at each call.

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

struct screen_id {
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	// The screen the window is on.
	explicit BScreen(BWindow* window);
	~BScreen();

	BScreen(const BScreen&) = delete;
	BScreen& operator=(const BScreen&) = delete;

	bool IsValid();
	// B_ERROR: there is no next screen.
	status_t SetToNext();

	color_space ColorSpace();
	BRect Frame();
	screen_id ID();

private:
	screen_id fId;
	bool fValid;
};
