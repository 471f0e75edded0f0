/*
 * Keeps the fonts and colours of a stylable text in step with its bytes, and measures and draws
 * lines from them. A null fRuns means the view has one font and one colour, and the public methods
 * then fall back to those. A text edit passes through _EditBuffer(), which compares the text
 * before and after, moves the runs to match and lays the caller's runs over what came in. Style
 * changes clear fLayoutValid and redraw, and the line queries call _Relayout() before they read
 * the cached tops and ascents. Runs leave the view as malloc'd arrays, which can also be flattened
 * to bytes and read back.
 */
#include "TextView.h"

#include <private/interface/TextBuffer.h>
#include <private/interface/TextEngine.h>
#include <private/interface/TextRuns.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The styles of a stylable text view: its runs, how they follow the
// text's edits, and how styled lines are measured and drawn.

using BPrivate::TextBuffer;
using BPrivate::TextRuns;
using BPrivate::TextStyle;

namespace {

// The kit's flattened run array, all numbers big-endian: the magic and the
// count, then for each run its offset, the font's family and style (64
// bytes each, NUL-padded), size, shear and rotation (floats), face (16
// bits), spacing and encoding (8 bits each), flags (32 bits), and the
// colour's red, green, blue and alpha.
constexpr uint32 kFlatMagic = 'Ktra';
constexpr size_t kFlatHeader = 8;
constexpr size_t kFlatName = 64;
// Comes to 156 bytes: 4 + 128 + 12 + 2 + 1 + 1 + 4 + 4, so two runs flatten to 8 + 312 = 320. The
// writer and the reader step through the fields with a moving pointer, so a field added to either
// must be added to the other and to this sum.
constexpr size_t kFlatRun = 4 + 2 * kFlatName + 3 * 4 + 2 + 1 + 1 + 4 + 4;

// Shifts make the bytes the same on any host. The caller's pointer moves on by four, and nothing
// checks for room: the buffer must be sized beforehand.
void
Put32(uint8*& at, uint32 value)
{
	at[0] = uint8(value >> 24);
	at[1] = uint8(value >> 16);
	at[2] = uint8(value >> 8);
	at[3] = uint8(value);
	at += 4;
}

// Writes the float's bit pattern as a 32-bit number, so 1.0 becomes the bytes 3F 80 00 00; memcpy
// avoids reading a float through an integer pointer.
void
PutFloat(uint8*& at, float value)
{
	uint32 bits;
	memcpy(&bits, &value, sizeof(bits));
	Put32(at, bits);
}

// The counterpart of Put32(), also unchecked: callers must know that four bytes are left. The
// casts come before the shifts because a first byte of 0x80 or more would overflow a signed int.
uint32
Get32(const uint8*& at)
{
	uint32 value = uint32(at[0]) << 24 | uint32(at[1]) << 16 | uint32(at[2]) << 8 | at[3];
	at += 4;
	return value;
}

float
GetFloat(const uint8*& at)
{
	uint32 bits = Get32(at);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// The struct already holds one run, so three runs need its size plus two more. The max() keeps a
// count of 0 from wrapping round to a huge size. size is written only when the allocation
// succeeds.
text_run_array*
AllocRuns(int32 count, int32* size)
{
	size_t bytes = sizeof(text_run_array) + sizeof(text_run) * size_t(std::max(count, int32(1)) - 1);
	auto runs = static_cast<text_run_array*>(malloc(bytes));
	if (runs == nullptr)
		return nullptr;
	runs->count = count;
	// malloc gives raw memory, and assigning to a font that was never constructed is undefined, so
	// each run is built in place first. The block is later released with free(), which runs no
	// destructors.
	for (int32 i = 0; i < count; i++)
		new (&runs->runs[i]) text_run();
	if (size != nullptr)
		*size = int32(bytes);
	return runs;
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
	const rgb_color* color, uint32 resizingMode, uint32 flags)
	:
	BTextView(frame, name, textRect, resizingMode, flags)
{
	SetFontAndColor(font, B_FONT_ALL, color);
}

void
BTextView::SetStylable(bool stylable)
{
	// Asking for the state the view already has must leave the runs and the undo step alone, hence
	// the return before anything is forgotten.
	if (stylable == (fRuns != nullptr))
		return;
	// The kept step belongs to the old mode: its saved runs have a meaning only while the view is
	// stylable.
	_ForgetUndo();
	fTypingStyle.reset();
	if (stylable) {
		BFont font;
		GetFont(&font);
		fRuns = std::make_unique<TextRuns>(TextStyle{font, fTextColor}, TextLength());
	} else {
		fRuns.reset();
	}
	fLayoutValid = false;
	Invalidate();
}

bool
BTextView::IsStylable() const
{
	return fRuns != nullptr;
}

void
BTextView::SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font, uint32 mode,
	const rgb_color* color)
{
	if (fRuns == nullptr) {
		SetFontAndColor(font, mode, color);
		return;
	}
	const char* text = Text();
	int32 length = TextLength();
	// The offsets may come in either order or lie outside the text. Both ends move back to a
	// character boundary, so a range covering only the first byte of a two-byte character becomes
	// empty and is handled as a caret.
	int32 start = TextBuffer::BoundaryAtOrBefore(text, length,
		std::clamp<int32>(std::min(startOffset, endOffset), 0, length));
	int32 end = TextBuffer::BoundaryAtOrBefore(text, length,
		std::clamp<int32>(std::max(startOffset, endOffset), 0, length));
	if (start == end) {
		// Nothing to restyle: the style is for what is typed there next.
		auto style = std::make_unique<TextStyle>(_InsertionStyle(start, end));
		if (font != nullptr)
			BPrivate::ApplyFont(&style->font, *font, mode);
		if (color != nullptr)
			style->color = *color;
		// _InsertionStyle() answers a pending typing style when there is one, so a call that sets
		// the font and a second that sets the colour add up. No text changed its look, so no new
		// layout is needed.
		fTypingStyle = std::move(style);
		return;
	}
	fRuns->Apply(start, end, font, mode, color);
	fLayoutValid = false;
	Invalidate();
}

void
BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	if (fRuns == nullptr) {
		if (font != nullptr)
			GetFont(font);
		if (color != nullptr)
			*color = fTextColor;
		return;
	}
	const TextStyle& style = fRuns->StyleAt(offset);
	if (font != nullptr)
		*font = style.font;
	if (color != nullptr)
		*color = style.color;
}

