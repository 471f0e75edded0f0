/*
 * Builds the page's controls from the stored settings and writes each change back as it happens.
 * The constructor stacks the controls downwards, placing each row from the frame of the one above,
 * and fills in the stored values. Once the page is in a window, AllAttached() points the controls
 * at their receivers, and MessageReceived() then passes each new value to the shared Settings
 * object. A path picked in the file panel goes into the text field first, whose own change message
 * stores it.
 */
#include "window/ProgramView.h"

#include "model/Settings.h"
#include "window/Commands.h"
#include "window/FilePanels.h"

#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <TextControl.h>
#include <Window.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

const uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;

BCheckBox*
make_check_box(float top, const char* name, const char* label, uint32 code, bool value)
{
	BCheckBox* box = new BCheckBox(BRect(0, top, 20, top + 20), name, label, new BMessage(code),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	// The width of 20 is only a start: this fits the box to its label and font, so the next row
	// must be placed from Frame() afterwards.
	box->ResizeToPreferred();
	// SetValue() sends no message, so showing the stored value does not write it back.
	box->SetValue(value ? B_CONTROL_ON : B_CONTROL_OFF);
	return box;
}

BButton*
make_mime_button(float left, float top, const char* name, const char* label, uint32 code)
{
	BButton* button = new BButton(BRect(left, top, left + 75, top + 24), name, label,
		new BMessage(code), B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	button->ResizeToPreferred();
	return button;
}

} // namespace

ProgramView::ProgramView(BRect frame, Settings* settings)
	:
	BView(frame, "Opzioni del programma", B_FOLLOW_NONE, 0),
	fLocationPanel(nullptr),
	fSettings(settings)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	const float R = Bounds().right;

	fBrowseButton = new BButton(BRect(R - 74, 0, R, 24), "SetGogoLocation", "Sfoglia...",
		new BMessage(kMsgBrowseGogoLocation), B_FOLLOW_RIGHT | B_FOLLOW_TOP, kControlFlags);
	fBrowseButton->ResizeToPreferred();
	// As high as the field beside it.
	fBrowseButton->ResizeTo(fBrowseButton->Bounds().Width(), 21);
	AddChild(fBrowseButton);

	fGogoLocation = new BTextControl(BRect(0, 1, R, 2), "GogoLocation", "Posizione di Gogo:", "",
		nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, kControlFlags);
	fGogoLocation->SetModificationMessage(new BMessage(kMsgGogoLocationEdited));
	// The starting frame is one pixel high, so the height comes from here; the width is set again
	// below.
	fGogoLocation->ResizeToPreferred();
	fGogoLocation->SetDivider(115);
	// Its right edge 5 pixels left of the browse button.
	fGogoLocation->ResizeTo(R - 79, fGogoLocation->Bounds().Height());
	BTextView* text = fGogoLocation->TextView();
	text->ResizeTo(R - 203, text->Bounds().Height());
	// The limit counts bytes, not characters: in UTF-8 an accented letter such as è takes two.
	text->SetMaxBytes(Settings::kGogoLocationSize);
	AddChild(fGogoLocation);

	fDontCloseOnAdd = make_check_box(fGogoLocation->Frame().bottom + 5, "DontCloseOnAdd",
		"Non chiudere la finestra \"Aggiungi file\" quando si aggiunge un file", kMsgDontCloseOnAdd,
		settings->Switch(Settings::DONT_CLOSE_ON_ADD));
	AddChild(fDontCloseOnAdd);
	fDontClearOnOpen = make_check_box(fDontCloseOnAdd->Frame().bottom + 5, "DontClearOnOpen",
		"Non cancellare la lista attuale quando se ne apre un'altra", kMsgDontClearOnOpen,
		settings->Switch(Settings::DONT_CLEAR_ON_OPEN));
	AddChild(fDontClearOnOpen);
	fSelfRegisterMIMEType = make_check_box(fDontClearOnOpen->Frame().bottom + 5,
		"SelfRegisterMIMEType", "Auto installa tipo MIME all'avvio", kMsgSelfRegisterMimeType,
		settings->Switch(Settings::SELF_REGISTER_MIME_TYPE));
	AddChild(fSelfRegisterMIMEType);

	const float buttonsTop = fSelfRegisterMIMEType->Frame().bottom + 5;
	BButton* install = make_mime_button(19, buttonsTop, "RegisterMIMETypeNow",
		"Installa tipo MIME ora", kMsgInstallMimeType);
	AddChild(install);
	fInstallButton = install;
	// Placed from the install button's right edge after its resizing, so a larger font moves this
	// one along.
	fDeleteButton = make_mime_button(install->Frame().right + 4, buttonsTop,
		"UnregisterMIMETypeNow", "Cancella tipo MIME ora", kMsgDeleteMimeType);
	AddChild(fDeleteButton);

	// How many encoders a run keeps going at once, up to the processors
	// the program may use; 1 is the old rule, one file after the other.
	BMenu* counts = new BMenu("ParallelCount", B_ITEMS_IN_COLUMN);
	for (int32 count = 1; count <= Settings::UsableProcessors(); count++) {
		BMessage* chosen = new BMessage(kMsgParallelEncoders);
		chosen->AddInt32("count", count);
		BMenuItem* item = new BMenuItem(std::to_string(count).c_str(), chosen);
		// With four usable processors and a setting of 2, the menu holds 1 to 4 and the second
		// item is marked.
		item->SetMarked(count == settings->Number(Settings::PARALLEL_ENCODERS));
		counts->AddItem(item);
	}
	counts->SetRadioMode(true);
	counts->SetLabelFromMarked(true);
	const float fieldTop = install->Frame().bottom + 5;
	const char* label = "Codifiche contemporanee:";
	fParallelEncoders = new BMenuField(BRect(0, fieldTop, R, fieldTop + 20), "ParallelEncoders",
		label, counts, B_FOLLOW_LEFT | B_FOLLOW_TOP, kControlFlags);
	// The divider first, as on the options page: the box's width counts
	// from it.
	fParallelEncoders->SetDivider(std::ceil(be_plain_font->StringWidth(label)) + 8);
	fParallelEncoders->ResizeToPreferred();
	AddChild(fParallelEncoders);

	// Not yet in a window, so the field reports no change: the setting
	// holds this text already.
	fGogoLocation->SetText(settings->Text(Settings::GOGO_LOCATION).c_str());
}

