/*
 * Draws the bevels, outlines and marks of controls with calls on the view it is given, keeping no
 * state of its own. DrawButton() and DrawSunkenFrame() work from the outside in, shrinking the
 * frame after each ring, and return the rectangle that is left; their edges come mostly from
 * StrokeBevel() and StrokeRoundedOutline(), their greys from Shade(). Except in DrawFocusLine(),
 * colours set on the view stay set, so a caller sets its own before drawing on.
 */
#include <private/interface/ControlLook.h>

#include <View.h>

#include <algorithm>
#include <cmath>

namespace BPrivate {

rgb_color
ControlLook::Panel()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color
ControlLook::Shade(float tint)
{
	return tint_color(Panel(), tint);
}

void
ControlLook::StrokeBevel(BView* view, BRect frame, rgb_color topLeft, rgb_color bottomRight)
{
	view->BeginLineArray(4);
	view->AddLine(frame.LeftBottom(), frame.LeftTop(), topLeft);
	view->AddLine(frame.LeftTop(), frame.RightTop(), topLeft);
	// Starting one pixel in leaves the top right and bottom left corners in the topLeft colour.
	view->AddLine(BPoint(frame.right, frame.top + 1), frame.RightBottom(), bottomRight);
	view->AddLine(frame.RightBottom(), BPoint(frame.left + 1, frame.bottom), bottomRight);
	view->EndLineArray();
}

rgb_color
ControlLook::DrawListItemBackground(BView* owner, BRect frame, bool selected, bool complete)
{
	rgb_color background = owner->ViewColor();
	if (selected)
		background = tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT);
	if (selected || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	return background;
}

void
ControlLook::StrokeRoundedOutline(BView* view, BRect frame, rgb_color color)
{
	view->BeginLineArray(4);
	view->AddLine(BPoint(frame.left + 1, frame.top), BPoint(frame.right - 1, frame.top), color);
	view->AddLine(BPoint(frame.left + 1, frame.bottom), BPoint(frame.right - 1, frame.bottom), color);
	view->AddLine(BPoint(frame.left, frame.top + 1), BPoint(frame.left, frame.bottom - 1), color);
	view->AddLine(BPoint(frame.right, frame.top + 1), BPoint(frame.right, frame.bottom - 1), color);
	view->EndLineArray();
}

BRect
ControlLook::DrawButton(BView* view, BRect frame, uint32 flags)
{
	const bool enabled = (flags & kEnabled) != 0;
	const bool pressed = enabled && (flags & kPressed) != 0;

	if ((flags & kDefault) != 0) {
		// The default button sits in a darker well, outlined like the
		// button itself.
		StrokeRoundedOutline(view, frame, Shade(enabled ? B_DARKEN_3_TINT : B_DARKEN_2_TINT));
		view->SetHighColor(Shade(B_DARKEN_1_TINT));
		view->StrokeRect(frame.InsetByCopy(1, 1));
		view->StrokeRect(frame.InsetByCopy(2, 2));
		// The outline and the two rings above are three pixels, which must agree with
		// DefaultRingWidth(), or the button leaves a gap or overlaps its well.
		frame.InsetBy(DefaultRingWidth(), DefaultRingWidth());
	}

	StrokeRoundedOutline(view, frame, Shade(enabled ? B_DARKEN_4_TINT : B_DARKEN_2_TINT));
	frame.InsetBy(1, 1);

	rgb_color face;
	if (pressed) {
		// The darker tints at the top left turn the bevel inwards. Above 1, a larger tint is
		// darker, so taking off 0.2 stops short of the maximum.
		StrokeBevel(view, frame, Shade(B_DARKEN_MAX_TINT - 0.2f), Shade(B_DARKEN_3_TINT));
		frame.InsetBy(1, 1);
		StrokeBevel(view, frame, Shade(B_DARKEN_4_TINT + 0.1f), Shade(B_DARKEN_4_TINT));
		face = Shade(B_DARKEN_4_TINT);
	} else if (enabled) {
		StrokeBevel(view, frame, Shade(B_LIGHTEN_MAX_TINT), Shade(B_DARKEN_2_TINT));
		frame.InsetBy(1, 1);
		StrokeBevel(view, frame, Shade(B_LIGHTEN_2_TINT), Shade(B_DARKEN_1_TINT));
		face = Shade(B_LIGHTEN_1_TINT);
	} else {
		StrokeBevel(view, frame, Shade(B_LIGHTEN_2_TINT), Shade(B_DARKEN_1_TINT));
		frame.InsetBy(1, 1);
		StrokeBevel(view, frame, Shade(B_LIGHTEN_1_TINT), Shade(B_NO_TINT));
		face = Shade(B_LIGHTEN_1_TINT);
	}
	// Outline and bevel take 3 pixels a side and the default ring 3 more: a default button from 0
	// to 79 returns a face from 6 to 73.
	frame.InsetBy(1, 1);
	view->SetHighColor(face);
	view->FillRect(frame);
	view->SetLowColor(face);
	return frame;
}

BRect
ControlLook::DrawSunkenFrame(BView* view, BRect frame, uint32 flags)
{
	const bool enabled = (flags & kEnabled) != 0;
	StrokeBevel(view, frame, Shade(B_DARKEN_1_TINT), Shade(B_LIGHTEN_MAX_TINT));
	frame.InsetBy(1, 1);
	// The focus ring replaces the inner bevel instead of adding to it, so the inside keeps its
	// size when the focus changes.
	if ((flags & kFocused) != 0 && enabled) {
		view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		view->StrokeRect(frame);
	} else if (enabled) {
		StrokeBevel(view, frame, Shade(B_DARKEN_4_TINT), Shade(B_NO_TINT));
	} else {
		StrokeBevel(view, frame, Shade(B_DARKEN_2_TINT), Shade(B_NO_TINT));
	}
	return frame.InsetByCopy(1, 1);
}

void
ControlLook::DrawCheckMark(BView* view, BRect interior, uint32 flags)
{
	const bool enabled = (flags & kEnabled) != 0;
	BRect mark = interior.InsetByCopy(1, 1);
	view->SetHighColor(enabled ? ui_color(B_CONTROL_TEXT_COLOR) : Shade(B_DARKEN_2_TINT));
	// Pixel by pixel, two pixels wide, so the X stays crisp at this size.
	int32 rows = int32(mark.Height()) + 1;
	for (int32 i = 0; i < rows; i++) {
		float y = mark.top + float(i);
		// Spreads the slope over the rows: with 8 by 8 pixels the left pair starts at 0 and ends
		// at floor(7 * 6 / 7) = 6, covering 6 and 7, while the right pair runs the other way. The
		// max avoids dividing by zero for a single row.
		float step = std::floor(float(i) * (mark.Width() - 1) / float(std::max<int32>(1, rows - 1)));
		view->FillRect(BRect(mark.left + step, y, mark.left + step + 1, y));
		view->FillRect(BRect(mark.right - step - 1, y, mark.right - step, y));
	}
}

void
ControlLook::DrawFocusLine(BView* view, BPoint start, BPoint end)
{
	view->PushState();
	view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	view->SetDrawingMode(B_OP_COPY);
	view->SetPenSize(1);
	view->StrokeLine(start, end);
	view->PopState();
}

}  // namespace BPrivate
