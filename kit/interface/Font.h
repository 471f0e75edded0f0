#pragma once

// BFont: a face of a font family at a size, and the metrics of text drawn
// with it.
//
// Text is laid out by pango. Sizes are pixel sizes (BeOS drew at 72 dpi,
// where a point is a pixel): be_plain_font is Liberation Sans at 10,
// be_bold_font Liberation Sans Bold at 12, as BeOS's Swiss 721 at 10 and
// 12 points (Liberation Sans has Helvetica's widths, Swiss 721's twin), and
// be_fixed_font DejaVu Sans Mono at 10. DejaVu Sans draws the characters
// Liberation Sans lacks. Metrics never depend on the desktop: the kit
// fixes the fonts pango may use and the rendering options (grey
// antialiasing, slight hinting, unhinted metrics), so a width measured in
// a test is the width drawn on a real display.
//
// A BFont is a small value; copy it freely. Every method may be called
// from any thread.

#include <SupportDefs.h>

class BString;

struct font_height {
	float ascent;
	float descent;
	float leading;
};

enum {
	B_FONT_FAMILY_LENGTH = 63,
	B_FONT_STYLE_LENGTH = 63
};
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which properties BView::SetFont() takes from the font it is given.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF
};

enum {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3
};

// Faces, for SetFace(). The kit draws regular, bold and italic, and their
// combinations; the others are accepted and drawn regular.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040
};

// For TruncateString().
enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3
};
// Beyond R5: no shortening at all, for the views that can shorten a text
// (BStringView, BStringItem), which do not by default.
constexpr uint32 B_NO_TRUNCATION = ~uint32(0);

class BFont {
public:
	// A copy of be_plain_font.
	BFont();
	BFont(const BFont& font);
	explicit BFont(const BFont* font);

	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const;

	// The family is a fontconfig family name ("Liberation Sans"); the style
	// ("Book", "Bold", "Oblique", "Bold Oblique") sets the face. Returns
	// B_BAD_VALUE for a null family.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;

	// The pixel size; values below 1 are taken as 1.
	void SetSize(float size);
	float Size() const;
	void SetFace(uint16 face);
	uint16 Face() const;
	void SetShear(float shear);
	float Shear() const;
	void SetRotation(float rotation);
	float Rotation() const;
	void SetSpacing(uint8 spacing);
	uint8 Spacing() const;
	void SetEncoding(uint8 encoding);
	uint8 Encoding() const;
	void SetFlags(uint32 flags);
	uint32 Flags() const;

	// The advance of a UTF-8 string drawn with this font, in pixels. A
	// length stops at that many bytes (or at a NUL before them); a cut in
	// the middle of a character measures only the whole characters. Only
	// the first 16384 characters are measured, and drawn (BView), as no
	// more can show in a window: a longer string measures as that part of
	// it, in a bounded time whatever its length.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[],
		int32 numStrings, float widthArray[]) const;

	void GetHeight(font_height* height) const;

	// Shortens the string so that it is no wider than width, putting an
	// ellipsis where text was taken out; never cuts a character in half,
	// and keeps no more characters than are measured (above).
	void TruncateString(BString* inOut, uint32 mode, float width) const;

	void PrintToStream() const;

private:
	font_family fFamily;
	uint16 fFace;
	float fSize;
	float fShear;
	float fRotation;
	uint8 fSpacing;
	uint8 fEncoding;
	uint32 fFlags;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
