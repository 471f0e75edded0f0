/*
 * Turns a view's drawing calls into cairo paths, painted from the colours, mode, pen and clip held
 * in fState. A shape call checks its arguments, lets _BeginDrawing() pick and save a cairo
 * context, loads a colour or pattern with _SetSource(), builds a path and fills or strokes it. The
 * closing cairo_restore() pairs with the save inside _BeginDrawing(), so it must run after a true
 * result and must not run after a false one, which leaves nothing saved. Source, line settings and
 * antialiasing vanish with that restore, which is why they are set anew for each shape. Line
 * arrays only collect lines, then replay them through StrokeLine().
 */
#include <View.h>

#include <Bitmap.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>
#include <Window.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

// Drawing: the view's drawing state (colours, drawing mode, pen, line
// mode, the state stack) and the shapes it strokes and fills. Where the
// drawing goes (a picture, a printed page, a bitmap or the window) is
// chosen by _BeginDrawing() in ViewTargets.cpp.
//
// Coordinates. A view's coordinate names points, a pixel each at scale 1:
// (x, y) is the point whose top-left corner is at (x, y) in the window
// image's user space, so a rectangle that covers both of its edges spans
// [left, right + 1) there, and a one point line runs through the point
// centres (x + 0.5, y + 0.5), a line as wide as a point. At any whole
// scale these fall on whole device pixels. Axis-aligned shapes are drawn
// without antialiasing so that they stay crisp, as BeOS drew them; curves
// are antialiased.

namespace {

// A pattern is eight rows of one byte each, so all 0xff means high colour throughout and all 0x00
// low colour throughout. _SetSource() uses this to set a plain colour instead of building a tile.
bool
IsSolid(const pattern& p, uint8 value)
{
	for (int i = 0; i < 8; i++) {
		if (p.data[i] != value)
			return false;
	}
	return true;
}

// Without useAlpha the colour's own alpha is ignored and the source is opaque.
void
SetColor(cairo_t* cr, rgb_color color, bool useAlpha)
{
	cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
		useAlpha ? color.alpha / 255.0 : 1.0);
}

}  // namespace

// #pragma mark - Drawing state

void BView::SetHighColor(rgb_color color) { fState.highColor = color; }
void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetHighColor(make_color(r, g, b, a)); }
rgb_color BView::HighColor() const { return fState.highColor; }
void BView::SetLowColor(rgb_color color) { fState.lowColor = color; }
void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetLowColor(make_color(r, g, b, a)); }
rgb_color BView::LowColor() const { return fState.lowColor; }
void BView::SetDrawingMode(drawing_mode mode) { fState.drawingMode = mode; }
drawing_mode BView::DrawingMode() const { return fState.drawingMode; }
void BView::SetBlendingMode(source_alpha, alpha_function) {}
// A negative size is stored as 0. Size 0 stays 0 for PenSize(), while the stroking calls raise it
// to 1 when they draw.
void BView::SetPenSize(float size) { fState.penSize = size < 0 ? 0 : size; }
float BView::PenSize() const { return fState.penSize; }
void BView::MovePenTo(BPoint point) { fState.penLocation = point; }
void BView::MovePenTo(float x, float y) { fState.penLocation = BPoint(x, y); }
void BView::MovePenBy(float x, float y) { fState.penLocation += BPoint(x, y); }
BPoint BView::PenLocation() const { return fState.penLocation; }

// Only stores the mode; the context sees it when a stroke calls _ApplyLineMode().
void
BView::SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit)
{
	fState.lineCap = lineCap;
	fState.lineJoin = lineJoin;
	// cairo takes no limit below 1 (a miter never shorter than the pen).
	fState.miterLimit = miterLimit >= 1 ? miterLimit : 1;
}

join_mode BView::LineJoinMode() const { return fState.lineJoin; }
cap_mode BView::LineCapMode() const { return fState.lineCap; }
float BView::LineMiterLimit() const { return fState.miterLimit; }

