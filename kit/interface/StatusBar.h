#pragma once

// BStatusBar: a bar that fills from the left as work progresses, with two
// lines of words above it, as BeOS R5 drew it.
//
// The value runs from 0 to the maximum (100 unless set otherwise) and is
// always kept inside that range: an update past the end stops at the end.
// Above the bar, on the left, stand the label and then the text; on the
// right, the trailing text and then the trailing label. The label and the
// trailing label name what is measured and change only with Reset(); the
// text and trailing text follow the progress and change with each update.
//
// The bar sits under one line of the view's font, in a sunken bevelled
// frame, filled in the bar colour (a blue by default) in proportion to
// value / maximum, the rest white. A change redraws only the part of the
// view that it changes: the words, or the stretch of bar between the old
// and the new value.
//
// Another thread or looper moves the bar by posting B_UPDATE_STATUS_BAR
// ("delta" float, "text" and "trailing_text" strings, each optional) or
// B_RESET_STATUS_BAR ("label" and "trailing_label") to the status bar, as
// R5's programs did; the fields act as the arguments of Update() and Reset().
//
// Threads: the window's lock holder, like any view.

#include <View.h>

#include <string>

// R5's codes for the two messages a status bar answers.
// FIXME: these belong with the other message codes in AppDefs.h; defined
// here until they move there.
enum {
	B_UPDATE_STATUS_BAR = 'SBUP',
	B_RESET_STATUS_BAR = 'RESB'
};

class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = nullptr,
		const char* trailingLabel = nullptr);
	~BStatusBar() override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void Draw(BRect updateRect) override;

	// The width that shows every word on one line, or the current width
	// when that is wider (the bar has no width of its own: the layout gives
	// it one), and one line of the font, a gap and the bar.
	void GetPreferredSize(float* width, float* height) override;

	virtual void SetBarColor(rgb_color color);
	// The bar's height in pixels, its frame included; at least
	// MinimumBarHeight(), so the frame always has an inside.
	virtual void SetBarHeight(float height);
	// A null text is the empty one.
	virtual void SetText(const char* text);
	virtual void SetTrailingText(const char* text);
	// A maximum below zero counts as zero, a bar that shows nothing filled;
	// a value above the new maximum comes down to it.
	virtual void SetMaxValue(float max);

	// Sets the value (kept within [0, MaxValue()]) and, for each one that
	// is not null, the text and the trailing text.
	virtual void SetTo(float value, const char* text = nullptr, const char* trailingText = nullptr);
	// Adds delta (negative to go back) to the value, kept within
	// [0, MaxValue()]; sets the texts as SetTo() does.
	virtual void Update(float delta, const char* text = nullptr, const char* trailingText = nullptr);
	// Starts over: value 0, maximum 100, no text nor trailing text, and the
	// labels given (null for none). The colour and height are kept.
	virtual void Reset(const char* label = nullptr, const char* trailingLabel = nullptr);

	float CurrentValue() const;
	float MaxValue() const;
	rgb_color BarColor() const;
	float BarHeight() const;
	const char* Text() const;
	const char* TrailingText() const;
	const char* Label() const;
	const char* TrailingLabel() const;

	static float MinimumBarHeight() { return 5; }

private:
	// Where the words and the bar lie in the view's bounds.
	BRect _TextLine() const;
	BRect _BarFrame() const;
	BRect _BarInside() const;
	// The x coordinate (view's) of the first pixel that the fill leaves
	// empty, for a value.
	float _FillEnd(float value) const;
	void _SetValue(float value);
	void _SetString(std::string& field, const char* text);

	std::string fLabel;
	std::string fTrailingLabel;
	std::string fText;
	std::string fTrailingText;
	float fValue;
	float fMax;
	float fBarHeight;  // pixels, frame included
	rgb_color fBarColor;
};
