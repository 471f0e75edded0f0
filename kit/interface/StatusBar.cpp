/*
 * Shows progress as a bar under one line of words and repaints as little as it can. The geometry
 * is one chain: the font gives _TextLine(), and _BarFrame(), _BarInside() and _FillEnd() follow
 * from it; drawing and invalidation both use that chain, so they agree on every pixel. Values
 * arrive through SetTo(), Update() or a message and pass through _SetValue(), which clamps them
 * and invalidates the strip that changed. Reset() writes the fields directly and redraws the whole
 * view.
 */
#include "StatusBar.h"

#include <private/accessibility/Accessibility.h>
#include <private/interface/ControlLook.h>

#include <Message.h>

#include <algorithm>
#include <cmath>

using BPrivate::ControlLook;

namespace {

// Between the line of words and the bar's frame.
const float kTextGap = 3;
// R5's bar: 16 pixels high, frame included, in a light blue.
const float kDefaultBarHeight = 16;
const rgb_color kDefaultBarColor = {50, 150, 255, 255};
const float kDefaultMax = 100;
// The sunken frame: two pixels on each side.
const float kFrameWidth = 2;

// A value that is not a number counts as none; the others are kept within
// [0, max].
float
Clamped(float value, float max)
{
	// Comparisons with NaN are false, so std::clamp would hand it back unchanged and it would stay
	// in fValue.
	if (std::isnan(value))
		return 0;
	return std::clamp(value, 0.0f, max);
}

}  // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
	const char* trailingLabel)
	:
	BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLabel(label != nullptr ? label : ""),
	fTrailingLabel(trailingLabel != nullptr ? trailingLabel : ""),
	fValue(0),
	fMax(kDefaultMax),
	fBarHeight(kDefaultBarHeight),
	fBarColor(kDefaultBarColor)
{
}

BStatusBar::~BStatusBar()
{
}

void
BStatusBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void
BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_UPDATE_STATUS_BAR:
		{
			float delta = 0;
			const char* text = nullptr;
			const char* trailingText = nullptr;
			// An absent field leaves its default: delta 0 keeps the value, and a null text makes
			// SetTo() keep the words already shown.
			message->FindFloat("delta", &delta);
			message->FindString("text", &text);
			message->FindString("trailing_text", &trailingText);
			Update(delta, text, trailingText);
			break;
		}
		case B_RESET_STATUS_BAR:
		{
			const char* label = nullptr;
			const char* trailingLabel = nullptr;
			message->FindString("label", &label);
			message->FindString("trailing_label", &trailingLabel);
			// Here a null is not "keep": a message without these fields clears both labels.
			Reset(label, trailingLabel);
			break;
		}
		default:
			BView::MessageReceived(message);
	}
}

BRect
BStatusBar::_TextLine() const
{
	font_height metrics;
	GetFontHeight(&metrics);
	BRect line = Bounds();
	// BRect includes both edges, hence the - 1: metrics that add up to 12 pixels give rows 0 to
	// 11.
	line.bottom = line.top + std::ceil(metrics.ascent + metrics.descent + metrics.leading) - 1;
	return line;
}

BRect
BStatusBar::_BarFrame() const
{
	BRect bar = Bounds();
	// With the words ending at row 11, the bar starts at 11 + 1 + 3 = 15 and, 16 high, ends at row
	// 30. The view's own height plays no part.
	bar.top = _TextLine().bottom + 1 + kTextGap;
	bar.bottom = bar.top + fBarHeight - 1;
	return bar;
}

BRect
BStatusBar::_BarInside() const
{
	return _BarFrame().InsetByCopy(kFrameWidth, kFrameWidth);
}

// Width() + 1 is the number of pixels inside the frame. With 200 of them from x = 2, a value of 25
// out of 100 gives 2 + 50 = 52, so pixels 2 to 51 are filled. A full bar gives 202, one past the
// last pixel. A maximum of 0 must not be divided by and counts as empty.
float
BStatusBar::_FillEnd(float value) const
{
	BRect inside = _BarInside();
	float width = std::max(0.0f, inside.Width() + 1);
	float fraction = fMax > 0 ? value / fMax : 0;
	return inside.left + std::round(width * fraction);
}

void
BStatusBar::Draw(BRect updateRect)
{
	BRect line = _TextLine();
	if (updateRect.Intersects(line)) {
		font_height metrics;
		GetFontHeight(&metrics);
		float baseline = line.top + std::ceil(metrics.ascent);
		float space = StringWidth(" ");
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
		SetLowColor(ViewColor());
		SetDrawingMode(B_OP_OVER);
		// The label and the text one after the other with a space between,
		// from the left; the trailing label and, left of it, the trailing
		// text from the right. Where they meet, the right side is drawn
		// last and stays readable: it is usually the short one (a count or
		// a time).
		float x = line.left;
		if (!fLabel.empty()) {
			DrawString(fLabel.c_str(), BPoint(x, baseline));
			x += std::ceil(StringWidth(fLabel.c_str())) + space;
		}
		if (!fText.empty())
			DrawString(fText.c_str(), BPoint(x, baseline));
		// One past the last pixel, so that subtracting a width gives the first pixel of a string:
		// with line.right at 199, a label 24 wide starts at 176.
		float right = line.right + 1;
		if (!fTrailingLabel.empty()) {
			right -= StringWidth(fTrailingLabel.c_str());
			DrawString(fTrailingLabel.c_str(), BPoint(right, baseline));
			right -= space;
		}
		if (!fTrailingText.empty())
			DrawString(fTrailingText.c_str(), BPoint(right - StringWidth(fTrailingText.c_str()), baseline));
		SetDrawingMode(B_OP_COPY);
	}

	BRect frame = _BarFrame();
	if (!updateRect.Intersects(frame))
		return;
	BRect inside = ControlLook::DrawSunkenFrame(this, frame, ControlLook::kEnabled);
	if (!inside.IsValid())
		return;
	// The end comes from _BarInside() and the rectangles from what DrawSunkenFrame() returned, so
	// kFrameWidth has to match the frame's real thickness.
	float end = _FillEnd(fValue);
	if (end > inside.left) {
		SetHighColor(fBarColor);
		FillRect(BRect(inside.left, inside.top, end - 1, inside.bottom));
	}
	// When the bar is full, end is inside.right + 1 and there is no empty part to paint.
	if (end <= inside.right) {
		SetHighColor(ControlLook::Shade(B_LIGHTEN_MAX_TINT));
		FillRect(BRect(end, inside.top, inside.right, inside.bottom));
	}
}