void
BTextView::GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color,
	bool* sameColor) const
{
	int32 start, end;
	GetSelection(&start, &end);
	std::vector<TextRuns::Run> runs;
	if (fRuns != nullptr) {
		// Slice() has to give at least one run even for an empty selection, because front() is
		// read below without a check.
		runs = fRuns->Slice(start, end);
	} else {
		BFont own;
		GetFont(&own);
		runs.push_back(TextRuns::Run{0, TextStyle{own, fTextColor}});
	}
	const TextStyle& first = runs.front().style;
	if (font != nullptr)
		*font = first.font;
	if (color != nullptr)
		*color = first.color;
	// Starts with all properties shared and clears the bit of each one in which some run differs
	// from the first. With a 12 point and a 14 point run of otherwise equal style, only
	// B_FONT_SIZE is cleared and oneColor stays true.
	uint32 same = B_FONT_ALL;
	bool oneColor = true;
	font_family firstFamily;
	font_style firstStyle;
	first.font.GetFamilyAndStyle(&firstFamily, &firstStyle);
	for (const TextRuns::Run& run : runs) {
		const BFont& other = run.style.font;
		font_family family;
		font_style style;
		other.GetFamilyAndStyle(&family, &style);
		if (strcmp(family, firstFamily) != 0 || strcmp(style, firstStyle) != 0)
			same &= ~uint32(B_FONT_FAMILY_AND_STYLE);
		if (other.Size() != first.font.Size())
			same &= ~uint32(B_FONT_SIZE);
		if (other.Shear() != first.font.Shear())
			same &= ~uint32(B_FONT_SHEAR);
		if (other.Rotation() != first.font.Rotation())
			same &= ~uint32(B_FONT_ROTATION);
		if (other.Spacing() != first.font.Spacing())
			same &= ~uint32(B_FONT_SPACING);
		if (other.Encoding() != first.font.Encoding())
			same &= ~uint32(B_FONT_ENCODING);
		if (other.Face() != first.font.Face())
			same &= ~uint32(B_FONT_FACE);
		if (other.Flags() != first.font.Flags())
			same &= ~uint32(B_FONT_FLAGS);
		const rgb_color& c = run.style.color;
		if (c.red != first.color.red || c.green != first.color.green || c.blue != first.color.blue
				|| c.alpha != first.color.alpha)
			oneColor = false;
	}
	if (sameProperties != nullptr)
		*sameProperties = same;
	if (sameColor != nullptr)
		*sameColor = oneColor;
}

