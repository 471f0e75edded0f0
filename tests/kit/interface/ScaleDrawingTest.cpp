// Views on a dense screen, at a scale of 2 (PENDREL_SCALE, set before the
// first window): they draw in points, each point two pixels a side in the
// window's frame. Shapes cover whole pixels of their points, and text is
// rendered at the scaled size, not magnified from its size at 1.

#include "InterfaceTestSupport.h"

#include <Font.h>
#include <Picture.h>
#include <server/DisplayServer.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kScale = 2;

class ScaleDrawingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("PENDREL_SCALE", "2", 1);
		if (fRobot.Scale() != kScale)
			GTEST_SKIP() << "the display server was made at another scale before this test: "
				"it runs in a process of its own, as ctest runs it";
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		unsetenv("PENDREL_SCALE");
	}

	// Shows a 100 x 60 point painter at (10, 10) of a 200 x 100 point
	// window, and takes the window's frame once it is drawn.
	void Paint(std::function<void(BView*)> paint)
	{
		fWindow = MakeWindow(BRect(50, 50, 249, 149));
		BackOf(fWindow)->AddChild(new Painter(BRect(10, 10, 109, 69), std::move(paint)));
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
		ASSERT_TRUE(server::DisplayServer::Get()->CopyFrame(Robot::ServerId(fWindow), &fFrame));
	}

	// The frame's pixel at (x, y) of the painter's pixels, its red, green
	// and blue in one word.
	uint32 Pixel(int x, int y) const
	{
		x += 10 * kScale;
		y += 10 * kScale;
		return fFrame.pixels[size_t(y) * fFrame.width + x] & 0xffffff;
	}

	Robot fRobot;
	BWindow* fWindow = nullptr;
	server::Frame fFrame;
};

}

TEST_F(ScaleDrawingTest, ShapesCoverEveryPixelOfTheirPointsAndNoOther)
{
	Paint([](BView* view) {
		view->SetHighColor(255, 0, 0);
		view->FillRect(BRect(5, 5, 9, 7));
		view->SetHighColor(0, 0, 0);
		view->StrokeLine(BPoint(40, 5), BPoint(49, 5));
		view->StrokeRect(BRect(20, 20, 29, 29));
	});
	EXPECT_EQ(fFrame.width, 200 * kScale);
	EXPECT_EQ(fFrame.height, 100 * kScale);
	struct Case {
		int x, y; // in pixels of the painter
		uint32 expected;
	};
	const Case cases[] = {
		// The rectangle's points 5..9 by 5..7: pixels 10..19 by 10..15.
		{10, 10, 0xff0000}, {19, 15, 0xff0000}, {9, 10, 0xffffff}, {20, 15, 0xffffff},
		{19, 16, 0xffffff},
		// A one point line: two rows of pixels, both edges sharp.
		{80, 10, 0x000000}, {80, 11, 0x000000}, {99, 11, 0x000000}, {80, 9, 0xffffff},
		{80, 12, 0xffffff}, {100, 10, 0xffffff},
		// The frame of a rectangle: two pixels wide, inside its points.
		{40, 40, 0x000000}, {41, 41, 0x000000}, {42, 42, 0xffffff}, {59, 59, 0x000000},
		{57, 57, 0xffffff}, {60, 50, 0xffffff},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Pixel(c.x, c.y), c.expected) << "pixel " << c.x << ", " << c.y;
}

TEST_F(ScaleDrawingTest, TextIsRenderedAtTheScaledSizeNotMagnified)
{
	const char* kText = "Destinazione:";
	float width = be_plain_font->StringWidth(kText);
	Paint([&](BView* view) {
		view->SetHighColor(0, 0, 0);
		view->SetLowColor(255, 255, 255);
		view->DrawString(kText, BPoint(2, 20));
	});
	// The ink spans the string's width in points, twice over in pixels.
	int left = -1, right = -1;
	// Magnified, every two by two block of pixels would be of one colour;
	// rendered at the size, the outlines fall within blocks.
	int mixedBlocks = 0;
	for (int y = 0; y < 30 * kScale; y += 2) {
		for (int x = 0; x < 100 * kScale; x += 2) {
			uint32 corner = Pixel(x, y);
			bool mixed = Pixel(x + 1, y) != corner || Pixel(x, y + 1) != corner
				|| Pixel(x + 1, y + 1) != corner;
			mixedBlocks += mixed ? 1 : 0;
			for (int dx = 0; dx < 2; dx++) {
				bool ink = Pixel(x + dx, y) != 0xffffff || Pixel(x + dx, y + 1) != 0xffffff;
				if (ink) {
					left = left < 0 ? x + dx : std::min(left, x + dx);
					right = std::max(right, x + dx);
				}
			}
		}
	}
	ASSERT_GE(left, 0) << "no text drawn";
	EXPECT_NEAR(right - left + 1, width * kScale, 6) << "the string is " << width << " points wide";
	EXPECT_GT(mixedBlocks, 50);
}

TEST_F(ScaleDrawingTest, PicturesDrawAtTheScaleOfTheScreen)
{
	Paint([](BView* view) {
		BPicture picture;
		view->BeginPicture(&picture);
		view->SetHighColor(255, 0, 0);
		view->FillRect(BRect(0, 0, 4, 2));
		view->EndPicture();
		view->DrawPicture(&picture, BPoint(30, 5));
	});
	struct Case {
		int x, y; // in pixels of the painter
		uint32 expected;
	};
	const Case cases[] = {
		// The picture's points 30..34 by 5..7: pixels 60..69 by 10..15.
		{60, 10, 0xff0000}, {69, 15, 0xff0000}, {59, 10, 0xffffff}, {70, 15, 0xffffff},
		{69, 16, 0xffffff}, {0, 0, 0xffffff},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Pixel(c.x, c.y), c.expected) << "pixel " << c.x << ", " << c.y;
}
