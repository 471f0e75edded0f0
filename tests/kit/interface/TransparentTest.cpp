// R4's names of the transparent values, which R5 programs draw their icons
// with: a B_RGB32 pixel of B_TRANSPARENT_32_BIT, and a B_CMAP8 index of
// B_TRANSPARENT_8_BIT, leave what is under them in B_OP_OVER.

#include "InterfaceTestSupport.h"

#include <Bitmap.h>

#include <cstring>

TEST(Transparent, TheOldNamesLeaveTheBackgroundInOver)
{
	static_assert(B_TRANSPARENT_8_BIT == B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(B_TRANSPARENT_32_BIT, B_TRANSPARENT_COLOR);

	// Two 4 × 1 bitmaps: transparent but for their second pixel.
	BBitmap* rgb = new BBitmap(BRect(0, 0, 3, 0), B_RGB32);
	uint8* pixels = static_cast<uint8*>(rgb->Bits());
	for (int x = 0; x < 4; x++) {
		const rgb_color c = x == 1 ? make_color(255, 0, 0) : B_TRANSPARENT_32_BIT;
		const uint8 bgra[4] = {c.blue, c.green, c.red, 255};
		memcpy(pixels + 4 * x, bgra, 4);
	}
	BBitmap* indexed = new BBitmap(BRect(0, 0, 3, 0), B_CMAP8);
	uint8* indices = static_cast<uint8*>(indexed->Bits());
	memset(indices, B_TRANSPARENT_8_BIT, 4);
	indices[1] = 0;  // the colour map's black

	Robot robot;
	BWindow* window = MakeWindow(BRect(50, 50, 149, 99));
	BackOf(window)->AddChild(new Painter(BRect(10, 10, 29, 29), [&](BView* view) {
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(rgb, BPoint(0, 0));
		view->DrawBitmap(indexed, BPoint(0, 5));
	}));
	window->Show();
	ASSERT_TRUE(robot.WaitDrawn(window));

	struct Case {
		float x, y;
		rgb_color expected;
	};
	const rgb_color white = make_color(255, 255, 255);
	const Case cases[] = {
		{0, 0, white}, {1, 0, make_color(255, 0, 0)}, {2, 0, white}, {3, 0, white},
		{0, 5, white}, {1, 5, make_color(0, 0, 0)}, {3, 5, white},
	};
	for (const Case& c : cases) {
		rgb_color color = {1, 2, 3, 4};
		EXPECT_TRUE(robot.ReadPixel(window, BPoint(c.x + 10, c.y + 10), &color));
		EXPECT_EQ(color, c.expected) << c.x << ", " << c.y;
	}
	CloseWindow(window);
	delete rgb;
	delete indexed;
}