// Needs the context that _BeginDrawing() chose, so it may run only between that call and the
// restore.
void
BView::_ApplyLineMode()
{
	cairo_t* cr = _DrawContext();
	switch (fState.lineCap) {
		case B_ROUND_CAP:
			cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
			break;
		case B_SQUARE_CAP:
			cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
			break;
		default:
			cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
			break;
	}
	switch (fState.lineJoin) {
		case B_ROUND_JOIN:
			cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
			break;
		// cairo has no butt join, so both of these become a bevel.
		case B_BEVEL_JOIN:
		case B_BUTT_JOIN:
			cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
			break;
		default:
			cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
			break;
	}
	cairo_set_miter_limit(cr, fState.miterLimit);
}

// The copy on the stack also serves as the outer clip: ConstrainClippingRegion() intersects a new
// region with the clip of the topmost saved state, and a null region returns to that clip.
void
BView::PushState()
{
	fStateStack.push_back(fState);
}

// Brings back the whole state, pen location, font and clip included. A pop without a matching push
// changes nothing.
void
BView::PopState()
{
	if (fStateStack.empty())
		return;
	fState = fStateStack.back();
	fStateStack.pop_back();
}

// #pragma mark - Drawing

void
BView::_SetSource(::pattern p)
{
	// Picks the source in order of cost: inversion, then a solid colour, then a tile for a mixed
	// pattern. It must run after _BeginDrawing() has moved the origin, because the tile's
	// alignment is read from the context's matrix.
	cairo_t* cr = _DrawContext();
	drawing_mode mode = fState.drawingMode;
	rgb_color high = fState.highColor;
	rgb_color low = fState.lowColor;
	// Erasing paints with the low colour, so a solid high pattern lays down the background.
	if (mode == B_OP_ERASE)
		high = low;
	bool alpha = mode == B_OP_ALPHA;

	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	// The difference with white is 1 minus what is there: on an opaque pixel 0.2 becomes 0.8, and
	// inverting again gives 0.2 back. The return comes before the pattern is looked at, so the
	// pattern has no effect in this mode.
	if (mode == B_OP_INVERT) {
		cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
		cairo_set_source_rgb(cr, 1, 1, 1);
		return;
	}
	if (IsSolid(p, 0xff)) {
		SetColor(cr, high, alpha);
		return;
	}
	if (IsSolid(p, 0x00)) {
		// In B_OP_OVER the low bits of a pattern leave the destination alone; a fully transparent
		// source does that under the OVER operator.
		if (mode == B_OP_OVER)
			cairo_set_source_rgba(cr, 0, 0, 0, 0);
		else
			SetColor(cr, low, alpha);
		return;
	}

	// A mixed pattern: an 8×8 tile, repeated from the window's origin.
	cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	cairo_surface_flush(tile);
	uint8* data = cairo_image_surface_get_data(tile);
	int stride = cairo_image_surface_get_stride(tile);
	// ARGB32 pixels hold colour already multiplied by alpha. With alpha 128, a red of 200 is
	// stored as 200 * 128 / 255 = 100.
	auto premultiplied = [alpha](rgb_color c) -> uint32 {
		uint32 a = alpha ? c.alpha : 255;
		return (a << 24) | ((c.red * a / 255) << 16) | ((c.green * a / 255) << 8) | (c.blue * a / 255);
	};
	uint32 highPixel = premultiplied(high);
	uint32 lowPixel = mode == B_OP_OVER ? 0 : premultiplied(low);
	for (int y = 0; y < 8; y++) {
		// The stride counts bytes, so the row is found on the byte pointer before the cast to
		// pixels.
		uint32* row = reinterpret_cast<uint32*>(data + y * stride);
		// The highest bit is the leftmost pixel: a row of 0xaa gives the high colour at x = 0, 2,
		// 4 and 6.
		for (int x = 0; x < 8; x++)
			row[x] = (p.data[y] & (0x80 >> x)) != 0 ? highPixel : lowPixel;
	}
	// cairo has to be told that the pixels were written behind its back, or it may use what it
	// held before.
	cairo_surface_mark_dirty(tile);
	cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
	cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	// Keeps the tile's pixels hard-edged instead of blending neighbours.
	cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	// The pattern's matrix leads from user space to the tile, so adding the view's translation
	// makes tiles of neighbouring views line up. At scale 1, with the view at x0 = 13, its x = 0
	// reads tile position 13, which is column 5, the same as window pixel 13.
	cairo_matrix_t matrix;
	cairo_get_matrix(cr, &matrix);
	cairo_matrix_t toWindow;
	cairo_matrix_init_translate(&toWindow, matrix.x0, matrix.y0);
	cairo_pattern_set_matrix(source, &toWindow);
	cairo_set_source(cr, source);
	// The context holds its own reference to the pattern, and the pattern one to the tile, so both
	// can be let go here.
	cairo_pattern_destroy(source);
	cairo_surface_destroy(tile);
}

