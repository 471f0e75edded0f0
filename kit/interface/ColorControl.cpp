/*
 * Keeps a colour packed in the control's int32 value and lets the user edit it by mouse, arrow
 * keys or three text fields. Those inputs all go through _SetComponent(), which rebuilds the
 * packed value and hands it to _UserChange(), where the control's message is sent; a plain
 * SetValue() only stores the colour and refreshes the fields. Drawing and hit testing both work
 * out their rectangles from fLayout and fCellSide through _RampsFrame() and _RampRect(), so they
 * agree without cached geometry. The fields must exist before any value or size is set, because
 * both paths dereference them.
 */
#include <ColorControl.h>

#include <Message.h>
#include <TextControl.h>
#include <Window.h>
#include <private/interface/ControlLook.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using BPrivate::ControlLook;

namespace {

// A field reports a number typed in it.
constexpr uint32 kFieldChanged = 'ccFd';

// The fields stand this far right of the ramps, this wide, their label
// taking the first kFieldDivider pixels.
constexpr float kFieldGap = 6;
constexpr float kFieldWidth = 76;
constexpr float kFieldDivider = 38;
constexpr float kFieldSpacing = 2;

// The order is that of Component(): index 0, 1, 2 is red, green, blue, and kRed + index is the
// matching ramp.
const char* const kFieldLabels[3] = {"Rosso:", "Verde:", "Blu:"};
const char* const kFieldNames[3] = {"_red", "_green", "_blue"};

// The casts to uint32 keep a red of 128 or more from shifting into a signed int's top bit.
// Pack(255, 128, 0, 255) gives 0xFF8000FF, a negative int32, so packed values may be compared for
// equality but not by size.
int32
Pack(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return int32((uint32(red) << 24) | (uint32(green) << 16) | (uint32(blue) << 8) | alpha);
}

// Shifts as unsigned, so a negative value brings in no sign bits. From 0xFF8000FF, component 1
// shifts by 16 and masks to 0x80, that is 128.
uint8
Component(int32 value, int32 which)
{
	// Red is the highest byte: component 0 shifts by 24.
	return uint8((uint32(value) >> (24 - 8 * which)) & 0xff);
}

// An enum can carry other numbers through a cast. Each value accepted here divides 256 exactly,
// which the geometry needs when it computes 256 / fLayout.
bool
IsLayout(int32 layout)
{
	return layout == B_CELLS_4x64 || layout == B_CELLS_8x32 || layout == B_CELLS_16x16
		|| layout == B_CELLS_32x8 || layout == B_CELLS_64x4;
}

}  // namespace

// An unknown layout falls back to 32 by 8, and the cell side becomes a whole number of pixels, at
// least 1. The frame starts as a single point; ResizeToPreferred() at the end gives it its size.
BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSide,
	const char* name, BMessage* message, bool bufferedDrawing)
	:
	BControl(BRect(leftTop, leftTop), name, nullptr, message, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE),
	fLayout(IsLayout(layout) ? layout : B_CELLS_32x8),
	fCellSide(std::max(1.0f, std::floor(cellSide))),
	fFields{},
	fTrackingRamp(-1),
	fFocusedRamp(kGrey)
{
	(void)bufferedDrawing;
	for (int32 i = 0; i < 3; i++) {
		fFields[i] = new BTextControl(BRect(0, 0, kFieldWidth - 1, 15), kFieldNames[i],
			kFieldLabels[i], "0", new BMessage(kFieldChanged));
		fFields[i]->SetDivider(kFieldDivider);
		// Three bytes still let 999 through, so MessageReceived() clamps what was typed.
		fFields[i]->TextView()->SetMaxBytes(3);
		float height;
		fFields[i]->GetPreferredSize(nullptr, &height);
		fFields[i]->ResizeTo(kFieldWidth - 1, height);
		AddChild(fFields[i]);
	}
	SetValueNoUpdate(Pack(0, 0, 0, 255));
	_UpdateFields();
	// Comes after the loop because the preferred height adds up the heights of the fields.
	ResizeToPreferred();
}

// The fields are children of this view, so BView's destructor deletes them.
BColorControl::~BColorControl() = default;

// #pragma mark - Value

void
BColorControl::SetValue(int32 color)
{
	BControl::SetValue(color);
	_UpdateFields();
}

void
BColorControl::SetValue(rgb_color color)
{
	SetValue(Pack(color.red, color.green, color.blue, color.alpha));
}

