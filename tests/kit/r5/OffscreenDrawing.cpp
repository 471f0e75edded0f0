// Drawing offscreen as R5's sample programs did, to draw without flicker:
// a view in a bitmap that takes views, clipped to a region, a shape
// placed with the pen, a picture recorded and drawn again, then Sync()
// and the bits read back.

#include <Bitmap.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>

#include "Check.h"

static bool
IsColour(BBitmap* bitmap, int x, int y, uint8 red, uint8 green, uint8 blue)
{
	const uint8* pixel = (const uint8*)bitmap->Bits() + y * bitmap->BytesPerRow() + x * 4;
	return pixel[2] == red && pixel[1] == green && pixel[0] == blue;
}

int
main()
{
	int failures = 0;
	BRect bounds(0, 0, 63, 63);
	BBitmap* offscreen = new BBitmap(bounds, B_RGB32, true);
	BView* view = new BView(bounds, "offscreen", B_FOLLOW_ALL, B_WILL_DRAW);
	offscreen->AddChild(view);

	if (offscreen->Lock()) {
		view->SetHighColor(255, 255, 255);
		view->FillRect(bounds);

		BRegion left(BRect(0, 0, 31, 63));
		view->ConstrainClippingRegion(&left);
		view->SetHighColor(255, 0, 0);
		view->FillRect(BRect(0, 0, 63, 15));
		view->ConstrainClippingRegion(NULL);

		BShape square;
		square.MoveTo(BPoint(0, 0));
		square.LineTo(BPoint(10, 0));
		square.LineTo(BPoint(10, 10));
		square.LineTo(BPoint(0, 10));
		square.Close();
		view->MovePenTo(40, 30);
		view->SetHighColor(0, 0, 255);
		view->FillShape(&square);

		view->BeginPicture(new BPicture);
		view->SetHighColor(0, 255, 0);
		view->FillRect(BRect(0, 0, 3, 3));
		BPicture* dot = view->EndPicture();
		view->DrawPicture(dot, BPoint(2, 50));
		view->DrawPicture(dot, BPoint(58, 50));
		delete dot;

		view->Sync();
		offscreen->Unlock();
	} else {
		failures++;
	}

	R5_CHECK(failures, IsColour(offscreen, 5, 5, 255, 0, 0));
	R5_CHECK(failures, IsColour(offscreen, 40, 5, 255, 255, 255));
	R5_CHECK(failures, IsColour(offscreen, 45, 35, 0, 0, 255));
	R5_CHECK(failures, IsColour(offscreen, 35, 35, 255, 255, 255));
	R5_CHECK(failures, IsColour(offscreen, 3, 51, 0, 255, 0));
	R5_CHECK(failures, IsColour(offscreen, 61, 53, 0, 255, 0));
	R5_CHECK(failures, IsColour(offscreen, 30, 51, 255, 255, 255));
	R5_CHECK(failures, offscreen->FindView("offscreen") == view);

	delete offscreen;
	return failures == 0 ? 0 : 1;
}
