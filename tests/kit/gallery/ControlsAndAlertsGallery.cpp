// Draws every control in each of its states, and an alert of each type,
// in the offscreen backend, writes the pictures to the build tree's
// gallery folder for the eye and compares them with their references
// (GalleryPictures.h). A few pixel checks say what the pictures must show
// whatever the references hold.

#include <Alert.h>
#include <Button.h>
#include <CheckBox.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>
#include <robot/Robot.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

BButton*
AddButton(BView* parent, float left, float top, const char* name, const char* label)
{
	BButton* button = new BButton(BRect(left, top, left + 74, top + 24), name, label,
		new BMessage('GALL'));
	button->ResizeToPreferred();
	parent->AddChild(button);
	return button;
}

BCheckBox*
AddCheckBox(BView* parent, float left, float top, const char* name, const char* label)
{
	BCheckBox* box = new BCheckBox(BRect(left, top, left + 10, top + 10), name, label,
		new BMessage('GALL'));
	box->ResizeToPreferred();
	parent->AddChild(box);
	return box;
}

BTextControl*
AddTextControl(BView* parent, float left, float top, float right, const char* name,
	const char* label, const char* text)
{
	BTextControl* field = new BTextControl(BRect(left, top, right, top + 1), name, label, text,
		nullptr);
	field->ResizeToPreferred();
	field->SetDivider(115);
	parent->AddChild(field);
	return field;
}

// The controls' window: a row of buttons, a column of check boxes, the
// string views of the progress window and a column of text fields.
BWindow*
BuildControls()
{
	BWindow* window = new BWindow(BRect(80, 80, 560, 450), "Gallery", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);

	float x = 10;
	BButton* normal = AddButton(back, x, 10, "ButtonNormal", "Codifica!");
	x = normal->Frame().right + 8;
	BButton* pressed = AddButton(back, x, 10, "ButtonPressed", "Ferma codifica");
	pressed->SetValue(B_CONTROL_ON);
	x = pressed->Frame().right + 8;
	AddButton(back, x, 10, "ButtonFocused", "Salta file");
	x = back->FindView("ButtonFocused")->Frame().right + 8;
	BButton* disabled = AddButton(back, x, 10, "ButtonDisabled", "Sfoglia...");
	disabled->SetEnabled(false);
	x = disabled->Frame().right + 8;
	BButton* def = new BButton(BRect(x, 7, x + 74, 31), "ButtonDefault", "Esci",
		new BMessage('GALL'));
	def->MakeDefault(true);
	def->ResizeToPreferred();
	back->AddChild(def);

	float y = 50;
	// The longest label of the program's check boxes.
	AddCheckBox(back, 10, y, "CheckNormal",
		"Non chiudere la finestra \"Aggiungi file\" quando si aggiunge un file");
	BCheckBox* checked = AddCheckBox(back, 10, y += 20, "CheckChecked",
		"Elimina file wave dopo la codifica");
	checked->SetValue(B_CONTROL_ON);
	AddCheckBox(back, 10, y += 20, "CheckFocused", "Auto installa tipo MIME all'avvio");
	BCheckBox* off = AddCheckBox(back, 10, y += 20, "CheckDisabled",
		"Non cancellare la lista attuale quando se ne apre un'altra");
	off->SetEnabled(false);
	BCheckBox* on = AddCheckBox(back, 10, y += 20, "CheckDisabledOn", "Disabilita psico-acustica");
	on->SetValue(B_CONTROL_ON);
	on->SetEnabled(false);

	y += 28;
	BStringView* heading = new BStringView(BRect(10, y, 330, y + 1), "NowEncoding",
		"Codifica in corso del file:");
	heading->ResizeToPreferred();
	back->AddChild(heading);
	back->AddChild(new BStringView(BRect(10, y + 19, 340, y + 34), "FileName",
		"/boot/home/musica/Quattro stagioni – L'estate.wav"));
	back->AddChild(new BStringView(BRect(10, y + 40, 340, y + 55), "FileNumber", "File 3 di 12"));

	y += 64;
	const float right = window->Bounds().right - 10;
	AddTextControl(back, 10, y, right, "TextNormal", "Posizione di Gogo:", "/boot/apps/gogo");
	// The longest label that the program puts before a divider of 115.
	BTextControl* focused = AddTextControl(back, 10, y += 26, right, "TextFocused",
		"Cartella di destinazione:", "/boot/home/mp3");
	(void)focused;
	BTextControl* selected = AddTextControl(back, 10, y += 26, right, "TextSelected",
		"Con selezione:", "Perché è già così? Città e più");
	selected->TextView()->Select(7, 18);
	BTextControl* gone = AddTextControl(back, 10, y += 26, right, "TextDisabled",
		"Disabilitato:", "/boot/apps/gogo");
	gone->SetEnabled(false);
	AddTextControl(back, 10, y += 26, right, "TextLong", "Molto lungo:",
		"/boot/home/una/cartella/molto/lunga/che/non/entra/nel/campo/gogo");
	return window;
}

