#include <Font.h>

#include <String.h>

#include <server/TextEngine.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using server::text::kMonoFamily;
using server::text::kSansFamily;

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
		if ((uint8(string[i]) & 0xc0) != 0x80)
			starts.push_back(i);
	}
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
	if (family == nullptr && style == nullptr)
		return B_BAD_VALUE;
	if (family != nullptr) {
		strncpy(fFamily, family, B_FONT_FAMILY_LENGTH);
		fFamily[B_FONT_FAMILY_LENGTH] = 0;
	}
	if (style != nullptr) {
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
	return server::text::Width(*this, string, int32(strlen(string)));
}

float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	return server::text::Width(*this, string, length);
}

void
BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void
BFont::GetHeight(font_height* height) const
{
	if (height != nullptr)
		server::text::Height(*this, height);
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

	static const char kEllipsis[] = "\xe2\x80\xa6";
	std::vector<int32> starts = CharacterStarts(string, length);
	int32 count = int32(starts.size()) - 1;
	std::string source(string, size_t(length));

	// Keeps `keep` characters, split between the two ends by the mode, and
	// tries fewer until the result fits.
	auto build = [&](int32 keep) {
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

	for (int32 keep = count - 1; keep >= 0; keep--) {
		std::string candidate = build(keep);
		if (StringWidth(candidate.c_str(), int32(candidate.size())) <= width || keep == 0) {
			if (StringWidth(candidate.c_str(), int32(candidate.size())) > width)
				candidate.clear();
			inOut->SetTo(candidate.c_str());
			return;
		}
	}
}

void
BFont::PrintToStream() const
{
	font_style style;
	GetFamilyAndStyle(nullptr, &style);
	printf("BFont { \"%s\" \"%s\" size %.1f face 0x%x }\n", fFamily, style, fSize, fFace);
}
