// Draws an outline list with expanded and collapsed items and a selection,
// colour controls of three layouts, and styled text with a selection, in
// the offscreen backend; writes the pictures to the build tree's gallery
// folder for the eye and compares them with their references
// (GalleryPictures.h).

#include <ColorControl.h>
#include <OutlineListView.h>
#include <ScrollView.h>
#include <TextView.h>
#include <Window.h>
#include <robot/Robot.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

#include <vector>

// Rows at three levels, two of them collapsed, so that one picture holds open and closed latches,
// plain rows and a selected row.
TEST(Gallery, AnOutlineListWithItsLatches)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 339, 299), "Cartelle", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	auto outline = new BOutlineListView(BRect(10, 10, 214, 188), "Outline");
	struct Row {
		const char* text;
		uint32 level;
		bool expanded;
	};
	// The rows go in depth first: a row's parent is the nearest one before it with a lower level,
	// so the order matters. "Registrazioni dal vivo" and "Documenti" start collapsed and hide
	// "Sala grande.wav" and "Lettera.txt", which leaves 8 of the 10 rows showing.
	const Row rows[] = {
		{"Musica", 0, true},
		{"Concerto di primavera", 1, true},
		{"Traccia 1.wav", 2, true},
		{"Traccia 2.wav", 2, true},
		{"Registrazioni dal vivo", 1, false},
		{"Sala grande.wav", 2, true},
		{"Note.txt", 1, true},
		{"Documenti", 0, false},
		{"Lettera.txt", 1, true},
		{"Leggimi", 0, true},
	};
	// Keeps every item, hidden ones too, because the list does not own them and the test deletes
	// them at the end.
	std::vector<BListItem*> items;
	for (const Row& row : rows) {
		items.push_back(new BStringItem(row.text, row.level, row.expanded));
		outline->AddItem(items.back());
	}
	back->AddChild(new BScrollView("OutlineScroll", outline, B_FOLLOW_ALL_SIDES, 0, false, true));
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(window->Lock());
	// Select() takes an index among the showing rows. Nothing before "Traccia 2.wav" is hidden, so
	// here it is 3, the same as in the table.
	outline->Select(outline->IndexOf(items[3]));
	// The window's own thread needs the lock to draw, so it must be released before the wait
	// below.
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "outline-list.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	// The list lets go of its items before they are deleted, so it is never left with pointers to
	// freed ones.
	outline->MakeEmpty();
	for (BListItem* item : items)
		delete item;
	// Quit() must be called with the window locked and destroys it along with its views, so no
	// Unlock() follows.
	window->Quit();
	robot.StopApp();
}

TEST(Gallery, ColorControlsOfTwoLayouts)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 459, 369), "Colori", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	// Each control gets only a corner and works out its size from columns, rows and cell size: the
	// cells take 256 by 64 pixels here, 96 by 96 in the second and 192 by 12 in the third. The
	// tops at 10, 90 and 200 keep them apart.
	auto wide = new BColorControl(BPoint(10, 10), B_CELLS_32x8, 8, "Wide");
	wide->SetValue(make_color(51, 102, 203));
	back->AddChild(wide);
	auto small = new BColorControl(BPoint(10, 90), B_CELLS_16x16, 6, "Square");
	small->SetValue(make_color(230, 40, 120));
	back->AddChild(small);
	auto disabled = new BColorControl(BPoint(10, 200), B_CELLS_64x4, 3, "Disabled");
	disabled->SetValue(make_color(216, 216, 216));
	disabled->SetEnabled(false);
	back->AddChild(disabled);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(window->Lock());
	wide->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "color-controls.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	window->Quit();
	robot.StopApp();
}

TEST(Gallery, StyledTextWithFontsColoursAndASelection)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 419, 239), "Testo", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	auto text = new BTextView(BRect(10, 10, 309, 129), "Text", BRect(4, 4, 295, 115),
		B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
	// Without this a style would apply to the whole text instead of its range.
	text->SetStylable(true);
	text->SetText("Concerto di primavera, in tre tempi: Allegro, Largo e Allegro "
		"pastorale. Registrato dal vivo nella sala grande.");
	BFont bold(be_bold_font);
	BFont big;
	big.SetSize(18);
	BFont italic;
	italic.SetFace(B_ITALIC_FACE);
	const rgb_color red = make_color(200, 30, 30);
	const rgb_color blue = make_color(30, 60, 200);
	const rgb_color green = make_color(20, 130, 40);
	// The ranges are offsets into the text above, end excluded: 0 to 8 is "Concerto", 12 to 21
	// "primavera", 37 to 44 the first "Allegro". A change of the words must move them.
	text->SetFontAndColor(0, 8, &big, B_FONT_ALL, &red);
	text->SetFontAndColor(12, 21, &bold, B_FONT_ALL, &blue);
	text->SetFontAndColor(37, 44, &italic, B_FONT_ALL, &green);
	// With no font and mode 0 only the colour of the second "Allegro" changes.
	text->SetFontAndColor(54, 61, nullptr, 0, &red);
	back->AddChild(text);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(window->Lock());
	text->MakeFocus(true);
	// Selects "e. Registrat", which starts and ends inside words and lies past the last styled
	// range.
	text->Select(70, 82);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "styled-text.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	window->Quit();
	robot.StopApp();
}
