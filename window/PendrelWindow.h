#pragma once

// The main window: menu bar, the tab view with the three pages, and the
// buttons "Codifica!" and "Esci". It is the program's switchboard: every
// command code arrives here and MessageReceived hands it to the operation
// that owns it. The encode queue's state lives here too (its operations
// are in encoding/EncodeQueue.cpp).

#include <Entry.h>
#include <OS.h>
#include <Window.h>

#include "model/RunReport.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class BButton;
class BListItem;
class BMenuBar;
class EncoderOutput;
struct RunShare;
class FilesList;
class KelvProgressWindow;
class OutputNames;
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
	enum run_end { FINISHED, STOPPED };
	// Ends the run; a run that finished tells its failures, a stopped one
	// kills its encoder and tells nothing.
	void _EndRun(run_end end);
	void _OutputFolderChosen(BMessage* message);
	void _SaveListChosen(BMessage* message);
	void _OpenListChosen(BMessage* message);

	// An encoder of the run, as its launch returned it (quit notices are
	// matched against its ref and team), with its file and what it tells.
	struct RunningEncoder {
		team_id team = -1;
		entry_ref ref;
		int32 index = -1;			// where its file stood in the list
		BListItem* item = nullptr;
		std::string path;
		std::string mp3;
		int32 serial = 0;			// its progress messages carry it
		bool skipping = false;		// "Salta file" killed it: no failure
		std::unique_ptr<EncoderOutput> output;
	};
	// In list order; the first is the file the progress window shows.
	std::vector<std::unique_ptr<RunningEncoder>> fRunning;
	// How many may run at once in this run, and the last serial given.
	int32 fRunParallel;
	int32 fLastSerial;
	// The MP3s this run makes, by the encoder's naming rule.
	std::unique_ptr<OutputNames> fOutputNames;
	std::unordered_set<std::string> fRunMp3s;
	RunReport fReport;

	// For the estimate of the time a run still needs: when it began, the
	// bytes of each of its files (looked at once), and those done.
	RunShare _RunShare(int32 index, int32 count);
	bigtime_t fRunStart;
	std::vector<off_t> fRunBytes;
	off_t fRunBytesTotal;
	int32 fRunBytesCounted;
	off_t fRunBytesBefore;
};
