/*
 * Edits, lays out and draws text, either for a multi-line view of its own or for the one-line
 * field of a BTextControl when fTextControl is set. The buffer holds the bytes, caret and
 * selection; when fRuns is set, it holds styles by text offset and has to be kept in step with the
 * buffer. Edits and caret moves end in _Changed(), which drops the layout if the text changed,
 * scrolls to the caret, redraws and tells the control. Measuring goes through _Relayout(), which
 * wraps again only when the layout is stale. User edits pass through _UserEdit(), which keeps a
 * single undo step; direct calls of SetText(), Insert() or Delete() discard it.
 */
#include "TextView.h"

#include "TextControl.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Message.h>
#include <TypeConstants.h>
#include <Window.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/TextBuffer.h>
#include <private/interface/TextRuns.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using BPrivate::TextBuffer;
using BPrivate::TextRuns;
using BPrivate::TextStyle;

namespace {

// The clipboard's entry for the runs of the text beside it, as R5 named it.
const char* const kRunArrayType = "application/x-vnd.Be-text_run_array";

// What the user types or pastes into a one-line field: a trailing line
// break is dropped (a path copied from a terminal comes with one), other
// line breaks and tabs become blanks, and other control characters go.
std::string
OneLine(const char* text, int32 length)
{
	// All line breaks at the end go, not just one, and they go before the loop so that they don't
	// turn into trailing blanks: "a\r\nb\tc\n\n" ends up as "a b c".
	std::string line(text, size_t(length));
	while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
		line.pop_back();
	std::string result;
	result.reserve(line.size());
	for (size_t i = 0; i < line.size(); i++) {
		// Unsigned, because char may be signed: the bytes of a multi-byte UTF-8 character would
		// then be negative and fail the test for 0x20 and above.
		uint8 byte = uint8(line[i]);
		// The '\r' of a "\r\n" pair is skipped and its '\n' makes the blank, so the pair gives one
		// blank, not two.
		if (byte == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
			continue;
		if (byte == '\n' || byte == '\r' || byte == '\t')
			result += ' ';
		else if (byte >= 0x20 && byte != 0x7f)
			result += char(byte);
	}
	return result;
}

// Tells which bytes a double click gathers into a word. Every byte from 0x80 up counts, so a
// character outside ASCII is part of a word whatever it is, and testing its first byte is enough.
bool
IsWordByte(uint8 byte)
{
	return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
		|| (byte >= 'A' && byte <= 'Z');
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fBuffer(std::make_unique<TextBuffer>()),
	fScrollX(0),
	fEditable(true),
	fSelectable(true),
	fWordWrap(true),
	fAlignment(B_ALIGN_LEFT),
	fTextColor(ui_color(B_DOCUMENT_TEXT_COLOR)),
	fTracking(false),
	fFocusFromMouse(false),
	fTextControl(nullptr),
	fDoesUndo(false),
	fInUserEdit(false),
	fTypingOpen(false),
	fUndoState(B_UNDO_UNAVAILABLE),
	fUndoIsRedo(false),
	fUndoStart(0),
	fUndoEnd(0),
	fLayoutValid(false),
	fLayoutWidth(0)
{
	// The view colour goes first, since the low colour is read back from it.
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetTextRect(textRect);
}

// Defined here, where TextBuffer is a complete type, which its unique_ptr needs to delete it.
BTextView::~BTextView()
{
}

// Drops widths measured before the view was in this window, so that the next use of the layout
// measures again.
void
BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetLowColor(ViewColor());
	fLayoutValid = false;
}

// #pragma mark - Text

void
BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

// Replaces the text as a change by the program: the undo step goes, since it describes a text that
// is no longer there. The buffer is filled before the runs are reset, because TextLength() has to
// be the new length by then. _Changed() is called without comparing old and new text, which is
// what gives the text control its message even when the same text is set.
void
BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	_ForgetUndo();
	fBuffer->SetText(text, length);
	if (fRuns != nullptr) {
		// Without runs the text keeps the style its start had.
		fRuns->Reset(fRuns->StyleAt(0), TextLength());
		_ApplyRuns(0, TextLength(), runs);
	}
	fTypingStyle.reset();
	fScrollX = 0;
	_Changed(kTextChanged);
}

const char*
BTextView::Text() const
{
	return fBuffer->Text();
}

int32
BTextView::TextLength() const
{
	return fBuffer->Length();
}

// Copies bytes, not characters, and adds a terminating zero, so the buffer needs room for length +
// 1. The offset is clamped first because the limit for the length depends on it: with 5 bytes of
// text, offset 3 and length 10 copy 2 bytes.
void
BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == nullptr)
		return;
	offset = std::clamp<int32>(offset, 0, TextLength());
	length = std::clamp<int32>(length, 0, TextLength() - offset);
	memcpy(buffer, fBuffer->Text() + offset, size_t(length));
	buffer[length] = '\0';
}

