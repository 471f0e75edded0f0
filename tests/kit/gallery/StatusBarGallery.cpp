// Draws status bars at the start, part way and at the end of their work,
// with each combination of their words and a bar of another colour and
// height, in the offscreen backend; writes the picture to the build tree's
// gallery folder for the eye and compares it with its reference
// (GalleryPictures.h).

#include <StatusBar.h>
#include <Window.h>
#include <robot/Robot.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

namespace {

BStatusBar*
AddStatusBar(BView* parent, float top, const char* name, const char* label,
	const char* trailingLabel)
{
	BStatusBar* bar = new BStatusBar(BRect(10, top, 329, top + 1), name, label, trailingLabel);
	bar->ResizeToPreferred();
	parent->AddChild(bar);
	return bar;
}

}  // namespace

TEST(Gallery, StatusBarsFromEmptyToFull)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 439, 339), "Avanzamento", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);

	AddStatusBar(back, 10, "Empty", "In attesa", nullptr);
	BStatusBar* part = AddStatusBar(back, 50, "Part", "Codifica:", "di 12 file");
	part->Update(37.5f, "Concerto di primavera.wav", "5");
	BStatusBar* full = AddStatusBar(back, 90, "Full", "Fatto", nullptr);
	full->Update(100, nullptr, "100%");
	// Another maximum, with only the texts that follow the work.
	BStatusBar* bytes = AddStatusBar(back, 130, "Bytes", nullptr, nullptr);
	bytes->SetMaxValue(4096);
	bytes->SetTo(3072, "Copia di Sinfonia.mp3", "3 di 4 MB");
	BStatusBar* other = AddStatusBar(back, 170, "Other", "Verifica:", "secondi");
	other->SetBarColor(make_color(80, 180, 60));
	other->SetBarHeight(24);
	other->ResizeToPreferred();
	other->SetTo(66, nullptr, "12");
	window->Show();

	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "status-bars.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	window->Quit();
	robot.StopApp();
}
