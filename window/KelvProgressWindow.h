#pragma once

// The progress window, the run's view: which file is being encoded, its
// number, how far it is and the time the run still needs, with the buttons
// to skip it or to stop the run. The main window shows it at a run's start
// and hides it at its end; between, the run's messages fill it
// (model/RunMessages.h), and its buttons talk to the run.
//
// While files follow each other faster than a person reads, the window is
// drawn at most every kRedrawInterval: its views always hold the newest
// file, but the frame that shows them waits. On a machine of one CPU,
// drawing the window for each of many short files took as long again as
// encoding them.

#include <Messenger.h>
#include <Window.h>

#include <memory>

class BButton;
class BStatusBar;
class BStringView;
class BMessageRunner;

class KelvProgressWindow : public BWindow {
public:
	KelvProgressWindow();
	~KelvProgressWindow() override;

	void MessageReceived(BMessage* message) override;

	// What the main window does with it, from any thread; each takes the
	// window's lock itself (after the main window's, if the caller holds
	// that).
	// Shows the window with its left-top corner at the point (screen), for
	// the run that the messenger names.
	void ShowAt(BPoint leftTop, BMessenger run);
	// The file being encoded, its number in the list and the list's count,
	// with both buttons enabled and its bar at the start. serial is what
	// its progress messages (kMsgFileProgress) carry: those of another file
	// are ignored.
	// wholeRun: the bar shows the whole run (several encoders) and is left
	// as it stands.
	void ShowFile(const char* path, int32 number, int32 count, int32 serial,
		bool wholeRun = false);
	void SetButtonsEnabled(bool enabled);
	void HideWindow();
	// Whether it is the active window, asked under its own lock.
	bool IsFrontWindow();

	BView* fBackView;
	BStringView* fFileName;
	// How far the file is, and the time the run still needs.
	BStatusBar* fFileProgress;
	BStringView* fFileNumber;
	BButton* fSkipButton;
	BButton* fStopButton;

	static constexpr bigtime_t kRedrawInterval = 100000;

private:
	// With the lock held: lets the views' changes show now, or holds them
	// back until the interval since the last frame is over.
	void _DrawOrHold();
	void _ReleaseHeld();
	void _FileProgress(BMessage* message);
	void _FileShown(BMessage* message);

	bigtime_t fLastDrawn;
	bool fHeld;
	int32 fSerial;
	BMessenger fRun;
	std::unique_ptr<BMessageRunner> fRedrawRunner;
};
