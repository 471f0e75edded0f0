/*
 * Stacks the page's controls, each row from the output folder down placed by the fitted edge of
 * the row above, and turns their state into encoder arguments. No choice is stored beside the
 * controls: the getters read them when called, as StartEncoding() does for each run. Menu
 * positions carry the meaning, so the order in which the constructor adds items must agree with
 * the index arithmetic in Options(). The page itself handles only the quality choice and the
 * browsing for a folder.
 */
#include "window/OptionsView.h"

#include "window/Commands.h"
#include "window/FilePanels.h"

#include <Button.h>
#include <CheckBox.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <cstdio>

namespace {

// Menu indices: "Default" and the separator come before the choices.
const int32 kFirstChoice = 2;

// Index of the marked item; 0 ("Default") when none is marked.
int32
marked_index(BMenu* menu)
{
	BMenuItem* marked = menu->FindMarked();
	return marked == nullptr ? 0 : menu->IndexOf(marked);
}

// Begins a menu with "Default" at index 0 and the separator at 1, so the first choice added lands
// at kFirstChoice. Once the choices are in, finish_choice_menu() completes it.
BMenu*
make_choice_menu(const char* name)
{
	BMenu* menu = new BMenu(name, B_ITEMS_IN_COLUMN);
	BMenuItem* standard = new BMenuItem("Default", nullptr);
	menu->AddItem(standard);
	menu->AddSeparatorItem();
	return menu;
}

void
finish_choice_menu(BMenu* menu)
{
	// Marks "Default" so that the field has a label to show from the start; radio mode then moves
	// the mark with each choice.
	menu->ItemAt(0)->SetMarked(true);
	menu->SetRadioMode(true);
	menu->SetTriggersEnabled(false);
	menu->SetLabelFromMarked(true);
}

}  // namespace

