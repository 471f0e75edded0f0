// The encode queue: runs the encoder once for every item of the file list,
// strictly one at a time and in list order, and moves on when the roster
// reports that the encoder it launched has quit.

#include "window/PendrelWindow.h"

#include "app/PendrelApp.h"
#include "app/StopAlert.h"
#include "encoding/KelvProgressWindow.h"
#include "encoding/MorvatLaunch.h"
#include "encoding/OptionsView.h"
#include "filelist/FilesList.h"
#include "window/TabView.h"

#include <Button.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <StringView.h>

#include <cstdio>
#include <string>

void
PendrelWindow::StartEncoding()
{
	const char* location = pendrel_app()->fGogoLocation;
	BEntry entry(location, true);
	if (!entry.Exists()) {
		std::string text = std::string(location)
			+ " non trovato. Assicuratevi che il campo \"Posizioni di Gogo\" nel pannello "
			  "\"Opzioni programma\" punti direttamente a Gogo o ad un suo symlink (non alla "
			  "cartella in cui si trova).";
		show_stop_alert("EncodeFailed", text.c_str());
		return;
	}
	entry.GetRef(&fGogoRef);
	fCurrentFile = 0;
	fTabView->fOptionsView->Options(&fOptions);
	fEncoding = true;

	// The progress window is another thread's: it is shown, moved and
	// hidden under its lock, taken after this window's.
	BRect frame = Frame();
	if (fProgressWindow->Lock()) {
		fProgressWindow->Show();
		fProgressWindow->MoveTo(frame.left + 50, frame.top + 50);
		fProgressWindow->Unlock();
	}

	be_roster->StartWatching(BMessenger(be_app), B_REQUEST_QUIT);
	EncodeNext();
}

void
PendrelWindow::_HideProgress()
{
	if (fProgressWindow->Lock()) {
		fProgressWindow->Hide();
		fProgressWindow->Unlock();
	}
}

void
PendrelWindow::_EndRun()
{
	be_roster->StopWatching(BMessenger(be_app));
	fEncoding = false;
	fCurrentFile = 0;
	_HideProgress();
}

void
PendrelWindow::EncodeNext()
{
	int32 count = fFilesList->CountItems();
	if (fCurrentFile >= count) {
		_EndRun();
		return;
	}

	BStringItem* item = static_cast<BStringItem*>(fFilesList->ItemAt(fCurrentFile));
	std::string path = item->Text();
	char number[32];
	snprintf(number, sizeof(number), "File %d di %d", int(fCurrentFile + 1), int(count));

	// The path is the last argument, byte for byte, however it is named.
	std::vector<std::string> arguments = fOptions;
	arguments.push_back(path);

	if (fProgressWindow->Lock()) {
		fProgressWindow->fFileName->SetText(path.c_str());
		fProgressWindow->fFileNumber->SetText(number);
		fProgressWindow->fSkipButton->SetEnabled(true);
		fProgressWindow->fStopButton->SetEnabled(true);
		fProgressWindow->Unlock();
	}

	if (MorvatLaunch(&fGogoRef, arguments, &fEncoderTeam) != B_OK) {
		show_stop_alert("LaunchFailed",
			"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si trovi "
			"dove dovrebbe essere e non sia in uso e riprovate.");
		_EndRun();
		return;
	}
	fCurrentFile++;
}

void
PendrelWindow::EncoderQuit(BMessage* notice)
{
	if (!fEncoding)
		return;
	// Only the encoder this run launched last moves the run on: the late
	// notice of one killed by a stop must not start a second encoder
	// beside the one of a new run.
	entry_ref ref;
	int32 team;
	if (notice->FindRef("be:ref", &ref) != B_OK || notice->FindInt32("be:team", &team) != B_OK)
		return;
	if (ref == fGogoRef && team == fEncoderTeam)
		EncodeNext();
}

void
PendrelWindow::SkipFile()
{
	if (!fEncoding)
		return;
	if (fProgressWindow->Lock()) {
		fProgressWindow->fSkipButton->SetEnabled(false);
		fProgressWindow->fStopButton->SetEnabled(false);
		fProgressWindow->Unlock();
	}
	kill_team(fEncoderTeam);
}

void
PendrelWindow::StopEncoding()
{
	if (!fEncoding)
		return;
	be_roster->StopWatching(BMessenger(be_app));
	kill_team(fEncoderTeam);
	fEncoding = false;
	fCurrentFile = 0;
	_HideProgress();
}
