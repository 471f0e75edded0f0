#pragma once

// BMenuField: a label and, right of the divider, a box that shows a pop-up
// menu's choice; pressing the box opens the menu below it. The box is a
// small BMenuBar with one item, whose submenu is the field's menu; a menu
// that takes its label from its marked item (BPopUpMenu does) so shows
// the marked item's label in the box, as BeOS R5 drew it: a raised box
// with a shadow and the pop-up arrow mark at its right.
//
// The box is as wide as its label needs (and the arrow mark), unless the
// field was made with fixedSize, when it fills the field right of the
// divider. A disabled field draws greyed and does not open.
//
// Keyboard: a focused field opens its menu on Space, Enter or the down
// arrow, with the marked item selected; the menu then takes the arrow
// keys, Enter and Escape.
//
// Threads: a view like any other; the window locked.

#include <View.h>

#include <string>

class BMenu;
class BMenuBar;
class BMenuItem;

class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	void AttachedToWindow() override;
	void AllAttached() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focused = true) override;
	void WindowActivated(bool active) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetAlignment(alignment label);
	alignment Alignment() const;
	// The label takes the field's left part up to the divider (in the
	// field's coordinates); the box starts there.
	virtual void SetDivider(float divider);
	float Divider() const;

	BMenu* Menu() const;
	BMenuBar* MenuBar() const;
	BMenuItem* MenuItem() const;

	void ShowPopUpMarker();
	void HidePopUpMarker();

private:
	void _Init(const char* label, BMenu* menu, bool fixedSize);
	void _LayoutBar();

	std::string fLabel;
	BMenu* fMenu;
	BMenuBar* fMenuBar;
	float fDivider;
	alignment fAlignment;
	bool fEnabled;
	bool fFixedSize;
};
