#include "window/ProgramView.h"

#include "window/FilePanels.h"
#include "app/PendrelApp.h"
#include "window/Commands.h"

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
	box->ResizeToPreferred();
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

// The length of text cut to at most max bytes, never inside a UTF-8
// character, so that the setting never ends in half a character.
size_t
whole_characters(const char* text, size_t max)
{
	size_t length = strnlen(text, max + 1);
	if (length <= max)
		return length;
	length = max;
	while (length > 0 && (uint8(text[length]) & 0xC0) == 0x80)
		length--;
	return length;
}

} // namespace

ProgramView::ProgramView(BRect frame)
	:
	BView(frame, "Opzioni del programma", B_FOLLOW_NONE, 0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	PendrelApp* app = pendrel_app();

	// Files and links can be chosen, folders cannot.
	BMessage reply(kMsgGogoLocationChosen);
	fLocationPanel = make_file_panel(B_OPEN_PANEL, B_FILE_NODE | B_SYMLINK_NODE, false, &reply,
		"Posizione di Gogo");
	fLocationPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Seleziona");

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
	fGogoLocation->ResizeToPreferred();
	fGogoLocation->SetDivider(115);
	// Its right edge 5 pixels left of the browse button.
	fGogoLocation->ResizeTo(R - 79, fGogoLocation->Bounds().Height());
	BTextView* text = fGogoLocation->TextView();
	text->ResizeTo(R - 203, text->Bounds().Height());
	text->SetMaxBytes(PendrelApp::kGogoLocationSize);
	AddChild(fGogoLocation);

	fDontCloseOnAdd = make_check_box(fGogoLocation->Frame().bottom + 5, "DontCloseOnAdd",
		"Non chiudere la finestra \"Aggiungi file\" quando si aggiunge un file", kMsgDontCloseOnAdd,
		app->fDontCloseOnAdd);
	AddChild(fDontCloseOnAdd);
	fDontClearOnOpen = make_check_box(fDontCloseOnAdd->Frame().bottom + 5, "DontClearOnOpen",
		"Non cancellare la lista attuale quando se ne apre un'altra", kMsgDontClearOnOpen,
		app->fDontClearOnOpen);
	AddChild(fDontClearOnOpen);
	fSelfRegisterMIMEType = make_check_box(fDontClearOnOpen->Frame().bottom + 5,
		"SelfRegisterMIMEType", "Auto installa tipo MIME all'avvio", kMsgSelfRegisterMimeType,
		app->fSelfRegisterMIMEType);
	AddChild(fSelfRegisterMIMEType);

	const float buttonsTop = fSelfRegisterMIMEType->Frame().bottom + 5;
	BButton* install = make_mime_button(19, buttonsTop, "RegisterMIMETypeNow",
		"Installa tipo MIME ora", kMsgInstallMimeType);
	AddChild(install);
	AddChild(make_mime_button(install->Frame().right + 4, buttonsTop, "UnregisterMIMETypeNow",
		"Cancella tipo MIME ora", kMsgDeleteMimeType));

	// How many encoders a run keeps going at once, up to the processors
	// the program may use; 1 is the old rule, one file after the other.
	BMenu* counts = new BMenu("ParallelCount", B_ITEMS_IN_COLUMN);
	for (int32 count = 1; count <= PendrelApp::UsableProcessors(); count++) {
		BMessage* chosen = new BMessage(kMsgParallelEncoders);
		chosen->AddInt32("count", count);
		BMenuItem* item = new BMenuItem(std::to_string(count).c_str(), chosen);
		item->SetMarked(count == app->fParallelEncoders);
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
	fGogoLocation->SetText(app->fGogoLocation);
}

void
ProgramView::ShowLocationPanel()
{
	fLocationPanel->Show();
}

void
ProgramView::LocationChosen(BMessage* reply)
{
	entry_ref ref;
	if (reply->FindRef("refs", 0, &ref) != B_OK)
		return;
	// A chosen link gives its own path: the encoder is run through it.
	BEntry entry(&ref, false);
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return;
	BWindow* window = Window();
	if (window != nullptr && window->Lock()) {
		fGogoLocation->SetText(path.Path());
		window->Unlock();
	}
}

void
ProgramView::LocationEdited()
{
	const char* text = fGogoLocation->Text();
	size_t length = whole_characters(text, PendrelApp::kGogoLocationSize - 1);
	char* setting = pendrel_app()->fGogoLocation;
	memcpy(setting, text, length);
	setting[length] = '\0';
}

void
ProgramView::ParallelChosen(BMessage* message)
{
	int32 count;
	if (message->FindInt32("count", &count) == B_OK && count >= 1)
		pendrel_app()->fParallelEncoders = count;
}

void
ProgramView::SwitchChanged(uint32 code)
{
	PendrelApp* app = pendrel_app();
	switch (code) {
		case kMsgDontCloseOnAdd:
			app->fDontCloseOnAdd = fDontCloseOnAdd->Value() == B_CONTROL_ON;
			break;
		case kMsgDontClearOnOpen:
			app->fDontClearOnOpen = fDontClearOnOpen->Value() == B_CONTROL_ON;
			break;
		case kMsgSelfRegisterMimeType:
			app->fSelfRegisterMIMEType = fSelfRegisterMIMEType->Value() == B_CONTROL_ON;
			break;
	}
}
