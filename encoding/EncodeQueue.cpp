// The encode queue: runs the encoder once for every item of the file list,
// strictly one at a time and in list order, and moves on when the roster
// reports that the encoder it launched has quit. A file whose encoder
// fails is noted with the encoder's reason, and the run goes on; when the
// run ends by itself, the failures are told in one alert and their files
// are selected in the list.

#include "window/PendrelWindow.h"

#include "app/PendrelApp.h"
#include "app/StopAlert.h"
#include "encoding/EncoderOutput.h"
#include "encoding/KelvProgressWindow.h"
#include "encoding/MorvatLaunch.h"
#include "encoding/OptionsView.h"
#include "encoding/OutputNames.h"
#include "encoding/RunLog.h"
#include "encoding/RunNotice.h"
#include "filelist/FilesList.h"
#include "window/TabView.h"

#include <Alert.h>
#include <Button.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <StringView.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

namespace {

// How long the reason of an encoder that has ended may take to arrive: its
// error output ends with it, unless a child of its own still holds it.
const bigtime_t kReasonWait = 500000;

// Two files of the list would make one MP3: the run does not start. The
// user is told which, and how to go on; both are selected.
void
show_shared_output(const std::string& first, const std::string& second,
	const std::string& mp3)
{
	std::string text = "Due file della lista diventerebbero lo stesso MP3, e il secondo "
		"sostituirebbe il primo:\n\n" + first + "\n" + second + "\n\n→ " + mp3
		+ "\n\nScegliete un'altra cartella di destinazione in \"Opzioni di Gogo\" o "
		  "togliete uno dei due file dalla lista.";
	BAlert* alert = new BAlert("SameOutputFile", text.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}

// A file's bytes, for the estimate of the time a run still needs; what
// cannot be looked at counts as nothing.
off_t
file_bytes(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

}  // namespace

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

	OptionsView* options = fTabView->fOptionsView;
	auto names = std::make_unique<OutputNames>(options->OutputFolder());
	std::vector<std::string> inputs;
	inputs.reserve(fFilesList->CountItems());
	for (int32 i = 0; i < fFilesList->CountItems(); i++)
		inputs.push_back(fFilesList->PathAt(i));
	OutputNames::Clash clash;
	if (names->FindClash(inputs, &clash)) {
		fFilesList->SelectOnly({clash.first, clash.second});
		show_shared_output(inputs[clash.first], inputs[clash.second], clash.mp3);
		return;
	}

	entry.GetRef(&fGogoRef);
	fCurrentFile = 0;
	options->Options(&fOptions);
	fOutputNames = std::move(names);
	fRunMp3s.clear();
	fReport.Reset();
	fRunStart = system_time();
	fRunBytes.clear();
	fRunBytesTotal = 0;
	fRunBytesCounted = 0;
	fRunBytesBefore = 0;
	fEncoding = true;

	fProgressWindow->ShowAt(Frame().LeftTop() + BPoint(50, 50));
	be_roster->StartWatching(BMessenger(be_app), B_REQUEST_QUIT);
	EncodeNext();
}

void
PendrelWindow::_EndRun(run_end end)
{
	be_roster->StopWatching(BMessenger(be_app));
	// The file of an encoder still running (launched, its quit not yet
	// come) is the one a stop ends.
	if (end == STOPPED && fEncoderOutput != nullptr) {
		kill_team(fEncoderTeam);
		RunLog::Default().Record(RunLog::STOPPED, fCurrentPath, fCurrentMp3);
	}
	const int32 total = fCurrentFile;
	// The person is elsewhere when neither of the program's windows is in
	// front: the desktop tells them the run is over.
	const bool watched = IsActive() || fProgressWindow->IsFrontWindow();
	fEncoding = false;
	fCurrentFile = 0;
	fEncoderOutput.reset();
	fOutputNames.reset();
	fRunMp3s.clear();
	fRunBytes.clear();
	fProgressWindow->HideWindow();
	if (end == FINISHED && !watched)
		notify_run_end(total, int32(fReport.Failures().size()));
	if (end == STOPPED || fReport.Failures().empty())
		return;

	// The failed files, selected, are what the user looks at next: to
	// remove them, or to try them again.
	std::vector<int32> failed;
	for (const RunReport::FailedFile& file : fReport.Failures()) {
		// Files only join the list during a run, at its end; a list opened
		// into it replaces its items.
		if (fFilesList->ItemAt(file.index) == file.item)
			failed.push_back(file.index);
	}
	fTabView->Select(0);
	fFilesList->SelectOnly(failed);
	// Not waited for: this may run on the application's thread with this
	// window locked, and neither should stand still while the user reads.
	BAlert* alert = new BAlert("FilesFailed", fReport.Text(total).c_str(), "OK", nullptr,
		nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	alert->Go(nullptr);
}

void
PendrelWindow::EncodeNext()
{
	for (;;) {
		int32 count = fFilesList->CountItems();
		if (fCurrentFile >= count) {
			_EndRun(FINISHED);
			return;
		}

		const int32 index = fCurrentFile;
		BListItem* item = fFilesList->ItemAt(index);
		std::string path = fFilesList->PathAt(index);
		fCurrentFile++;

		// A file that joined the run late may make an MP3 that this run
		// wrote already; it is not encoded over it.
		std::string mp3 = fOutputNames->Mp3For(path);
		if (!fRunMp3s.insert(mp3).second) {
			std::string reason
				= "darebbe lo stesso MP3 di un altro file di questa codifica (" + mp3 + ")";
			fReport.Failed(index, item, path, reason);
			RunLog::Default().Record(RunLog::FAILED, path, mp3, reason);
			continue;
		}

		// The path is the last argument, byte for byte, however it is named.
		std::vector<std::string> arguments = fOptions;
		arguments.push_back(path);
		int32 serial = fProgressWindow->ShowFile(path.c_str(), fCurrentFile, count);

		auto output = std::make_unique<EncoderOutput>(BMessenger(fProgressWindow), serial,
			_RunShare(index, count));
		status_t status = MorvatLaunch(&fGogoRef, arguments,
			output->InitCheck() == B_OK ? output->ErrorWriteEnd() : -1,
			output->InitCheck() == B_OK ? output->ProgressWriteEnd() : -1, &fEncoderTeam,
			&fEncoderRef);
		output->Launched();
		if (status != B_OK) {
			show_stop_alert("LaunchFailed",
				"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si "
				"trovi dove dovrebbe essere e non sia in uso e riprovate.");
			fCurrentFile--;
			_EndRun(FINISHED);
			return;
		}
		fEncoderOutput = std::move(output);
		fCurrentIndex = index;
		fCurrentItem = item;
		fCurrentPath = path;
		fCurrentMp3 = mp3;
		fSkipping = false;
		return;
	}
}

void
PendrelWindow::EncoderQuit(BMessage* notice)
{
	if (!fEncoding)
		return;
	// Only the encoder this run launched last moves the run on: the late
	// notice of one killed by a stop must not start a second encoder
	// beside the one of a new run. It is known by what its own launch
	// returned, which holds even when the encoder's location changes.
	entry_ref ref;
	int32 team;
	if (notice->FindRef("be:ref", &ref) != B_OK || notice->FindInt32("be:team", &team) != B_OK)
		return;
	if (ref != fEncoderRef || team != fEncoderTeam)
		return;

	// Its error output is read only when it failed: a good encoder's is
	// not waited for.
	if (fSkipping) {
		RunLog::Default().Record(RunLog::SKIPPED, fCurrentPath, fCurrentMp3);
	} else if (RunReport::Failed(notice)) {
		std::string lastLine;
		if (fEncoderOutput != nullptr)
			lastLine = fEncoderOutput->LastLine(kReasonWait);
		std::string reason = RunReport::ReasonFor(notice, lastLine, fCurrentPath);
		fReport.Failed(fCurrentIndex, fCurrentItem, fCurrentPath, reason);
		RunLog::Default().Record(RunLog::FAILED, fCurrentPath, fCurrentMp3, reason);
	} else {
		RunLog::Default().Record(RunLog::ENCODED, fCurrentPath, fCurrentMp3);
	}
	fEncoderOutput.reset();
	EncodeNext();
}

void
PendrelWindow::SkipFile()
{
	if (!fEncoding)
		return;
	fProgressWindow->SetButtonsEnabled(false);
	// What the encoder's end then says is the skip, not a failure.
	fSkipping = true;
	kill_team(fEncoderTeam);
}

void
PendrelWindow::StopEncoding()
{
	if (fEncoding)
		_EndRun(STOPPED);
}

RunShare
PendrelWindow::_RunShare(int32 index, int32 count)
{
	// Each file is looked at once a run: those of the list at the first
	// file, those that joined the run when they are reached. A list opened
	// into the run replaced its files: they are looked at again.
	if (int32(fRunBytes.size()) > count) {
		fRunBytes.clear();
		fRunBytesTotal = 0;
		fRunBytesCounted = 0;
		fRunBytesBefore = 0;
	}
	while (int32(fRunBytes.size()) < count) {
		off_t bytes = file_bytes(fFilesList->PathAt(int32(fRunBytes.size())));
		fRunBytes.push_back(bytes);
		fRunBytesTotal += bytes;
	}
	while (fRunBytesCounted < index)
		fRunBytesBefore += fRunBytes[fRunBytesCounted++];
	return RunShare{fRunStart, fRunBytesBefore, fRunBytes[index], fRunBytesTotal};
}
