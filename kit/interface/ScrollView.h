#pragma once

// BScrollView: a frame around a target view with scroll bars beside it.
//
// The scroll view takes the target's place: its frame is the target's
// frame grown by the border (two pixels for B_FANCY_BORDER, one for
// B_PLAIN_BORDER, none for B_NO_BORDER) and by the width of each bar, and
// the target moves inside it, just within the border. The vertical bar
// runs down the right side, the horizontal one along the bottom. The
// target follows every side of the scroll view, so resizing the scroll
// view resizes the target. The scroll view owns the target and the bars,
// as children.
//
// The fancy border is BeOS R5's sunken double line; while the target has
// the keyboard focus in an active window its inner line is drawn in the
// keyboard-navigation colour (SetBorderHighlighted).
//
// Threads: with the window locked; hooks on the window's thread.

#include <ScrollBar.h>
#include <View.h>

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void GetPreferredSize(float* width, float* height) override;

	BScrollBar* ScrollBar(orientation direction) const;

	virtual void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	virtual status_t SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const { return fHighlighted; }

	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }

private:
	static float _BorderSize(border_style border);
	static BRect _FrameFor(BView* target, border_style border, bool horizontal,
		bool vertical);
	void _Layout();

	BView* fTarget;
	BScrollBar* fHorizontalBar;
	BScrollBar* fVerticalBar;
	border_style fBorder;
	bool fHighlighted;
	bool fForwarding; // passing a drop on the frame to the target
};
