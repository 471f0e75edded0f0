/*
 * Keeps a text's styles as a sorted list of runs and edits that list as bytes are inserted,
 * removed or restyled. An edit first cuts runs at the borders of its range, so that the rest of
 * its work handles whole runs, and ends by tidying the list into its regular form. Between those
 * two steps neighbours may share a style or an offset, so lookups belong before or after an edit.
 * The list never becomes empty, which the lookups rely on.
 */
#include <private/interface/TextRuns.h>

#include <algorithm>

namespace BPrivate {

bool
TextStyle::operator==(const TextStyle& other) const
{
	// Alpha counts too: runs that differ only in it are not joined.
	return font == other.font && color.red == other.color.red
		&& color.green == other.color.green && color.blue == other.color.blue
		&& color.alpha == other.color.alpha;
}

void
ApplyFont(BFont* to, const BFont& from, uint32 mask)
{
	if (mask == B_FONT_ALL) {
		*to = from;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		from.GetFamilyAndStyle(&family, &style);
		to->SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		to->SetSize(from.Size());
	if (mask & B_FONT_SHEAR)
		to->SetShear(from.Shear());
	if (mask & B_FONT_ROTATION)
		to->SetRotation(from.Rotation());
	if (mask & B_FONT_SPACING)
		to->SetSpacing(from.Spacing());
	if (mask & B_FONT_ENCODING)
		to->SetEncoding(from.Encoding());
	if (mask & B_FONT_FACE)
		to->SetFace(from.Face());
	if (mask & B_FONT_FLAGS)
		to->SetFlags(from.Flags());
}

TextRuns::TextRuns(const TextStyle& style, int32 length)
{
	Reset(style, length);
}

void
TextRuns::Reset(const TextStyle& style, int32 length)
{
	// A length of 0 or less still leaves one run, whose style the empty text keeps.
	fRuns.assign(1, Run{0, style});
	fLength = std::max<int32>(0, length);
}

// The run that holds the byte at offset.
size_t
TextRuns::_IndexAt(int32 offset) const
{
	// Finds the first run starting after offset; the one before it holds the byte. With runs at 0,
	// 5 and 9, offset 5 finds the run at 9 and so gives index 1.
	auto after = std::upper_bound(fRuns.begin(), fRuns.end(), offset,
		[](int32 at, const Run& run) { return at < run.offset; });
	return after == fRuns.begin() ? 0 : size_t(after - fRuns.begin()) - 1;
}

const TextStyle&
TextRuns::StyleAt(int32 offset) const
{
	offset = std::clamp<int32>(offset, 0, std::max<int32>(0, fLength - 1));
	return fRuns[_IndexAt(offset)].style;
}

// Makes a run start at offset, inside the text.
void
TextRuns::_Split(int32 offset)
{
	if (offset <= 0 || offset >= fLength)
		return;
	size_t index = _IndexAt(offset);
	if (fRuns[index].offset == offset)
		return;
	// The new run repeats the style, so nothing changes to the eye until the caller edits one
	// half; _Settle() rejoins halves left alike.
	fRuns.insert(fRuns.begin() + ptrdiff_t(index) + 1, Run{offset, fRuns[index].style});
}

// Drops runs that start at or past the end or where the next one starts,
// and joins neighbours of one style.
void
TextRuns::_Settle()
{
	std::vector<Run> settled;
	settled.reserve(fRuns.size());
	for (size_t i = 0; i < fRuns.size(); i++) {
		const Run& run = fRuns[i];
		if (run.offset >= fLength && !settled.empty())
			continue;
		// Of several runs at one offset the last wins, as the earlier ones cover no bytes.
		if (i + 1 < fRuns.size() && fRuns[i + 1].offset <= run.offset && fRuns[i + 1].offset < fLength)
			continue;
		if (!settled.empty() && settled.back().style == run.style)
			continue;
		settled.push_back(run);
	}
	if (settled.empty())
		settled.push_back(fRuns.front());
	settled.front().offset = 0;
	fRuns.swap(settled);
}

void
TextRuns::Insert(int32 offset, int32 length, const TextStyle& style)
{
	if (length <= 0)
		return;
	offset = std::clamp<int32>(offset, 0, fLength);
	_Split(offset);
	// Runs from offset on make room. Inserting 3 bytes at 5 into runs at 0 and 5 moves the second
	// to 8, and the new run takes 5.
	for (Run& run : fRuns) {
		if (run.offset >= offset && !(run.offset == 0 && offset == 0 && fLength == 0))
			run.offset += length;
	}
	// Into an empty text: its one run is replaced.
	if (fLength == 0)
		fRuns.clear();
	size_t at = 0;
	while (at < fRuns.size() && fRuns[at].offset < offset)
		at++;
	fRuns.insert(fRuns.begin() + ptrdiff_t(at), Run{offset, style});
	fLength += length;
	_Settle();
}

void
TextRuns::Remove(int32 start, int32 end)
{
	start = std::clamp<int32>(start, 0, fLength);
	end = std::clamp<int32>(end, start, fLength);
	if (start == end)
		return;
	// A copy, since StyleAt() refers into fRuns, which the splits may reallocate.
	TextStyle first = StyleAt(start);
	_Split(start);
	_Split(end);
	std::vector<Run> kept;
	for (const Run& run : fRuns) {
		if (run.offset >= start && run.offset < end)
			continue;
		Run moved = run;
		// With runs at 0, 4 and 8, removing [2, 6) cuts at 2 and 6, drops the runs at 2 and 4, and
		// moves those at 6 and 8 to 2 and 4.
		if (moved.offset >= end)
			moved.offset -= end - start;
		kept.push_back(moved);
	}
	fLength -= end - start;
	// All gone: the text that comes next takes the style that was first.
	if (kept.empty())
		kept.push_back(Run{0, first});
	fRuns.swap(kept);
	_Settle();
}

void
TextRuns::Apply(int32 start, int32 end, const BFont* font, uint32 mode, const rgb_color* color)
{
	start = std::clamp<int32>(start, 0, fLength);
	end = std::clamp<int32>(end, start, fLength);
	if (start == end || (font == nullptr && color == nullptr))
		return;
	_Split(start);
	_Split(end);
	for (Run& run : fRuns) {
		if (run.offset < start || run.offset >= end)
			continue;
		if (font != nullptr)
			ApplyFont(&run.style.font, *font, mode);
		if (color != nullptr)
			run.style.color = *color;
	}
	// The change may have made a run equal to its neighbour.
	_Settle();
}

std::vector<TextRuns::Run>
TextRuns::Slice(int32 start, int32 end) const
{
	start = std::clamp<int32>(start, 0, fLength);
	end = std::clamp<int32>(end, start, fLength);
	std::vector<Run> slice;
	// The first run usually begins before start, so its style is looked up and its offset set to
	// 0. With runs at 0, 5 and 9, Slice(3, 9) gives offsets 0 and 2.
	slice.push_back(Run{0, StyleAt(start)});
	for (size_t i = _IndexAt(start) + 1; i < fRuns.size() && fRuns[i].offset < end; i++)
		slice.push_back(Run{fRuns[i].offset - start, fRuns[i].style});
	return slice;
}

}  // namespace BPrivate