void
BView::StrokeLine(BPoint toPoint, ::pattern p)
{
	StrokeLine(fState.penLocation, toPoint, p);
}

void
BView::StrokeLine(BPoint start, BPoint end, ::pattern p)
{
	// The pen moves before the check, so a chain of StrokeLine(toPoint) calls keeps its place even
	// when the view cannot draw.
	fState.penLocation = end;
	if (!_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	float pen = std::max(fState.penSize, 1.0f);
	// A line one point wide ignores the cap set in the state, so a thin horizontal or vertical
	// line takes the exact rectangle below even when round caps are set.
	cap_mode cap = pen <= 1 ? B_BUTT_CAP : fState.lineCap;
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	if ((start.x == end.x || start.y == end.y) && cap != B_ROUND_CAP) {
		// Axis-aligned: exactly the pixels from one end to the other, and
		// with a square cap half the pen beyond each end's centre.
		double left = std::min(start.x, end.x), right = std::max(start.x, end.x);
		double top = std::min(start.y, end.y), bottom = std::max(start.y, end.y);
		// With pen 3, a line from (2, 5) to (6, 5) has grow = 1 and covers y from 4 to 7 and x
		// from 2 to 7. A square cap makes reach 1 as well, and x then runs from 1 to 8. Equal ends
		// count as horizontal and give a single dot of the pen's height.
		double grow = (pen - 1) / 2;
		double reach = cap == B_SQUARE_CAP ? grow : 0;
		if (start.y == end.y)
			cairo_rectangle(cr, left - reach, top - grow, right - left + 1 + 2 * reach, pen);
		else
			cairo_rectangle(cr, left - grow, top - reach, pen, bottom - top + 1 + 2 * reach);
		cairo_fill(cr);
	} else {
		cairo_set_line_width(cr, pen);
		_ApplyLineMode();
		double x0 = start.x + 0.5, y0 = start.y + 0.5, x1 = end.x + 0.5, y1 = end.y + 0.5;
		if (cap == B_BUTT_CAP) {
			// A butt end still covers the end pixel: half a pixel on.
			double length = std::hypot(x1 - x0, y1 - y0);
			// For (0, 0) to (3, 4) the length is 5, so dx = 0.3 and dy = 0.4, and the line runs
			// from (0.2, 0.1) to (3.8, 4.9).
			double dx = length > 0 ? (x1 - x0) / length * 0.5 : 0.5;
			double dy = length > 0 ? (y1 - y0) / length * 0.5 : 0;
			x0 -= dx;
			y0 -= dy;
			x1 += dx;
			y1 += dy;
			// Must follow _ApplyLineMode(), which may have set a round or square cap from the
			// state; that cap would lengthen the line a second time.
			cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
		}
		cairo_move_to(cr, x0, y0);
		cairo_line_to(cr, x1, y1);
		cairo_stroke(cr);
	}
	cairo_restore(cr);
}

void
BView::StrokeRect(BRect rect, ::pattern p)
{
	// Validity is tested first, so that an invalid rectangle returns before any context is saved.
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	double pen = std::max(fState.penSize, 1.0f);
	double width = rect.Width() + 1, height = rect.Height() + 1;
	// Two pens that meet or overlap leave no hollow, so the whole rectangle is filled.
	if (pen * 2 >= width || pen * 2 >= height) {
		cairo_rectangle(cr, rect.left, rect.top, width, height);
	} else {
		// The pen grows inward from the rectangle's edge, in four bars that do not overlap. For
		// points 0 to 9 both ways and pen 2, the top bar covers y from 0 to 2, the bottom one 8 to
		// 10, and the sides the 6 between.
		cairo_rectangle(cr, rect.left, rect.top, width, pen);
		cairo_rectangle(cr, rect.left, rect.bottom + 1 - pen, width, pen);
		cairo_rectangle(cr, rect.left, rect.top + pen, pen, height - 2 * pen);
		cairo_rectangle(cr, rect.right + 1 - pen, rect.top + pen, pen, height - 2 * pen);
	}
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::FillRect(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	cairo_rectangle(cr, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
	cairo_fill(cr);
	cairo_restore(cr);
}

namespace {

// Takes edges in cairo's space, not points: the callers have already added the 1 for the right and
// bottom.
void
RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry)
{
	// A radius stops at half the side, where opposite corners meet: 15 on a width of 20 becomes
	// 10.
	rx = std::min(rx, (right - left) / 2);
	ry = std::min(ry, (bottom - top) / 2);
	if (rx <= 0 || ry <= 0) {
		cairo_rectangle(cr, left, top, right - left, bottom - top);
		return;
	}
	// Keeps the first arc from being joined by a line to an earlier point.
	cairo_new_sub_path(cr);
	// Draws part of a unit circle under a scale. The path survives cairo_restore() but the scale
	// does not, so a later stroke has a pen of even width.
	auto corner = [cr](double cx, double cy, double rx, double ry, double from, double to) {
		cairo_save(cr);
		cairo_translate(cr, cx, cy);
		cairo_scale(cr, rx, ry);
		cairo_arc(cr, 0, 0, 1, from, to);
		cairo_restore(cr);
	};
	// The corners go clockwise on screen from the top right. cairo joins each arc to the end of
	// the one before, which draws the straight sides; closing the path draws the top.
	corner(right - rx, top + ry, rx, ry, -M_PI / 2, 0);
	corner(right - rx, bottom - ry, rx, ry, 0, M_PI / 2);
	corner(left + rx, bottom - ry, rx, ry, M_PI / 2, M_PI);
	corner(left + rx, top + ry, rx, ry, M_PI, 3 * M_PI / 2);
	cairo_close_path(cr);
}

void
EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
	// Leaves the path empty, so nothing is painted, as when the pen is as wide as the ellipse. A
	// scale of 0 would put the context into an error that lasts.
	if (rx <= 0 || ry <= 0)
		return;
	cairo_new_sub_path(cr);
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, rx, ry);
	cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(cr);
}

// Starts no subpath of its own, so an existing current point is joined to the arc's start.
// FillArc() relies on this for the first side of its wedge.
void
ArcPath(cairo_t* cr, double cx, double cy, double rx, double ry, float start, float arc)
{
	if (rx <= 0 || ry <= 0)
		return;
	// BeOS measures angles in degrees, counter-clockwise from three
	// o'clock; cairo's y axis points down, so its angles run clockwise.
	double from = -start * M_PI / 180;
	// With start 90 and arc 90, from is -π/2, the top, and to is -π, the left.
	double to = -(start + arc) * M_PI / 180;
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, rx, ry);
	// The direction has to follow the arc's sign, since cairo would otherwise go the other way
	// round and draw the rest of the ellipse.
	if (arc >= 0)
		cairo_arc_negative(cr, 0, 0, 1, from, to);
	else
		cairo_arc(cr, 0, 0, 1, from, to);
	cairo_restore(cr);
}

}