// Gives 0 for an offset outside the text, the end included.
uint8
BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return uint8(fBuffer->Text()[offset]);
}

void
BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

// Inserts at the buffer's selection. Called from within _UserEdit() it leaves the undo step alone;
// called directly it is the program's change and discards it. If the buffer reports no change,
// nothing is redrawn and the control isn't told.
void
BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	if (!fInUserEdit)
		_ForgetUndo();
	if (_EditBuffer([&] { return fBuffer->Insert(text, length); }, runs))
		_Changed(kTextChanged);
}

void
BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	// Moves the caret in the buffer directly, not through Select(), so that the whole insertion
	// makes one notification instead of two.
	fBuffer->Select(offset, offset);
	Insert(text, length, runs);
}

void
BTextView::Delete()
{
	if (!fInUserEdit)
		_ForgetUndo();
	if (_EditBuffer([this] { return fBuffer->DeleteSelection(); }, nullptr))
		_Changed(kTextChanged);
}

void
BTextView::Delete(int32 startOffset, int32 endOffset)
{
	// As in Insert() at an offset, the buffer is told directly, so that only the deletion is
	// announced.
	fBuffer->Select(startOffset, endOffset);
	Delete();
}

void
BTextView::Select(int32 startOffset, int32 endOffset)
{
	fBuffer->Select(startOffset, endOffset);
	_Changed(kSelectionOnly);
}

void
BTextView::SelectAll()
{
	Select(0, TextLength());
}

void
BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	fBuffer->GetSelection(startOffset, endOffset);
}

// Copies while the selection still exists, then deletes it as a user edit, so that Undo() can
// bring it back.
void
BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable || !fBuffer->HasSelection())
		return;
	Copy(clipboard);
	_UserEdit(B_UNDO_CUT, [this] { Delete(); });
}

void
BTextView::Copy(BClipboard* clipboard)
{
	if (!fSelectable || !fBuffer->HasSelection())
		return;
	BClipboard* board = clipboard != nullptr ? clipboard : be_clipboard;
	if (board == nullptr || !board->Lock())
		return;
	std::string text = fBuffer->SelectedText();
	// Clear() comes before the data is added so that nothing of the previous content stays beside
	// it, and the new content reaches other programs only with Commit(), before the lock is given
	// up.
	board->Clear();
	board->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()));
	if (fRuns != nullptr) {
		int32 start, end;
		GetSelection(&start, &end);
		text_run_array* runs = RunArray(start, end);
		int32 size = 0;
		void* flat = FlattenRunArray(runs, &size);
		if (flat != nullptr)
			board->Data()->AddData(kRunArrayType, B_MIME_TYPE, flat, size);
		// The message keeps its own copy of what AddData() is given, so both blocks are ours to
		// free.
		free(flat);
		free(runs);
	}
	board->Commit();
	board->Unlock();
}

// Takes copies of the text and its runs while the clipboard is locked and edits only after
// unlocking: the pointers from FindData() belong to the clipboard's message, and the edit may call
// into the text control, which shouldn't happen with the clipboard held.
void
BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	BClipboard* board = clipboard != nullptr ? clipboard : be_clipboard;
	if (board == nullptr || !board->Lock())
		return;
	const void* data = nullptr;
	ssize_t size = 0;
	std::string text;
	if (board->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size > 0)
		text.assign(static_cast<const char*>(data), size_t(size));
	text_run_array* runs = nullptr;
	if (fRuns != nullptr && !text.empty()
			&& board->Data()->FindData(kRunArrayType, B_MIME_TYPE, &data, &size) == B_OK)
		runs = _UnflattenRunArray(data, size);
	board->Unlock();
	if (!text.empty())
		_UserEdit(B_UNDO_PASTE, [&] { _InsertTyped(text.data(), int32(text.size()), runs); });
	// Still null when the view has no runs or the clipboard brought none; free() accepts that.
	free(runs);
}

// Deletes the selection as a step that Undo() can take back, unlike a direct call of Delete().
void
BTextView::Clear()
{
	_UserEdit(B_UNDO_CLEAR, [this] { Delete(); });
}

// #pragma mark - Undo

void
BTextView::SetDoesUndo(bool undo)
{
	fDoesUndo = undo;
	if (!undo)
		_ForgetUndo();
}

