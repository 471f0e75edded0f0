/*
 * Turns clicks, drags, wheel turns and program calls into one value and scrolls the target to it.
 * These paths meet in SetValue(), which clamps, rounds, redraws and calls ValueChanged(); an
 * unchanged value stops there, so a target that reports its scrolling back causes no endless loop.
 * The thumb and track are computed afresh from the value, range, proportion and bounds, both for
 * drawing and for hit-testing. While a button is held, a detached thread only sends ticks; the
 * stepping happens in MessageReceived(), which drops ticks whose token is out of date.
 */
#include <ScrollBar.h>

#include <ListView.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// The thumb never gets shorter than this, so that it can be grabbed.
constexpr float kMinThumbLength = 14;

// A held arrow (or a press in the track) repeats after kRepeatDelay, then
// every kRepeatInterval, as long as the button stays down.
constexpr auto kRepeatDelay = std::chrono::milliseconds(300);
constexpr auto kRepeatInterval = std::chrono::milliseconds(50);

constexpr uint32 kRepeatMessage = '_SBR';

// Steps the mouse wheel takes per notch.
constexpr float kWheelSteps = 3;

}

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	:
	BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
								: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(nullptr),
	fOrientation(direction),
	fValue(0),
	fMin(0),
	fMax(0),
	fProportion(0),
	fSmallStep(1),
	fLargeStep(10),
	fPressed(kNone),
	fGrabOffset(0),
	fRepeatToken(0)
{
	// Draw() paints the arrows and the track itself, so erasing a background first would only
	// cause flicker.
	SetViewColor(B_TRANSPARENT_COLOR);
	// The range comes before the target: a min of 5 moves the value from 0 to 5 here, and with no
	// target yet nothing is scrolled.
	SetRange(min, max);
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	_StopRepeat();
	// The cast picks the view overload; a bare nullptr would fit the name overload equally well. A
	// list that was the target thereby drops its pointer to this bar.
	SetTarget(static_cast<BView*>(nullptr));
}

void
BScrollBar::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	BView* old = fTarget;
	// Cleared before the old list is told, so that a value set during that call cannot scroll the
	// view being left. The new target is likewise stored before its list is told.
	fTarget = nullptr;
	if (auto list = dynamic_cast<BListView*>(old))
		list->_SetScrollBar(nullptr, fOrientation);
	fTarget = target;
	if (auto list = dynamic_cast<BListView*>(target))
		list->_SetScrollBar(this, fOrientation);
}

void
BScrollBar::SetTarget(const char* targetName)
{
	// Names are looked up in the window, so before the bar is attached this call leaves the target
	// as it was.
	if (targetName == nullptr || Window() == nullptr)
		return;
	SetTarget(Window()->FindView(targetName));
}

void
BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void
BScrollBar::DetachedFromWindow()
{
	// The mouse-up may not reach a detached bar, so the press and its repeat end here.
	_StopRepeat();
	fPressed = kNone;
	BView::DetachedFromWindow();
}

// #pragma mark - Value, range, steps

void
BScrollBar::SetRange(float min, float max)
{
	// Written as a negation so that a NaN max is also taken as min: comparisons with NaN are
	// false.
	if (!(max >= min))
		max = min;
	if (min == fMin && max == fMax)
		return;
	fMin = min;
	fMax = max;
	Invalidate();
	// Goes through SetValue() so that the target follows: with the value at 80, a range cut to
	// 0..50 scrolls it to 50.
	float clamped = std::clamp(fValue, fMin, fMax);
	if (clamped != fValue)
		SetValue(clamped);
}

void
BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void
BScrollBar::SetValue(float value)
{
	// NaN would pass through the clamp and differ from any stored value, so it would reach the
	// target.
	if (std::isnan(value))
		return;
	// Whole values keep the target on pixel boundaries, and a drag too small to change the rounded
	// value costs no redraw.
	value = std::round(std::clamp(value, fMin, fMax));
	if (value == fValue)
		return;
	// Stored before the hook runs, so a nested call with the same value returns at the test above.
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

void
BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	BRect bounds = fTarget->Bounds();
	// Only the bar's own axis changes; the target's other offset is passed back as it is.
	if (fOrientation == B_VERTICAL) {
		if (bounds.top != newValue)
			fTarget->ScrollTo(BPoint(bounds.left, newValue));
	} else if (bounds.left != newValue) {
		fTarget->ScrollTo(BPoint(newValue, bounds.top));
	}
}