rgb_color
BColorControl::ValueAsColor()
{
	int32 value = Value();
	return rgb_color{Component(value, 0), Component(value, 1), Component(value, 2), 255};
}

// Replaces one component, or all three for grey, and keeps the alpha byte already stored. The
// clamp lets callers pass a step beyond the ends: 256 becomes 255 and -1 becomes 0.
void
BColorControl::_SetComponent(int32 ramp, int32 value)
{
	uint8 v = uint8(std::clamp<int32>(value, 0, 255));
	int32 current = Value();
	uint8 red = Component(current, 0);
	uint8 green = Component(current, 1);
	uint8 blue = Component(current, 2);
	uint8 alpha = uint8(current & 0xff);
	switch (ramp) {
		case kGrey:
			red = green = blue = v;
			break;
		case kRed:
			red = v;
			break;
		case kGreen:
			green = v;
			break;
		case kBlue:
			blue = v;
			break;
		default:
			return;
	}
	_UserChange(Pack(red, green, blue, alpha));
}

// A change the user made: it is sent, unless it changed nothing.
void
BColorControl::_UserChange(int32 value)
{
	// Dragging within the same pixel step, or stepping past an end, gives an equal value and sends
	// nothing.
	if (value == Value())
		return;
	// Stored before Invoke(), so a target that reads the control finds the new colour.
	SetValue(value);
	Invoke();
}

void
BColorControl::_UpdateFields()
{
	for (int32 i = 0; i < 3; i++) {
		char text[8];
		snprintf(text, sizeof(text), "%u", unsigned(Component(Value(), i)));
		// Compares text, not numbers: "007" differs from "7" and is rewritten, while a field that
		// already matches is left alone.
		if (strcmp(fFields[i]->Text(), text) != 0)
			fFields[i]->SetText(text);
	}
}

void
BColorControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	for (BTextControl* field : fFields)
		field->SetEnabled(enabled);
}

// #pragma mark - Geometry

bool
BColorControl::_Vertical() const
{
	// Fewer columns than rows: the place is taller than wide, and the
	// ramps stand side by side.
	return int32(fLayout) < 256 / int32(fLayout);
}

// BRect edges are inclusive. With 32 by 8 cells of 8 pixels the result is (0, 0, 257, 65): 256 by
// 64 pixels of cells plus the frame.
BRect
BColorControl::_RampsFrame() const
{
	float columns = float(fLayout);
	float rows = float(256 / int32(fLayout));
	// The cells, and a one-pixel frame around them.
	return BRect(0, 0, columns * fCellSide + 1, rows * fCellSide + 1);
}

// Splits the inside of the frame into four equal strips. For the (0, 0, 257, 65) frame the inside
// is 64 pixels high, so ramp 1 covers rows 17 to 32. Each strip ends one pixel before the next
// begins, by the same formula, so none overlap.
BRect
BColorControl::_RampRect(int32 ramp) const
{
	BRect inside = _RampsFrame().InsetByCopy(1, 1);
	if (_Vertical()) {
		float width = (inside.Width() + 1) / float(kRampCount);
		float left = inside.left + std::floor(width * float(ramp));
		float right = inside.left + std::floor(width * float(ramp + 1)) - 1;
		return BRect(left, inside.top, right, inside.bottom);
	}
	float height = (inside.Height() + 1) / float(kRampCount);
	float top = inside.top + std::floor(height * float(ramp));
	float bottom = inside.top + std::floor(height * float(ramp + 1)) - 1;
	return BRect(inside.left, top, inside.right, bottom);
}

int32
BColorControl::_RampAt(BPoint where) const
{
	for (int32 ramp = 0; ramp < kRampCount; ramp++) {
		if (_RampRect(ramp).Contains(where))
			return ramp;
	}
	// The frame and the space around the fields belong to no ramp.
	return -1;
}

uint8
BColorControl::_ValueAt(int32 ramp, BPoint where) const
{
	BRect rect = _RampRect(ramp);
	float from = _Vertical() ? rect.top : rect.left;
	float length = _Vertical() ? rect.Height() : rect.Width();
	float at = _Vertical() ? where.y : where.x;
	if (length <= 0)
		return 0;
	// The clamp matters while dragging, when the pointer may be past either end. On a ramp from x
	// 1 to 256, x 129 gives 128; on one only 32 pixels long, neighbouring pixels are about 8
	// apart, and the arrow keys reach the values between.
	return uint8(std::clamp(std::lround((at - from) * 255 / length), 0L, 255L));
}

