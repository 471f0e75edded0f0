#include "Button.h"

#include <private/interface/ControlLook.h>

#include <Window.h>

#include <algorithm>
#include <cmath>

using BPrivate::ControlLook;

namespace {

// Ten pixels each side of the label, and the font's height plus the
// outline, the bevels and a little air: 24 pixels for the plain font, as
// R5's buttons were.
const float kLabelMargin = 10;
const float kVerticalPadding = 11;

// A button with a short label is still as wide as a standard one, 75 pixels
// (right - left of 74): layouts place buttons in 74-pixel slots and rely on
// "Esci" and "Codifica!" taking the same width.
const float kMinimumWidth = 74;

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fDefault(false),
	fSettingDefault(false)
{
}

BButton::~BButton()
{
}

void
BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fDefault)
		Window()->SetDefaultButton(this);
}

void
BButton::DetachedFromWindow()
{
	if (Window() != nullptr && Window()->DefaultButton() == this) {
		fDefault = true;
		Window()->SetDefaultButton(nullptr);
	}
	BControl::DetachedFromWindow();
}

void
BButton::SetEnabled(bool enabled)
{
	if (!enabled && IsTracking())
		SetValue(B_CONTROL_OFF);
	BControl::SetEnabled(enabled);
}

void
BButton::MakeDefault(bool flag)
{
	// The window redraws both buttons when the default changes, and may
	// ask the old one; the guard keeps that from coming back here.
	if (fSettingDefault)
		return;
	fSettingDefault = true;
	fDefault = flag;
	if (BWindow* window = Window()) {
		if (flag)
			window->SetDefaultButton(this);
		else if (window->DefaultButton() == this)
			window->SetDefaultButton(nullptr);
	}
	fSettingDefault = false;
	Invalidate();
}

bool
BButton::IsDefault() const
{
	if (BWindow* window = Window())
		return window->DefaultButton() == this;
	return fDefault;
}

void
BButton::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	const char* label = Label();
	float labelWidth = label != nullptr ? std::ceil(StringWidth(label)) : 0;
	float ring = IsDefault() ? 2 * ControlLook::DefaultRingWidth() : 0;
	if (width != nullptr)
		*width = std::max(labelWidth + 2 * kLabelMargin, kMinimumWidth) + ring;
	if (height != nullptr)
		*height = std::ceil(metrics.ascent + metrics.descent + metrics.leading) + kVerticalPadding + ring;
}

void
BButton::Draw(BRect)
{
	uint32 flags = 0;
	if (IsEnabled())
		flags |= ControlLook::kEnabled;
	if (Value() == B_CONTROL_ON)
		flags |= ControlLook::kPressed;
	if (IsDefault())
		flags |= ControlLook::kDefault;
	BRect bounds = Bounds();
	ControlLook::DrawButton(this, bounds, flags);

	const char* label = Label();
	if (label == nullptr)
		return;
	font_height metrics;
	GetFontHeight(&metrics);
	float labelWidth = StringWidth(label);
	float x = std::floor(bounds.left + (bounds.Width() + 1 - labelWidth) / 2);
	float y = std::floor(bounds.top + (bounds.Height() + 1 - (metrics.ascent + metrics.descent)) / 2
		+ metrics.ascent);

	if ((flags & ControlLook::kPressed) != 0)
		SetHighColor(ControlLook::Shade(B_LIGHTEN_MAX_TINT));
	else
		SetHighColor(LabelColor());
	SetDrawingMode(B_OP_OVER);
	DrawString(label, BPoint(x, y));
	SetDrawingMode(B_OP_COPY);

	if (IsFocus() && IsEnabled() && Window() != nullptr && Window()->IsActive())
		ControlLook::DrawFocusLine(this, BPoint(x, y + 2),
			BPoint(x + std::ceil(labelWidth) - 1, y + 2));
}

void
BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	SetTracking(true);
	SetValue(B_CONTROL_ON);
}

void
BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void
BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	SetValue(B_CONTROL_OFF);
	if (IsEnabled() && Bounds().Contains(where))
		Invoke();
}

void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}
