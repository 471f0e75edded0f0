#pragma once

// BStringView: one line of text that the program sets and the user only
// reads, in the panel text colour on its parent's grey.
//
// The text is drawn whole on one line, aligned left, right or centred in
// the view's bounds; it is cut off where the view ends (the view does not
// grow by itself: GetPreferredSize() gives the text's width and the font's
// height, and ResizeToPreferred() applies it).
//
// Threads: the window's lock holder, like any view.

#include <View.h>

#include <string>

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	~BStringView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;

	// Redraws when the text changes. A null text is the empty one.
	void SetText(const char* text);
	const char* Text() const;

	void SetAlignment(alignment flag);
	alignment Alignment() const;

	// Beyond R5: a text wider than the view is drawn shortened as the
	// font's TruncateString() does (B_TRUNCATE_MIDDLE keeps its start and
	// its end, as a path's folder and file name); B_NO_TRUNCATION, the
	// default, cuts it off at the view's edge. Text() stays whole.
	void SetTruncation(uint32 mode);
	uint32 Truncation() const;

private:
	std::string fText;
	alignment fAlignment;
	uint32 fTruncation;
};
