/*
 * Stores a font's properties as a plain value and leaves measuring to the text engine in
 * BPrivate::text. The setters keep the family terminated, the size at least 1 and the face never
 * zero, and the comparison, naming and measuring methods build on that. The kit's shared fonts are
 * made here through the same setters. TruncateString() is the one long algorithm: it shortens by
 * whole characters and measures candidates through StringWidth().
 */
#include <Font.h>

#include <String.h>

#include <private/interface/TextEngine.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using BPrivate::text::kMonoFamily;
using BPrivate::text::kSansFamily;

// BeOS's 10-point plain and 12-point bold fonts, at 72 dpi.
constexpr float kPlainSize = 10;
constexpr float kBoldSize = 12;

BFont
MakeFont(const char* family, uint16 face, float size)
{
	BFont font;
	font.SetFamilyAndFace(family, face);
	font.SetSize(size);
	return font;
}

// These are built during static initialisation, whose order between source files is not fixed, so
// static initialisers elsewhere cannot count on their contents even though the be_ pointers are
// already set.
const BFont sPlainFont = MakeFont(kSansFamily, B_REGULAR_FACE, kPlainSize);
const BFont sBoldFont = MakeFont(kSansFamily, B_BOLD_FACE, kBoldSize);
const BFont sFixedFont = MakeFont(kMonoFamily, B_REGULAR_FACE, kPlainSize);

// Byte offsets where each UTF-8 character of the string starts, and its
// length at the end.
std::vector<int32>
CharacterStarts(const char* string, int32 length)
{
	std::vector<int32> starts;
	for (int32 i = 0; i < length; i++) {
		// UTF-8 continuation bytes have the form 10xxxxxx, so every other byte starts a character.
		// For "a" followed by a two-byte character, the result is 0, 1, 3.
		if ((uint8(string[i]) & 0xc0) != 0x80)
			starts.push_back(i);
	}
	// The closing entry makes the character count one less than the size and lets the end of the
	// string be looked up like any start.
	starts.push_back(length);
	return starts;
}

}

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	:
	fFace(B_REGULAR_FACE),
	fSize(kPlainSize),
	fShear(90),
	fRotation(0),
	fSpacing(B_BITMAP_SPACING),
	fEncoding(0),
	fFlags(0)
{
	strcpy(fFamily, kSansFamily);
}

BFont::BFont(const BFont& font) = default;

BFont::BFont(const BFont* font)
	:
	BFont(font != nullptr ? *font : BFont())
{
}

BFont& BFont::operator=(const BFont& font) = default;

bool
BFont::operator==(const BFont& font) const
{
	// Sizes and angles are compared exactly, and all the properties count, including those that do
	// not change a width.
	return strcmp(fFamily, font.fFamily) == 0 && fFace == font.fFace && fSize == font.fSize
		&& fShear == font.fShear && fRotation == font.fRotation && fSpacing == font.fSpacing
		&& fEncoding == font.fEncoding && fFlags == font.fFlags;
}

bool
BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	// Either argument may be null and leaves its part as it was; only both null is an error.
	if (family == nullptr && style == nullptr)
		return B_BAD_VALUE;
	if (family != nullptr) {
		strncpy(fFamily, family, B_FONT_FAMILY_LENGTH);
		// strncpy() writes no terminator when the name fills the whole length, so a longer name is
		// cut to 63 bytes and ended here.
		fFamily[B_FONT_FAMILY_LENGTH] = 0;
	}
	if (style != nullptr) {
		// The style is searched for case-sensitive words, and the result replaces the whole face:
		// "Bold Oblique" gives 0x21, while "Book" matches nothing and becomes regular.
		std::string name = style;
		uint16 face = 0;
		if (name.find("Bold") != std::string::npos)
			face |= B_BOLD_FACE;
		if (name.find("Oblique") != std::string::npos || name.find("Italic") != std::string::npos)
			face |= B_ITALIC_FACE;
		fFace = face != 0 ? face : uint16(B_REGULAR_FACE);
	}
	return B_OK;
}

status_t
BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	if (family != nullptr) {
		strncpy(fFamily, family, B_FONT_FAMILY_LENGTH);
		fFamily[B_FONT_FAMILY_LENGTH] = 0;
	}
	SetFace(face);
	return B_OK;
}

void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		strcpy(*family, fFamily);
	if (style != nullptr) {
		// Only bold and italic have names; a face with other bits, such as underscore, is reported
		// by those two alone, or as "Book".
		const char* name = "Book";
		if ((fFace & B_BOLD_FACE) && (fFace & B_ITALIC_FACE))
			name = "Bold Oblique";
		else if (fFace & B_BOLD_FACE)
			name = "Bold";
		else if (fFace & B_ITALIC_FACE)
			name = "Oblique";
		strcpy(*style, name);
	}
}

void
BFont::SetSize(float size)
{
	fSize = size < 1 ? 1 : size;
}

float
BFont::Size() const
{
	return fSize;
}