void
BTextView::SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs)
{
	if (runs == nullptr || runs->count <= 0)
		return;
	// One style is all this view can hold, so the range and the later runs are ignored.
	if (fRuns == nullptr) {
		SetFontAndColor(&runs->runs[0].font, B_FONT_ALL, &runs->runs[0].color);
		return;
	}
	int32 length = TextLength();
	int32 start = std::clamp<int32>(std::min(startOffset, endOffset), 0, length);
	int32 end = std::clamp<int32>(std::max(startOffset, endOffset), 0, length);
	_ApplyRuns(start, end, runs);
	fLayoutValid = false;
	Invalidate();
}

text_run_array*
BTextView::RunArray(int32 startOffset, int32 endOffset, int32* length) const
{
	int32 start = std::clamp<int32>(std::min(startOffset, endOffset), 0, TextLength());
	int32 end = std::clamp<int32>(std::max(startOffset, endOffset), 0, TextLength());
	std::vector<TextRuns::Run> slice;
	if (fRuns != nullptr) {
		slice = fRuns->Slice(start, end);
	} else {
		BFont own;
		GetFont(&own);
		slice.push_back(TextRuns::Run{0, TextStyle{own, fTextColor}});
	}
	// length is set by AllocRuns(), so it stays untouched when memory runs out and null is
	// returned.
	text_run_array* runs = AllocRuns(int32(slice.size()), length);
	if (runs == nullptr)
		return nullptr;
	for (size_t i = 0; i < slice.size(); i++) {
		runs->runs[i].offset = slice[i].offset;
		runs->runs[i].font = slice[i].style.font;
		runs->runs[i].color = slice[i].style.color;
	}
	return runs;
}

void*
BTextView::FlattenRunArray(const text_run_array* runs, int32* size)
{
	if (runs == nullptr || runs->count <= 0)
		return nullptr;
	size_t bytes = kFlatHeader + kFlatRun * size_t(runs->count);
	// Zeroed memory supplies the NUL padding of the names: at most 63 bytes of each are copied
	// into its 64, so a terminator remains.
	auto flat = static_cast<uint8*>(calloc(1, bytes));
	if (flat == nullptr)
		return nullptr;
	uint8* at = flat;
	Put32(at, kFlatMagic);
	Put32(at, uint32(runs->count));
	for (int32 i = 0; i < runs->count; i++) {
		const text_run& run = runs->runs[i];
		Put32(at, uint32(run.offset));
		font_family family;
		font_style style;
		run.font.GetFamilyAndStyle(&family, &style);
		memcpy(at, family, strnlen(family, kFlatName - 1));
		at += kFlatName;
		memcpy(at, style, strnlen(style, kFlatName - 1));
		at += kFlatName;
		PutFloat(at, run.font.Size());
		PutFloat(at, run.font.Shear());
		PutFloat(at, run.font.Rotation());
		*at++ = uint8(run.font.Face() >> 8);
		*at++ = uint8(run.font.Face());
		*at++ = run.font.Spacing();
		*at++ = run.font.Encoding();
		Put32(at, run.font.Flags());
		*at++ = run.color.red;
		*at++ = run.color.green;
		*at++ = run.color.blue;
		*at++ = run.color.alpha;
	}
	if (size != nullptr)
		*size = int32(bytes);
	return flat;
}