void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	// Half the pen inward keeps the stroke's outer edge on the rectangle's: for points 0 to 9 and
	// pen 2 the path runs from 1 to 9 and the ink from 0 to 10.
	double inset = pen / 2;
	RoundRectPath(cr, rect.left + inset, rect.top + inset, rect.right + 1 - inset,
		rect.bottom + 1 - inset, xRadius, yRadius);
	cairo_set_line_width(cr, pen);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	RoundRectPath(cr, rect.left, rect.top, rect.right + 1, rect.bottom + 1, xRadius, yRadius);
	cairo_fill(cr);
	cairo_restore(cr);
}

// The box spans twice the radius plus one point. Centre 10 and radius 5 give points 5 to 15, 11
// wide, with the middle at 10.5. A negative radius gives an invalid box and draws nothing.
void
BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void
BView::StrokeEllipse(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	// The radii shrink by half the pen so that the ink ends at the box's edge: 11 wide with pen 1
	// gives a radius of 5 and an outer edge at 5.5.
	EllipsePath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1 - pen) / 2.0, (rect.Height() + 1 - pen) / 2.0);
	cairo_set_line_width(cr, pen);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void
BView::FillEllipse(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	EllipsePath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1) / 2.0, (rect.Height() + 1) / 2.0);
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	ArcPath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1 - pen) / 2.0, (rect.Height() + 1 - pen) / 2.0, startAngle, arcAngle);
	cairo_set_line_width(cr, pen);
	// Unlike a full ellipse, an arc has open ends, where the cap shows.
	_ApplyLineMode();
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	double cx = (rect.left + rect.right + 1) / 2.0, cy = (rect.top + rect.bottom + 1) / 2.0;
	// Begins at the centre, so that the arc adds one straight side and closing the path adds the
	// other.
	cairo_move_to(cr, cx, cy);
	ArcPath(cr, cx, cy, (rect.Width() + 1) / 2.0, (rect.Height() + 1) / 2.0, startAngle, arcAngle);
	cairo_close_path(cr);
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::StrokeTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p)
{
	if (!_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	cairo_set_line_width(cr, std::max(fState.penSize, 1.0f));
	_ApplyLineMode();
	cairo_move_to(cr, pt1.x + 0.5, pt1.y + 0.5);
	cairo_line_to(cr, pt2.x + 0.5, pt2.y + 0.5);
	cairo_line_to(cr, pt3.x + 0.5, pt3.y + 0.5);
	// Closing, rather than a third line back, gives the first corner a join like the other two.
	cairo_close_path(cr);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p)
{
	if (!_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	// The edges belong to the triangle, as a rectangle's do: fill it and
	// stroke its outline through the pixel centres.
	cairo_move_to(cr, pt1.x + 0.5, pt1.y + 0.5);
	cairo_line_to(cr, pt2.x + 0.5, pt2.y + 0.5);
	cairo_line_to(cr, pt3.x + 0.5, pt3.y + 0.5);
	cairo_close_path(cr);
	// One point wide whatever the view's pen size, because this outline belongs to the fill.
	cairo_set_line_width(cr, 1);
	// Keeps the path for the stroke, which still draws a line when the three points lie in a row
	// and enclose no area.
	cairo_fill_preserve(cr);
	cairo_stroke(cr);
	cairo_restore(cr);
}

namespace {

// Whether every point of the shape is a number: a shape with a point at
// infinity or NaN has no outline, and draws nothing.
class FiniteCheck : public BShapeIterator {
public:
	status_t IterateMoveTo(BPoint* point) override { return Check(point, 1); }
	status_t IterateLineTo(int32 count, BPoint* points) override { return Check(points, count); }
	status_t IterateBezierTo(int32 count, BPoint* points) override
	{
		// The count is of curves, each with two control points and an end point.
		return Check(points, 3 * count);
	}

private:
	static status_t Check(const BPoint* points, int32 count)
	{
		for (int32 i = 0; i < count; i++) {
			if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
				return B_BAD_VALUE;
		}
		return B_OK;
	}
};

// Builds the shape's path in cairo, its points on the pixel centres,
// moved by the pen's place.
class PathBuilder : public BShapeIterator {
public:
	PathBuilder(cairo_t* cr, BPoint origin)
		:
		fContext(cr),
		fX(origin.x + 0.5),
		fY(origin.y + 0.5)
	{
	}

	status_t IterateMoveTo(BPoint* point) override
	{
		cairo_move_to(fContext, point->x + fX, point->y + fY);
		return B_OK;
	}
	status_t IterateLineTo(int32 count, BPoint* points) override
	{
		for (int32 i = 0; i < count; i++)
			To(points[i]);
		return B_OK;
	}
	status_t IterateBezierTo(int32 count, BPoint* points) override
	{
		for (int32 i = 0; i < count; i++) {
			const BPoint* curve = points + 3 * i;
			// Without this, cairo would begin the curve at its first control point.
			if (!cairo_has_current_point(fContext))
				cairo_move_to(fContext, fX, fY);
			cairo_curve_to(fContext, curve[0].x + fX, curve[0].y + fY, curve[1].x + fX,
				curve[1].y + fY, curve[2].x + fX, curve[2].y + fY);
		}
		return B_OK;
	}
	// cairo's current point is then the start of the closed subpath, so a line that follows
	// without a move begins there and not at the shape's origin.
	status_t IterateClose() override
	{
		cairo_close_path(fContext);
		return B_OK;
	}

private:
	// A line with no subpath begun starts at the shape's origin.
	void To(BPoint point)
	{
		if (!cairo_has_current_point(fContext))
			cairo_move_to(fContext, fX, fY);
		cairo_line_to(fContext, point.x + fX, point.y + fY);
	}

	// Borrowed: the builder takes no reference and must not outlive the drawing call that made it.
	cairo_t* fContext;
	double fX, fY; // where the shape's 0, 0 lies in cairo's space
};

}  // namespace

void
BView::StrokeShape(BShape* shape, ::pattern p)
{
	// The whole shape is checked before a context is saved, so PathBuilder can pass points on
	// unchecked.
	if (shape == nullptr || FiniteCheck().Iterate(shape) != B_OK || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	// PathBuilder asks whether there is a current point to decide where a line begins, so no
	// earlier path may remain.
	cairo_new_path(cr);
	// With the pen at (10, 20), the shape's (0, 0) lands at (10.5, 20.5).
	PathBuilder builder(cr, fState.penLocation);
	builder.Iterate(shape);
	cairo_set_line_width(cr, std::max(fState.penSize, 1.0f));
	_ApplyLineMode();
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillShape(BShape* shape, ::pattern p)
{
	if (shape == nullptr || FiniteCheck().Iterate(shape) != B_OK || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	_SetSource(p);
	cairo_new_path(cr);
	PathBuilder builder(cr, fState.penLocation);
	builder.Iterate(shape);
	// Overlapping subpaths that run the same way fill as one; a hole needs a subpath that runs the
	// opposite way.
	cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
	cairo_fill(cr);
	cairo_restore(cr);
}

// Drops lines left from an array that was not ended. The count only reserves room: a negative one
// counts as 0, and more lines than announced may be added.
void
BView::BeginLineArray(int32 count)
{
	fLineArray.clear();
	fLineArray.reserve(size_t(std::max<int32>(count, 0)));
	fInLineArray = true;
}

void
BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (!fInLineArray)
		return;
	fLineArray.push_back(Line{start, end, color});
}

// Each line keeps its own colour, but pen size, drawing mode, caps and clip are those in force
// now, not when AddLine() was called.
void
BView::EndLineArray()
{
	if (!fInLineArray)
		return;
	fInLineArray = false;
	rgb_color high = fState.highColor;
	BPoint pen = fState.penLocation;
	std::vector<Line> lines;
	// Leaves fLineArray empty for the next array.
	lines.swap(fLineArray);
	for (const Line& line : lines) {
		// StrokeLine() takes its colour from the state and moves the pen, so both are put back
		// after the loop.
		fState.highColor = line.color;
		StrokeLine(line.start, line.end);
	}
	fState.highColor = high;
	fState.penLocation = pen;
}

// #pragma mark - Flushing

void
BView::Flush() const
{
	// A bitmap takes precedence over a window, as in _BeginDrawing(); a view with neither does
	// nothing.
	if (fBitmap != nullptr)
		fBitmap->_Finish();
	else if (fWindow != nullptr)
		fWindow->Flush();
}

// For a bitmap this is the same as Flush(); only a window tells the two apart.
void
BView::Sync() const
{
	if (fBitmap != nullptr)
		fBitmap->_Finish();
	else if (fWindow != nullptr)
		fWindow->Sync();
}