bool
BTextView::DoesUndo() const
{
	return fDoesUndo;
}

// Swaps the current text, selection and runs with the kept ones, so a second call redoes what the
// first undid. After typing "ab" into an empty view the step holds ""; Undo() shows "" and keeps
// "ab", and the next call shows "ab" again.
void
BTextView::Undo(BClipboard*)
{
	if (!fEditable || fUndoState == B_UNDO_UNAVAILABLE)
		return;
	std::string text(Text(), size_t(TextLength()));
	int32 start, end;
	GetSelection(&start, &end);
	// Goes to the buffer rather than through SetText(), which would forget the very step being
	// swapped.
	fBuffer->SetText(fUndoText.data(), int32(fUndoText.size()));
	fBuffer->Select(fUndoStart, fUndoEnd);
	if (fRuns != nullptr && fUndoRuns != nullptr)
		std::swap(*fRuns, *fUndoRuns);
	fUndoText = std::move(text);
	fUndoStart = start;
	fUndoEnd = end;
	fUndoIsRedo = !fUndoIsRedo;
	// Typing after an undo starts a step of its own; joined to the old one, it would leave the
	// kept text as the state to return to.
	fTypingOpen = false;
	_Changed(kTextChanged);
}

undo_state
BTextView::UndoState(bool* isRedo) const
{
	if (isRedo != nullptr)
		*isRedo = fUndoIsRedo;
	return fUndoState;
}

// Runs an edit that the user makes, keeping what it changes as the step
// that Undo() takes back. Typing that carries on the kept step joins it.
template<typename Edit>
void
BTextView::_UserEdit(undo_state kind, Edit edit)
{
	if (!fDoesUndo) {
		edit();
		return;
	}
	// The kept step already holds the text from before the first key, so later keys need no copy.
	// Typing "abc", Backspace and "d" without moving the caret is one step, and one Undo() takes
	// it all back.
	if (kind == B_UNDO_TYPING && fTypingOpen) {
		fInUserEdit = true;
		edit();
		fInUserEdit = false;
		return;
	}
	// The whole text is copied, not just the part that changes, so Undo() works alike for each
	// kind of edit. The selection is kept too, to put it back where the edit began.
	std::string before(Text(), size_t(TextLength()));
	int32 start, end;
	GetSelection(&start, &end);
	std::unique_ptr<TextRuns> runsBefore;
	if (fRuns != nullptr)
		runsBefore = std::make_unique<TextRuns>(*fRuns);
	// While this is set, Insert() and Delete() don't discard the undo step, and a selection change
	// in _Changed() doesn't end the run of typing.
	fInUserEdit = true;
	edit();
	fInUserEdit = false;
	// An edit that changed nothing (Backspace at the start) keeps the
	// step there was.
	if (before.size() == size_t(TextLength()) && memcmp(before.data(), Text(), before.size()) == 0)
		return;
	fUndoState = kind;
	fUndoIsRedo = false;
	fUndoText = std::move(before);
	fUndoStart = start;
	fUndoEnd = end;
	fUndoRuns = std::move(runsBefore);
	fTypingOpen = kind == B_UNDO_TYPING;
}

// Also gives back the memory of the kept text, which can be as long as the text itself; clear()
// alone would hold on to it.
void
BTextView::_ForgetUndo()
{
	fUndoState = B_UNDO_UNAVAILABLE;
	fUndoIsRedo = false;
	fTypingOpen = false;
	fUndoText.clear();
	fUndoText.shrink_to_fit();
	fUndoRuns.reset();
}

void
BTextView::SetMaxBytes(int32 max)
{
	// A limit that cuts the text is the program's change too.
	int32 length = TextLength();
	// The length from before the cut marks the end of the styles to drop: if 6 of 10 bytes remain,
	// the runs lose the range from 6 to 10.
	if (fBuffer->SetMaxBytes(max)) {
		if (fRuns != nullptr)
			fRuns->Remove(TextLength(), length);
		_ForgetUndo();
		_Changed(kTextChanged);
	}
}

int32
BTextView::MaxBytes() const
{
	return fBuffer->MaxBytes();
}

// #pragma mark - Settings

void
BTextView::MakeEditable(bool editable)
{
	if (editable == fEditable)
		return;
	fEditable = editable;
	// The caret is drawn only in an editable view, so it has to appear or go.
	Invalidate();
}

bool
BTextView::IsEditable() const
{
	return fEditable;
}

void
BTextView::MakeSelectable(bool selectable)
{
	if (selectable == fSelectable)
		return;
	fSelectable = selectable;
	Invalidate();
}

