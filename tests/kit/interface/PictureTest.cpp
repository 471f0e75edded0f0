// Pictures recorded from views and drawn again, read back from the pixels
// they draw.

#include "PaintFixture.h"

#include <Picture.h>
#include <Region.h>

#include <memory>

namespace {

using PictureTest = PaintTest;

// One expected colour at one point of the painter. Each test records and draws inside the callback
// it hands to Paint(), then walks a table of these and compares the shown frame through At(). The
// points are in the painter's own coordinates; At() adds the painter's offset of 10 within the
// window.
struct Pixel {
	float x, y;
	rgb_color expected;
};

}  // namespace

TEST_F(PictureTest, WhatIsRecordedIsNotDrawnAndDrawsAgainWhereAskedWithItsOwnState)
{
	BPicture picture;
	rgb_color highAfter = {};
	BPoint penAfter;
	Paint([&](BView* view) {
		view->BeginPicture(&picture);
		view->SetHighColor(kPaintRed);
		view->FillRect(BRect(0, 0, 9, 9));
		view->SetHighColor(kPaintBlue);
		view->StrokeLine(BPoint(0, 12), BPoint(9, 12));
		// The clip leaves columns 0 to 4, so the fill below, which asks for 0 to 9, reaches only
		// half of that. Drawn at x 30, column 32 is blue and column 36 stays white.
		BRegion left(BRect(0, 14, 4, 20));
		view->ConstrainClippingRegion(&left);
		view->FillRect(BRect(0, 14, 9, 16));
		view->ConstrainClippingRegion(nullptr);
		EXPECT_EQ(view->EndPicture(), &picture);

		// Neither this colour nor this pen position appears in the recording, so finding both
		// unchanged after two drawings shows that the picture's red and blue do not leak into the
		// view.
		view->SetHighColor(kPaintGreen);
		view->MovePenTo(70, 30);
		view->DrawPicture(&picture, BPoint(30, 0));
		// Without a point the origin is the pen at (70, 30), so the recorded line point (5, 12)
		// comes out at (75, 42).
		view->DrawPicture(&picture); // at the pen
		highAfter = view->HighColor();
		penAfter = view->PenLocation();
	});
	EXPECT_EQ(highAfter, kPaintGreen);
	EXPECT_EQ(penAfter, BPoint(70, 30));
	const Pixel pixels[] = {
		{0, 0, kPaintWhite}, {5, 12, kPaintWhite}, // recording drew nothing
		{30, 0, kPaintRed}, {39, 9, kPaintRed}, {40, 9, kPaintWhite},
		{30, 12, kPaintBlue}, {39, 12, kPaintBlue},
		{32, 15, kPaintBlue}, {36, 15, kPaintWhite}, // the recorded clip
		{70, 30, kPaintRed}, {79, 39, kPaintRed}, {75, 42, kPaintBlue},
	};
	for (const Pixel& p : pixels)
		EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(PictureTest, AppendingAddsBeginningEmptiesAndRecordingsNest)
{
	BPicture outer, inner, appended, emptied;
	BPicture* innerEnded = nullptr;
	BPicture* outerEnded = nullptr;
	// Starts as a real address, so the null expected later can only come from the EndPicture()
	// call that has no recording left to end.
	BPicture* noneEnded = &outer;
	Paint([&](BView* view) {
		view->BeginPicture(&outer);
		view->SetHighColor(kPaintRed);
		view->FillRect(BRect(0, 0, 4, 4));
		// Begun while outer is still open: the blue fill goes to inner alone, and outer takes up
		// again after the next EndPicture(). That leaves a white gap at columns 5 to 9 of outer.
		view->BeginPicture(&inner);
		view->SetHighColor(kPaintBlue);
		view->FillRect(BRect(5, 0, 9, 4));
		innerEnded = view->EndPicture();
		view->SetHighColor(kPaintGreen);
		view->FillRect(BRect(10, 0, 14, 4));
		outerEnded = view->EndPicture();
		noneEnded = view->EndPicture();

		view->BeginPicture(&appended);
		view->SetHighColor(kPaintRed);
		view->FillRect(BRect(0, 0, 4, 4));
		view->EndPicture();
		view->AppendToPicture(&appended);
		view->SetHighColor(kPaintBlue);
		view->FillRect(BRect(5, 0, 9, 4));
		view->EndPicture();

		view->BeginPicture(&emptied);
		view->FillRect(BRect(0, 0, 4, 4));
		view->EndPicture();
		// Beginning again drops the earlier fill at columns 0 to 4; only the green one at 5 to 9
		// may remain.
		view->BeginPicture(&emptied);
		view->SetHighColor(kPaintGreen);
		view->FillRect(BRect(5, 0, 9, 4));
		view->EndPicture();

		// Each picture gets a strip of its own, 10 rows apart, so row 2 of a square is read at 12,
		// 22, 32 and 42.
		view->DrawPicture(&outer, BPoint(0, 10));
		view->DrawPicture(&inner, BPoint(0, 20));
		view->DrawPicture(&appended, BPoint(0, 30));
		view->DrawPicture(&emptied, BPoint(0, 40));
	});
	EXPECT_EQ(innerEnded, &inner);
	EXPECT_EQ(outerEnded, &outer);
	EXPECT_EQ(noneEnded, nullptr);
	const Pixel pixels[] = {
		{2, 12, kPaintRed}, {7, 12, kPaintWhite}, {12, 12, kPaintGreen}, // outer without inner
		{2, 22, kPaintWhite}, {7, 22, kPaintBlue},                       // inner alone
		{2, 32, kPaintRed}, {7, 32, kPaintBlue},                         // appended to
		{2, 42, kPaintWhite}, {7, 42, kPaintGreen},                      // begun again
	};
	for (const Pixel& p : pixels)
		EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(PictureTest, ACopyKeepsWhatItWasGivenAndAPictureGoneEndsItsRecording)
{
	// Recorded in a view that is in no window.
	BPicture original;
	BView alone(BRect(0, 0, 49, 49), "Alone", B_FOLLOW_NONE, 0);
	alone.BeginPicture(&original);
	alone.SetHighColor(kPaintRed);
	alone.FillRect(BRect(0, 0, 4, 4));
	alone.EndPicture();
	// Taken before the second square is appended, so the copy must stay white at column 7 where
	// the original turns red.
	BPicture copy(original);
	alone.AppendToPicture(&original);
	alone.FillRect(BRect(5, 0, 9, 4));
	alone.EndPicture();

	auto gone = std::make_unique<BPicture>();
	alone.BeginPicture(gone.get());
	// The picture dies while the view still records into it, so the view must forget it:
	// EndPicture() then has nothing to return.
	gone.reset();
	EXPECT_EQ(alone.EndPicture(), nullptr);

	Paint([&](BView* view) {
		view->DrawPicture(&copy, BPoint(0, 0));
		view->DrawPicture(&original, BPoint(0, 10));
		// A picture being recorded does not draw into itself.
		BPicture self;
		view->BeginPicture(&self);
		// No colour is set here, so black is expected: the red of the two pictures just drawn must
		// not have stayed in the view.
		view->FillRect(BRect(0, 0, 4, 4));
		view->DrawPicture(&self, BPoint(10, 10));
		view->EndPicture();
		view->DrawPicture(&self, BPoint(0, 20));
		view->DrawPicture(nullptr, BPoint(0, 0));
		// After a picture went away while recording, drawing shows again.
		BPicture* lost = new BPicture;
		// No EndPicture() follows the deletion; the blue square has to reach the screen without
		// one.
		view->BeginPicture(lost);
		delete lost;
		view->SetHighColor(kPaintBlue);
		view->FillRect(BRect(0, 30, 4, 34));
	});
	const Pixel pixels[] = {
		{2, 2, kPaintRed}, {7, 2, kPaintWhite},
		{2, 12, kPaintRed}, {7, 12, kPaintRed},
		{2, 22, kPaintBlack}, {12, 22, kPaintWhite},
		{2, 32, kPaintBlue},
	};
	for (const Pixel& p : pixels)
		EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}
