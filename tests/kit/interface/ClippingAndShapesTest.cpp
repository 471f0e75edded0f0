// Clipping to a region, shapes, and the ends and corners of thick lines,
// read back from the pixels they draw.

#include "PaintFixture.h"

#include <Region.h>
#include <Shape.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Pixel {
	float x, y;
	rgb_color expected;
};

// Lists the rectangles in the region's own order, each followed by a space. The expected strings
// therefore depend on that order and end in a space, and an empty region gives an empty string.
std::string
Describe(BRegion& region)
{
	std::string text;
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect r = region.RectAtInt(i);
		text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ","
			+ std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
	}
	return text;
}

using ClippingTest = PaintTest;
using ShapeTest = PaintTest;
using LineModeTest = PaintTest;

// Records the steps a shape is read back in.
class StepReader : public BShapeIterator {
public:
	status_t IterateMoveTo(BPoint* point) override
	{
		fSteps += "M" + Point(*point);
		return B_OK;
	}
	status_t IterateLineTo(int32 count, BPoint* points) override
	{
		// Consecutive lines arrive in one call, so the count written here also shows how the shape
		// grouped them.
		fSteps += "L" + std::to_string(count);
		for (int32 i = 0; i < count; i++)
			fSteps += Point(points[i]);
		return B_OK;
	}
	status_t IterateBezierTo(int32 count, BPoint* points) override
	{
		fSteps += "B" + std::to_string(count);
		// A curve takes three points, two controls and its end, so a count of 2 means six points.
		for (int32 i = 0; i < 3 * count; i++)
			fSteps += Point(points[i]);
		// The curves are written down before the error is returned, so a stopped reading still
		// shows them but nothing that follows.
		return fStopAtCurves ? B_ERROR : B_OK;
	}
	status_t IterateClose() override
	{
		fSteps += "Z";
		return B_OK;
	}

	// Grows over successive readings and is not reset by Iterate(), so a new reading to be
	// compared needs a new reader.
	std::string fSteps;
	bool fStopAtCurves = false;

private:
	static std::string Point(BPoint p)
	{
		// Fractions are cut off, so only whole coordinates can be told apart in the expected
		// strings.
		return "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
	}
};

}  // namespace