void
BColorControl::_LayoutFields()
{
	BRect ramps = _RampsFrame();
	float top = 0;
	for (BTextControl* field : fFields) {
		field->MoveTo(ramps.right + 1 + kFieldGap, top);
		top += field->Bounds().Height() + 1 + kFieldSpacing;
	}
}

void
BColorControl::GetPreferredSize(float* width, float* height)
{
	BRect ramps = _RampsFrame();
	float fieldsHeight = 0;
	for (BTextControl* field : fFields)
		fieldsHeight += field->Bounds().Height() + 1;
	// Three fields have two gaps between them.
	fieldsHeight += 2 * kFieldSpacing;
	if (width != nullptr)
		*width = ramps.Width() + 1 + kFieldGap + kFieldWidth - 1;
	if (height != nullptr)
		*height = std::max(ramps.Height() + 1, fieldsHeight) - 1;
}

void
BColorControl::ResizeToPreferred()
{
	// The fields are placed after the resize because their left edge follows the ramps' right
	// edge, which moves with the layout and cell size.
	BControl::ResizeToPreferred();
	_LayoutFields();
	Invalidate();
}

void
BColorControl::SetCellSize(float cellSide)
{
	fCellSide = std::max(1.0f, std::floor(cellSide));
	ResizeToPreferred();
}

float
BColorControl::CellSize() const
{
	return fCellSide;
}

void
BColorControl::SetLayout(color_control_layout layout)
{
	// Unlike the constructor, an unknown layout here leaves the current one in place.
	if (!IsLayout(layout))
		return;
	fLayout = layout;
	ResizeToPreferred();
}

color_control_layout
BColorControl::Layout() const
{
	return fLayout;
}

// #pragma mark - Drawing

void
BColorControl::_DrawRamp(int32 ramp)
{
	BRect rect = _RampRect(ramp);
	bool vertical = _Vertical();
	float from = vertical ? rect.top : rect.left;
	float length = vertical ? rect.Height() : rect.Width();
	// Both edges count, so a length of 255 takes 256 lines, the first at 0 and the last at 255.
	int32 steps = int32(length) + 1;
	rgb_color panel = ControlLook::Panel();
	BeginLineArray(steps);
	for (int32 i = 0; i < steps; i++) {
		uint8 v = length > 0 ? uint8(std::lround(float(i) * 255 / length)) : 0;
		rgb_color color{0, 0, 0, 255};
		if (ramp == kGrey || ramp == kRed)
			color.red = v;
		if (ramp == kGrey || ramp == kGreen)
			color.green = v;
		if (ramp == kGrey || ramp == kBlue)
			color.blue = v;
		// A disabled ramp is mixed half and half with the panel grey.
		if (!IsEnabled()) {
			color.red = uint8((color.red + panel.red) / 2);
			color.green = uint8((color.green + panel.green) / 2);
			color.blue = uint8((color.blue + panel.blue) / 2);
		}
		float at = from + float(i);
		if (vertical)
			AddLine(BPoint(rect.left, at), BPoint(rect.right, at), color);
		else
			AddLine(BPoint(at, rect.top), BPoint(at, rect.bottom), color);
	}
	EndLineArray();

	// The mark: a white line between two black ones where the colour's
	// component stands. The grey ramp marks the brightest of the three.
	int32 value = Value();
	uint8 component = ramp == kGrey
		? std::max({Component(value, 0), Component(value, 1), Component(value, 2)})
		: Component(value, ramp - 1);
	// The inverse of _ValueAt(): 128 on a ramp from 1 with length 255 lands on 129.
	float at = from + std::round(float(component) * length / 255);
	rgb_color black{0, 0, 0, 255};
	rgb_color white{255, 255, 255, 255};
	BeginLineArray(3);
	for (int32 d = -1; d <= 1; d++) {
		// Keeps the mark off the frame when the component is at an end.
		float line = std::clamp(at + float(d), from, from + length);
		rgb_color color = d == 0 ? white : black;
		if (vertical)
			AddLine(BPoint(rect.left, line), BPoint(rect.right, line), color);
		else
			AddLine(BPoint(line, rect.top), BPoint(line, rect.bottom), color);
	}
	EndLineArray();
}