bool
BTextView::IsSelectable() const
{
	return fSelectable;
}

void
BTextView::SetWordWrap(bool wrap)
{
	// Either setting starts unscrolled: wrapped lines aren't scrolled sideways, and an offset left
	// from before would shift them.
	fWordWrap = wrap;
	fScrollX = 0;
	fLayoutValid = false;
	Invalidate();
}

bool
BTextView::DoesWordWrap() const
{
	return fWordWrap;
}

void
BTextView::SetAlignment(alignment flag)
{
	// The layout stays valid, since alignment moves lines without changing where they break;
	// _LineX() works it out on each call.
	fAlignment = flag;
	Invalidate();
}

alignment
BTextView::Alignment() const
{
	return fAlignment;
}

// Keeps the distances to the view's edges instead of the rectangle, so that the text area follows
// when the view is resized. In a view from 0 to 100, a rectangle from 2 to 98 gives insets of 2
// and 2; widened to 200, TextRect() runs from 2 to 198. An edge outside the view counts as an
// inset of 0.
void
BTextView::SetTextRect(BRect rect)
{
	BRect bounds = Bounds();
	fInsetLeft = std::max(0.0f, rect.left - bounds.left);
	fInsetTop = std::max(0.0f, rect.top - bounds.top);
	fInsetRight = std::max(0.0f, bounds.right - rect.right);
	fInsetBottom = std::max(0.0f, bounds.bottom - rect.bottom);
	fLayoutValid = false;
	Invalidate();
}

BRect
BTextView::TextRect() const
{
	BRect bounds = Bounds();
	// When the insets take more than the view has, the right and bottom edges stop at the left and
	// top, so the rectangle never turns inside out.
	return BRect(bounds.left + fInsetLeft, bounds.top + fInsetTop,
		std::max(bounds.left + fInsetLeft, bounds.right - fInsetRight),
		std::max(bounds.top + fInsetTop, bounds.bottom - fInsetBottom));
}

void
BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	// With styled text only the selection changes and the view's own font stays; without runs the
	// font and colour are those of the whole text.
	if (fRuns != nullptr) {
		int32 start, end;
		GetSelection(&start, &end);
		SetFontAndColor(start, end, font, mode, color);
		return;
	}
	if (font != nullptr)
		SetFont(font, mode);
	if (color != nullptr)
		fTextColor = *color;
	fLayoutValid = false;
	Invalidate();
}

void
BTextView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// A new width can move the line breaks, so the layout goes stale before ScrollToSelection()
	// measures with it.
	fLayoutValid = false;
	ScrollToSelection();
	Invalidate();
}

void
BTextView::WindowActivated(bool state)
{
	BView::WindowActivated(state);
	Invalidate();
}

// #pragma mark - Layout

bool
BTextView::_IsSingleLine() const
{
	return fTextControl != nullptr;
}

// Fills the cached lines, also from const methods. The layout is reused as long as it is marked
// valid and the width is the same, so a change of text or font has to clear fLayoutValid. Without
// word wrap the width is infinite and only line breaks in the text end a line.
void
BTextView::_Relayout() const
{
	float width = fWordWrap ? TextRect().Width() + 1 : std::numeric_limits<float>::infinity();
	if (fLayoutValid && width == fLayoutWidth)
		return;
	const BTextView* self = this;
	const char* whole = fBuffer->Text();
	fLines = TextBuffer::WrapLines(fBuffer->Text(), fBuffer->Length(), width,
		[self, whole](const char* text, int32 length) {
			if (self->fRuns != nullptr) {
				// The runs are looked up by offset in the text, which is the distance of the
				// measured piece from the buffer's start.
				int32 start = int32(text - whole);
				return self->_StyledWidth(start, start + length);
			}
			// Measures the text in the form in which Draw() shows it; otherwise line breaks and
			// caret would not match what is on the screen.
			std::string shown = TextBuffer::DisplayText(text, length);
			return self->StringWidth(shown.c_str(), int32(shown.size()));
		});
	// There is at least one line even for an empty text, so that the caret has a place and
	// clamping to the last line works.
	if (fLines.empty())
		fLines.push_back({0, 0});
	fLineTops.clear();
	fLineAscents.clear();
	if (fRuns != nullptr)
		_MeasureStyledLines();
	fLayoutWidth = width;
	fLayoutValid = true;
}

int32
BTextView::CountLines() const
{
	_Relayout();
	return int32(fLines.size());
}

