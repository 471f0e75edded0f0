#pragma once

// BPrivate::TextRuns: the styles of a stylable BTextView's text, kept
// apart from the view so that they can be reasoned about (and tested)
// without a window. Kit-internal.
//
// A style is a font and a colour. The runs cover the text's bytes from 0
// to Length(): each run starts at its offset and lasts until the next
// one, offsets rise strictly, and two neighbours never have the same
// style. An empty text still has one run, at 0: the style that text
// typed into it takes.
//
// The view tells the runs of each change of its text: what it removed
// (Remove) and what it inserted (Insert, in one style, then Apply for the
// styles a run array gives). Offsets outside the text are clamped to it.
//
// Not thread-safe: its owner (the view, under its window's lock)
// serialises every call.

#include <Font.h>
#include <GraphicsDefs.h>

#include <vector>

namespace BPrivate {

struct TextStyle {
	BFont font;
	rgb_color color;

	bool operator==(const TextStyle& other) const;
	bool operator!=(const TextStyle& other) const { return !(*this == other); }
};

// What BView::SetFont(font, mask) does to a view's font, done to one.
void ApplyFont(BFont* to, const BFont& from, uint32 mask);

class TextRuns {
public:
	struct Run {
		int32 offset;
		TextStyle style;
	};

	TextRuns(const TextStyle& style, int32 length);

	int32 Length() const { return fLength; }
	const std::vector<Run>& Runs() const { return fRuns; }

	// The whole text, length bytes, in one style.
	void Reset(const TextStyle& style, int32 length);
	// The style of the byte at offset (of the last byte past the end).
	const TextStyle& StyleAt(int32 offset) const;

	// length new bytes at offset, in the style.
	void Insert(int32 offset, int32 length, const TextStyle& style);
	void Remove(int32 start, int32 end);
	// Sets what mode names of the font, and the colour when given, for
	// the bytes [start, end).
	void Apply(int32 start, int32 end, const BFont* font, uint32 mode, const rgb_color* color);

	// The runs over [start, end), their offsets from start; the first
	// starts at 0. One run when the range is empty.
	std::vector<Run> Slice(int32 start, int32 end) const;

private:
	size_t _IndexAt(int32 offset) const;
	void _Split(int32 offset);
	void _Settle();

	std::vector<Run> fRuns;
	int32 fLength;
};

}  // namespace BPrivate
