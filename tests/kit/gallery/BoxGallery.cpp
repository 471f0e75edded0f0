// Draws boxes as R5 programs group their controls with them: an etched
// box with a text label, one whose label is a check box, one with a
// plain border and one with no border at all, inside a window whose
// background is a plain box itself, as many R5 windows were; writes the
// picture to the build tree's gallery folder and compares it with its
// reference (GalleryPictures.h).

#include <Box.h>
#include <CheckBox.h>
#include <StringView.h>
#include <Window.h>
#include <robot/Robot.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

namespace {

void
AddCheckBox(BView* parent, float left, float top, const char* label, bool on = false)
{
	BCheckBox* box = new BCheckBox(BRect(left, top, left + 10, top + 10), label, label, nullptr);
	box->ResizeToPreferred();
	box->SetValue(on ? B_CONTROL_ON : B_CONTROL_OFF);
	parent->AddChild(box);
}

}  // namespace

TEST(Gallery, BoxesOfEachBorderWithTextAndViewLabels)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 459, 339), "Opzioni", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BBox* back = new BBox(window->Bounds(), "Sfondo", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
	window->AddChild(back);

	BBox* encoding = new BBox(BRect(10, 10, 174, 109), "Codifica");
	encoding->SetLabel("Codifica");
	AddCheckBox(encoding, 10, 22, "Stereo congiunto", true);
	AddCheckBox(encoding, 10, 42, "Senza psicoacustica");
	AddCheckBox(encoding, 10, 62, "Cancella i file wave");
	back->AddChild(encoding);

	BBox* output = new BBox(BRect(184, 10, 349, 109), "Uscita");
	BCheckBox* own = new BCheckBox(BRect(0, 0, 10, 10), "CartellaPropria",
		"Cartella di destinazione", nullptr);
	own->ResizeToPreferred();
	own->SetValue(B_CONTROL_ON);
	output->SetLabel(own);
	BStringView* folder = new BStringView(BRect(10, 30, 155, 45), "Cartella", "/home/musica/mp3");
	output->AddChild(folder);
	back->AddChild(output);

	BBox* plain = new BBox(BRect(10, 120, 174, 229), "Semplice", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
	plain->SetLabel("Semplice");
	AddCheckBox(plain, 10, 30, "Bordo in rilievo");
	back->AddChild(plain);

	BBox* bare = new BBox(BRect(184, 120, 349, 229), "Senza bordo", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_NO_BORDER);
	bare->SetLabel("Senza bordo");
	AddCheckBox(bare, 10, 30, "Solo l'etichetta");
	back->AddChild(bare);
	window->Show();

	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "boxes.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	window->Quit();
	robot.StopApp();
}
