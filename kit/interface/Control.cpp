/*
 * Holds the state that concrete controls draw from and act on. The setters for label, value and
 * enabled state share one path: an unchanged value returns early, otherwise the new one is stored,
 * the view is invalidated and accessibility is told. Invoke() stands apart and changes none of
 * that state.
 */
#include "Control.h"

#include <Message.h>
#include <OS.h>
#include <Window.h>
#include <private/accessibility/Accessibility.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? label : ""),
	fValue(B_CONTROL_OFF),
	fEnabled(true),
	fWantsNavigation((flags & B_NAVIGABLE) != 0),
	fTracking(false),
	fFocusChanging(false)
{
}

BControl::~BControl()
{
}

// As on BeOS, a control takes on its parent's colour so that its label is
// drawn on the same grey, and a control with no target of its own sends to
// its window.
void
BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		rgb_color color = Parent()->ViewColor();
		SetViewColor(color);
		SetLowColor(color);
	}
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void
BControl::MakeFocus(bool focused)
{
	// Only gaining focus is refused; a disabled control can still give it up.
	if (focused && !fEnabled)
		return;
	if (focused == IsFocus())
		return;
	// True only during the base call, so code run from within it can ask IsFocusChanging().
	fFocusChanging = true;
	BView::MakeFocus(focused);
	fFocusChanging = false;
	Invalidate();
}

void
BControl::SetLabel(const char* label)
{
	std::string newLabel = label != nullptr ? label : "";
	if (newLabel == fLabel)
		return;
	fLabel = newLabel;
	Invalidate();
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kLabelChanged);
}

const char*
BControl::Label() const
{
	// The pointer is into fLabel, so a later SetLabel() can invalidate it. A null label and ""
	// both come back as null.
	return fLabel.empty() ? nullptr : fLabel.c_str();
}

void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kValueChanged);
}

int32
BControl::Value() const
{
	return fValue;
}

void
BControl::SetValueNoUpdate(int32 value)
{
	// Neither redraws nor notifies; a following SetValue() with the same number returns early, so
	// the caller must invalidate.
	fValue = value;
}

void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fWantsNavigation) {
		uint32 flags = Flags();
		SetFlags(enabled ? (flags | B_NAVIGABLE) : (flags & ~uint32(B_NAVIGABLE)));
	}
	if (!enabled) {
		// Calls the base directly, bypassing the override, so fFocusChanging stays false; the
		// Invalidate() below does the redraw.
		if (IsFocus())
			BView::MakeFocus(false);
		fTracking = false;
	}
	Invalidate();
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kEnabledChanged);
}

bool
BControl::IsEnabled() const
{
	return fEnabled;
}

status_t
BControl::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;

	// Adding to the stored message itself would pile up another "when" and "source" at each
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	return BInvoker::Invoke(&copy);
}

bool
BControl::IsFocusChanging() const
{
	return fFocusChanging;
}

bool
BControl::IsTracking() const
{
	return fTracking;
}

void
BControl::SetTracking(bool state)
{
	fTracking = state;
}

rgb_color
BControl::LabelColor() const
{
	rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
	if (fEnabled)
		return text;
	// Derived from the panel grey, not the text colour: the tint, 1.407, lies above 1.0 and so
	// darkens it.
	return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT);
}

rgb_color
BControl::BackgroundColor() const
{
	return ViewColor();
}
