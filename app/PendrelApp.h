#pragma once

// The application object: lives for the whole run, holds the settings and
// the files handed over at launch, makes the main window when it is ready
// to run, and takes the messages aimed at the application rather than at
// a window: files handed over, the readme, the about box, the list type's
// two buttons, and the quit.

#include "model/Settings.h"

#include <Application.h>
#include <Entry.h>
#include <Message.h>

#include <string>
#include <vector>

class PendrelWindow;

class PendrelApp : public BApplication {
public:
	PendrelApp();
	~PendrelApp() override;

	void MessageReceived(BMessage* message) override;
	void ReadyToRun() override;
	void RefsReceived(BMessage* message) override;
	// Notes whether the quit was asked for or came because the display
	// went away, then asks every window.
	bool QuitRequested() override;

	// The about box, on the application's thread (app/AboutBox.cpp).
	void AboutRequested() override;

	// The settings: read at start, written on every road out.
	void ReadOptions();
	void WriteOptions();
	::Settings& AppSettings() { return fSettings; }

	// The list type in the MIME database (app/ListMimeType.cpp). Install
	// it when it is missing, telling the outcome when asked; remove it,
	// always telling the outcome. The alerts wait on the calling thread.
	void RegisterMIMEType(bool showOutcome);
	void UnregisterMIMEType();

	// After the loop: what the program's process ends with. A run that
	// goes on is seen to its end first, as far as the way out allows: 0
	// for a quit that someone asked for, 1 when the display went away.
	int Finish();

	// Paths handed at start that name nothing: the list says so once the
	// window is there.
	void NoteMissingAtStart(const std::vector<std::string>& paths) { fMissingAtStart = paths; }

	entry_ref fStartRef;
	PendrelWindow* fWindow;
	bool fHasStartRef;

private:
	::Settings fSettings;
	// Every file handed over while launching: the first, when it is a
	// list, is opened as the list; otherwise they all join the list.
	BMessage fStartRefs;
	std::vector<std::string> fMissingAtStart;
	bool fDisplayLost;
};

// The one application object, as the application's own files reach it.
inline PendrelApp*
pendrel_app()
{
	return static_cast<PendrelApp*>(be_app);
}