void
Focus(BWindow* window, const char* name)
{
	window->Lock();
	window->FindView(name)->MakeFocus(true);
	window->Unlock();
}

}  // namespace

TEST(Gallery, EveryControlInEachState)
{
	Robot robot;
	BWindow* window = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		window = BuildControls();
		window->Show();
	}));
	ASSERT_TRUE(robot.WaitDrawn(window));

	// One picture per focus: a text field with its caret, a button, a box.
	struct Shot { const char* focus; const char* file; };
	const Shot shots[] = {
		{"TextFocused", "controls.png"},
		{"ButtonFocused", "controls-focused-button.png"},
		{"CheckFocused", "controls-focused-checkbox.png"},
	};
	for (const Shot& shot : shots) {
		if (std::string(shot.focus) == "TextFocused") {
			// Clicked, as a person would, then to the end of the text.
			ASSERT_TRUE(robot.Click("TextFocused"));
			ASSERT_TRUE(robot.KeyPress(B_END, 0, window));
		} else {
			Focus(window, shot.focus);
		}
		ASSERT_TRUE(robot.WaitDrawn(window));
		SaveAndCompare(robot, window, shot.file);
	}

	// Coarse checks of the last picture: the panel's grey, a pressed button
	// darker than a normal one, the check box's mark.
	auto pixelIn = [&](const char* name, float dx, float dy) {
		BRect frame;
		EXPECT_TRUE(robot.ViewFrameInWindow(robot.FindView(name), &frame));
		rgb_color color = {};
		EXPECT_TRUE(robot.ReadPixel(window, BPoint(frame.left + dx, frame.top + dy), &color));
		return color;
	};
	rgb_color panel = pixelIn("BackView", 2, 45);
	EXPECT_EQ(panel.red, 216);
	EXPECT_EQ(panel.green, 216);
	EXPECT_EQ(panel.blue, 216);
	EXPECT_LT(pixelIn("ButtonPressed", 4, 4).red + 40, pixelIn("ButtonNormal", 4, 4).red);
	rgb_color clear = pixelIn("CheckNormal", 7, 8);
	rgb_color mark = pixelIn("CheckChecked", 7, 8);
	EXPECT_EQ(clear.red, 255);
	EXPECT_LT(mark.red, 128);
}

TEST(Gallery, AnAlertOfEachType)
{
	Robot robot;
	struct Kind { alert_type type; const char* file; const char* title; const char* text;
		const char* b0; const char* b1; const char* b2; };
	const Kind kinds[] = {
		{B_INFO_ALERT, "alert-info.png", "MimeInstalled", "Tipo MIME installato.", "OK", nullptr, nullptr},
		{B_STOP_ALERT, "alert-stop.png", "EncodeFailed",
			"Impossibile trovare Gogo in /boot/apps/gogo. Controlla la posizione di Gogo nelle "
			"opzioni del programma.", "OK", nullptr, nullptr},
		{B_WARNING_ALERT, "alert-warning.png", "Warning",
			"La lista contiene file che non esistono più.", "Annulla", "Salta file", "Continua"},
		{B_IDEA_ALERT, "alert-idea.png", "AboutDialog",
			"Pendrel 1.2 (Italiano)\nPer le istruzioni e la licenza vedi il file leggimi.\n\n"
			"E-Mail: autore@example.org\nWeb: http://www.example.org/pendrel\n\n"
			"Compilato il Jan  1 2025 12:00:00", "Apri sito", "Chiudi", nullptr},
		{B_EMPTY_ALERT, "alert-empty.png", "Empty", "Nessuna icona: solo il testo.", "OK", nullptr,
			nullptr},
	};
	std::vector<BAlert*> alerts;
	ASSERT_TRUE(robot.StartTestApp([&] {
		for (const Kind& kind : kinds) {
			BAlert* alert = new BAlert(kind.title, kind.text, kind.b0, kind.b1, kind.b2,
				B_WIDTH_AS_USUAL, kind.type);
			alerts.push_back(alert);
			alert->Go(nullptr);
		}
	}));
	for (size_t i = 0; i < alerts.size(); i++) {
		ASSERT_TRUE(robot.WaitDrawn(alerts[i]));
		SaveAndCompare(robot, alerts[i], kinds[i].file);
		// The stripe is darker than the panel, except for the empty alert.
		rgb_color stripe = {};
		ASSERT_TRUE(robot.ReadPixel(alerts[i], BPoint(4, 50), &stripe));
		if (kinds[i].type == B_EMPTY_ALERT)
			EXPECT_EQ(stripe.red, 216) << kinds[i].file;
		else
			EXPECT_LT(stripe.red, 216) << kinds[i].file;
	}
}