void
BScrollBar::SetProportion(float proportion)
{
	if (std::isnan(proportion))
		return;
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

void
BScrollBar::SetSteps(float smallStep, float largeStep)
{
	// A negative step becomes 0, so an arrow cannot scroll against its direction.
	fSmallStep = std::max(0.0f, smallStep);
	fLargeStep = std::max(0.0f, largeStep);
}

void
BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

// #pragma mark - Geometry

float
BScrollBar::_Along(BPoint point) const
{
	return fOrientation == B_VERTICAL ? point.y : point.x;
}

float
BScrollBar::_Length() const
{
	BRect bounds = Bounds();
	return fOrientation == B_VERTICAL ? bounds.Height() : bounds.Width();
}

BRect
BScrollBar::_ArrowFrame(bool increment) const
{
	BRect bounds = Bounds();
	// Each arrow is a square as long as the bar is thick. In a vertical bar with bounds 0..14 by
	// 0..200 they cover 0..14 and 186..200.
	if (fOrientation == B_VERTICAL) {
		float size = bounds.Width();
		return increment ? BRect(bounds.left, bounds.bottom - size, bounds.right, bounds.bottom)
						 : BRect(bounds.left, bounds.top, bounds.right, bounds.top + size);
	}
	float size = bounds.Height();
	return increment ? BRect(bounds.right - size, bounds.top, bounds.right, bounds.bottom)
					 : BRect(bounds.left, bounds.top, bounds.left + size, bounds.bottom);
}

void
BScrollBar::_TrackExtent(float* start, float* end) const
{
	// Both edges belong to a rectangle, hence the step of one pixel: arrows at 0..14 and 186..200
	// leave the track 15..185.
	BRect decrement = _ArrowFrame(false);
	BRect increment = _ArrowFrame(true);
	if (fOrientation == B_VERTICAL) {
		*start = decrement.bottom + 1;
		*end = increment.top - 1;
	} else {
		*start = decrement.right + 1;
		*end = increment.left - 1;
	}
}

BRect
BScrollBar::_ThumbFrame() const
{
	if (!_Enabled())
		return BRect();
	float start, end;
	_TrackExtent(&start, &end);
	float track = end - start + 1;
	// Also keeps the clamp below valid, since its low bound must not exceed the track.
	if (track < kMinThumbLength)
		return BRect();
	float length = std::clamp(std::round(track * fProportion), kMinThumbLength, track);
	// _Enabled() has ruled out a zero divisor. With a track of 171 pixels, proportion 0.25 and
	// value 50 in 0..100, length is 43 and offset is 128 / 2 = 64, so the thumb covers 79..121.
	float offset = std::round((track - length) * (fValue - fMin) / (fMax - fMin));
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, start + offset, bounds.right, start + offset + length - 1);
	return BRect(start + offset, bounds.top, start + offset + length - 1, bounds.bottom);
}

BScrollBar::Part
BScrollBar::_PartAt(BPoint point) const
{
	// Arrows are tested first, so they keep working when the bar is too short for a thumb.
	if (_ArrowFrame(false).Contains(point))
		return kDecrement;
	if (_ArrowFrame(true).Contains(point))
		return kIncrement;
	BRect thumb = _ThumbFrame();
	if (!thumb.IsValid())
		return kNone;
	if (thumb.Contains(point))
		return kThumb;
	float along = _Along(point);
	float thumbStart = fOrientation == B_VERTICAL ? thumb.top : thumb.left;
	return along < thumbStart ? kTrackBefore : kTrackAfter;
}

void
BScrollBar::GetPreferredSize(float* width, float* height)
{
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL) {
		if (width != nullptr)
			*width = B_V_SCROLL_BAR_WIDTH;
		if (height != nullptr)
			*height = bounds.Height();
	} else {
		if (width != nullptr)
			*width = bounds.Width();
		if (height != nullptr)
			*height = B_H_SCROLL_BAR_HEIGHT;
	}
}

void
BScrollBar::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

void
BScrollBar::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// A new size moves the far arrow and the thumb, so the whole bar is redrawn.
	Invalidate();
}

// #pragma mark - Drawing