int32
BTextView::_LineOf(int32 offset) const
{
	_Relayout();
	for (size_t i = 0; i + 1 < fLines.size(); i++) {
		// An offset at a wrapped line's end belongs to the next line,
		// where the caret goes after typing the blank that wrapped.
		if (offset < fLines[i + 1].start)
			return int32(i);
	}
	return int32(fLines.size()) - 1;
}

int32
BTextView::CurrentLine() const
{
	return _LineOf(fBuffer->Caret());
}

float
BTextView::LineHeight(int32 lineNumber) const
{
	// Styled lines differ in height, so it comes from the tops of this line and the next;
	// fLineTops therefore holds one entry more than there are lines. Plain text has one height,
	// whatever the line.
	if (fRuns != nullptr) {
		_Relayout();
		int32 line = std::clamp<int32>(lineNumber, 0, int32(fLines.size()) - 1);
		return fLineTops[size_t(line) + 1] - fLineTops[size_t(line)];
	}
	font_height metrics;
	GetFontHeight(&metrics);
	return std::ceil(metrics.ascent + metrics.descent + metrics.leading);
}

// Both lines are included and are clamped to the text, with the end never before the start, so the
// result covers at least one line.
float
BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	int32 count = CountLines();
	startLine = std::clamp<int32>(startLine, 0, count - 1);
	endLine = std::clamp<int32>(endLine, startLine, count - 1);
	if (fRuns != nullptr)
		return _LineTop(endLine + 1) - _LineTop(startLine);
	return LineHeight() * float(endLine - startLine + 1);
}

float
BTextView::_WidthOf(int32 start, int32 end) const
{
	if (end <= start)
		return 0;
	if (fRuns != nullptr)
		return _StyledWidth(start, end);
	std::string shown = TextBuffer::DisplayText(fBuffer->Text() + start, end - start);
	return StringWidth(shown.c_str(), int32(shown.size()));
}

// The x of a line's first character, in view coordinates.
float
BTextView::_LineX(int32 line) const
{
	_Relayout();
	BRect textRect = TextRect();
	float x = textRect.left - fScrollX;
	if (fAlignment == B_ALIGN_LEFT)
		return x;
	const TextBuffer::Line& extent = fLines[size_t(line)];
	// The + 1 is there because a BRect includes both its edges: a rectangle 99 wide has 100
	// pixels. A line of 60 then leaves 40 free, moving it by 40 when aligned right and by 20 when
	// centred. A line with no room to spare starts at the left like any other.
	float free = textRect.Width() + 1 - _WidthOf(extent.start, extent.end);
	if (free <= 0)
		return x;
	return x + (fAlignment == B_ALIGN_RIGHT ? free : std::floor(free / 2));
}

BPoint
BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp<int32>(offset, 0, TextLength());
	int32 line = _LineOf(offset);
	const TextBuffer::Line& extent = fLines[size_t(line)];
	// An offset beyond the visible end of its line, such as on a line break, is placed at that
	// end.
	float x = _LineX(line) + _WidthOf(extent.start, std::min(offset, extent.end));
	if (height != nullptr)
		*height = LineHeight(line);
	return BPoint(x, TextRect().top + _LineTop(line));
}

// Within the line under the point, the boundary nearest to it: widths
// of prefixes grow with their length, so a binary search over the
// boundaries finds it with few measurements even in a long line.
int32
BTextView::OffsetAt(BPoint point) const
{
	_Relayout();
	BRect textRect = TextRect();
	int32 line = _LineAtY(point.y - textRect.top);
	const TextBuffer::Line& extent = fLines[size_t(line)];
	float x = point.x - _LineX(line);
	if (x <= 0)
		return extent.start;

	// Only character boundaries are candidates, so a click can't put the caret inside a multi-byte
	// character.
	std::vector<int32> boundaries;
	for (int32 at = extent.start; at < extent.end;
			at = TextBuffer::NextBoundary(fBuffer->Text(), fBuffer->Length(), at))
		boundaries.push_back(at);
	boundaries.push_back(extent.end);

	size_t low = 0;
	size_t high = boundaries.size() - 1;
	// Also catches the empty line, where the single boundary has width 0, so the search below
	// starts with two different boundaries.
	if (_WidthOf(extent.start, boundaries[high]) <= x)
		return boundaries[high];
	// Invariant: width(low) <= x < width(high).
	while (high - low > 1) {
		size_t middle = (low + high) / 2;
		if (_WidthOf(extent.start, boundaries[middle]) <= x)
			low = middle;
		else
			high = middle;
	}
	float left = _WidthOf(extent.start, boundaries[low]);
	float right = _WidthOf(extent.start, boundaries[high]);
	// With boundaries at 6 and 12, x = 8 picks 6 and x = 10 picks 12; the exact middle, 9, goes to
	// the right.
	return x - left < right - x ? boundaries[low] : boundaries[high];
}

