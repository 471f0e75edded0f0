#include "app/PendrelApp.h"

#include "model/ListMimeType.h"
#include "model/EncoderOutput.h"
#include "window/FilesList.h"
#include "window/Commands.h"
#include "window/PendrelWindow.h"

#include <AppDefs.h>
#include <FilePanel.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sched.h>

PendrelApp::PendrelApp()
	:
	BApplication(kPendrelSignature),
	fWindow(nullptr),
	fHasStartRef(false),
	fGogoLocation(new char[kGogoLocationSize]),
	fDontCloseOnAdd(false),
	fDontClearOnOpen(false),
	fSelfRegisterMIMEType(true),
	fParallelEncoders(1)
{
	fGogoLocation[0] = '\0';
	// Where every encoder finds the pipe of its progress lines: the
	// descriptor that each launch hands it there.
	char descriptor[16];
	snprintf(descriptor, sizeof(descriptor), "%d", EncoderOutput::kProgressDescriptor);
	setenv("GOGO_PROGRESS_FD", descriptor, 1);
}

PendrelApp::~PendrelApp()
{
	for (BFilePanel* panel : fPanels)
		delete panel;
	delete[] fGogoLocation;
}

int32
PendrelApp::UsableProcessors()
{
	cpu_set_t cpus;
	if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0)
		return 1;
	return std::max(1, CPU_COUNT(&cpus));
}

void
PendrelApp::AdoptPanel(BFilePanel* panel)
{
	fPanels.push_back(panel);
}

void
PendrelApp::ReadyToRun()
{
	ReadOptions();
	if (fSelfRegisterMIMEType)
		RegisterMIMEType(false);
	// A list handed over at start becomes the list; a sound file, read as
	// one, would give nothing or nonsense: such files join the list.
	bool startList = fHasStartRef && FilesList::IsListFile(&fStartRef);
	fWindow = new PendrelWindow(startList ? &fStartRef : nullptr);
	if (fHasStartRef && !startList)
		fWindow->RefsReceived(&fStartRefs);
	fWindow->Show();
}

void
PendrelApp::RefsReceived(BMessage* message)
{
	if (!IsLaunching()) {
		if (fWindow != nullptr)
			fWindow->RefsReceived(message);
		return;
	}
	// While launching the files wait for the window; a later message
	// replaces an earlier one.
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) == B_OK) {
		fStartRef = ref;
		fHasStartRef = true;
		fStartRefs = *message;
	}
}

void
PendrelApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SOME_APP_QUIT:
			if (fWindow != nullptr && fWindow->Lock()) {
				fWindow->EncoderQuit(message);
				fWindow->Unlock();
			}
			break;
		// The file panels have no target of their own: their replies
		// arrive here and are handed straight to the window.
		case kMsgGogoLocationChosen:
		case kMsgListToOpenChosen:
		case kMsgOutputFolderChosen:
		case kMsgListToSaveChosen:
			if (fWindow != nullptr)
				fWindow->MessageReceived(message);
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}
