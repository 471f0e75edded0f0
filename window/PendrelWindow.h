#pragma once

// The main window: menu bar, the tab view with the three pages, and the
// buttons "Codifica!" and "Esci". It is the program's switchboard: every
// command code arrives here and MessageReceived hands it to the operation
// that owns it. The encode queue's state lives here too (its operations
// are in encoding/EncodeQueue.cpp).

#include <Entry.h>
#include <OS.h>
#include <Window.h>

#include <string>
#include <vector>

class BButton;
class BMenuBar;
class FilesList;
class KelvProgressWindow;
class TabView;

class PendrelWindow : public BWindow {
public:
	// startFile, when given, is opened as a list file.
	explicit PendrelWindow(const entry_ref* startFile);
	~PendrelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// The encode queue.
	void StartEncoding();
	void EncodeNext();
	void SkipFile();
	void StopEncoding();
	// The roster's notice that a program quit; called on the application's
	// thread with this window locked.
	void EncoderQuit(BMessage* notice);

	// Files handed to the running application; called on its thread.
	void RefsReceived(BMessage* message);

	BView* fBackView;
	BButton* fCloseButton;
	BButton* fEncodeButton;
	KelvProgressWindow* fProgressWindow;
	BMenuBar* fMenuBar;
	// The option arguments of the current run, read from the options page
	// when the run starts.
	std::vector<std::string> fOptions;
	int32 fCurrentFile;
	team_id fEncoderTeam;
	entry_ref fGogoRef;
	FilesList* fFilesList;
	TabView* fTabView;
	bool fEncoding;

private:
	void _EndRun();
	void _HideProgress();
	void _OutputFolderChosen(BMessage* message);
	void _SaveListChosen(BMessage* message);
	void _OpenListChosen(BMessage* message);
};
