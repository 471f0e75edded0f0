/*
 * Builds a page of encoder settings and turns its state into command-line arguments on request.
 * The constructor lays out the rows from top to bottom, and the two menus share a pair of helpers,
 * one run before their choices are added and one after. Nothing is cached between the controls and
 * the arguments: Options() reads the menus, the folder text and the check boxes afresh at each
 * call, so the meaning of a menu choice rests on its position.
 */
#include "encoding/OptionsView.h"

#include "app/FilePanels.h"

#include <Button.h>
#include <CheckBox.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <cstdio>

namespace {

// The order here is the order of the menu items, and the length is repeated as 14 in both loops,
// in Options() and in the header's array; they change together.
constexpr int32 kBitRates[14] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// Index of the marked item; 0 ("Default") when none is marked.
int32
marked_index(BMenu* menu)
{
	BMenuItem* marked = menu->FindMarked();
	return marked == nullptr ? 0 : menu->IndexOf(marked);
}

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
	// Needs the items in place: item 0 is the "Default" from make_choice_menu(), marked here so
	// that the menu starts with a valid choice. Radio mode then keeps one item marked at a time.
	menu->ItemAt(0)->SetMarked(true);
	menu->SetRadioMode(true);
	menu->SetTriggersEnabled(false);
	menu->SetLabelFromMarked(true);
}

}  // namespace

OptionsView::OptionsView(BRect frame)
	:
	BView(frame, "Opzioni di Gogo", B_FOLLOW_NONE, 0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

	BMessage reply('SLDP');
	fDirPanel = make_file_panel(B_OPEN_PANEL, B_DIRECTORY_NODE, false, &reply,
		"Seleziona cartella di destinazione");
	fDirPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Seleziona");

	for (int32 i = 0; i < 14; i++)
		fBitRates[i] = kBitRates[i];

	fBitRateMenu = make_choice_menu("BitRate");
	// One item per rate, in array order, so that an item's index less 2 finds its rate again in
	// fBitRates.
	for (int32 i = 0; i < 14; i++) {
		char label[32];
		snprintf(label, sizeof(label), "%d kbps", int(fBitRates[i]));
		fBitRateMenu->AddItem(new BMenuItem(label, nullptr));
	}
	finish_choice_menu(fBitRateMenu);

	fOutputModeMenu = make_choice_menu("OutputMode");
	fOutputModeMenu->AddItem(new BMenuItem("Monofonico", nullptr));
	fOutputModeMenu->AddItem(new BMenuItem("Stereo", nullptr));
	fOutputModeMenu->AddItem(new BMenuItem("Joint stereo", nullptr));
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

	// From here down each row starts from the real bottom of the one above, since the preferred
	// heights vary with the font.
	const float modeBottom = fOutputModeField->Frame().bottom;
	fOutputDirButton = new BButton(BRect(right - 74, modeBottom + 4, right, modeBottom + 28),
		"OutputDirButton", "Sfoglia...", new BMessage('SLCT'), B_FOLLOW_RIGHT | B_FOLLOW_TOP,
		flags);
	fOutputDirButton->ResizeToPreferred();
	fOutputDirButton->ResizeTo(fOutputDirButton->Bounds().Width(), 21);
	AddChild(fOutputDirButton);

	// Like the check boxes below, it carries no message: a change notifies nobody, and the value
	// waits until it is read.
	fOutputDir = new BTextControl(BRect(0, modeBottom + 5, right, modeBottom + 25),
		"OutputDirText", "Cartella di destinazione:", "", nullptr,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, flags);
	fOutputDir->ResizeToPreferred();
	fOutputDir->SetDivider(115);
	// Only the preferred height is kept. The width ends 5 pixels before the button's planned left
	// edge, right - 74; the text view inside is narrowed as well, to leave room for the 115 pixel
	// divider.
	fOutputDir->ResizeTo(right - 79, fOutputDir->Bounds().Height());
	BTextView* text = fOutputDir->TextView();
	text->ResizeTo(right - 203, text->Bounds().Height());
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
}

OptionsView::~OptionsView()
{
}

std::string
OptionsView::OutputFolder() const
{
	const char* folder = fOutputDir->Text();
	// A null pointer must not reach the std::string constructor, so it becomes an empty folder.
	return folder != nullptr ? folder : "";
}

void
OptionsView::Options(std::vector<std::string>* arguments) const
{
	arguments->clear();

	// Menu indices: 0 is "Default", 1 the separator, the choices follow.
	int32 rate = marked_index(fBitRateMenu);
	// With "128 kbps" marked, the index is 10 and fBitRates[8] gives "-b" "128". Index 0 fails the
	// test, so "Default" adds no argument.
	if (rate >= 2 && rate - 2 < 14) {
		arguments->push_back("-b");
		arguments->push_back(std::to_string(fBitRates[rate - 2]));
	}

	int32 mode = marked_index(fOutputModeMenu);
	if (mode != 0) {
		arguments->push_back("-m");
		// Follows the order in which the constructor added the modes: 2 is "Monofonico", 3
		// "Stereo" and 4 "Joint stereo", which falls to the last case. An item inserted between
		// them would shift these numbers.
		arguments->push_back(mode == 2 ? "m" : mode == 3 ? "s" : "j");
	}

	std::string folder = OutputFolder();
	// An empty field leaves out "-o" too, so the option never stands without its value.
	if (!folder.empty()) {
		arguments->push_back("-o");
		arguments->push_back(folder);
	}

	if (fDisablePsycho->Value() == B_CONTROL_ON)
		arguments->push_back("-nopsy");
	if (fDeleteWave->Value() == B_CONTROL_ON)
		arguments->push_back("-delete");
}
