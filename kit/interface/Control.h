#pragma once

// BControl: the base of the views a person operates (buttons, check boxes,
// text fields). It holds a label, an int32 value and an enabled state, and
// as a BInvoker it sends its message to a target when operated.
//
// Invoke() sends a copy of the message with two fields added, as BeOS
// did: "when" (int64, system_time() of the invocation) and "source" (a
// pointer to the control). A control whose target was never set sends to
// its window, which it learns when it is attached.
//
// A disabled control is drawn greyed, takes neither the mouse nor the
// keyboard, and drops out of keyboard navigation (it gives up B_NAVIGABLE
// while disabled and takes it back when enabled again).
//
// What BControl does not do: it draws nothing itself and tracks no mouse;
// each kind of control does that in its own class.
//
// Threads: like every view, a control is used by the thread that holds its
// window's lock (or by whoever made it, before it is in a window). The
// hooks run on the window's thread.

#include <Invoker.h>
#include <View.h>

#include <string>

class BMessage;

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focused = true) override;

	virtual void SetLabel(const char* label);
	const char* Label() const;

	// Redraws the control when the value changes.
	virtual void SetValue(int32 value);
	int32 Value() const;

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// Sends message (or, when null, the control's own message) with "when"
	// and "source" added. B_BAD_VALUE when there is no message to send.
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	bool IsFocusChanging() const;
	bool IsTracking() const;
	void SetTracking(bool state);
	void SetValueNoUpdate(int32 value);

	// Colours every control draws with, greyed when disabled.
	rgb_color LabelColor() const;
	rgb_color BackgroundColor() const;

private:
	std::string fLabel;
	int32 fValue;
	bool fEnabled;
	bool fWantsNavigation; // B_NAVIGABLE was asked for at construction
	bool fTracking;
	bool fFocusChanging;
};
