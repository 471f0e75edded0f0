/*
 * Lays out the file list and its four buttons by hand, then sets where their messages go. The add
 * button reports to the page, which opens the add panel; files picked there come back as
 * B_REFS_RECEIVED and are handed on to the list. The list gets pointers to its three buttons and
 * to the encode button, which belongs to the caller. Targets wait for AllAttached(), since a view
 * can be a target only once it has a window.
 */
#include "window/FilesView.h"

#include "model/Settings.h"
#include "window/Commands.h"
#include "window/FilePanels.h"
#include "window/FilesList.h"

#include <Button.h>
#include <Entry.h>
#include <File.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Mime.h>
#include <NodeInfo.h>
#include <Path.h>
#include <ScrollView.h>
#include <Window.h>

#include <cstring>

namespace {

BButton*
make_button(BRect frame, const char* name, const char* label, uint32 code, uint32 resizingMode)
{
	BButton* button = new BButton(frame, name, label, new BMessage(code), resizingMode,
		B_WILL_DRAW | B_NAVIGABLE);
	button->ResizeToPreferred();
	return button;
}

}  // namespace

FilesView::FilesView(BRect frame, BButton* encodeButton, PendrelWindow* window,
	Settings* settings)
	:
	BView(frame, "File", B_FOLLOW_NONE, 0),
	fAddPanel(nullptr),
	fSettings(settings)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	const float R = Bounds().right;
	const float B = Bounds().bottom;
	const uint32 rightBottom = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
	const uint32 leftBottom = B_FOLLOW_LEFT | B_FOLLOW_BOTTOM;

	fRemoveButton = make_button(BRect(R - 74, B - 24, R, B), "RemoveFiles", "Rimuovi", kMsgRemoveFiles,
		rightBottom);
	fRemoveButton->SetEnabled(false);
	AddChild(fRemoveButton);

	fAddButton = make_button(BRect(R - 153, B - 24, R, B), "AddFiles", "Aggiungi...", kMsgAddFiles,
		rightBottom);
	AddChild(fAddButton);

	fMoveUpButton = make_button(BRect(-1, B - 24, R, B), "MoveUp", "Sposta su", kMsgMoveUp,
		leftBottom);
	fMoveUpButton->SetEnabled(false);
	AddChild(fMoveUpButton);

	// Read after ResizeToPreferred() has fitted the button to its label, so the gap of 5 pixels
	// holds for whatever font is set.
	const float upRight = fMoveUpButton->Frame().right;
	fMoveDownButton = make_button(BRect(upRight + 5, B - 24, R, B), "MoveDown", "Sposta giù",
		kMsgMoveDown, leftBottom);
	fMoveDownButton->SetEnabled(false);
	AddChild(fMoveDownButton);

	// The 16 pixels on the right leave room for the scroll bar and border that BScrollView puts
	// around the list; the bottom edge stays above the row of buttons, which starts at B - 24.
	fFilesList = new FilesList(BRect(2, 2, R - 16, B - 31), window, settings);
	fFilesList->fEncodeButton = encodeButton;
	fFilesList->fRemoveButton = fRemoveButton;
	fFilesList->fMoveUpButton = fMoveUpButton;
	fFilesList->fMoveDownButton = fMoveDownButton;

	// The scroll view takes the list as its child, so the list is attached with it and must not be
	// added again.
	fScrollView = new BScrollView("FilesScroll", fFilesList, B_FOLLOW_ALL_SIDES, B_WILL_DRAW,
		false, true, B_FANCY_BORDER);
	AddChild(fScrollView);
}

void
FilesView::AllAttached()
{
	BView::AllAttached();
	fAddButton->SetTarget(this);
	for (BButton* button : {fRemoveButton, fMoveUpButton, fMoveDownButton})
		button->SetTarget(fFilesList);
}

void
FilesView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgAddFiles:
			ShowAddPanel();
			break;
		case B_REFS_RECEIVED:
			fFilesList->AddRefs(message, true);
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void
FilesView::ShowAddPanel()
{
	if (fAddPanel == nullptr) {
		// A folder chosen there brings its sound files.
		fAddPanel = make_file_panel(B_OPEN_PANEL, B_FILE_NODE | B_DIRECTORY_NODE, true,
			nullptr, "Aggiungi file", BMessenger(this));
		fAddPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Aggiungi");
	}
	// Read at every showing, not when the panel is made, so a changed setting counts the next
	// time. A panel that stays open has already added its files, hence "Chiudi" instead of
	// "Annulla".
	bool stayOpen = fSettings->Switch(Settings::DONT_CLOSE_ON_ADD);
	fAddPanel->SetHideWhenDone(!stayOpen);
	fAddPanel->SetButtonLabel(B_CANCEL_BUTTON, stayOpen ? "Chiudi" : "Annulla");
	fAddPanel->Show();
}
