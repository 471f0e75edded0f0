#pragma once

// BBox: a frame that groups views, with an optional label, drawn as R5
// drew it. B_FANCY_BORDER is an etched line (a dark line with a light one
// beside it, as if cut into the panel), B_PLAIN_BORDER a raised one-pixel
// bevel (light above and left, dark below and right: a box that fills a
// window as its background), B_NO_BORDER no line at all.
//
// The label is a text, drawn in the box's font (be_bold_font unless the
// program sets another), or a view of its own, such as a check box that
// turns the group on and off. Either sits at the top left and breaks the
// top line, which runs through the label's middle. A label view becomes a
// child of the box: the box moves it into place and deletes it with
// itself, or when another label replaces it.
//
// The box lays nothing out: the program places the views it holds.
//
// Threads: the window's lock holder, like any view.

#include <View.h>

#include <string>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~BBox() override;

	virtual void SetBorder(border_style border);
	border_style Border() const;

	// A text label; NULL takes the label away. Either deletes a label view.
	void SetLabel(const char* label);
	// A view as the label; NULL takes the label away. A view that already
	// has a parent or a window is refused with B_BAD_VALUE and left where
	// it is.
	status_t SetLabel(BView* viewLabel);
	// The text label, NULL when there is none (or the label is a view).
	const char* Label() const;
	BView* LabelView() const;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	// Wide enough for the label with its margins, high enough for the
	// label and the border below it.
	void GetPreferredSize(float* width, float* height) override;

private:
	// Where the label starts, from the box's left edge.
	static constexpr float kLabelLeft = 10;

	// The label's rectangle in the box's coordinates; invalid without one.
	BRect _LabelFrame() const;
	// The row the top line runs on.
	float _TopLine() const;
	void _RemoveLabelView();

	std::string fLabel;
	bool fHasLabel;
	BView* fLabelView;
	int32 fLabelToken;  // the label view's handler token, never given to another
	border_style fBorder;
};
