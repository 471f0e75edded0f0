#pragma once

// BButton: a push button that invokes its message when clicked, or when
// Space or Enter is pressed while it has the focus.
//
// It is drawn as BeOS R5 drew it: a raised grey face with a dark rounded
// outline; pushed in (dark, its label white) while the mouse is held down
// inside it; the blue focus line under its label. The window's default
// button (MakeDefault) stands in a heavier ring and is pressed by Enter
// anywhere in its window; its preferred size grows by that ring.
//
// A click invokes once, on release, and only when the pointer is released
// inside the button; moving out while held lets the button spring back.
// The message goes to the target (the window unless set otherwise) with
// "when" and "source" added, as every control's does.
//
// Threads: the window's lock holder, like any view.

#include <Control.h>

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	// A button disabled while held springs back; it never invokes.
	void SetEnabled(bool enabled) override;

	// Makes this the window's default button (or stops it being one), and
	// redraws it. Before the button is in a window, the wish is kept and
	// honoured when it is attached.
	virtual void MakeDefault(bool flag);
	bool IsDefault() const;

	// BeOS R5's metrics: the label's width plus ten pixels on each side,
	// and the font's height plus the bevels; the default ring adds to both.
	void GetPreferredSize(float* width, float* height) override;

private:
	bool fDefault;      // the wish, while the button is in no window
	bool fSettingDefault;
};