// Moves the text sideways just far enough to show the offset. With 100 visible and the caret at
// 130, the scroll becomes 30. If deleting then leaves a line of 110 with the caret at its end, it
// drops to 10, so that no space is wasted on the right.
void
BTextView::ScrollToOffset(int32 offset)
{
	if (fWordWrap) {
		fScrollX = 0;
		return;
	}
	_Relayout();
	BRect textRect = TextRect();
	float visible = textRect.Width();
	int32 line = _LineOf(offset);
	const TextBuffer::Line& extent = fLines[size_t(line)];
	float caret = _WidthOf(extent.start, std::clamp(offset, extent.start, extent.end));
	float lineWidth = _WidthOf(extent.start, extent.end);
	float scroll = fScrollX;
	if (caret - scroll > visible)
		scroll = caret - visible;
	if (caret < scroll)
		scroll = caret;
	// Text deleted at the end lets the line slide back into view.
	if (lineWidth - scroll < visible)
		scroll = std::max(0.0f, lineWidth - visible);
	// Rounded up, not down, so that a caret just brought in from the right doesn't end up beyond
	// the edge by a fraction.
	scroll = std::max(0.0f, std::ceil(scroll));
	if (scroll != fScrollX) {
		fScrollX = scroll;
		Invalidate();
	}
}

void
BTextView::ScrollToSelection()
{
	ScrollToOffset(fBuffer->Caret());
}

// #pragma mark - Drawing

void
BTextView::Draw(BRect)
{
	// The order of painting matters: the highlight lies under the text, the margins then cover
	// what spilled over from the lines, and the caret comes last so that the margins can't hide
	// it.
	_Relayout();
	BRect bounds = Bounds();
	BRect textRect = TextRect();
	rgb_color background = ViewColor();

	int32 selectionStart, selectionEnd;
	fBuffer->GetSelection(&selectionStart, &selectionEnd);
	const bool showSelection = fSelectable && selectionStart != selectionEnd;
	const bool active = Window() != nullptr && Window()->IsActive();
	rgb_color highlight = tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT);

	SetLowColor(background);
	// Drawing starts at the first line in sight: a long text scrolled far
	// down costs no more than its start.
	const size_t first = size_t(_LineAtY(bounds.top - textRect.top));
	const float plainHeight = fRuns == nullptr ? LineHeight() : 0;
	const float plainAscent = fRuns == nullptr ? _LineAscent(0) : 0;
	for (size_t i = first; i < fLines.size(); i++) {
		const TextBuffer::Line& extent = fLines[i];
		float top = textRect.top + (fRuns == nullptr ? plainHeight * float(i) : fLineTops[i]);
		float lineHeight = fRuns == nullptr ? plainHeight : fLineTops[i + 1] - fLineTops[i];
		float ascent = fRuns == nullptr ? plainAscent : fLineAscents[i];
		if (top > bounds.bottom)
			break;
		float x = _LineX(int32(i));
		if (showSelection && selectionStart <= extent.end && selectionEnd >= extent.start
				&& !(selectionStart == extent.end && i + 1 < fLines.size())) {
			float from = x + _WidthOf(extent.start, std::max(selectionStart, extent.start));
			float to = x + _WidthOf(extent.start, std::min(selectionEnd, extent.end));
			if (to > from) {
				SetHighColor(highlight);
				// The - 1 on both edges makes up for a BRect including its last pixel: from 10 to
				// 16 fills the six columns 10 to 15 and leaves the next character's alone.
				FillRect(BRect(from, top, to - 1, top + lineHeight - 1));
			}
		}
		if (extent.end > extent.start && fRuns != nullptr) {
			_DrawStyledLine(extent.start, extent.end, BPoint(x, top + ascent));
		} else if (extent.end > extent.start) {
			std::string shown = TextBuffer::DisplayText(fBuffer->Text() + extent.start,
				extent.end - extent.start);
			SetHighColor(fTextColor);
			// Draws only the glyphs and leaves the pixels around them, so that the highlight under
			// the text stays.
			SetDrawingMode(B_OP_OVER);
			DrawString(shown.c_str(), int32(shown.size()), BPoint(x, top + ascent));
			SetDrawingMode(B_OP_COPY);
		}
	}

	// A line scrolled sideways must not spill into the margins.
	SetHighColor(background);
	if (textRect.left > bounds.left)
		FillRect(BRect(bounds.left, bounds.top, textRect.left - 1, bounds.bottom));
	if (textRect.right < bounds.right)
		FillRect(BRect(textRect.right + 1, bounds.top, bounds.right, bounds.bottom));

	// No caret beside a selection, nor in a window that isn't active; WindowActivated() redraws
	// the view for that reason.
	if (fEditable && IsFocus() && active && selectionStart == selectionEnd) {
		float caretHeight;
		BPoint caret = PointAt(fBuffer->Caret(), &caretHeight);
		// At the end of a full line the caret could fall just outside the text area, so it is held
		// within it.
		caret.x = std::clamp(std::floor(caret.x), textRect.left, textRect.right);
		SetHighColor(fTextColor);
		StrokeLine(caret, BPoint(caret.x, caret.y + caretHeight - 1));
	}
}