void
BScrollBar::_DrawArrow(BRect frame, bool increment, bool pressed, bool enabled)
{
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// Swapping the light and dark edges makes a pressed button look pushed in.
	rgb_color shine = pressed ? tint_color(panel, B_DARKEN_2_TINT) : ui_color(B_SHINE_COLOR);
	rgb_color shadow = pressed ? ui_color(B_SHINE_COLOR) : tint_color(panel, B_DARKEN_2_TINT);
	rgb_color face = pressed ? tint_color(panel, B_DARKEN_1_TINT) : panel;

	SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
	StrokeRect(frame);
	BRect inner = frame.InsetByCopy(1, 1);
	SetHighColor(face);
	FillRect(inner);
	BeginLineArray(4);
	AddLine(inner.LeftBottom(), inner.LeftTop(), shine);
	AddLine(inner.LeftTop(), inner.RightTop(), shine);
	AddLine(inner.RightTop(), inner.RightBottom(), shadow);
	AddLine(inner.RightBottom(), inner.LeftBottom(), shadow);
	EndLineArray();

	// A small solid triangle pointing the way the arrow scrolls.
	float cx = std::floor((frame.left + frame.right) / 2);
	float cy = std::floor((frame.top + frame.bottom) / 2);
	BPoint a, b, c;
	if (fOrientation == B_VERTICAL) {
		// The sign flips the triangle. With cy at 7, the increment arrow has its base at 5 and its
		// tip at 10; the decrement arrow has them at 9 and 4.
		float tip = increment ? 2 : -2;
		a = BPoint(cx - 3, cy - tip);
		b = BPoint(cx + 3, cy - tip);
		c = BPoint(cx, cy + tip + (increment ? 1 : -1));
	} else {
		float tip = increment ? 2 : -2;
		a = BPoint(cx - tip, cy - 3);
		b = BPoint(cx - tip, cy + 3);
		c = BPoint(cx + tip + (increment ? 1 : -1), cy);
	}
	SetHighColor(enabled ? ui_color(B_CONTROL_TEXT_COLOR) : tint_color(panel, B_DARKEN_2_TINT));
	FillTriangle(a, b, c);
}

void
BScrollBar::Draw(BRect updateRect)
{
	(void)updateRect;
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	BRect bounds = Bounds();
	bool enabled = _Enabled();

	float start, end;
	_TrackExtent(&start, &end);
	BRect track = fOrientation == B_VERTICAL
		? BRect(bounds.left, start, bounds.right, end)
		: BRect(start, bounds.top, end, bounds.bottom);
	if (track.IsValid()) {
		SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
		// The outline reaches one pixel past each end, onto the arrows' own border lines. A track
		// of 15..185 is stroked from 14 to 186, and the arrows are drawn over it.
		StrokeRect(track.InsetByCopy(fOrientation == B_VERTICAL ? 0 : -1,
			fOrientation == B_VERTICAL ? -1 : 0));
		BRect inside = track.InsetByCopy(fOrientation == B_VERTICAL ? 1 : 0,
			fOrientation == B_VERTICAL ? 0 : 1);
		SetHighColor(enabled ? tint_color(panel, B_DARKEN_1_TINT) : panel);
		FillRect(inside);
		if (enabled) {
			// The sunken track's inner shadow, along its top or left.
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			if (fOrientation == B_VERTICAL)
				StrokeLine(inside.LeftTop(), inside.LeftBottom());
			else
				StrokeLine(inside.LeftTop(), inside.RightTop());
		}
	}

	_DrawArrow(_ArrowFrame(false), false, fPressed == kDecrement, enabled);
	_DrawArrow(_ArrowFrame(true), true, fPressed == kIncrement, enabled);

	BRect thumb = _ThumbFrame();
	if (!thumb.IsValid())
		return;
	SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
	StrokeRect(thumb);
	BRect inner = thumb.InsetByCopy(1, 1);
	SetHighColor(panel);
	FillRect(inner);
	rgb_color shine = ui_color(B_SHINE_COLOR);
	rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
	BeginLineArray(4);
	AddLine(inner.LeftBottom(), inner.LeftTop(), shine);
	AddLine(inner.LeftTop(), inner.RightTop(), shine);
	AddLine(inner.RightTop(), inner.RightBottom(), shadow);
	AddLine(inner.RightBottom(), inner.LeftBottom(), shadow);
	EndLineArray();
}

// #pragma mark - Mouse

void
BScrollBar::_Step(Part part)
{
	switch (part) {
		case kDecrement:
			SetValue(fValue - fSmallStep);
			break;
		case kIncrement:
			SetValue(fValue + fSmallStep);
			break;
		case kTrackBefore:
			SetValue(fValue - fLargeStep);
			break;
		case kTrackAfter:
			SetValue(fValue + fLargeStep);
			break;
		default:
			break;
	}
}

