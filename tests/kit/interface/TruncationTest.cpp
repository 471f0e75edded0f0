// A text too long for its place drawn with its middle left out, as a
// path's folder start and file name: a list's string item and a string
// view draw exactly what the font's TruncateString() makes of it.

#include "InterfaceTestSupport.h"

#include <Font.h>
#include <ListItem.h>
#include <ListView.h>
#include <String.h>
#include <StringView.h>

#include <string>

namespace {

const std::string kPath = "/home/chi/Musica/Artista con un nome lungo/Album del 2024 "
	"(edizione deluxe rimasterizzata)/" + std::string(150, 'x') + "/07 - Canzone.flac";

// Whether two windows' pixels are the same across that width, on every
// third row of that height (the text's strokes cross them all).
bool
SameRows(Robot& robot, BWindow* a, BPoint aStart, BWindow* b, BPoint bStart, float width,
	float height)
{
	for (float y = 1; y < height; y += 3) {
		for (float x = 0; x < width; x++) {
			rgb_color one, two;
			if (!robot.ReadPixel(a, aStart + BPoint(x, y), &one)
				|| !robot.ReadPixel(b, bStart + BPoint(x, y), &two))
				return false;
			if (one.red != two.red || one.green != two.green || one.blue != two.blue)
				return false;
		}
	}
	return true;
}

TEST(Truncation, ALongTextKeepsItsStartAndEndAndIsDrawnAsTheFontShortensIt)
{
	Robot robot;
	const float width = 300;
	BString expected(kPath.c_str());
	be_plain_font->TruncateString(&expected, B_TRUNCATE_MIDDLE, width);
	ASSERT_LT(be_plain_font->StringWidth(expected.String()), width + 1);
	EXPECT_TRUE(std::string(expected.String()).ends_with("/07 - Canzone.flac"))
		<< expected.String();
	EXPECT_TRUE(std::string(expected.String()).starts_with("/home/chi/Musica/"))
		<< expected.String();

	// The string view that shortens and one that shows the shortened text.
	BWindow* shortening = MakeWindow(BRect(50, 50, 50 + width + 19, 89));
	BStringView* view = new BStringView(BRect(10, 10, 10 + width, 25), "Path", kPath.c_str());
	view->SetTruncation(B_TRUNCATE_MIDDLE);
	BackOf(shortening)->AddChild(view);
	BWindow* shown = MakeWindow(BRect(50, 150, 50 + width + 19, 189));
	BackOf(shown)->AddChild(
		new BStringView(BRect(10, 10, 10 + width, 25), "Shown", expected.String()));
	shortening->Show();
	shown->Show();
	ASSERT_TRUE(robot.WaitDrawn(shortening));
	ASSERT_TRUE(robot.WaitDrawn(shown));
	EXPECT_TRUE(SameRows(robot, shortening, BPoint(10, 10), shown, BPoint(10, 10), width, 15));
	ASSERT_TRUE(shortening->Lock());
	EXPECT_STREQ(view->Text(), kPath.c_str());
	shortening->Unlock();
	CloseWindow(shortening);
	CloseWindow(shown);

	// A list's item the same, in its row (the text starts 4 in and keeps 2
	// from the row's end).
	BWindow* list = MakeWindow(BRect(50, 250, 50 + width + 25, 329));
	BListView* items = new BListView(BRect(0, 0, width + 6, 60), "Items");
	BStringItem* item = new BStringItem(kPath.c_str());
	item->SetTruncation(B_TRUNCATE_MIDDLE);
	items->AddItem(item);
	BackOf(list)->AddChild(items);
	BWindow* plain = MakeWindow(BRect(50, 350, 50 + width + 25, 429));
	BListView* plainItems = new BListView(BRect(0, 0, width + 6, 60), "Plain");
	plainItems->AddItem(new BStringItem(expected.String()));
	BackOf(plain)->AddChild(plainItems);
	list->Show();
	plain->Show();
	ASSERT_TRUE(robot.WaitDrawn(list));
	ASSERT_TRUE(robot.WaitDrawn(plain));
	EXPECT_TRUE(SameRows(robot, list, BPoint(0, 0), plain, BPoint(0, 0), width + 6, 14));
	// A list does not own its items: they go with the test.
	for (auto [window, view] : {std::pair{list, items}, std::pair{plain, plainItems}}) {
		ASSERT_TRUE(window->Lock());
		BListItem* held = view->RemoveItem(int32(0));
		window->Unlock();
		delete held;
		CloseWindow(window);
	}
}

}  // namespace
