#pragma once

// The main window: menu bar, the tab view with the three pages, and the
// buttons "Codifica!" and "Esci". It handles what is its own: the menu
// "Lista", "Codifica!" (which starts a run of its own, model/EncodeRun.h,
// from a snapshot of the pages and the settings), "Esci", files handed to
// the program, and the run's end. The pages answer for their own
// controls.

#include <Entry.h>
#include <Messenger.h>
#include <Window.h>

#include <mutex>

class BButton;
class BMenuBar;
class FilesList;
class KelvProgressWindow;
class Settings;
class TabView;

class PendrelWindow : public BWindow {
public:
	// startFile, when given, is opened as a list file.
	PendrelWindow(const entry_ref* startFile, Settings* settings);
	~PendrelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	// Where it stands is kept for the next instance to open clear of it.
	void FrameMoved(BPoint position) override;
	void FrameResized(float width, float height) override;

	// "Codifica!": checks the encoder and the MP3s the list would make,
	// then starts a run.
	void StartEncoding();

	// Files handed to the running program: a list among them is opened,
	// the others join the list.
	void RefsReceived(BMessage* message);

	BView* fBackView;
	BButton* fCloseButton;
	BButton* fEncodeButton;
	// The progress window, made (hidden, its looper running) when first
	// asked for, by the first run: the program's start does not need it.
	// Any thread.
	KelvProgressWindow* ProgressWindow();
	BMenuBar* fMenuBar;
	FilesList* fFilesList;
	TabView* fTabView;
	// A run of this window's goes on.
	bool fEncoding;
	// The run that goes on; none while idle.
	BMessenger CurrentRun() const { return fRun; }

private:
	// The run has told its end: the failures are told and selected.
	void _RunOver(BMessage* over);

	Settings* fSettings;
	// The run that goes on, and whether it moves its waves to the Trash.
	BMessenger fRun;
	bool fRunDeletes;
	std::mutex fProgressLock;
	KelvProgressWindow* fProgressWindow;
};
