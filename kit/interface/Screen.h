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

	// The system colour map of B_CMAP8 pixels, the same on every screen.
	// IndexForColor() gives the index of the nearest opaque colour, or
	// B_TRANSPARENT_MAGIC_CMAP8 for B_TRANSPARENT_COLOR (and any colour
	// more than half transparent); InvertIndex() the index nearest to the
	// inverse of the index's colour.
	const color_map* ColorMap();
	uint8 IndexForColor(rgb_color color);
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ColorForIndex(uint8 index);
	uint8 InvertIndex(uint8 index);

	// Waits for the start of the screen's next frame: the kit knows no
	// vertical blank of the desktop's, so frames are taken to start on the
	// ticks of a 60 Hz clock. B_OK once there; B_TIMED_OUT when the
	// timeout (microseconds) comes first; B_ERROR for an invalid screen.
	status_t WaitForRetrace();
	status_t WaitForRetrace(bigtime_t timeout);

private:
	screen_id fId;
	bool fValid;
};
