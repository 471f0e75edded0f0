#include "app/PendrelApp.h"

#include "app/Readme.h"
#include "model/EncodeRun.h"
#include "model/EncoderOutput.h"
#include "model/ListFile.h"
#include "model/ListMimeType.h"
#include "model/RunLog.h"
#include "window/Commands.h"
#include "window/FilePanels.h"
#include "window/FilesList.h"
#include "window/PendrelWindow.h"

#include <AppDefs.h>
#include <Roster.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Where every encoder finds the pipe of its progress lines, named before
// the application is made: its threads read the environment from their
// first moment.
const char*
signature_with_progress_descriptor()
{
	EncoderOutput::NameProgressDescriptor();
	return kPendrelSignature;
}

}	// namespace

PendrelApp::PendrelApp()
	:
	BApplication(signature_with_progress_descriptor()),
	fWindow(nullptr),
	fHasStartRef(false),
	fDisplayLost(false)
{
}

PendrelApp::~PendrelApp()
{
	// The way out the application's loop took, seen to its end where no
	// one asked for the status.
	Finish();
	delete_file_panels();
}

void
PendrelApp::ReadOptions()
{
	app_info info;
	if (GetAppInfo(&info) == B_OK)
		fSettings.Read(info.ref);
}

void
PendrelApp::WriteOptions()
{
	app_info info;
	if (GetAppInfo(&info) == B_OK)
		fSettings.Write(info.ref);
}

void
PendrelApp::ReadyToRun()
{
	ReadOptions();
	if (fSettings.Switch(Settings::SELF_REGISTER_MIME_TYPE))
		RegisterMIMEType(false);
	// A list handed over at start becomes the list; a sound file, read as
	// one, would give nothing or nonsense: such files join the list.
	bool startList = fHasStartRef && is_list_file(&fStartRef);
	fWindow = new PendrelWindow(startList ? &fStartRef : nullptr, &fSettings);
	BMessage handed = fHasStartRef && !startList ? fStartRefs : BMessage(B_REFS_RECEIVED);
	for (const std::string& path : fMissingAtStart)
		handed.AddString(FilesList::kMissingField, path.c_str());
	if ((fHasStartRef && !startList) || !fMissingAtStart.empty())
		fWindow->PostMessage(&handed);
	fWindow->Show();
}

void
PendrelApp::RefsReceived(BMessage* message)
{
	if (!IsLaunching()) {
		// The window takes them on its own thread, under its own lock.
		if (fWindow != nullptr)
			fWindow->PostMessage(message);
		return;
	}
	// While launching the files wait for the window; a later message
	// replaces an earlier one.
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) == B_OK) {
		fStartRef = ref;
		fHasStartRef = true;
		fStartRefs = *message;
		fStartRefs.what = B_REFS_RECEIVED;
	}
}

bool
PendrelApp::QuitRequested()
{
	BMessage* request = CurrentMessage();
	bool lost = false;
	if (request != nullptr && request->FindBool(B_KIT_DISPLAY_LOST_FIELD, &lost) != B_OK)
		lost = false;
	// Nobody can see or stop a run any more: it starts no file from now on,
	// before the windows are asked.
	if (lost)
		EncodeRun::StopStarting();
	if (!BApplication::QuitRequested())
		return false;
	fDisplayLost = fDisplayLost || lost;
	// From now on no file starts: a run that goes on ends as the way out
	// says before the loop does.
	EncodeRun::ProgramEnds(fDisplayLost);
	return true;
}

int
PendrelApp::Finish()
{
	// Once: the destructor finds the run seen to its end already.
	EncodeRun::ProgramEnds(fDisplayLost);
	RunLog::Default().Flush();
	return fDisplayLost ? 1 : 0;
}

void
PendrelApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgReadme:
			open_readme();
			break;
		case kMsgInstallMimeType:
			RegisterMIMEType(true);
			break;
		case kMsgDeleteMimeType:
			UnregisterMIMEType();
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}