OptionsView::OptionsView(BRect frame)
	:
	BView(frame, "Opzioni di Gogo", B_FOLLOW_NONE, 0),
	fDirPanel(nullptr)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	fBitRateMenu = make_choice_menu("BitRate");
	for (int32 i = 0; i < kBitRateCount; i++) {
		char label[32];
		// The items carry no message: radio mode moves the mark, and Options() looks for it later.
		snprintf(label, sizeof(label), "%d kbps", int(kBitRates[i]));
		fBitRateMenu->AddItem(new BMenuItem(label, nullptr));
	}
	finish_choice_menu(fBitRateMenu);

	fOutputModeMenu = make_choice_menu("OutputMode");
	for (const Mode& mode : kModes)
		fOutputModeMenu->AddItem(new BMenuItem(mode.label, nullptr));
	finish_choice_menu(fOutputModeMenu);

	const float right = Bounds().right;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;

	fBitRateField = new BMenuField(BRect(0, 0, right, 20), "BitRateField", "Bit rate:",
		fBitRateMenu, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	// The divider first: the preferred width counts from it, so the box
	// that it moves right still holds its widest choice.
	fBitRateField->SetDivider(117);
	fBitRateField->ResizeToPreferred();
	AddChild(fBitRateField);

	fOutputModeField = new BMenuField(BRect(0, 25, right, 45), "OutputModeField", "Modalità:",
		fOutputModeMenu, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	fOutputModeField->SetDivider(117);
	fOutputModeField->ResizeToPreferred();
	AddChild(fOutputModeField);

	const float modeBottom = fOutputModeField->Frame().bottom;
	fOutputDirButton = new BButton(BRect(right - 74, modeBottom + 4, right, modeBottom + 28),
		"OutputDirButton", "Sfoglia...", new BMessage(kMsgBrowseOutputFolder), B_FOLLOW_RIGHT | B_FOLLOW_TOP,
		flags);
	fOutputDirButton->ResizeToPreferred();
	// Keeps the fitted width but sets the height back to 21, to stay in line with the text field
	// beside it.
	fOutputDirButton->ResizeTo(fOutputDirButton->Bounds().Width(), 21);
	AddChild(fOutputDirButton);

	fOutputDir = new BTextControl(BRect(0, modeBottom + 5, right, modeBottom + 25),
		"OutputDirText", "Cartella di destinazione:", "", nullptr,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, flags);
	fOutputDir->ResizeToPreferred();
	fOutputDir->SetDivider(115);
	// Ends 5 pixels short of the button's left edge: with right at 400 the field is 321 wide and
	// the button starts at 326. The text view inside is sized by hand to 197, which after the
	// divider at 115 ends at 312.
	fOutputDir->ResizeTo(right - 79, fOutputDir->Bounds().Height());
	BTextView* text = fOutputDir->TextView();
	text->ResizeTo(right - 203, text->Bounds().Height());
	// The limit counts bytes, not characters: an accented letter takes two in UTF-8.
	text->SetMaxBytes(1024);
	AddChild(fOutputDir);

	const float dirBottom = fOutputDir->Frame().bottom;
	fDisablePsycho = new BCheckBox(BRect(0, dirBottom + 5, right, dirBottom + 25),
		"DisablePsycho", "Disabilita psico-acustica", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		flags);
	fDisablePsycho->ResizeToPreferred();
	AddChild(fDisablePsycho);

	const float psychoBottom = fDisablePsycho->Frame().bottom;
	fDeleteWave = new BCheckBox(BRect(0, psychoBottom + 5, right, psychoBottom + 25),
		"DeleteWave", "Elimina file wave dopo la codifica", nullptr,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	fDeleteWave->ResizeToPreferred();
	AddChild(fDeleteWave);

	// Below the page's first controls, moving none: the quality, the gain,
	// and how a library's folders are kept and what is done skipped.
	fQualityMenu = new BMenu("Quality", B_ITEMS_IN_COLUMN);
	// This menu has no separator, so kFirstChoice does not apply: index 0 is the constant bit rate
	// and index n above it is level n - 1.
	fQualityMenu->AddItem(new BMenuItem("Bit rate costante", new BMessage(kMsgQualityChosen)));
	for (int32 level = 0; level <= 9; level++) {
		// Used for the labels only. The level is the index, so the table needs an entry for each
		// level of the loop.
		static const int kAbout[] = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};
		char label[32];
		snprintf(label, sizeof(label), "VBR V%d (~%d kbps)", int(level), kAbout[level]);
		fQualityMenu->AddItem(new BMenuItem(label, new BMessage(kMsgQualityChosen)));
	}
	// Marking an item sends no message; the bit-rate field, enabled when made, already agrees with
	// this choice.
	fQualityMenu->ItemAt(0)->SetMarked(true);
	fQualityMenu->SetRadioMode(true);
	fQualityMenu->SetLabelFromMarked(true);
	const float deleteBottom = fDeleteWave->Frame().bottom;
	fQualityField = new BMenuField(BRect(0, deleteBottom + 5, right, deleteBottom + 25),
		"QualityField", "Qualità:", fQualityMenu, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	fQualityField->SetDivider(117);
	fQualityField->ResizeToPreferred();
	AddChild(fQualityField);

	const float qualityRight = fQualityField->Frame().right;
	fReplayGain = new BCheckBox(BRect(qualityRight + 12, deleteBottom + 7, right,
		deleteBottom + 27), "ReplayGain", "ReplayGain", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		flags);
	fReplayGain->ResizeToPreferred();
	AddChild(fReplayGain);

	const float qualityBottom = fQualityField->Frame().bottom;
	fKeepFolders = new BCheckBox(BRect(0, qualityBottom + 5, right, qualityBottom + 25),
		"KeepFolders", "Mantieni le cartelle", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	fKeepFolders->ResizeToPreferred();
	AddChild(fKeepFolders);
	fSkipDone = new BCheckBox(BRect(fKeepFolders->Frame().right + 12, qualityBottom + 5, right,
		qualityBottom + 25), "SkipDone", "Salta i file già codificati", nullptr,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, flags);
	fSkipDone->ResizeToPreferred();
	AddChild(fSkipDone);
}

// Like SkipDone(), not part of Options(): StartEncoding() copies both into the run's setup on
// their own.
bool
OptionsView::KeepFolders() const
{
	return fKeepFolders->Value() == B_CONTROL_ON;
}

bool
OptionsView::SkipDone() const
{
	return fSkipDone->Value() == B_CONTROL_ON;
}

void
OptionsView::AllAttached()
{
	BView::AllAttached();
	// Left alone, the button and the quality items would send to the window, and MessageReceived()
	// below would not see them.
	fOutputDirButton->SetTarget(this);
	fQualityMenu->SetTargetForItems(this);
}

void
OptionsView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgQualityChosen:
			// A variable bit rate sets its own: the bit-rate menu waits.
			fBitRateField->SetEnabled(marked_index(fQualityMenu) == 0);
			break;
		case kMsgBrowseOutputFolder:
			if (fDirPanel == nullptr) {
				BMessage reply(kMsgOutputFolderChosen);
				fDirPanel = make_file_panel(B_OPEN_PANEL, B_DIRECTORY_NODE, false, &reply,
					"Seleziona cartella di destinazione", BMessenger(this));
				fDirPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Seleziona");
			}
			fDirPanel->Show();
			break;
		case kMsgOutputFolderChosen:
		{
			entry_ref ref;
			BPath path;
			// Following links gives the path of the folder itself. If the reference or its path
			// cannot be had, the field keeps its text.
			if (message->FindRef("refs", 0, &ref) == B_OK
				&& BEntry(&ref, true).GetPath(&path) == B_OK)
				fOutputDir->SetText(path.Path());
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}

std::string
OptionsView::OutputFolder() const
{
	const char* typed = fOutputDir->Text();
	std::string folder = typed != nullptr ? typed : "";
	// "~" and "~/..." are the home folder, as in a shell.
	if (folder == "~" || folder.rfind("~/", 0) == 0) {
		// Replaces just the first character: with the home folder at /boot/home, "~/musica"
		// becomes "/boot/home/musica". If the home folder is not found, the text stays as typed.
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) == B_OK)
			folder.replace(0, 1, home.Path());
	}
	return folder;
}

void
OptionsView::Options(std::vector<std::string>* arguments) const
{
	arguments->clear();

	// Quality goes first: a rate may still be marked in the disabled bit-rate menu and must not be
	// passed along with it. "VBR V2" is at index 3 and gives "-v" "2".
	const int32 quality = marked_index(fQualityMenu);
	// "Default" gives 0 - 2 = -2, out of range, so no option is added; "128 kbps" at index 10
	// gives 8, its place in kBitRates.
	int32 rate = marked_index(fBitRateMenu) - kFirstChoice;
	if (quality > 0) {
		arguments->push_back("-v");
		arguments->push_back(std::to_string(quality - 1));
	} else if (rate >= 0 && rate < kBitRateCount) {
		arguments->push_back("-b");
		arguments->push_back(std::to_string(kBitRates[rate]));
	}

	const int32 modeCount = int32(sizeof(kModes) / sizeof(kModes[0]));
	int32 mode = marked_index(fOutputModeMenu) - kFirstChoice;
	if (mode >= 0 && mode < modeCount) {
		arguments->push_back("-m");
		arguments->push_back(kModes[mode].letter);
	}

	std::string folder = OutputFolder();
	// An empty field adds no "-o" at all, rather than an empty argument.
	if (!folder.empty()) {
		arguments->push_back("-o");
		arguments->push_back(folder);
	}

	if (fDisablePsycho->Value() == B_CONTROL_ON)
		arguments->push_back("-nopsy");
	// StartEncoding() searches the arguments for this exact word to learn whether the run deletes
	// its waves, so the spelling must match there.
	if (fDeleteWave->Value() == B_CONTROL_ON)
		arguments->push_back("-delete");
	if (fReplayGain->Value() == B_CONTROL_ON)
		arguments->push_back("-replaygain");
}
