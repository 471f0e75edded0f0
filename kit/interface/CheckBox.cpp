/*
 * Turns mouse and key input into value changes and paints the result. MouseDown starts tracking,
 * MouseMoved keeps fPressedInside in step with the pointer, and MouseUp ends tracking and, for a
 * release inside, goes through _Toggle, as Space does. The input handlers paint nothing
 * themselves: they invalidate, and Draw works out the look from the value, the enabled state and
 * the tracking state. GetPreferredSize, _BoxFrame and Draw share the layout constants, so a new
 * metric has to suit all three.
 */
#include "CheckBox.h"

#include <private/interface/ControlLook.h>

#include <Window.h>

#include <algorithm>
#include <cmath>

using BPrivate::ControlLook;

namespace {

// R5's box: 12 pixels square, one pixel in from the left, the label six
// pixels past it.
const float kBoxSize = 12;
const float kBoxLeft = 1;
const float kLabelGap = 6;

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fPressedInside(false)
{
}

BCheckBox::~BCheckBox()
{
}

void
BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	const char* label = Label();
	float labelWidth = label != nullptr ? std::ceil(StringWidth(label)) : 0;
	float textHeight = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
	// A label 40.2 pixels wide counts as 41, so the width is 1 + 12 + 6 + 41 + 1 = 61. Either
	// pointer may be null when the caller wants only one size.
	if (width != nullptr)
		*width = kBoxLeft + kBoxSize + kLabelGap + labelWidth + 1;
	if (height != nullptr)
		*height = std::max(textHeight, kBoxSize) + 2;
}

// The box sits centred on the label's line.
BRect
BCheckBox::_BoxFrame() const
{
	BRect bounds = Bounds();
	// Height() is one less than the rows covered, hence the + 1: bounds from 0 to 17 have 18 rows,
	// so top is (18 - 12) / 2 = 3 and the box covers rows 3 to 14.
	float top = std::floor(bounds.top + (bounds.Height() + 1 - kBoxSize) / 2);
	return BRect(bounds.left + kBoxLeft, top, bounds.left + kBoxLeft + kBoxSize - 1,
		top + kBoxSize - 1);
}

void
BCheckBox::Draw(BRect)
{
	uint32 flags = IsEnabled() ? uint32(ControlLook::kEnabled) : 0;
	BRect box = _BoxFrame();
	BRect interior = ControlLook::DrawSunkenFrame(this, box, flags);
	rgb_color fill;
	if (!IsEnabled())
		fill = ControlLook::Shade(B_LIGHTEN_1_TINT);
	else if (IsTracking() && fPressedInside)
		fill = ControlLook::Shade(B_DARKEN_1_TINT);
	else
		fill = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	SetHighColor(fill);
	FillRect(interior);
	if (Value() == B_CONTROL_ON)
		ControlLook::DrawCheckMark(this, interior, flags);

	const char* label = Label();
	if (label == nullptr)
		return;
	font_height metrics;
	GetFontHeight(&metrics);
	BRect bounds = Bounds();
	float x = box.right + 1 + kLabelGap;
	// DrawString() takes the baseline, so the ascent is added to the top of the centred text: 18
	// rows with ascent 9 and descent 3 give 3 + 9 = 12.
	float y = std::floor(bounds.top + (bounds.Height() + 1 - (metrics.ascent + metrics.descent)) / 2
		+ metrics.ascent);
	SetHighColor(LabelColor());
	SetLowColor(ViewColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(label, BPoint(x, y));
	SetDrawingMode(B_OP_COPY);

	if (IsFocus() && IsEnabled() && Window() != nullptr && Window()->IsActive()) {
		float width = std::ceil(StringWidth(label));
		ControlLook::DrawFocusLine(this, BPoint(x, y + 2), BPoint(x + width - 1, y + 2));
	}
}

void
BCheckBox::_Toggle()
{
	// Any value other than B_CONTROL_ON counts as off here and turns on.
	SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
	Invoke();
}

void
BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// Keeps pointer events coming when the mouse leaves the view; without them a release outside
	// would go unseen and tracking would stay on.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	SetTracking(true);
	fPressedInside = Bounds().Contains(where);
	Invalidate();
}

void
BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void
BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressedInside = false;
	Invalidate();
	if (IsEnabled() && Bounds().Contains(where))
		_Toggle();
}

void
BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && bytes[0] == B_SPACE) {
		_Toggle();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}
