// Draws what a program draws by hand: thick lines with each cap and join,
// shapes of lines and curves, drawing clipped to a region, a picture drawn
// three times and a bitmap that views drew into; writes the picture to
// the build tree's gallery folder for the eye and compares it with its
// reference (GalleryPictures.h).

#include <Bitmap.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

namespace {

class Drawing : public BView {
public:
	Drawing(BRect frame, BBitmap* bitmap)
		:
		BView(frame, "Drawing", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fBitmap(bitmap)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		// Caps, then joins, ten pixels thick.
		SetPenSize(10);
		SetHighColor(40, 40, 40);
		const cap_mode caps[] = {B_BUTT_CAP, B_SQUARE_CAP, B_ROUND_CAP};
		const join_mode joins[] = {B_MITER_JOIN, B_BEVEL_JOIN, B_ROUND_JOIN};
		for (int i = 0; i < 3; i++) {
			float y = 20 + 25 * i;
			SetLineMode(caps[i], B_MITER_JOIN);
			StrokeLine(BPoint(20, y), BPoint(70, y));
			MovePenTo(0, 0); // shapes start from the pen, which the line moved
			BShape corner;
			corner.MoveTo(BPoint(97, y + 7));
			corner.LineTo(BPoint(115, y - 5));
			corner.LineTo(BPoint(133, y + 7));
			SetLineMode(B_BUTT_CAP, joins[i]);
			StrokeShape(&corner);
		}
		SetPenSize(1);
		SetLineMode(B_BUTT_CAP, B_MITER_JOIN);

		// A heart of two curves, filled and outlined.
		BShape heart;
		heart.MoveTo(BPoint(200, 40));
		heart.BezierTo(BPoint(200, 5), BPoint(160, 15), BPoint(200, 75));
		heart.MoveTo(BPoint(200, 40));
		heart.BezierTo(BPoint(200, 5), BPoint(240, 15), BPoint(200, 75));
		heart.Close();
		SetHighColor(220, 40, 60);
		FillShape(&heart);
		SetHighColor(0, 0, 0);
		StrokeShape(&heart);

		// Diagonal stripes through a region of three bars with a hole.
		BRegion bars;
		for (int i = 0; i < 3; i++)
			bars.Include(BRect(260 + 25 * i, 10, 279 + 25 * i, 80));
		bars.Exclude(BRect(265, 35, 325, 55));
		ConstrainClippingRegion(&bars);
		SetHighColor(30, 90, 200);
		for (int x = 180; x < 340; x += 8)
			StrokeLine(BPoint(float(x), 90), BPoint(float(x + 80), 0));
		ConstrainClippingRegion(nullptr);

		// A small house recorded once, drawn three times.
		BPicture house;
		BeginPicture(&house);
		SetHighColor(255, 203, 0);
		FillRect(BRect(0, 15, 29, 39));
		SetHighColor(152, 0, 0);
		FillTriangle(BPoint(-4, 15), BPoint(15, 0), BPoint(34, 15));
		SetHighColor(0, 0, 0);
		StrokeRect(BRect(0, 15, 29, 39));
		EndPicture();
		for (int i = 0; i < 3; i++)
			DrawPicture(&house, BPoint(20 + 45 * float(i), 110 + 8 * float(i)));

		DrawBitmap(fBitmap, BPoint(180, 110));
	}

private:
	BBitmap* fBitmap;
};

}  // namespace

TEST(Gallery, LinesShapesRegionsPicturesAndBitmapsDrawnByViews)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());

	BBitmap bitmap(BRect(0, 0, 139, 59), B_RGB32, true);
	BView* canvas = new BView(bitmap.Bounds(), "Canvas", B_FOLLOW_NONE, 0);
	bitmap.AddChild(canvas);
	bitmap.Lock();
	canvas->SetHighColor(216, 216, 216);
	canvas->FillRect(canvas->Bounds());
	canvas->SetHighColor(80, 180, 60);
	canvas->FillEllipse(BRect(5, 5, 54, 54));
	canvas->SetHighColor(0, 0, 0);
	canvas->SetLowColor(216, 216, 216);
	canvas->DrawString("Fuori schermo", BPoint(62, 34));
	canvas->StrokeRect(canvas->Bounds());
	canvas->Sync();
	bitmap.Unlock();

	BWindow* window = new BWindow(BRect(100, 100, 439, 279), "Disegno", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	window->AddChild(new Drawing(window->Bounds(), &bitmap));
	window->Show();

	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "drawing.png", GalleryFrame::kDecorated);

	ASSERT_TRUE(window->Lock());
	window->Quit();
	robot.StopApp();
}
