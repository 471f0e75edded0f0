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
	// target receives 'SKIP' and 'STOP'.
	explicit KelvProgressWindow(BWindow* target);

	BView* fBackView;
	BStringView* fFileName;
	BStringView* fFileNumber;
	BButton* fSkipButton;
	BButton* fStopButton;
};