void
BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr) {
		float space = std::ceil(StringWidth(" "));
		float left = 0;
		for (const std::string* part : {&fLabel, &fText}) {
			if (!part->empty())
				left += (left > 0 ? space : 0) + std::ceil(StringWidth(part->c_str()));
		}
		float right = 0;
		for (const std::string* part : {&fTrailingText, &fTrailingLabel}) {
			if (!part->empty())
				right += (right > 0 ? space : 0) + std::ceil(StringWidth(part->c_str()));
		}
		// Two spaces keep the left and right groups apart, but only when both have words: 54 and
		// 24 with a space of 4 make 86.
		float words = left + right + (left > 0 && right > 0 ? 2 * space : 0);
		*width = std::max(Bounds().Width(), words);
	}
	// A view's height is bottom minus top, one less than its rows: a 12 pixel line, the gap of 3
	// and a bar of 16 make 31 rows and a height of 30.
	if (height != nullptr) {
		BRect line = _TextLine();
		*height = line.Height() + 1 + kTextGap + fBarHeight - 1;
	}
}

void
BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate(_BarInside());
}

void
BStatusBar::SetBarHeight(float height)
{
	if (std::isnan(height))
		return;
	height = std::max(MinimumBarHeight(), std::round(height));
	if (height == fBarHeight)
		return;
	// The old bar may reach lower than the new one: both are redrawn.
	BRect old = _BarFrame();
	// This has to happen between the two _BarFrame() calls, since the frame is computed from
	// fBarHeight.
	fBarHeight = height;
	Invalidate(old | _BarFrame());
}

void
BStatusBar::_SetString(std::string& field, const char* text)
{
	std::string newText = text != nullptr ? text : "";
	if (newText == field)
		return;
	// The whole line is redrawn because a new width can also move the words next to it.
	field = newText;
	Invalidate(_TextLine());
}

void
BStatusBar::SetText(const char* text)
{
	_SetString(fText, text);
}

void
BStatusBar::SetTrailingText(const char* text)
{
	_SetString(fTrailingText, text);
}

void
BStatusBar::_SetValue(float value)
{
	value = Clamped(value, fMax);
	if (value == fValue)
		return;
	// Only the stretch between the old and the new end of the fill.
	float oldEnd = _FillEnd(fValue);
	// Both ends must be measured with the same fMax, or the strip between them would mean nothing.
	float newEnd = _FillEnd(value);
	fValue = value;
	// Sent even when no pixel moves: in a bar 200 pixels wide, 50 and 50.1 out of 100 both fill
	// 100 pixels. fValue is already set, so CurrentValue() gives the new value by then.
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kValueChanged);
	if (oldEnd != newEnd) {
		BRect inside = _BarInside();
		Invalidate(BRect(std::min(oldEnd, newEnd), inside.top, std::max(oldEnd, newEnd) - 1,
			inside.bottom));
	}
}

void
BStatusBar::SetMaxValue(float max)
{
	if (std::isnan(max) || max < 0)
		max = 0;
	if (max == fMax)
		return;
	fMax = max;
	fValue = Clamped(fValue, fMax);
	// The whole inside is redrawn, since the fill moves even when the value stays: 50 fills half
	// of 100 but a quarter of 200.
	Invalidate(_BarInside());
}

void
BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	_SetValue(value);
	if (text != nullptr)
		SetText(text);
	if (trailingText != nullptr)
		SetTrailingText(trailingText);
}

void
BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	// A NaN delta would make the sum NaN, which Clamped() turns into 0, and the bar would jump
	// back to empty.
	SetTo(fValue + (std::isnan(delta) ? 0 : delta), text, trailingText);
}

void
BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel = label != nullptr ? label : "";
	fTrailingLabel = trailingLabel != nullptr ? trailingLabel : "";
	fText.clear();
	fTrailingText.clear();
	fValue = 0;
	fMax = kDefaultMax;
	// One full redraw covers the words and the bar, which is why the setters are not called above.
	Invalidate();
}

float
BStatusBar::CurrentValue() const
{
	return fValue;
}

float
BStatusBar::MaxValue() const
{
	return fMax;
}

rgb_color
BStatusBar::BarColor() const
{
	return fBarColor;
}

float
BStatusBar::BarHeight() const
{
	return fBarHeight;
}

// The pointer leads into the member string and holds only until that string changes, by SetText(),
// an update with a text or Reset().
const char*
BStatusBar::Text() const
{
	return fText.c_str();
}

const char*
BStatusBar::TrailingText() const
{
	return fTrailingText.c_str();
}

const char*
BStatusBar::Label() const
{
	return fLabel.c_str();
}

const char*
BStatusBar::TrailingLabel() const
{
	return fTrailingLabel.c_str();
}
