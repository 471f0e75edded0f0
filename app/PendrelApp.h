#pragma once

// The application object: lives for the whole run, holds the settings and
// the file handed over at launch, makes the main window when it is ready
// to run, and takes the messages aimed at the application rather than at
// a window (refs, file panel replies, the encoder's quit notice).

#include <Application.h>
#include <Entry.h>
#include <Message.h>

#include <string>
#include <vector>

class BFile;
class BFilePanel;

class PendrelWindow;

class PendrelApp : public BApplication {
public:
	// The encoder location holds at most this many bytes, its NUL included.
	static constexpr int32 kGogoLocationSize = 1024;

	PendrelApp();
	~PendrelApp() override;

	void MessageReceived(BMessage* message) override;
	void ReadyToRun() override;
	void RefsReceived(BMessage* message) override;

	// The about box, on the application's thread (app/AboutBox.cpp).
	void AboutRequested() override;

	// The settings: read at start, written on every road out.
	void ReadOptions();
	void WriteOptions();

	// The list type in the MIME database (app/ListMimeType.cpp). Install
	// it when it is missing, telling the outcome when asked; remove it,
	// always telling the outcome. The alerts wait on the calling thread.
	void RegisterMIMEType(bool showOutcome);
	void UnregisterMIMEType();

	// Takes a file panel, to delete it when the application goes: panels
	// live as long as the program, after every window of it.
	void AdoptPanel(BFilePanel* panel);

	entry_ref fStartRef;
	PendrelWindow* fWindow;
	bool fHasStartRef;
	char* fGogoLocation;
	bool fDontCloseOnAdd;
	bool fDontClearOnOpen;
	bool fSelfRegisterMIMEType;
	// How many encoders a run keeps going at once: 1 (one file after the
	// other) up to the processors the program may use.
	int32 fParallelEncoders;

	// The processors this process may run on, at least 1.
	static int32 UsableProcessors();

private:
	// Writes the settings that differ from those read at start; false when
	// one of them could not be written there.
	bool _WriteChanged(BFile* file);

	std::vector<BFilePanel*> fPanels;
	// Every file handed over while launching: the first, when it is a
	// list, is opened as the list; otherwise they all join the list.
	BMessage fStartRefs;

	// The settings as ReadOptions left them. WriteOptions stores only what
	// differs from these, so that a change another instance stored while
	// this one ran outlives this one's quit.
	struct Settings {
		std::string location;
		bool dontCloseOnAdd = false;
		bool dontClearOnOpen = false;
		bool selfRegisterMIMEType = true;
		int32 parallelEncoders = 1;
	};
	Settings fAsRead;
};

// The one application object, as every class of the program reaches it.
inline PendrelApp*
pendrel_app()
{
	return static_cast<PendrelApp*>(be_app);
}