// #pragma mark - Input

void
BTextView::_Changed(Change change)
{
	// This has to come before ScrollToSelection(), which would otherwise measure with the old
	// lines. A caret move made outside an edit ends the run of typing instead, so that what is
	// typed elsewhere becomes a new undo step.
	if (change == kTextChanged)
		fLayoutValid = false;
	else if (!fInUserEdit)
		fTypingOpen = false;
	if (change == kSelectionOnly)
		fTypingStyle.reset();
	ScrollToSelection();
	Invalidate();
	if (change == kTextChanged && fTextControl != nullptr)
		fTextControl->_TextChanged();
	BPrivate::accessibility::ViewChanged(this, change == kTextChanged
			? BPrivate::accessibility::kTextChanged : BPrivate::accessibility::kCaretMoved);
}

void
BTextView::_InsertTyped(const char* text, int32 length, const text_run_array* runs)
{
	if (_IsSingleLine()) {
		// The runs' offsets would not fit what is left of the text.
		std::string line = OneLine(text, length);
		Insert(line.data(), int32(line.size()));
	} else {
		Insert(text, length, runs);
	}
}

// Prefers the modifiers recorded in the message being handled: by the time it is handled the user
// may have let go of the key, and modifiers() tells only the present state.
uint32
BTextView::_Modifiers() const
{
	int32 value = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr
			&& Window()->CurrentMessage()->FindInt32("modifiers", &value) == B_OK)
		return uint32(value);
	return modifiers();
}

// Grows the selection from the offset in both directions until a byte that isn't part of a word.
// In "foo bar", offset 5 selects 4 to 7. With no word on either side the selection is empty and
// only the caret moves.
void
BTextView::_SelectWordAt(int32 offset)
{
	const char* text = fBuffer->Text();
	int32 length = fBuffer->Length();
	int32 start = offset;
	int32 end = offset;
	while (start > 0) {
		int32 previous = TextBuffer::PreviousBoundary(text, length, start);
		if (!IsWordByte(uint8(text[previous])))
			break;
		start = previous;
	}
	while (end < length && IsWordByte(uint8(text[end])))
		end = TextBuffer::NextBoundary(text, length, end);
	Select(start, end);
}

void
BTextView::MakeFocus(bool focused)
{
	if (focused && !fEditable && !fSelectable)
		return;
	bool was = IsFocus();
	BView::MakeFocus(focused);
	// Asking for the state the view already has must not select the text again or tell the control
	// twice.
	if (focused == was)
		return;
	// Tabbing into a field selects what it holds, as R5's text controls
	// did; a click places the caret instead.
	if (focused && fTextControl != nullptr && !fFocusFromMouse)
		SelectAll();
	Invalidate();
	if (fTextControl != nullptr)
		fTextControl->_FocusChanged(focused);
}

void
BTextView::MouseDown(BPoint where)
{
	if (!fSelectable)
		return;
	if (!IsFocus()) {
		// Set just around MakeFocus(), which would otherwise select the whole field before the
		// click places the caret.
		fFocusFromMouse = true;
		MakeFocus(true);
		fFocusFromMouse = false;
	}
	int32 clicks = 1;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);

	int32 offset = OffsetAt(where);
	if ((_Modifiers() & B_SHIFT_KEY) != 0)
		Select(fBuffer->Anchor(), offset);
	else if (clicks == 2)
		_SelectWordAt(offset);
	else if (clicks >= 3)
		SelectAll();
	else
		Select(offset, offset);

	// A double or triple click doesn't track, since the first small movement of the mouse would
	// replace the selected word or text. While tracking, the event mask keeps the movements coming
	// when the pointer leaves the view.
	fTracking = clicks < 2;
	if (fTracking)
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void
BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking)
		return;
	// The anchor stays where the drag began and the other end follows the pointer, so the range
	// may also run backwards.
	Select(fBuffer->Anchor(), OffsetAt(where));
}