text_run_array*
BTextView::UnflattenRunArray(const void* data, int32* size)
{
	if (data == nullptr)
		return nullptr;
	const uint8* at = static_cast<const uint8*>(data);
	if (Get32(at) != kFlatMagic)
		return nullptr;
	uint32 count = Get32(at);
	// Keeps the total size within an int32: (2147483647 - 8) / 156 allows 13765920 runs. There is
	// no length to check against here, so the caller must guarantee that the data is as long as
	// its count claims.
	if (count == 0 || count > uint32(INT32_MAX - kFlatHeader) / kFlatRun)
		return nullptr;
	ssize_t bytes = ssize_t(kFlatHeader + kFlatRun * count);
	text_run_array* runs = _UnflattenRunArray(data, bytes);
	if (runs != nullptr && size != nullptr)
		*size = int32(bytes);
	return runs;
}

text_run_array*
BTextView::_UnflattenRunArray(const void* data, ssize_t size)
{
	// The magic and the count can be read only once eight bytes are known to be there.
	if (data == nullptr || size < ssize_t(kFlatHeader))
		return nullptr;
	const uint8* at = static_cast<const uint8*>(data);
	if (Get32(at) != kFlatMagic)
		return nullptr;
	uint32 count = Get32(at);
	// Dividing the size, instead of multiplying the count, cannot overflow. 320 bytes give (320 -
	// 8) / 156 = 2, so a count of 3 is refused; extra bytes at the end are ignored.
	if (count == 0 || count > (size_t(size) - kFlatHeader) / kFlatRun)
		return nullptr;
	text_run_array* runs = AllocRuns(int32(count), nullptr);
	if (runs == nullptr)
		return nullptr;
	for (uint32 i = 0; i < count; i++) {
		text_run& run = runs->runs[i];
		// The offset is taken as it comes, even negative or out of order; _ApplyRuns() sorts that
		// out when the runs are used.
		run.offset = int32(Get32(at));
		font_family family = {};
		font_style style = {};
		// The last byte of each zeroed array is never written, so the name ends even if the stored
		// field has no NUL. The pointer still moves on by the whole field.
		memcpy(family, at, std::min(sizeof(family) - 1, kFlatName - 1));
		at += kFlatName;
		memcpy(style, at, std::min(sizeof(style) - 1, kFlatName - 1));
		at += kFlatName;
		run.font.SetFamilyAndStyle(family, style);
		float fontSize = GetFloat(at);
		// What no font can be (a NaN, a size of nothing) keeps the default.
		if (std::isfinite(fontSize) && fontSize > 0 && fontSize < 10000)
			run.font.SetSize(fontSize);
		float shear = GetFloat(at);
		if (std::isfinite(shear))
			run.font.SetShear(shear);
		float rotation = GetFloat(at);
		if (std::isfinite(rotation))
			run.font.SetRotation(rotation);
		uint16 face = uint16(at[0] << 8 | at[1]);
		at += 2;
		run.font.SetFace(face);
		run.font.SetSpacing(*at++);
		run.font.SetEncoding(*at++);
		run.font.SetFlags(Get32(at));
		run.color.red = *at++;
		run.color.green = *at++;
		run.color.blue = *at++;
		run.color.alpha = *at++;
	}
	return runs;
}

// #pragma mark - Following the edits

TextStyle
BTextView::_InsertionStyle(int32 start, int32 end) const
{
	// The order matters: a style set at the caret wins, then the first replaced character's, then
	// that of the character before the caret, or at offset 0 the first one's. fRuns must exist
	// here.
	if (fTypingStyle != nullptr)
		return *fTypingStyle;
	if (start != end)
		return fRuns->StyleAt(start);
	return fRuns->StyleAt(start > 0 ? start - 1 : 0);
}