void
BColorControl::Draw(BRect)
{
	BRect frame = _RampsFrame();
	ControlLook::StrokeBevel(this, frame, ControlLook::Shade(B_DARKEN_2_TINT),
		ControlLook::Shade(B_LIGHTEN_MAX_TINT));
	for (int32 ramp = 0; ramp < kRampCount; ramp++)
		_DrawRamp(ramp);
	// Drawn after the ramps, which would otherwise cover the outline.
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(_RampRect(fFocusedRamp));
	}
}

// #pragma mark - Input

void
BColorControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	SetViewColor(Parent() != nullptr ? Parent()->ViewColor() : ControlLook::Panel());
	SetLowColor(ViewColor());
	// Without this the fields would report to the window, the default target, and
	// MessageReceived() would not see what was typed.
	for (BTextControl* field : fFields)
		field->SetTarget(this);
}

void
BColorControl::MessageReceived(BMessage* message)
{
	if (message->what != kFieldChanged) {
		BControl::MessageReceived(message);
		return;
	}
	void* source = nullptr;
	// The pointer is only compared with the fields; if it is absent, source stays null and matches
	// none.
	message->FindPointer("source", &source);
	for (int32 i = 0; i < 3; i++) {
		if (source != fFields[i])
			continue;
		// Whatever is not a number counts as 0, and numbers past 255 as
		// 255; the field then shows what was taken.
		long typed = strtol(fFields[i]->Text(), nullptr, 10);
		int32 before = Value();
		_SetComponent(kRed + i, int32(std::clamp(typed, 0L, 255L)));
		// An unchanged value never reaches SetValue(), so the field is refreshed here: 999 typed
		// over a component of 255 must go back to "255".
		if (Value() == before)
			_UpdateFields();
	}
}

void
BColorControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	int32 ramp = _RampAt(where);
	if (ramp < 0)
		return;
	if (!IsFocus())
		MakeFocus(true);
	// The drag stays with the ramp that was pressed, even when the pointer crosses into another.
	fTrackingRamp = ramp;
	if (fFocusedRamp != ramp) {
		fFocusedRamp = ramp;
		Invalidate();
	}
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	_SetComponent(ramp, _ValueAt(ramp, where));
}

void
BColorControl::MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage)
{
	BControl::MouseMoved(where, code, dragMessage);
	if (fTrackingRamp < 0)
		return;
	int32 buttons = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	// Ends a drag whose release did not arrive here. A missing "buttons" entry reads as 0 and ends
	// it too.
	if (buttons == 0) {
		fTrackingRamp = -1;
		SetTracking(false);
		return;
	}
	_SetComponent(fTrackingRamp, _ValueAt(fTrackingRamp, where));
}

void
BColorControl::MouseUp(BPoint where)
{
	// Takes the release point as the last position; it sends a message only if that differs from
	// the last move.
	if (fTrackingRamp >= 0)
		_SetComponent(fTrackingRamp, _ValueAt(fTrackingRamp, where));
	fTrackingRamp = -1;
	SetTracking(false);
}

void
BColorControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1 || !IsEnabled()) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	bool vertical = _Vertical();
	// Values grow rightwards in horizontal ramps and downwards in vertical ones, so the two pairs
	// of arrows swap roles.
	char less = vertical ? B_UP_ARROW : B_LEFT_ARROW;
	char more = vertical ? B_DOWN_ARROW : B_RIGHT_ARROW;
	char previous = vertical ? B_LEFT_ARROW : B_UP_ARROW;
	char next = vertical ? B_RIGHT_ARROW : B_DOWN_ARROW;
	char key = bytes[0];
	if (key == previous || key == next) {
		// Stops at the first and last ramp instead of wrapping round.
		int32 ramp = std::clamp<int32>(fFocusedRamp + (key == next ? 1 : -1), 0, kRampCount - 1);
		if (ramp != fFocusedRamp) {
			fFocusedRamp = ramp;
			Invalidate();
		}
		return;
	}
	if (key == less || key == more) {
		int32 value = Value();
		// Grey steps from the brightest component and levels the others to it: 200, 100, 50 with
		// the increasing key becomes 201, 201, 201.
		int32 current = fFocusedRamp == kGrey
			? std::max({Component(value, 0), Component(value, 1), Component(value, 2)})
			: Component(value, fFocusedRamp - 1);
		_SetComponent(fFocusedRamp, current + (key == more ? 1 : -1));
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void
BColorControl::MakeFocus(bool focused)
{
	BControl::MakeFocus(focused);
	// The outline around the marked ramp appears and goes with the focus.
	Invalidate();
}