TEST_F(ClippingTest, DrawingStaysInTheRegionAndPushedStatesNarrowIt)
{
	std::string clipped, pushed, afterPop, lifted;
	Paint([&](BView* view) {
		BRegion region(BRect(0, 0, 49, 59));
		// The hole leaves the region in four pieces: the band above it, the parts to its left and
		// right, and the band below.
		region.Exclude(BRect(10, 10, 19, 19));
		view->ConstrainClippingRegion(&region);
		view->SetHighColor(kPaintRed);
		view->FillRect(view->Bounds());
		BRegion now;
		view->GetClippingRegion(&now);
		clipped = Describe(now);

		view->PushState();
		// Reaches past the outer constraint on purpose: columns 40 to 99 cut with 0 to 49 leave
		// only 40 to 49, so the pushed state can narrow the clipping but not widen it.
		BRegion right(BRect(40, 0, 99, 59));
		view->ConstrainClippingRegion(&right);
		view->SetHighColor(kPaintBlack);
		view->FillRect(view->Bounds());
		view->GetClippingRegion(&now);
		pushed = Describe(now);
		view->PopState();
		view->GetClippingRegion(&now);
		afterPop = Describe(now);

		// Null removes the constraint altogether, so the region is the whole 100 by 60 view again
		// and the blue square can land outside the first region.
		view->ConstrainClippingRegion(nullptr);
		view->SetHighColor(kPaintBlue);
		view->FillRect(BRect(90, 0, 99, 9));
		view->GetClippingRegion(&now);
		lifted = Describe(now);
	});
	EXPECT_EQ(clipped, "(0,0,49,9) (0,10,9,19) (20,10,49,19) (0,20,49,59) ");
	EXPECT_EQ(pushed, "(40,0,49,59) ");
	EXPECT_EQ(afterPop, clipped);
	EXPECT_EQ(lifted, "(0,0,99,59) ");

	const Pixel pixels[] = {
		{5, 5, kPaintRed}, {35, 30, kPaintRed}, {9, 15, kPaintRed}, {20, 15, kPaintRed},
		{10, 10, kPaintWhite}, {19, 19, kPaintWhite}, // the hole
		{40, 30, kPaintBlack}, {49, 59, kPaintBlack}, // the pushed constraint
		{50, 30, kPaintWhite}, {70, 5, kPaintWhite},  // outside both
		{95, 5, kPaintBlue},                          // lifted
	};
	for (const Pixel& p : pixels)
		EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(ClippingTest, TheClippingRegionIsWhatShowsOfTheViewAndInDrawWhatIsUpdated)
{
	std::vector<std::string> inDraw;
	Paint([&inDraw](BView* view) {
		BRegion region;
		view->GetClippingRegion(&region);
		inDraw.push_back(Describe(region));
	});
	// The window's thread writes inDraw while it draws: read it, and end
	// the window, with the window locked.
	ASSERT_TRUE(fWindow->Lock());
	ASSERT_FALSE(inDraw.empty());
	EXPECT_EQ(inDraw.back(), "(0,0,99,59) ");
	// With the window locked, UpdateIfNeeded() draws from this thread before it returns, so the
	// last entry is from this update. Inside it the clipping is only the invalidated rectangle,
	// and after it the whole view again.
	fPainter->Invalidate(BRect(10, 20, 29, 24));
	fWindow->UpdateIfNeeded();
	EXPECT_EQ(inDraw.back(), "(10,20,29,24) ");
	BRegion outside;
	fPainter->GetClippingRegion(&outside);
	EXPECT_EQ(Describe(outside), "(0,0,99,59) ");
	// Half of it hangs past the painter's right edge.
	BView* overhang = new BView(BRect(80, 10, 119, 29), "Overhang", B_FOLLOW_NONE, 0);
	// The child covers columns 80 to 119 of a parent that ends at 99, so 20 of its 40 columns
	// show: 0 to 19 in its own coordinates.
	fPainter->AddChild(overhang);
	BRegion region;
	overhang->GetClippingRegion(&region);
	EXPECT_EQ(Describe(region), "(0,0,19,19) ");
	// Scrolling moves the view's coordinates, not what shows of it, so the same 20 by 20 pixels
	// are now called 5 to 24.
	overhang->ScrollTo(5, 5);
	overhang->GetClippingRegion(&region);
	EXPECT_EQ(Describe(region), "(5,5,24,24) ");
	fWindow->Quit();
	// Quit() has deleted the window and its views, so the pointer is cleared to keep it from being
	// used again.
	fWindow = nullptr;

	BView alone(BRect(0, 0, 9, 9), "Alone", B_FOLLOW_NONE, 0);
	// Filled beforehand, so that zero rectangles afterwards show that a view without a window
	// empties the region instead of leaving it as it was.
	region.Set(BRect(0, 0, 1, 1));
	alone.GetClippingRegion(&region);
	EXPECT_EQ(region.CountRects(), 0);
}

TEST(Shape, StepsAreReadBackAsGivenAndBoundsHoldEveryPoint)
{
	BShape shape;
	EXPECT_FALSE(shape.Bounds().IsValid());
	shape.MoveTo(BPoint(99, 99)); // moved again before any line: replaced
	shape.MoveTo(BPoint(10, 10));
	shape.LineTo(BPoint(20, 10));
	shape.LineTo(BPoint(20, 20));
	// The control point at y -5 sets the top of the bounds, though the curve itself rises only to
	// about y 8.9. The bounds hold the control points, not just the drawn outline.
	shape.BezierTo(BPoint(30, 20), BPoint(40, -5), BPoint(50, 20));
	shape.BezierTo(BPoint(50, 30), BPoint(40, 30), BPoint(30, 30));
	shape.Close();
	// Closing a closed shape adds no step, so a single Z is read back.
	shape.Close();
	EXPECT_EQ(shape.Bounds(), BRect(10, -5, 50, 30));

	StepReader reader;
	EXPECT_EQ(reader.Iterate(&shape), B_OK);
	EXPECT_EQ(reader.fSteps, "M(10,10)L2(20,10)(20,20)B2(30,20)(40,-5)(50,20)(50,30)(40,30)(30,30)Z");

	StepReader stopping;
	stopping.fStopAtCurves = true;
	// An error from the iterator ends the reading and is handed back by Iterate(), so the closing
	// Z is missing from the steps.
	EXPECT_EQ(stopping.Iterate(&shape), B_ERROR);
	EXPECT_EQ(stopping.fSteps, "M(10,10)L2(20,10)(20,20)B2(30,20)(40,-5)(50,20)(50,30)(40,30)(30,30)");

	BShape copy(shape);
	// Adding a shape to itself reads the steps while it appends to them. It must add just the
	// steps there at the start, which gives the sequence twice.
	copy.AddShape(&copy);
	StepReader doubled;
	doubled.Iterate(&copy);
	EXPECT_EQ(doubled.fSteps, reader.fSteps + reader.fSteps);

	shape.Clear();
	StepReader empty;
	EXPECT_EQ(empty.Iterate(&shape), B_OK);
	EXPECT_EQ(empty.fSteps, "");
	EXPECT_FALSE(shape.Bounds().IsValid());
	// A null shape is an error, whereas the empty shape above is read with success and no steps.
	EXPECT_EQ(empty.Iterate(nullptr), B_BAD_VALUE);
}

TEST_F(ShapeTest, FilledAndStrokedShapesCoverTheirOutlines)
{
	Paint([](BView* view) {
		// A square stroked one pixel wide: its edges, not its inside.
		BShape square;
		square.MoveTo(BPoint(5, 5));
		square.LineTo(BPoint(25, 5));
		square.LineTo(BPoint(25, 25));
		square.LineTo(BPoint(5, 25));
		square.Close();
		view->SetHighColor(kPaintBlack);
		view->StrokeShape(&square);

		// A dome: a straight floor and a curve over it, filled.
		BShape dome;
		dome.MoveTo(BPoint(40, 50));
		// Halfway along, the curve is at y (50 + 3 * 10 + 3 * 10 + 50) / 8 = 20. Close() then
		// draws the floor from (80, 50) back to (40, 50).
		dome.BezierTo(BPoint(40, 10), BPoint(80, 10), BPoint(80, 50));
		dome.Close();
		view->SetHighColor(kPaintRed);
		view->FillShape(&dome);
		// Null shapes must draw nothing and leave the view fit for the drawing that follows.
		view->FillShape(nullptr);
		view->StrokeShape(nullptr);

		// From the pen: the square once more, 80 to the right, 30 down.
		view->MovePenTo(80, 30);
		view->SetHighColor(kPaintBlue);
		// The pen moves the square's 5 to 25 to columns 85 to 105 and rows 35 to 55. The view ends
		// at column 99, so the right part is cut off and (99, 54) is still inside.
		view->FillShape(&square);
		// The first two shapes count on a pen at the origin, so it is put back in case this
		// drawing runs again on the same view.
		view->MovePenTo(0, 0);
	});
	const Pixel pixels[] = {
		{5, 5, kPaintBlack}, {15, 5, kPaintBlack}, {25, 15, kPaintBlack}, {5, 25, kPaintBlack},
		{15, 15, kPaintWhite}, {26, 15, kPaintWhite}, {15, 4, kPaintWhite},
		// The curve's top is at y 20 halfway; inside below it, outside above.
		{60, 25, kPaintRed}, {60, 45, kPaintRed}, {45, 45, kPaintRed},
		{60, 15, kPaintWhite}, {42, 20, kPaintWhite}, {60, 55, kPaintWhite},
		{86, 36, kPaintBlue}, {99, 54, kPaintBlue}, {84, 34, kPaintWhite},
	};
	for (const Pixel& p : pixels)
		EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST(LineMode, ItIsButtAndMiterUntilSetAndTravelsWithTheState)
{
	// The view is in no window, so the modes and the pushed state have to be kept by the view
	// itself.
	BView view(BRect(0, 0, 9, 9), "Lines", B_FOLLOW_NONE, 0);
	EXPECT_EQ(view.LineCapMode(), B_BUTT_CAP);
	EXPECT_EQ(view.LineJoinMode(), B_MITER_JOIN);
	EXPECT_EQ(view.LineMiterLimit(), B_DEFAULT_MITER_LIMIT);
	view.PushState();
	view.SetLineMode(B_ROUND_CAP, B_BEVEL_JOIN, 4);
	EXPECT_EQ(view.LineCapMode(), B_ROUND_CAP);
	EXPECT_EQ(view.LineJoinMode(), B_BEVEL_JOIN);
	EXPECT_EQ(view.LineMiterLimit(), 4);
	view.PopState();
	EXPECT_EQ(view.LineCapMode(), B_BUTT_CAP);
	EXPECT_EQ(view.LineJoinMode(), B_MITER_JOIN);
}

TEST_F(LineModeTest, CapsEndThickLinesAndJoinsTurnTheirCorners)
{
	// Three lines ten pixels thick from x 20 to 40, one per cap, and three
	// right-angled corners at (70, y), one per join.
	const cap_mode caps[] = {B_BUTT_CAP, B_SQUARE_CAP, B_ROUND_CAP};
	const join_mode joins[] = {B_MITER_JOIN, B_BEVEL_JOIN, B_ROUND_JOIN};
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->SetPenSize(10);
		for (int i = 0; i < 3; i++) {
			// The rows are at y 8, 28 and 48. A corner reaches from y - 5 to y + 12, so the first
			// ends at 20 and the next starts at 23, and no probe meets its neighbour's paint.
			float y = 8 + 20 * i;
			view->SetLineMode(caps[i], B_MITER_JOIN);
			view->StrokeLine(BPoint(20, y), BPoint(40, y));
			view->MovePenTo(0, 0); // shapes start from the pen, which the line moved
			BShape corner;
			corner.MoveTo(BPoint(50, y));
			corner.LineTo(BPoint(70, y));
			corner.LineTo(BPoint(70, y + 12));
			view->SetLineMode(B_BUTT_CAP, joins[i]);
			view->StrokeShape(&corner);
		}
	});
	struct Case {
		const char* what;
		float x, y;
		bool dark;
	};
	// Half the pen is 5, so a square cap on 20 to 40 reaches 15 to 45. The round cap misses (16,
	// 44), about 5.7 from the line's end. At a corner the offset (4, -4) lies only in the miter,
	// while (3, -3), about 4.2 away, lies in the round join but would be cut by a bevel.
	const Case cases[] = {
		{"butt: the end pixels", 20, 8, true},
		{"butt: the end pixels", 40, 8, true},
		{"butt: nothing beyond", 18, 8, false},
		{"butt: nothing beyond", 42, 8, false},
		{"square: half the pen beyond", 16, 28, true},
		{"square: half the pen beyond", 44, 28, true},
		{"square: a square corner", 16, 24, true},
		{"square: no further", 14, 28, false},
		{"round: half the pen beyond", 16, 48, true},
		{"round: a round end", 16, 44, false},
		{"miter: the corner's tip", 74, 4, true},
		{"bevel: the tip cut off", 74, 24, false},
		{"bevel: the corner's inside kept", 72, 26, true},
		{"round: the tip cut off", 74, 44, false},
		{"round: round within the pen", 73, 45, true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Dark(c.x, c.y), c.dark) << c.what << " at " << c.x << ", " << c.y;
}

TEST_F(LineModeTest, ACornerSharperThanTheMiterLimitIsBevelled)
{
	Paint([](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->SetPenSize(10);
		// A right angle's miter is √2 pens long: above a limit of 1.
		view->SetLineMode(B_BUTT_CAP, B_MITER_JOIN, 1);
		BShape corner;
		corner.MoveTo(BPoint(50, 8));
		corner.LineTo(BPoint(70, 8));
		corner.LineTo(BPoint(70, 28));
		view->StrokeShape(&corner);
		// The limit of 2 is above √2, about 1.41, so the same right angle now keeps its tip.
		view->SetLineMode(B_BUTT_CAP, B_MITER_JOIN, 2);
		// Without this the first corner would be stroked again under the higher limit, and its tip
		// would fill the pixel at (74, 4) that must stay clear.
		corner.Clear();
		corner.MoveTo(BPoint(50, 38));
		corner.LineTo(BPoint(70, 38));
		corner.LineTo(BPoint(70, 58));
		view->StrokeShape(&corner);
	});
	// Both probes sit 4 right of and 4 above their corner, (70, 8) and (70, 38), so only the limit
	// differs between them.
	EXPECT_FALSE(Dark(74, 4));
	EXPECT_TRUE(Dark(74, 34));
}

TEST_F(ShapeTest, PointsAndRegionsOutOfAllReasonLeaveTheViewDrawing)
{
	Paint([](BView* view) {
		const float nan = std::numeric_limits<float>::quiet_NaN();
		const float huge = std::numeric_limits<float>::infinity();
		BShape wild;
		// NaN compares false with every number, so a plain range check can let it through, and
		// infinity and 1e30 do not fit an integer coordinate. What these shapes draw is not
		// checked, only that the squares after them come out right.
		wild.MoveTo(BPoint(nan, 3));
		wild.LineTo(BPoint(huge, -huge));
		wild.BezierTo(BPoint(1e30f, 0), BPoint(0, -1e30f), BPoint(nan, nan));
		wild.Close();
		view->SetHighColor(kPaintBlack);
		view->FillShape(&wild);
		view->SetPenSize(4);
		view->StrokeShape(&wild);
		// Finite but far beyond any screen, off to the left.
		BShape far;
		far.MoveTo(BPoint(-1e30f, 0));
		far.LineTo(BPoint(-1e30f, 50));
		far.LineTo(BPoint(-2e30f, 25));
		far.Close();
		view->FillShape(&far);
		view->StrokeShape(&far);
		view->StrokeLine(BPoint(-1e30f, 20), BPoint(-1e30f, 30));
		view->SetPenSize(1);
		BRegion everything;
		// From INT32_MIN to INT32_MAX the width is 2^32 columns, more than an int32 holds, yet the
		// region must still let the whole view through.
		everything.Set(clipping_rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
		view->ConstrainClippingRegion(&everything);
		view->SetHighColor(kPaintRed);
		view->FillRect(BRect(0, 0, 9, 9));
		BRegion none;
		// An empty region lets nothing through, unlike the null pointer below, which lifts the
		// constraint.
		view->ConstrainClippingRegion(&none);
		view->FillRect(BRect(20, 0, 29, 9)); // clipped away whole
		view->ConstrainClippingRegion(nullptr);
		view->FillRect(BRect(40, 0, 49, 9));
	});
	EXPECT_EQ(At(5, 5), kPaintRed);
	EXPECT_EQ(At(25, 5), kPaintWhite);
	EXPECT_EQ(At(45, 5), kPaintRed);
}
