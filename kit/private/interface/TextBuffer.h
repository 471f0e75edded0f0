#pragma once

// BPrivate::TextBuffer: the editing model behind BTextView, kept apart from
// the view so that it can be reasoned about (and tested) without a window.
// Kit-internal: the system's code never includes it.
//
// It holds the bytes of the text, a caret and the other end of the
// selection (the anchor), and an upper bound on the length in bytes. The
// text is UTF-8, but the buffer never rewrites or drops bytes it is given:
// a file name on Linux may hold bytes that are not UTF-8, and a field that
// shows such a path must hand the same bytes back. Every position the
// buffer keeps or returns lies on a character boundary, where a character
// is one well-formed UTF-8 sequence or, failing that, one single byte; so
// no edit, movement or limit ever cuts a well-formed character in half.
//
// The buffer knows nothing of fonts, clipboards or messages; the view maps
// keys and clicks onto these operations and reports the changes.
//
// Not thread-safe: its owner (the view, under its window's lock) serialises
// every call.

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <vector>

namespace BPrivate {

// One line of wrapped text, [start, end) in bytes; see WrapLines().
struct TextLine {
	int32 start;
	int32 end;
};

class TextBuffer {
public:
	enum Motion {
		kCharacterLeft,
		kCharacterRight,
		kWordLeft,
		kWordRight,
		kLineStart,
		kLineEnd
	};

	enum Selecting {
		kMoveCaret,       // the selection collapses to the caret
		kExtendSelection  // the anchor stays, as with Shift held
	};

	TextBuffer();

	const char* Text() const { return fText.c_str(); }
	int32 Length() const { return int32(fText.size()); }

	int32 MaxBytes() const { return fMaxBytes; }
	// Lowers or raises the limit. Text already longer than a lower limit is
	// cut back to the longest run of whole characters that fits; returns
	// true when that changed the text.
	bool SetMaxBytes(int32 maxBytes);

	// Replaces the whole text, kept byte for byte up to the first NUL and
	// cut at a character boundary to the limit; the caret goes to the end.
	// Returns true when the text differs from what it was.
	bool SetText(const char* text, int32 length);

	// The selection runs between the anchor and the caret, in bytes.
	// Select clamps both offsets to the text and moves each back onto a
	// character boundary; the anchor is put at start and the caret at end,
	// so end may lie before start (a selection dragged leftwards).
	// GetSelection answers the lower offset first.
	void Select(int32 start, int32 end);
	void SelectAll() { Select(0, Length()); }
	void GetSelection(int32* start, int32* end) const;
	bool HasSelection() const { return fCaret != fAnchor; }
	int32 Caret() const { return fCaret; }
	int32 Anchor() const { return fAnchor; }
	std::string SelectedText() const;

	// Replaces the selection with text (or inserts it at the caret). What
	// the limit leaves room for is kept, as whole characters; the caret
	// ends after the inserted text. Returns true when the text changed.
	bool Insert(const char* text, int32 length);
	bool DeleteSelection();
	// The selection if there is one, else the character before the caret.
	bool Backspace();
	// The selection if there is one, else the character after the caret.
	bool DeleteForward();

	void Move(Motion motion, Selecting selecting);

	// Character-boundary arithmetic on any byte string, shared with the
	// view's hit testing and measuring.
	static int32 CharacterLength(const char* text, int32 length, int32 offset);
	static int32 NextBoundary(const char* text, int32 length, int32 offset);
	static int32 PreviousBoundary(const char* text, int32 length, int32 offset);
	// The boundary at or before offset.
	static int32 BoundaryAtOrBefore(const char* text, int32 length, int32 offset);
	// The longest prefix of whole characters no longer than limit bytes.
	static int32 WholePrefix(const char* text, int32 length, int32 limit);
	// A copy in which every byte that is not part of a well-formed
	// character is shown as U+FFFD, for drawing; offsets map through
	// DisplayOffset.
	static std::string DisplayText(const char* text, int32 length);
	static int32 DisplayOffset(const char* text, int32 length, int32 offset);

	// Breaks text into lines no wider than width: at line feeds, after
	// runs of blanks, and inside a word only when the word alone is wider
	// than the line (then at a character boundary, never before the
	// first character). Each line is [start, end) in bytes, without its
	// line feed; measure gives the width of a run of bytes.
	typedef TextLine Line;
	typedef std::function<float(const char* text, int32 length)> Measure;
	static std::vector<Line> WrapLines(const char* text, int32 length, float width,
		const Measure& measure);

private:
	void Settle();
	int32 ClampToBoundary(int32 offset) const;
	int32 WordLeftOf(int32 offset) const;
	int32 WordRightOf(int32 offset) const;
	bool IsWordCharacterAt(int32 offset) const;

	std::string fText;
	int32 fMaxBytes;
	int32 fCaret;
	int32 fAnchor;
};

}  // namespace BPrivate
