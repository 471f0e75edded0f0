#include <View.h>

#include <Window.h>

#include <private/interface/TextEngine.h>

#include <cairo.h>

#include <cmath>
#include <cstring>

// Text: the view's font, what strings measure in it, and drawing them at
// the pen or a given point, through the kit's text engine.

namespace {

double
Snap(float value)
{
	return std::floor(value + 0.5f);
}

}  // namespace

void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& mine = fState.font;
	// Only the exact value B_FONT_ALL replaces the whole font; otherwise each attribute whose bit
	// is missing from the mask keeps its old value.
	if (mask == B_FONT_ALL) {
		mine = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		mine.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		mine.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		mine.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		mine.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		mine.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		mine.SetEncoding(font->Encoding());
	if (mask & B_FONT_FACE)
		mine.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		mine.SetFlags(font->Flags());
}

void
BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState.font;
}

void
BView::SetFontSize(float size)
{
	fState.font.SetSize(size);
}

float
BView::StringWidth(const char* string) const
{
	return fState.font.StringWidth(string);
}

float
BView::StringWidth(const char* string, int32 length) const
{
	return fState.font.StringWidth(string, length);
}

void
BView::GetFontHeight(font_height* height) const
{
	fState.font.GetHeight(height);
}

void
BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, fState.penLocation, delta);
}

void
BView::DrawString(const char* string, BPoint location, escapement_delta*)
{
	if (string == nullptr)
		return;
	_DrawText(string, int32(strlen(string)), location);
}

void
BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fState.penLocation, delta);
}

void
BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta*)
{
	if (string == nullptr || length <= 0)
		return;
	// The text ends at length or at an earlier zero byte, so it needs no terminator: "ab\0cd" with
	// length 5 draws 2 bytes.
	int32 end = 0;
	while (end < length && string[end] != 0)
		end++;
	_DrawText(string, end, location);
}

void
BView::DrawChar(char c)
{
	DrawString(&c, 1);
}

void
BView::DrawChar(char c, BPoint location)
{
	DrawString(&c, 1, location);
}

void
BView::_DrawText(const char* string, int32 length, BPoint location)
{
	float advance = fState.font.StringWidth(string, length);
	fState.penLocation = BPoint(location.x + advance, location.y);
	if (length == 0 || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	rgb_color color = fState.highColor;
	if (fState.drawingMode == B_OP_ERASE)
		color = fState.lowColor;
	if (fState.drawingMode != B_OP_ALPHA)
		color.alpha = 255;
	// The glyphs rest on the pixel row of the baseline: in cairo's terms
	// the baseline is that row's bottom edge. Whole pixels keep the hinted
	// glyphs crisp.
	BPrivate::text::Draw(cr, fState.font, string, length, Snap(location.x), Snap(location.y) + 1, color);
	cairo_restore(cr);
}

// Each run in its own colour; the drawing mode's alpha rule as for plain
// text.
void
BView::_DrawStyledText(const char* string, int32 length, const BPrivate::text::StyledRun* runs,
	int32 count, BPoint location)
{
	if (length <= 0 || count <= 0 || !_BeginDrawing())
		return;
	cairo_t* cr = _DrawContext();
	uint8 alpha = fState.drawingMode == B_OP_ALPHA ? fState.highColor.alpha : 255;
	BPrivate::text::DrawStyled(cr, string, length, runs, count, Snap(location.x),
		Snap(location.y) + 1, alpha);
	cairo_restore(cr);
}