void
BFont::SetFace(uint16 face)
{
	fFace = face != 0 ? face : uint16(B_REGULAR_FACE);
	// B_REGULAR_FACE stands only by itself: 0x60, regular with bold, becomes 0x20, and 0 has
	// already become 0x40.
	if ((fFace & ~B_REGULAR_FACE) != 0)
		fFace &= ~B_REGULAR_FACE;
}

uint16
BFont::Face() const
{
	return fFace;
}

void BFont::SetShear(float shear) { fShear = shear; }
float BFont::Shear() const { return fShear; }
void BFont::SetRotation(float rotation) { fRotation = rotation; }
float BFont::Rotation() const { return fRotation; }
void BFont::SetSpacing(uint8 spacing) { fSpacing = spacing; }
uint8 BFont::Spacing() const { return fSpacing; }
void BFont::SetEncoding(uint8 encoding) { fEncoding = encoding; }
uint8 BFont::Encoding() const { return fEncoding; }
void BFont::SetFlags(uint32 flags) { fFlags = flags; }
uint32 BFont::Flags() const { return fFlags; }

float
BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	return BPrivate::text::Width(*this, string, int32(strlen(string)));
}

float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	return BPrivate::text::Width(*this, string, length);
}

void
BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	float widthArray[]) const
{
	// Both input arrays and widthArray must hold numStrings entries; a null string or a length of
	// zero or less gives a width of 0.
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void
BFont::GetHeight(font_height* height) const
{
	if (height != nullptr)
		BPrivate::text::Height(*this, height);
}

void
BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == nullptr)
		return;
	const char* string = inOut->String();
	int32 length = inOut->Length();
	if (StringWidth(string, length) <= width)
		return;

	// No more characters are kept than the text engine measures of a
	// string (BPrivate::text::kShownLimit), so only that many at each end
	// count, and a string of any length costs a bounded time and memory:
	// the middle of a longer one is left out before the search.
	constexpr int32 kLimit = BPrivate::text::kShownLimit;
	int32 total = 0;
	for (int32 i = 0; i < length; i++)
		total += (uint8(string[i]) & 0xc0) != 0x80;
	std::string source;
	if (total > 2 * kLimit) {
		int32 headEnd = 0;
		for (int32 seen = 0; headEnd < length; headEnd++) {
			// Stops at the start of the character after the first kLimit, so the head ends on a
			// character boundary. Were kLimit 2, "abcde" would give the head "ab", the tail "de"
			// and the source "abde".
			if ((uint8(string[headEnd]) & 0xc0) != 0x80 && seen++ == kLimit)
				break;
		}
		int32 tailStart = length;
		for (int32 seen = 0; seen < kLimit && tailStart > 0;) {
			// Steps back over continuation bytes until a starting byte is counted, so the tail
			// begins with a whole character.
			tailStart--;
			seen += (uint8(string[tailStart]) & 0xc0) != 0x80;
		}
		source.assign(string, size_t(headEnd));
		source.append(string + tailStart, size_t(length - tailStart));
	} else {
		source.assign(string, size_t(length));
	}

	static const char kEllipsis[] = "\xe2\x80\xa6";
	std::vector<int32> starts = CharacterStarts(source.c_str(), int32(source.size()));
	int32 count = int32(starts.size()) - 1;

	// Keeps `keep` characters, split between the two ends by the mode.
	auto build = [&](int32 keep) {
		// Modes other than beginning and end split around the middle, with the odd character going
		// to the head: keeping 5 of "abcdefgh" gives "abc", the ellipsis and "gh". With no tail,
		// starts[count] is the end of the source and the last piece is empty.
		int32 head;
		if (mode == B_TRUNCATE_BEGINNING)
			head = 0;
		else if (mode == B_TRUNCATE_END)
			head = keep;
		else
			head = (keep + 1) / 2;
		int32 tail = keep - head;
		std::string result = source.substr(0, size_t(starts[head]));
		result += kEllipsis;
		result += source.substr(size_t(starts[count - tail]));
		return result;
	};
	auto fits = [&](int32 keep) {
		std::string candidate = build(keep);
		return StringWidth(candidate.c_str(), int32(candidate.size())) <= width;
	};

	// The most characters that fit with the ellipsis: a result grows with
	// each character kept, so a bisection finds it with few measurements.
	// Nothing fits when the ellipsis alone does not.
	int32 fitting = -1;
	// Throughout the search, fitting is known to fit or is -1, and tooMany is known or taken not
	// to. Keeping all count characters is ruled out from the start, as the whole string was too
	// wide. With 8 characters of which 5 fit, it tries 3, 5 and 6 and ends with fitting at 5.
	int32 tooMany = std::min(count, kLimit + 1);
	while (tooMany - fitting > 1) {
		int32 middle = fitting + (tooMany - fitting) / 2;
		if (fits(middle))
			fitting = middle;
		else
			tooMany = middle;
	}
	// The temporary string from build() lives until the end of this statement, so its pointer is
	// valid throughout SetTo().
	inOut->SetTo(fitting >= 0 ? build(fitting).c_str() : "");
}

void
BFont::PrintToStream() const
{
	font_style style;
	GetFamilyAndStyle(nullptr, &style);
	printf("BFont { \"%s\" \"%s\" size %.1f face 0x%x }\n", fFamily, style, fSize, fFace);
}
