// Bitmaps that take views: the views draw into the bitmap's bits, which
// read back as the bitmap's colour space has them and draw in a window.

#include "PaintFixture.h"

#include <Bitmap.h>
#include <Font.h>
#include <TextView.h>

#include <atomic>

namespace {

using BitmapViewsTest = PaintTest;

// The colour of a pixel of a B_RGB32 or B_RGBA32 bitmap, as its bytes
// hold it (blue, green, red, alpha).
rgb_color
PixelOf(const BBitmap& bitmap, int32 x, int32 y)
{
	const uint8* p = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
	return make_color(p[2], p[1], p[0], p[3]);
}

bool
SameColour(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

TEST_F(BitmapViewsTest, ViewsDrawIntoTheBitsAndTheBitmapDrawsThemInAWindow)
{
	BBitmap bitmap(BRect(0, 0, 39, 29), B_RGB32, true);
	ASSERT_TRUE(bitmap.IsValid());
	Recorder* canvas = new Recorder(BRect(0, 0, 39, 29), "Canvas", B_WILL_DRAW, B_FOLLOW_NONE);
	bitmap.AddChild(canvas);
	BView* inset = new BView(BRect(20, 10, 29, 19), "Inset", B_FOLLOW_NONE, 0);
	canvas->AddChild(inset);

	EXPECT_EQ(bitmap.CountChildren(), 1);
	EXPECT_EQ(bitmap.ChildAt(0), canvas);
	EXPECT_EQ(bitmap.ChildAt(1), nullptr);
	EXPECT_EQ(bitmap.FindView("Inset"), inset);
	EXPECT_EQ(bitmap.FindView(BPoint(25, 15)), inset);
	EXPECT_EQ(bitmap.FindView(BPoint(5, 5)), canvas);
	EXPECT_EQ(canvas->Parent(), nullptr);
	EXPECT_EQ(inset->Parent(), canvas);
	EXPECT_EQ(canvas->Window(), nullptr);

	ASSERT_TRUE(bitmap.Lock());
	EXPECT_TRUE(bitmap.IsLocked());
	canvas->SetHighColor(kPaintRed);
	canvas->FillRect(canvas->Bounds());
	inset->SetHighColor(kPaintBlue);
	inset->FillRect(BRect(-5, -5, 100, 100)); // kept within the inset's frame
	canvas->Sync();
	bitmap.Unlock();

	EXPECT_TRUE(SameColour(PixelOf(bitmap, 0, 0), kPaintRed));
	EXPECT_TRUE(SameColour(PixelOf(bitmap, 19, 15), kPaintRed));
	EXPECT_TRUE(SameColour(PixelOf(bitmap, 20, 10), kPaintBlue));
	EXPECT_TRUE(SameColour(PixelOf(bitmap, 29, 19), kPaintBlue));
	EXPECT_TRUE(SameColour(PixelOf(bitmap, 30, 19), kPaintRed));

	Paint([&](BView* view) { view->DrawBitmap(&bitmap, BPoint(50, 10)); });
	EXPECT_EQ(At(50, 10), kPaintRed);
	EXPECT_EQ(At(75, 25), kPaintBlue);
	EXPECT_EQ(At(89, 39), kPaintRed);
	EXPECT_EQ(At(90, 39), kPaintWhite);

	// Taken out, a view draws into the bitmap no more and is the caller's.
	EXPECT_TRUE(bitmap.RemoveChild(canvas));
	EXPECT_EQ(canvas->Detached(), 1);
	EXPECT_FALSE(bitmap.RemoveChild(canvas));
	canvas->SetHighColor(kPaintGreen);
	canvas->FillRect(canvas->Bounds());
	EXPECT_TRUE(SameColour(PixelOf(bitmap, 0, 0), kPaintRed));
	EXPECT_EQ(bitmap.CountChildren(), 0);
	delete canvas;
}

TEST(BitmapViews, AlphaStaysStraightInTheBitsAndTheBitmapOwnsItsViews)
{
	std::atomic<bool> deleted{false};
	{
		BBitmap bitmap(BRect(0, 0, 9, 9), B_RGBA32, true);
		Recorder* canvas = new Recorder(BRect(0, 0, 9, 9), "Canvas", 0, B_FOLLOW_NONE);
		canvas->WatchDeletion(&deleted);
		bitmap.AddChild(canvas);
		bitmap.Lock();
		canvas->SetDrawingMode(B_OP_ALPHA);
		canvas->SetHighColor(255, 0, 0, 128);
		canvas->FillRect(BRect(0, 0, 4, 9));
		canvas->SetHighColor(0, 0, 255, 255);
		canvas->FillRect(BRect(5, 0, 9, 9));
		canvas->Sync();
		rgb_color half = PixelOf(bitmap, 2, 2);
		EXPECT_EQ(half.red, 255);
		EXPECT_EQ(half.alpha, 128);
		EXPECT_EQ(PixelOf(bitmap, 7, 7), make_color(0, 0, 255, 255));
		// Drawing on after a read keeps what the read gave.
		canvas->SetHighColor(0, 255, 0, 255);
		canvas->FillRect(BRect(0, 9, 0, 9));
		bitmap.Unlock();
		half = PixelOf(bitmap, 2, 2);
		EXPECT_EQ(half.red, 255);
		EXPECT_EQ(half.alpha, 128);
		EXPECT_EQ(PixelOf(bitmap, 0, 9), make_color(0, 255, 0, 255));
		EXPECT_FALSE(deleted);
	}
	EXPECT_TRUE(deleted);
}

TEST(BitmapViews, ABitmapMadeWithoutViewsRefusesThem)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
	BView view(BRect(0, 0, 9, 9), "Refused", B_FOLLOW_NONE, 0);
	bitmap.AddChild(&view);
	EXPECT_EQ(bitmap.CountChildren(), 0);
	EXPECT_EQ(view.Parent(), nullptr);
	EXPECT_FALSE(bitmap.Lock());
	EXPECT_EQ(bitmap.FindView("Refused"), nullptr);

	// A colour-mapped bitmap holds views that draw nothing.
	BBitmap mapped(BRect(0, 0, 9, 9), B_CMAP8, true);
	BView* quiet = new BView(BRect(0, 0, 9, 9), "Quiet", B_FOLLOW_NONE, 0);
	mapped.AddChild(quiet);
	quiet->FillRect(quiet->Bounds());
	quiet->Sync();
	EXPECT_EQ(static_cast<const uint8*>(mapped.Bits())[0], 0);
}

// Styled text is drawn where the view draws: into the bitmap's bits.
TEST(BitmapViews, AStyledTextViewDrawsItsRunsIntoTheBitmap)
{
	BBitmap bitmap(BRect(0, 0, 119, 29), B_RGB32, true);
	ASSERT_TRUE(bitmap.IsValid());
	BTextView* text = new BTextView(BRect(0, 0, 119, 29), "Styled", BRect(2, 2, 117, 27),
		B_FOLLOW_NONE, B_WILL_DRAW);
	bitmap.AddChild(text);
	ASSERT_TRUE(bitmap.Lock());
	text->SetStylable(true);
	text->SetText("MMMMMMMM");
	BFont font(be_bold_font);
	font.SetSize(20);
	text->SetFontAndColor(0, 8, &font, B_FONT_ALL, &kPaintRed);
	text->Draw(text->Bounds());
	text->Sync();
	bitmap.Unlock();

	int32 red = 0;
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 120; x++) {
			rgb_color pixel = PixelOf(bitmap, x, y);
			if (pixel.red > 200 && pixel.green < 80 && pixel.blue < 80)
				red++;
		}
	}
	EXPECT_GT(red, 40);
}
