#pragma once

// BTextView: a view that shows UTF-8 text and, when editable, lets the
// user edit it with the mouse and the keyboard.
//
// Editing: a click puts the caret, a drag or Shift with a click or the
// arrows selects, a double click selects a word and a triple click all;
// Home and End go to the ends of the text, Control (or Alt, BeOS's Command
// key) with the arrows moves by words; Backspace and Delete remove the
// selection or one whole character. Cut, Copy, Paste, Select All and Undo
// come as B_CUT, B_COPY, B_PASTE, B_SELECT_ALL and B_UNDO messages, which
// the window sends for Control or Alt with X, C, V, A and Z; the clipboard
// is be_clipboard, the desktop's. No edit ever cuts a UTF-8 character in
// half, and SetMaxBytes() keeps only whole characters. Bytes that are not
// UTF-8 (a Latin-1 file name) are kept as they are and shown as U+FFFD.
//
// Layout: the text is laid out in the text rectangle, which keeps its
// distances from the view's edges when the view is resized. With word
// wrap the lines break at the rectangle's width; without, at line feeds
// only, and a line wider than the rectangle scrolls sideways to keep the
// caret in sight.
//
// Look: the selection is drawn on a darker grey, as R5 drew it; the caret
// is a steady black line, shown while the view has the focus in an active
// window. The view does not blink its caret.
//
// Undo, once SetDoesUndo(true) turns it on, keeps one step as BeOS did:
// the last cut, paste or clear, or the last run of typing (Backspace and
// Delete included) that no caret move or other edit broke. Undo() takes
// it back, and the next Undo() puts it again. Changes the program makes
// (SetText, Insert, Delete) forget the step, so an undo never takes back
// the program's text.
//
// Styles: a stylable view (SetStylable(true)) keeps a font and a colour
// for each run of its text, as R5's did. Text the program inserts takes
// the runs it comes with, else the style of the character before it (of
// the first one it replaces); typed text takes the style that
// SetFontAndColor() gave an empty selection, if that came last. Each
// line is as tall as its tallest font, and is drawn as one pango layout
// whose attributes carry the runs' fonts and colours. Undo takes the
// styles back with the text; Copy puts the runs on the clipboard beside
// the text, as "application/x-vnd.Be-text_run_array", and Paste takes
// them from there (in the kit's own flattened form, FlattenRunArray()).
// A view that is not stylable has one font and one colour, its own:
// SetFontAndColor() and SetRunArray() set them for the whole text, and
// the runs given with a text are dropped.
//
// What it does not do: vertical caret movement between lines, scroll bars.
//
// Threads: the window's lock holder, like any view.

#include <View.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BPrivate {
class TextBuffer;
class TextRuns;
struct TextLine;
struct TextStyle;
}

class BClipboard;
class BTextControl;
// A run of styled text, from offset to the next run's offset, as R5 laid
// it out. A text_run_array is allocated with room for `count` runs
// (malloc, runs[0] to runs[count - 1]); RunArray() answers one that the
// caller frees with free().
struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

struct text_run_array {
	int32 count;
	text_run runs[1];
};

enum undo_state {
	B_UNDO_UNAVAILABLE,
	B_UNDO_TYPING,
	B_UNDO_CUT,
	B_UNDO_PASTE,
	B_UNDO_CLEAR,
	B_UNDO_DROP
};

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	// The text starts in the font and the colour, when given.
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
		const rgb_color* color, uint32 resizingMode, uint32 flags);
	~BTextView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void MakeFocus(bool focused = true) override;
	void FrameResized(float newWidth, float newHeight) override;
	void WindowActivated(bool state) override;

	// Replaces the whole text (cut to MaxBytes() at a character boundary)
	// and puts the caret at its end. Counts as a change even when the text
	// is the same, so a text control reports it.
	void SetText(const char* text, const text_run_array* runs = nullptr);
	void SetText(const char* text, int32 length, const text_run_array* runs = nullptr);
	const char* Text() const;
	int32 TextLength() const;
	// Copies length bytes from offset, NUL-terminated, into buffer (which
	// holds length + 1 bytes).
	void GetText(int32 offset, int32 length, char* buffer) const;
	uint8 ByteAt(int32 offset) const;

	// Replace the selection (Insert) or a range (Delete) as the program
	// asks; the limit and character boundaries hold here as for typing.
	void Insert(const char* text, const text_run_array* runs = nullptr);
	void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = nullptr);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	virtual void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;

	// Through the given clipboard, be_clipboard when null: its
	// "text/plain" entry, which the desktop shares.
	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	void Clear();

	// Off by default; turning it off forgets the step kept.
	void SetDoesUndo(bool undo);
	bool DoesUndo() const;
	// Takes back the kept step, or puts it again after an undo; the
	// clipboard is not touched. Nothing happens when there is none.
	virtual void Undo(BClipboard* clipboard);
	// What Undo() would take back, and whether it would put it again.
	undo_state UndoState(bool* isRedo) const;

	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;

	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;

	void SetTextRect(BRect rect);
	BRect TextRect() const;

	// Off by default. Turning it on gives the whole text the view's font
	// and colour; turning it off keeps those and forgets the runs.
	void SetStylable(bool stylable);
	bool IsStylable() const;

	// Of the selection when stylable (an empty one: of what is typed
	// next), else of the whole text and the view.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
	void SetFontAndColor(int32 startOffset, int32 endOffset, const BFont* font,
		uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
	// The style of the character at offset.
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = nullptr) const;
	// The style of the selection's first character; sameProperties gets
	// the font's properties (B_FONT_SIZE, ...) that the whole selection
	// shares, sameColor whether it has one colour.
	void GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color = nullptr,
		bool* sameColor = nullptr) const;

	// The runs' offsets count from startOffset; the range takes them up to
	// endOffset. Not stylable: the first run's style for the whole text.
	void SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs);
	// The runs of the range, offsets from its start, freed with free();
	// length gets the array's size in bytes.
	text_run_array* RunArray(int32 startOffset, int32 endOffset, int32* length = nullptr) const;

	// A run array as bytes, as the clipboard holds it (freed with free()),
	// and back (freed with free()); null for what is not one. The kit's
	// own layout; Unflatten reads as many bytes as the data's header says.
	static void* FlattenRunArray(const text_run_array* runs, int32* size = nullptr);
	static text_run_array* UnflattenRunArray(const void* data, int32* size = nullptr);

	int32 CountLines() const;
	int32 CurrentLine() const;
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;
	int32 OffsetAt(BPoint point) const;
	BPoint PointAt(int32 offset, float* height = nullptr) const;
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

