/*
 * Draws a single string in the view's font, placed by alignment and, on request, shortened to fit.
 * Draw() works everything out afresh from the text, font and bounds, so the setters only store a
 * new value and invalidate the view, and do nothing when the value is the same.
 */
#include "StringView.h"

#include <Font.h>
#include <String.h>
#include <private/accessibility/Accessibility.h>

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fText(text != nullptr ? text : ""),
	fAlignment(B_ALIGN_LEFT),
	fTruncation(B_NO_TRUNCATION)
{
}

BStringView::~BStringView()
{
}

void
BStringView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void
BStringView::Draw(BRect)
{
	if (fText.empty())
		return;
	font_height metrics;
	GetFontHeight(&metrics);
	BRect bounds = Bounds();
	// A copy is shortened, so fText keeps every character for Text() and for a later, wider view.
	BString shown(fText.c_str());
	float width = StringWidth(shown.String());
	// Bounds of 0 to 99 hold 100 pixels, hence the + 1: a text exactly 100 wide is not shortened.
	if (fTruncation != B_NO_TRUNCATION && width > bounds.Width() + 1) {
		BFont font;
		GetFont(&font);
		font.TruncateString(&shown, fTruncation, bounds.Width() + 1);
		// Right and centre alignment need the width of what is really drawn.
		width = StringWidth(shown.String());
	}
	// In 100 pixels, a text 40 wide starts at 60 on the right and at 30 in the centre. An
	// untruncated text wider than the view gets a negative x on the right, so its start is what
	// gets cut off.
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right + 1 - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(ViewColor());
	DrawString(shown.String(), BPoint(x, bounds.top + std::ceil(metrics.ascent)));
}

void
BStringView::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
}

void
BStringView::SetText(const char* text)
{
	std::string newText = text != nullptr ? text : "";
	if (newText == fText)
		return;
	fText = newText;
	Invalidate();
	// Comes after the assignment, so that Text() already gives the new label.
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kLabelChanged);
}

const char*
BStringView::Text() const
{
	return fText.c_str();
}

void
BStringView::SetAlignment(alignment flag)
{
	if (flag == fAlignment)
		return;
	fAlignment = flag;
	Invalidate();
}

alignment
BStringView::Alignment() const
{
	return fAlignment;
}

void
BStringView::SetTruncation(uint32 mode)
{
	if (mode == fTruncation)
		return;
	fTruncation = mode;
	Invalidate();
}

uint32
BStringView::Truncation() const
{
	return fTruncation;
}