void
BTextView::MouseUp(BPoint)
{
	fTracking = false;
}

void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0 || bytes == nullptr)
		return;
	if (!fSelectable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint32 mods = _Modifiers();
	TextBuffer::Selecting selecting = (mods & B_SHIFT_KEY) != 0
		? TextBuffer::kExtendSelection : TextBuffer::kMoveCaret;
	bool byWord = (mods & (B_CONTROL_KEY | B_COMMAND_KEY | B_OPTION_KEY)) != 0;
	uint8 key = uint8(bytes[0]);

	if (numBytes == 1) {
		switch (key) {
			case B_LEFT_ARROW:
				fBuffer->Move(byWord ? TextBuffer::kWordLeft : TextBuffer::kCharacterLeft, selecting);
				_Changed(kSelectionOnly);
				return;
			case B_RIGHT_ARROW:
				fBuffer->Move(byWord ? TextBuffer::kWordRight : TextBuffer::kCharacterRight, selecting);
				_Changed(kSelectionOnly);
				return;
			case B_HOME:
			case B_UP_ARROW:
				// In a one-line field up and down act as Home and End. Elsewhere the key leaves
				// the switch and, being a control character, is passed to BView below.
				if (key == B_UP_ARROW && !_IsSingleLine())
					break;
				fBuffer->Move(TextBuffer::kLineStart, selecting);
				_Changed(kSelectionOnly);
				return;
			case B_END:
			case B_DOWN_ARROW:
				if (key == B_DOWN_ARROW && !_IsSingleLine())
					break;
				fBuffer->Move(TextBuffer::kLineEnd, selecting);
				_Changed(kSelectionOnly);
				return;
			case B_BACKSPACE:
				if (fEditable) {
					_UserEdit(B_UNDO_TYPING, [this] {
						// The buffer decides what goes, the selection or a character, and reports
						// whether anything did; at the start of the text nothing is announced.
						if (_EditBuffer([this] { return fBuffer->Backspace(); }, nullptr))
							_Changed(kTextChanged);
					});
				}
				return;
			case B_DELETE:
				if (fEditable) {
					_UserEdit(B_UNDO_TYPING, [this] {
						if (_EditBuffer([this] { return fBuffer->DeleteForward(); }, nullptr))
							_Changed(kTextChanged);
					});
				}
				return;
			case B_ENTER:
				if (_IsSingleLine()) {
					// Enter goes to the control even when the field isn't editable, as the test
					// for that comes after.
					fTextControl->_EnterPressed();
					return;
				}
				if (fEditable)
					_UserEdit(B_UNDO_TYPING, [this] { Insert("\n", 1); });
				return;
			case B_TAB:
				// A text control's field leaves Tab to navigation; a text
				// view of its own takes it as text, as on R5.
				if (fEditable && fTextControl == nullptr) {
					_UserEdit(B_UNDO_TYPING, [this] { _InsertTyped("\t", 1); });
					return;
				}
				BView::KeyDown(bytes, numBytes);
				return;
			case B_ESCAPE:
			case B_INSERT:
			case B_PAGE_UP:
			case B_PAGE_DOWN:
			case B_FUNCTION_KEY:
				BView::KeyDown(bytes, numBytes);
				return;
			default:
				break;
		}
	}

	// Printable text. Control with a key is a command, never text; so is
	// Alt (BeOS's Command) with a letter or digit, while Alt with anything
	// else may be how a keyboard types '@' or '['.
	if (key < 0x20 || key == 0x7f) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The test for a single byte is needed because IsWordByte() accepts bytes from 0x80 up:
	// without it, a multi-byte character typed with Alt would be taken for a command.
	if ((mods & B_CONTROL_KEY) != 0
		|| ((mods & B_COMMAND_KEY) != 0 && numBytes == 1 && IsWordByte(key))) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	if (fEditable)
		_UserEdit(B_UNDO_TYPING, [&] { _InsertTyped(bytes, numBytes); });
}

// Carries out the standard edit commands on the system clipboard, which a null argument stands
// for. Select All is checked here because SelectAll() itself doesn't ask whether the text is
// selectable.
void
BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
			Cut(nullptr);
			break;
		case B_COPY:
			Copy(nullptr);
			break;
		case B_PASTE:
			Paste(nullptr);
			break;
		case B_UNDO:
			Undo(nullptr);
			break;
		case B_SELECT_ALL:
			if (fSelectable)
				SelectAll();
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}