private:
	friend class BTextControl;

	enum Change { kSelectionOnly, kTextChanged };

	void _Changed(Change change);
	void _Relayout() const;
	// Runs a change of the buffer (true when it changed the text) and
	// carries the styles through it: what it removed loses its runs, what
	// it inserted takes the insertion's style and then the runs given.
	bool _EditBuffer(const std::function<bool()>& edit, const text_run_array* runs);
	void _ApplyRuns(int32 start, int32 end, const text_run_array* runs);
	BPrivate::TextStyle _InsertionStyle(int32 start, int32 end) const;
	float _LineTop(int32 line) const;
	float _LineAscent(int32 line) const;
	int32 _LineAtY(float y) const;
	// TextViewStyles.cpp: the styled forms of measuring and drawing.
	float _StyledWidth(int32 start, int32 end) const;
	// Unflattens at most size bytes; null for what is not a run array.
	static text_run_array* _UnflattenRunArray(const void* data, ssize_t size);
	void _MeasureStyledLines() const;
	void _DrawStyledLine(int32 start, int32 end, BPoint baselineStart);
	int32 _LineOf(int32 offset) const;
	float _LineX(int32 line) const;
	float _WidthOf(int32 start, int32 end) const;
	void _InsertTyped(const char* text, int32 length, const text_run_array* runs = nullptr);
	void _SelectWordAt(int32 offset);
	uint32 _Modifiers() const;
	bool _IsSingleLine() const;
	template<typename Edit>
	void _UserEdit(undo_state kind, Edit edit);
	void _ForgetUndo();

	std::unique_ptr<BPrivate::TextBuffer> fBuffer;
	// The text rectangle's distances from the bounds' edges.
	float fInsetLeft, fInsetTop, fInsetRight, fInsetBottom;
	float fScrollX; // how far a wide line is scrolled left
	bool fEditable;
	bool fSelectable;
	bool fWordWrap;
	alignment fAlignment;
	rgb_color fTextColor;
	bool fTracking;
	bool fFocusFromMouse;
	BTextControl* fTextControl; // set by a text control that owns the view

	bool fDoesUndo;
	bool fInUserEdit;  // inside _UserEdit: the edit is the user's, not the program's
	bool fTypingOpen;  // the kept step is typing that the next key carries on
	undo_state fUndoState;
	bool fUndoIsRedo;
	std::string fUndoText; // the text before the step (after it, once undone)
	int32 fUndoStart, fUndoEnd; // the selection that goes with fUndoText

	// Stylable only: the runs, those that go with fUndoText, and the style
	// of what is typed next when SetFontAndColor() gave one to the caret.
	std::unique_ptr<BPrivate::TextRuns> fRuns;
	std::unique_ptr<BPrivate::TextRuns> fUndoRuns;
	std::unique_ptr<BPrivate::TextStyle> fTypingStyle;

	mutable std::vector<BPrivate::TextLine> fLines;
	// Stylable only: each line's top from the text rectangle's (one more:
	// the bottom of the last) and its baseline from its top.
	mutable std::vector<float> fLineTops;
	mutable std::vector<float> fLineAscents;
	mutable bool fLayoutValid;
	mutable float fLayoutWidth;
};