bool
BTextView::_EditBuffer(const std::function<bool()>& edit, const text_run_array* runs)
{
	if (fRuns == nullptr)
		return edit();
	// Selection, length and style must be taken before the edit runs, since it changes all three.
	// When the edit reports no change, the runs stay as they are.
	int32 start, end;
	GetSelection(&start, &end);
	int32 oldLength = TextLength();
	TextStyle style = _InsertionStyle(start, end);
	if (!edit())
		return false;
	// Every edit of the buffer replaces one range: the selection, or
	// without one the character before the caret (it moved back) or after
	// it, or nothing when text came in at the caret.
	int32 newLength = TextLength();
	int32 from = start;
	int32 removed = 0;
	int32 inserted = 0;
	if (start != end) {
		removed = end - start;
		// Measured from the lengths, so text cut short by a limit counts only for what came in.
		// Replacing 2 bytes of 6 and ending with 7 gives 7 - (6 - 2) = 3 inserted.
		inserted = newLength - (oldLength - removed);
	} else if (newLength < oldLength) {
		removed = oldLength - newLength;
		// Backspace moves the caret back to where the removed character began, while Delete leaves
		// it in place. With the caret at 3 and one byte gone, the removal starts at 2 for
		// Backspace and at 3 for Delete.
		if (fBuffer->Caret() < start)
			from = fBuffer->Caret();
	} else {
		inserted = newLength - oldLength;
	}
	// Removal comes first, so that from is the right place for the insertion. The inserted bytes
	// then take one base style, which shows wherever the given runs leave a gap.
	fRuns->Remove(from, from + removed);
	if (inserted > 0) {
		fRuns->Insert(from, inserted, style);
		_ApplyRuns(from, from + inserted, runs);
		// The pending style is used up by text that comes in; a plain deletion keeps it for the
		// next typing.
		fTypingStyle.reset();
	}
	return true;
}

// Each run from its offset (counted from start) to the next one's, within
// [start, end) and on character boundaries; runs out of order or outside
// the range give nothing.
void
BTextView::_ApplyRuns(int32 start, int32 end, const text_run_array* runs)
{
	if (runs == nullptr || runs->count <= 0 || fRuns == nullptr)
		return;
	const char* text = Text();
	int32 length = TextLength();
	for (int32 i = 0; i < runs->count; i++) {
		// Sums are 64-bit because an offset from outside may be near the int32 limit. For the
		// range 10 to 20 and offsets 0, 4 and 30, the runs cover 10 to 14 and 14 to 20, and the
		// third is clamped to nothing.
		int64 from = int64(start) + std::max<int32>(0, runs->runs[i].offset);
		int64 to = i + 1 < runs->count ? int64(start) + runs->runs[i + 1].offset : int64(end);
		from = std::clamp<int64>(from, start, end);
		to = std::clamp<int64>(to, start, end);
		if (to <= from)
			continue;
		int32 a = TextBuffer::BoundaryAtOrBefore(text, length, int32(from));
		int32 b = TextBuffer::BoundaryAtOrBefore(text, length, int32(to));
		// The run that reaches the end of the range keeps that end exactly, so the last bytes are
		// not left out by the move to a boundary.
		if (to == end)
			b = int32(to);
		fRuns->Apply(a, b, &runs->runs[i].font, B_FONT_ALL, &runs->runs[i].color);
	}
}

// #pragma mark - Measuring and drawing

float
BTextView::_LineTop(int32 line) const
{
	_Relayout();
	// The tops hold one entry more than there are lines, so the number after the last line answers
	// the bottom of the text. Without them, every line has the same height.
	if (!fLineTops.empty())
		return fLineTops[size_t(std::clamp<int32>(line, 0, int32(fLineTops.size()) - 1))];
	return LineHeight() * float(line);
}

