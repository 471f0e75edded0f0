#pragma once

// The progress window: which file is being encoded and its number, with
// the buttons to skip it or to stop the run. It handles nothing itself:
// its buttons talk to the main window, and the encode queue shows, fills
// and hides it.

#include <Window.h>

class BButton;
class BStringView;

class KelvProgressWindow : public BWindow {
public:
	// target receives kMsgSkipFile and kMsgStopEncoding.
	explicit KelvProgressWindow(BWindow* target);

	// What the encode queue does with it, from any thread; each takes the
	// window's lock itself (after the main window's, if the caller holds
	// that).
	// Shows the window with its left-top corner at the point (screen).
	void ShowAt(BPoint leftTop);
	// The file being encoded, its number in the run and the run's count,
	// with both buttons enabled.
	void ShowFile(const char* path, int32 number, int32 count);
	void SetButtonsEnabled(bool enabled);
	void HideWindow();

	BView* fBackView;
	BStringView* fFileName;
	BStringView* fFileNumber;
	BButton* fSkipButton;
	BButton* fStopButton;
};
