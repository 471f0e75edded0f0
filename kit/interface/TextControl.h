#pragma once

// BTextControl: a label and a one-line text field, the field being a
// BTextView child of the control (TextView()).
//
// The divider splits the two: the label is drawn left of it (shortened
// with an ellipsis if it does not fit), the field's sunken frame starts at
// it. The field edits as BTextView does, on one line: what is typed or
// pasted loses its line breaks, Enter is not text.
//
// Messages, each a copy with "when" and "source" added:
// - the modification message (SetModificationMessage), on every change of
//   the text, one per change: a key typed, a paste, a cut, a deletion,
//   and every SetText(), even one that sets the same text. The program
//   relies on it to keep a setting in step with the field.
// - the control's own message (the invocation), when Enter is pressed in
//   the field, and when the field loses the focus after its text changed
//   since the last invocation, as R5 did.
// Both go to the control's target (its window unless set otherwise); a
// control that is in no window sends nothing.
//
// Disabled, the field is greyed, takes neither the mouse nor the keyboard,
// and Tab passes it by. The focused field is framed in the navigation
// blue.
//
// Threads: the window's lock holder, like any view.

// TextView.h comes along: programs reach the field through TextView(),
// as in TextView()->SetMaxBytes(1024).
#include <Control.h>
#include <TextView.h>

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	virtual void SetText(const char* text);
	const char* Text() const;

	BTextView* TextView() const;

	// The control takes the message and deletes the previous one.
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	virtual void SetAlignment(alignment label, alignment text);
	void GetAlignment(alignment* label, alignment* text) const;
	// The field starts at the divider (in the control's coordinates) and
	// keeps its right edge.
	virtual void SetDivider(float dividingLine);
	float Divider() const;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void AttachedToWindow() override;
	void MakeFocus(bool focused = true) override;
	void SetEnabled(bool enabled) override;
	void FrameResized(float newWidth, float newHeight) override;
	void WindowActivated(bool state) override;
	// Keeps the width; the height fits one line of the font in the frame:
	// 20 pixels (21 rows) with the plain font, the height of a button
	// less its air, as R5's fields were.
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

private:
	friend class BTextView;

	void _TextChanged();
	void _EnterPressed();
	void _FocusChanged(bool focused);
	void _LayoutTextView();
	void _UpdateTextViewLook();

	BTextView* fText;
	BMessage* fModificationMessage;
	float fDivider;
	alignment fLabelAlignment;
	bool fChangedSinceInvoke;
	bool fTextNavigable;
};
