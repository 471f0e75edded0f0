#include "window/PendrelWindow.h"

#include "app/PendrelApp.h"
#include "app/Readme.h"
#include "model/EncoderOutput.h"
#include "window/KelvProgressWindow.h"
#include "window/OptionsView.h"
#include "model/OutputNames.h"
#include "window/FilesList.h"
#include "window/FilesView.h"
#include "window/Commands.h"
#include "window/ProgramView.h"
#include "window/TabView.h"

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>
#include <TextControl.h>

#include <string>

namespace {

BMenuItem*
make_item(const char* label, uint32 code, char shortcut = 0)
{
	return new BMenuItem(label, new BMessage(code), shortcut);
}

// The path of the first "refs" entry, links followed; false when the
// message holds none or its path cannot be had.
bool
first_ref_path(BMessage* message, BPath* path)
{
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return false;
	BEntry entry(&ref, true);
	return entry.GetPath(path) == B_OK;
}

}  // namespace

PendrelWindow::PendrelWindow(const entry_ref* startFile)
	:
	BWindow(BRect(100, 100, 540, 380), "Pendrel 1.2", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fCurrentFile(0),
	fEncoderTeam(-1),
	fEncoding(false),
	fRunParallel(1),
	fLastSerial(0),
	fRunStart(0),
	fRunBytesTotal(0),
	fRunBytesCounted(0),
	fRunBytesBefore(0)
{
	fProgressWindow = new KelvProgressWindow(this);
	fProgressWindow->Run();

	fMenuBar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);

	BMenu* list = new BMenu("Lista", B_ITEMS_IN_COLUMN);
	list->AddItem(make_item("Nuova", kMsgNewList, 'N'));
	list->AddItem(make_item("Salva...", kMsgSaveList, 'S'));
	list->AddItem(make_item("Apri...", kMsgOpenList, 'O'));
	list->AddSeparatorItem();
	list->AddItem(make_item("Esci", kMsgQuit, 'Q'));
	fMenuBar->AddItem(list);

	BMenu* help = new BMenu("?", B_ITEMS_IN_COLUMN);
	help->AddItem(make_item("Leggimi", kMsgReadme));
	help->AddSeparatorItem();
	BMenuItem* about = make_item("Informazioni su...", B_ABOUT_REQUESTED);
	about->SetTarget(be_app);
	help->AddItem(about);
	fMenuBar->AddItem(help);
	AddChild(fMenuBar);

	BRect backFrame = Bounds();
	backFrame.top = fMenuBar->Frame().bottom + 1;
	fBackView = new BView(backFrame, "BackView", B_FOLLOW_ALL_SIDES, 0);
	fBackView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fBackView);

	const float R = fBackView->Bounds().right;
	const float B = fBackView->Bounds().bottom;
	const uint32 follow = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;

	BRect closeFrame(1, 1, 75, 25);
	closeFrame.OffsetBy(R - 74 - 6, B - 24 - 6);
	fCloseButton = new BButton(closeFrame, "CloseButton", "Esci", new BMessage(kMsgQuit), follow,
		flags);
	fCloseButton->ResizeToPreferred();
	fBackView->AddChild(fCloseButton);

	const float closeWidth = fCloseButton->Bounds().Width();
	BRect encodeFrame(1, 1, 75, 25);
	encodeFrame.OffsetBy(R - 74 - closeWidth - 10, B - 24 - 6);
	fEncodeButton = new BButton(encodeFrame, "EncodeButton", "Codifica!", new BMessage(kMsgEncode),
		follow, flags);
	fEncodeButton->ResizeToPreferred();
	fEncodeButton->SetEnabled(false);
	fBackView->AddChild(fEncodeButton);

	BRect tabFrame = fBackView->Bounds();
	tabFrame.InsetBy(5, 5);
	tabFrame.bottom -= 29;
	fTabView = new TabView(tabFrame, fEncodeButton, this);
	fBackView->AddChild(fTabView);
	fTabView->SetTabWidth(B_WIDTH_FROM_WIDEST);

	fFilesList = fTabView->fFilesView->fFilesList;

	if (startFile != nullptr) {
		BEntry entry(startFile, true);
		BPath path;
		if (entry.GetPath(&path) == B_OK)
			fFilesList->Open(path.Path());
	}
}

// Out of line: the run's members are of classes this file knows.
PendrelWindow::~PendrelWindow() = default;

bool
PendrelWindow::QuitRequested()
{
	pendrel_app()->WriteOptions();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void
PendrelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgAddFiles:
			fTabView->fFilesView->ShowAddPanel();
			break;
		case kMsgQuit:
			be_app->PostMessage(B_QUIT_REQUESTED);
			break;
		case kMsgEncode:
			StartEncoding();
			break;
		case kMsgSkipFile:
			SkipFile();
			break;
		case kMsgStopEncoding:
			StopEncoding();
			break;
		case kMsgNewList:
			fFilesList->Clear();
			break;
		case kMsgSaveList:
			fFilesList->ShowSave();
			break;
		case kMsgOpenList:
			fFilesList->ShowOpen();
			break;
		case kMsgRemoveFiles:
			fFilesList->RemoveFiles();
			break;
		case kMsgMoveUp:
			fFilesList->MoveUp();
			break;
		case kMsgMoveDown:
			fFilesList->MoveDown();
			break;
		case kMsgBrowseOutputFolder:
			fTabView->fOptionsView->fDirPanel->Show();
			break;
		case kMsgOutputFolderChosen:
			_OutputFolderChosen(message);
			break;
		case kMsgListToSaveChosen:
			_SaveListChosen(message);
			break;
		case kMsgListToOpenChosen:
			_OpenListChosen(message);
			break;
		case kMsgBrowseGogoLocation:
			fTabView->fProgramView->ShowLocationPanel();
			break;
		case kMsgGogoLocationChosen:
			fTabView->fProgramView->LocationChosen(message);
			break;
		case kMsgGogoLocationEdited:
			fTabView->fProgramView->LocationEdited();
			break;
		case kMsgParallelEncoders:
			fTabView->fProgramView->ParallelChosen(message);
			break;
		case kMsgDontCloseOnAdd:
		case kMsgDontClearOnOpen:
		case kMsgSelfRegisterMimeType:
			fTabView->fProgramView->SwitchChanged(message->what);
			break;
		case kMsgReadme:
			open_readme();
			break;
		case kMsgInstallMimeType:
			pendrel_app()->RegisterMIMEType(true);
			break;
		case kMsgDeleteMimeType:
			pendrel_app()->UnregisterMIMEType();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void
PendrelWindow::_OutputFolderChosen(BMessage* message)
{
	BPath path;
	if (!first_ref_path(message, &path))
		return;
	// The reply is handled on the application's thread.
	if (Lock()) {
		fTabView->fOptionsView->fOutputDir->SetText(path.Path());
		Unlock();
	}
}

void
PendrelWindow::_SaveListChosen(BMessage* message)
{
	entry_ref directory;
	const char* name;
	if (message->FindRef("directory", &directory) != B_OK
		|| message->FindString("name", &name) != B_OK)
		return;
	BEntry folder(&directory, true);
	BPath path;
	if (folder.GetPath(&path) != B_OK)
		return;
	BPath list(path.Path(), name);
	fFilesList->Save(list.InitCheck() == B_OK ? list.Path() : "");
}

void
PendrelWindow::_OpenListChosen(BMessage* message)
{
	BPath path;
	if (first_ref_path(message, &path))
		fFilesList->Open(path.Path());
}
