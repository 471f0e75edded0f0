// The encode queue: runs the encoder once for every item of the file list,
// strictly one at a time and in list order, and moves on when the roster
// reports that the encoder it launched has quit. A file whose encoder
// fails is noted with the encoder's reason, and the run goes on; when the
// run ends by itself, the failures are told in one alert and their files
// are selected in the list.

#include "window/PendrelWindow.h"

#include "app/PendrelApp.h"
#include "window/StopAlert.h"
#include "model/EncoderOutput.h"
#include "window/KelvProgressWindow.h"
#include "model/MorvatLaunch.h"
#include "window/OptionsView.h"
#include "model/OutputNames.h"
#include "model/RunLog.h"
#include "model/RunNotice.h"
#include "window/FilesList.h"
#include "window/TabView.h"

#include <Alert.h>
#include <Button.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <StringView.h>

#include <algorithm>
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
	fRunParallel = std::max<int32>(1, pendrel_app()->fParallelEncoders);
	fEncoding = true;

	fProgressWindow->ShowAt(Frame().LeftTop() + BPoint(50, 50));
	be_roster->StartWatching(BMessenger(be_app), B_REQUEST_QUIT);
	EncodeNext();
}

void
PendrelWindow::_EndRun(run_end end)
{
	be_roster->StopWatching(BMessenger(be_app));
	// The files of the encoders still running (launched, their quit not
	// yet come) are those a stop ends. A run that ends otherwise with
	// encoders running (a launch refused) leaves them to finish, as the
	// program's quit does.
	for (const std::unique_ptr<RunningEncoder>& running : fRunning) {
		if (end == STOPPED) {
			kill_team(running->team);
			RunLog::Default().Record(RunLog::STOPPED, running->path, running->mp3);
		}
	}
	fRunning.clear();
	const int32 total = fCurrentFile;
	// The person is elsewhere when neither of the program's windows is in
	// front: the desktop tells them the run is over.
	const bool watched = IsActive() || fProgressWindow->IsFrontWindow();
	fEncoding = false;
	fCurrentFile = 0;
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
	fReport.SortByIndex();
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
	// Encoders start on the next files of the list, in list order, while
	// fewer run than the run may have at once; the run is over once none
	// runs and no file is left.
	while (int32(fRunning.size()) < fRunParallel) {
		int32 count = fFilesList->CountItems();
		if (fCurrentFile >= count)
			break;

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

		auto running = std::make_unique<RunningEncoder>();
		running->index = index;
		running->item = item;
		running->path = path;
		running->mp3 = mp3;
		running->serial = ++fLastSerial;
		// The progress window shows the first file of the list that is
		// still being encoded: this one, when no other runs.
		if (fRunning.empty())
			fProgressWindow->ShowFile(path.c_str(), index + 1, count, running->serial);

		// The path is the last argument, byte for byte, however it is named.
		std::vector<std::string> arguments = fOptions;
		arguments.push_back(path);
		running->output = std::make_unique<EncoderOutput>(BMessenger(fProgressWindow),
			running->serial, _RunShare(index, count));
		EncoderOutput* output = running->output.get();
		status_t status = MorvatLaunch(&fGogoRef, arguments,
			output->InitCheck() == B_OK ? output->ErrorWriteEnd() : -1,
			output->InitCheck() == B_OK ? output->ProgressWriteEnd() : -1, &running->team,
			&running->ref);
		output->Launched();
		if (status != B_OK) {
			show_stop_alert("LaunchFailed",
				"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si "
				"trovi dove dovrebbe essere e non sia in uso e riprovate.");
			fCurrentFile--;
			_EndRun(FINISHED);
			return;
		}
		fEncoderTeam = running->team;
		fRunning.push_back(std::move(running));
	}
	if (fRunning.empty())
		_EndRun(FINISHED);
}

void
PendrelWindow::EncoderQuit(BMessage* notice)
{
	if (!fEncoding)
		return;
	// Only an encoder of this run moves it on: the late notice of one
	// killed by a stop must not start a second encoder beside those of a
	// new run. Each is known by what its own launch returned, which holds
	// even when the encoder's location changes.
	entry_ref ref;
	int32 team;
	if (notice->FindRef("be:ref", &ref) != B_OK || notice->FindInt32("be:team", &team) != B_OK)
		return;
	auto found = std::find_if(fRunning.begin(), fRunning.end(),
		[&](const std::unique_ptr<RunningEncoder>& running) {
			return running->ref == ref && running->team == team;
		});
	if (found == fRunning.end())
		return;
	RunningEncoder& ended = **found;

	// Its error output is read only when it failed: a good encoder's is
	// not waited for.
	if (ended.skipping) {
		RunLog::Default().Record(RunLog::SKIPPED, ended.path, ended.mp3);
	} else if (RunReport::Failed(notice)) {
		std::string lastLine = ended.output->LastLine(kReasonWait);
		std::string reason = RunReport::ReasonFor(notice, lastLine, ended.path);
		fReport.Failed(ended.index, ended.item, ended.path, reason);
		RunLog::Default().Record(RunLog::FAILED, ended.path, ended.mp3, reason);
	} else {
		RunLog::Default().Record(RunLog::ENCODED, ended.path, ended.mp3);
	}
	const bool wasShown = found == fRunning.begin();
	fRunning.erase(found);
	// The file shown has ended: the next one of the list still being
	// encoded takes its place.
	if (wasShown && !fRunning.empty()) {
		const RunningEncoder& next = *fRunning.front();
		fProgressWindow->ShowFile(next.path.c_str(), next.index + 1, fFilesList->CountItems(),
			next.serial);
	}
	EncodeNext();
}

void
PendrelWindow::SkipFile()
{
	if (!fEncoding || fRunning.empty())
		return;
	fProgressWindow->SetButtonsEnabled(false);
	// The file shown is the one skipped; what its encoder's end then says
	// is the skip, not a failure.
	RunningEncoder& shown = *fRunning.front();
	shown.skipping = true;
	kill_team(shown.team);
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