void
BScrollBar::_StartRepeat()
{
	// Ends an earlier repeat, so that two threads never step the bar together.
	_StopRepeat();
	// The thread shares this flag and holds no pointer to the bar, so it may outlive the bar while
	// it sleeps.
	auto repeating = std::make_shared<std::atomic<bool>>(true);
	fRepeating = repeating;
	int32 token = ++fRepeatToken;
	// Sending through a messenger fails once the bar is gone, which ends the loop.
	BMessenger messenger(this);
	std::thread([repeating, messenger, token]() {
		std::this_thread::sleep_for(kRepeatDelay);
		while (repeating->load()) {
			BMessage tick(kRepeatMessage);
			tick.AddInt32("token", token);
			if (messenger.SendMessage(&tick) != B_OK)
				break;
			std::this_thread::sleep_for(kRepeatInterval);
		}
	}).detach();
}

void
BScrollBar::_StopRepeat()
{
	// Makes ticks already in the queue stale: after a repeat with token 7 the count is 8, and a
	// late tick carrying 7 is dropped.
	fRepeatToken++;
	if (fRepeating != nullptr) {
		fRepeating->store(false);
		fRepeating.reset();
	}
}

void
BScrollBar::MouseDown(BPoint where)
{
	if (!_Enabled())
		return;
	fPressed = _PartAt(where);
	fLastPointer = where;
	switch (fPressed) {
		case kNone:
			return;
		case kThumb: {
			BRect thumb = _ThumbFrame();
			// Keeps the grabbed spot under the pointer: a press at 90 on a thumb starting at 79
			// gives 11.
			fGrabOffset = _Along(where) - (fOrientation == B_VERTICAL ? thumb.top : thumb.left);
			break;
		}
		default:
			// The first step comes at once; the thread adds more only after the delay.
			_Step(fPressed);
			_StartRepeat();
			break;
	}
	Invalidate();
	// Lets the drag and the release that ends it arrive even when the pointer has left the bar.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void
BScrollBar::MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage)
{
	BView::MouseMoved(where, code, dragMessage);
	fLastPointer = where;
	if (fPressed != kThumb)
		return;
	float start, end;
	_TrackExtent(&start, &end);
	BRect thumb = _ThumbFrame();
	float length = fOrientation == B_VERTICAL ? thumb.Height() + 1 : thumb.Width() + 1;
	// The pixels the thumb can move, 171 - 43 = 128 in the example of _ThumbFrame(). A thumb that
	// fills the track leaves 0, which must not become a divisor.
	float travel = (end - start + 1) - length;
	if (travel <= 0)
		return;
	float thumbStart = _Along(where) - fGrabOffset;
	// The reverse of the offset in _ThumbFrame(). With the pointer at 106 and a grab offset of 11
	// the thumb starts at 95, so the value is 80 / 128 * 100 = 62.5, which SetValue() rounds to
	// 63.
	SetValue(fMin + (thumbStart - start) / travel * (fMax - fMin));
}

void
BScrollBar::MouseUp(BPoint where)
{
	BView::MouseUp(where);
	_StopRepeat();
	if (fPressed != kNone) {
		fPressed = kNone;
		Invalidate();
	}
}

void
BScrollBar::MessageReceived(BMessage* message)
{
	// What is dropped on the bar is meant for what it scrolls.
	if (message->WasDropped() && fTarget != nullptr) {
		fTarget->MessageReceived(message);
		return;
	}
	switch (message->what) {
		case kRepeatMessage: {
			int32 token = 0;
			if (message->FindInt32("token", &token) != B_OK || token != fRepeatToken)
				break;
			// Paging stops once the thumb has come to the pointer.
			Part under = _PartAt(fLastPointer);
			// A held arrow repeats wherever the pointer goes. Paging skips the step but the ticks
			// go on, so moving the pointer further along the same side resumes it.
			if (fPressed == kDecrement || fPressed == kIncrement || under == fPressed)
				_Step(fPressed);
			break;
		}
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			message->FindFloat(fOrientation == B_VERTICAL ? "be:wheel_delta_y"
														  : "be:wheel_delta_x", &delta);
			// A horizontal bar also obeys an ordinary vertical wheel when there is no sideways
			// movement.
			if (delta == 0 && fOrientation == B_HORIZONTAL)
				message->FindFloat("be:wheel_delta_y", &delta);
			// One notch with a small step of 10 moves 30; a negative delta moves back.
			if (delta != 0 && _Enabled())
				SetValue(fValue + delta * fSmallStep * kWheelSteps);
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}