// The targets are set here and not in the constructor because a handler outside a window has no
// looper to receive messages. A control left without a target would send to the window instead of
// the page.
void
ProgramView::AllAttached()
{
	BView::AllAttached();
	for (BControl* control : {static_cast<BControl*>(fBrowseButton),
			 static_cast<BControl*>(fGogoLocation), static_cast<BControl*>(fDontCloseOnAdd),
			 static_cast<BControl*>(fDontClearOnOpen),
			 static_cast<BControl*>(fSelfRegisterMIMEType)})
		control->SetTarget(this);
	// Each menu item sends its own message, so the items are targeted, not the field.
	fParallelEncoders->Menu()->SetTargetForItems(this);
	// Installing and removing the type are the application's.
	fInstallButton->SetTarget(be_app_messenger);
	fDeleteButton->SetTarget(be_app_messenger);
}

void
ProgramView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgBrowseGogoLocation:
			if (fLocationPanel == nullptr) {
				// Files and links can be chosen, folders cannot.
				BMessage reply(kMsgGogoLocationChosen);
				// Made on the first press and kept; later presses only show it again. The page is
				// in a window by now, so its messenger has a looper to take the reply.
				fLocationPanel = make_file_panel(B_OPEN_PANEL, B_FILE_NODE | B_SYMLINK_NODE,
					false, &reply, "Posizione di Gogo", BMessenger(this));
				fLocationPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Seleziona");
			}
			fLocationPanel->Show();
			break;
		case kMsgGogoLocationChosen:
			_LocationChosen(message);
			break;
		// Comes for typing and for a path set by _LocationChosen() alike.
		case kMsgGogoLocationEdited:
			fSettings->SetText(Settings::GOGO_LOCATION, fGogoLocation->Text());
			break;
		case kMsgParallelEncoders:
		{
			int32 count;
			// A message without a count, or with one below 1, leaves the setting as it was.
			if (message->FindInt32("count", &count) == B_OK && count >= 1)
				fSettings->SetNumber(Settings::PARALLEL_ENCODERS, count);
			break;
		}
		// The box has already switched when its message arrives, so its value is the new one.
		case kMsgDontCloseOnAdd:
			fSettings->SetSwitch(Settings::DONT_CLOSE_ON_ADD,
				fDontCloseOnAdd->Value() == B_CONTROL_ON);
			break;
		case kMsgDontClearOnOpen:
			fSettings->SetSwitch(Settings::DONT_CLEAR_ON_OPEN,
				fDontClearOnOpen->Value() == B_CONTROL_ON);
			break;
		case kMsgSelfRegisterMimeType:
			fSettings->SetSwitch(Settings::SELF_REGISTER_MIME_TYPE,
				fSelfRegisterMIMEType->Value() == B_CONTROL_ON);
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void
ProgramView::_LocationChosen(BMessage* reply)
{
	entry_ref ref;
	// Only the first entry is read; a reply without one leaves the field alone.
	if (reply->FindRef("refs", 0, &ref) != B_OK)
		return;
	// A chosen link gives its own path: the encoder is run through it.
	BEntry entry(&ref, false);
	BPath path;
	// If no path can be had, the field and the setting stay as they were.
	if (entry.GetPath(&path) == B_OK)
		fGogoLocation->SetText(path.Path());
}
