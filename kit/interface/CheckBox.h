#pragma once

// BCheckBox: an on/off control drawn as R5's small sunken box, with an X
// in it when on, and its label to the right.
//
// A click (released inside the box or its label) or Space while focused
// flips the value between B_CONTROL_OFF and B_CONTROL_ON and then invokes,
// so the target reads the new value from the control. While the mouse is
// held inside, the box shows pressed. SetValue() changes the value
// without invoking.
//
// Threads: the window's lock holder, like any view.

#include <Control.h>

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// The box, the gap and the label's width; the font's height, or the
	// box's if that is taller.
	void GetPreferredSize(float* width, float* height) override;

private:
	BRect _BoxFrame() const;
	void _Toggle();

	bool fPressedInside;
};