float
BTextView::_LineAscent(int32 line) const
{
	_Relayout();
	if (!fLineAscents.empty())
		return fLineAscents[size_t(std::clamp<int32>(line, 0, int32(fLineAscents.size()) - 1))];
	font_height metrics;
	GetFontHeight(&metrics);
	return std::ceil(metrics.ascent);
}

int32
BTextView::_LineAtY(float y) const
{
	_Relayout();
	int32 last = int32(fLines.size()) - 1;
	if (!fLineTops.empty()) {
		auto after = std::upper_bound(fLineTops.begin(), fLineTops.end(), y);
		return std::clamp<int32>(int32(after - fLineTops.begin()) - 1, 0, last);
	}
	return std::clamp<int32>(int32(std::floor(y / LineHeight())), 0, last);
}

// A line is as tall as its tallest ascent, descent and leading together,
// as one font's line is.
void
BTextView::_MeasureStyledLines() const
{
	fLineTops.assign(1, 0.0f);
	fLineAscents.clear();
	for (const TextBuffer::Line& extent : fLines) {
		float ascent = 0, descent = 0, leading = 0;
		// An empty line has its height only from the run that Slice() gives for an empty range.
		for (const TextRuns::Run& run : fRuns->Slice(extent.start, extent.end)) {
			font_height height;
			run.style.font.GetHeight(&height);
			ascent = std::max(ascent, height.ascent);
			descent = std::max(descent, height.descent);
			leading = std::max(leading, height.leading);
		}
		fLineAscents.push_back(std::ceil(ascent));
		// The maxima may come from different fonts. Ascents 9.3 and 12.1, descents 2.5 and 2.2 and
		// leadings 0 and 1 give a baseline at 13 and a height of 15.6, rounded up to 16. Rounding
		// each line keeps the tops whole numbers.
		fLineTops.push_back(fLineTops.back() + std::ceil(ascent + descent + leading));
	}
}

namespace {

// The runs of a piece of text as the engine takes them: offsets in the
// piece as shown, where each byte that is not UTF-8 became U+FFFD.
std::vector<BPrivate::text::StyledRun>
ShownRuns(const char* piece, int32 length, const std::vector<TextRuns::Run>& slice,
	int32 shownLength)
{
	std::vector<BPrivate::text::StyledRun> runs;
	runs.reserve(slice.size());
	for (size_t i = 0; i < slice.size(); i++) {
		// Offsets shift because U+FFFD takes three bytes. In a piece of "a", one bad byte and "b",
		// a run at byte 2 starts at shown byte 4, and the last run ends at the shown length, 5.
		int32 start = TextBuffer::DisplayOffset(piece, length, slice[i].offset);
		int32 end = i + 1 < slice.size()
			? TextBuffer::DisplayOffset(piece, length, slice[i + 1].offset) : shownLength;
		runs.push_back({start, end, slice[i].style.font, slice[i].style.color});
	}
	return runs;
}

}  // namespace

float
BTextView::_StyledWidth(int32 start, int32 end) const
{
	if (end <= start)
		return 0;
	const char* piece = Text() + start;
	// Measures the same shown text and runs that _DrawStyledLine() draws, so carets and selections
	// agree with the glyphs; a change to one belongs in the other too.
	std::string shown = TextBuffer::DisplayText(piece, end - start);
	std::vector<BPrivate::text::StyledRun> runs
		= ShownRuns(piece, end - start, fRuns->Slice(start, end), int32(shown.size()));
	return BPrivate::text::StyledWidth(shown.data(), int32(shown.size()), runs.data(),
		int32(runs.size()));
}

void
BTextView::_DrawStyledLine(int32 start, int32 end, BPoint baselineStart)
{
	// Points into the buffer's own text, so the text must not change before the line is drawn.
	const char* piece = Text() + start;
	std::string shown = TextBuffer::DisplayText(piece, end - start);
	std::vector<BPrivate::text::StyledRun> runs
		= ShownRuns(piece, end - start, fRuns->Slice(start, end), int32(shown.size()));
	_DrawStyledText(shown.data(), int32(shown.size()), runs.data(), int32(runs.size()),
		baselineStart);
}
