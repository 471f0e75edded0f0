#pragma once

// BView: a rectangle of a window that draws itself and takes the mouse and
// the keyboard.
//
// Views form a tree: a view's frame is in its parent's coordinates, its
// bounds in its own (left-top 0,0 unless scrolled). A parent owns its
// children and deletes them when it is deleted; a window owns its views.
// When a parent is resized, each child moves and grows by its resizing
// mode. Drawing happens in Draw(), called on the window's thread with the
// window locked, into the window's own image; what a view draws outside
// Draw() (while the window is locked) lands in the same image and reaches
// the screen with the next Flush() or when the window's thread next goes
// idle.
//
// Threads: every method may be called from any thread that holds the
// window's lock (BLooper::Lock()); a view that is not in a window belongs
// to whoever made it. The hooks (Draw, MouseDown, KeyDown, ...) are called
// on the window's thread.
//
// Input: the window routes a mouse message to the view under the pointer
// (the deepest visible one), in that view's coordinates; while a button is
// held the view that took the mouse-down keeps getting MouseMoved() and
// MouseUp() wherever the pointer goes. Keys go to the focus view. Tab and
// Shift-Tab move the focus among the B_NAVIGABLE views, in the order they
// were added; a control that is disabled drops B_NAVIGABLE (as BControl
// does) so that navigation skips it. A focused view draws its own focus
// mark, in ui_color(B_KEYBOARD_NAVIGATION_COLOR), while IsFocus() and its
// window is active; MakeFocus() redraws both the old and the new focus.

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <memory>
#include <vector>

class BBitmap;
class BMessage;
class BPicture;
class BPrintJob;
class BRegion;
class BScrollView;
class BShape;
class BWindow;
struct _cairo;

namespace BPrivate {
namespace text {
struct StyledRun;
}
}

// Resizing modes. Each of a view's four edges follows one edge of the
// parent (or its centre) when the parent is resized; the four rules are
// packed in 4-bit fields: top edge, left edge, bottom edge, right edge.
// The modes and the flags below are uint32, as the parameters that take
// them are: B_FOLLOW_LEFT | B_FOLLOW_TOP must not be an int, or a call that
// passes it where an overload takes a bool (BMenuField's fixedSize) is
// ambiguous.
enum {
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

constexpr uint32 _rule_(uint32 top, uint32 left, uint32 bottom, uint32 right)
{
	return (top << 12) | (left << 8) | (bottom << 4) | right;
}

enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_ALL_SIDES = _rule_(_VIEW_TOP_, _VIEW_LEFT_, _VIEW_BOTTOM_, _VIEW_RIGHT_),
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,

	B_FOLLOW_LEFT = _rule_(0, _VIEW_LEFT_, 0, _VIEW_LEFT_),
	B_FOLLOW_RIGHT = _rule_(0, _VIEW_RIGHT_, 0, _VIEW_RIGHT_),
	B_FOLLOW_LEFT_RIGHT = _rule_(0, _VIEW_LEFT_, 0, _VIEW_RIGHT_),
	B_FOLLOW_H_CENTER = _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_),

	B_FOLLOW_TOP = _rule_(_VIEW_TOP_, 0, _VIEW_TOP_, 0),
	B_FOLLOW_BOTTOM = _rule_(_VIEW_BOTTOM_, 0, _VIEW_BOTTOM_, 0),
	B_FOLLOW_TOP_BOTTOM = _rule_(_VIEW_TOP_, 0, _VIEW_BOTTOM_, 0),
	B_FOLLOW_V_CENTER = _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0)
};

// View flags. They live in the high bits, apart from the resizing mode.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	_B_RESERVED1_ = 0x40000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL,
	B_INPUT_METHOD_AWARE = 0x00400000UL
};

// The transit codes of MouseMoved().
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// For SetEventMask() and SetMouseEventMask().
enum {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

enum {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004
};

// Extra space after characters; accepted by DrawString() and ignored.
struct escapement_delta {
	float nonspace;
	float space;
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children. A view still in a window must be removed from
	// it first (RemoveSelf()), as on BeOS.
	~BView() override;

	// Hooks of attaching: AttachedToWindow() for each view, parents before
	// children, then AllAttached() children before parents; the reverse on
	// removal.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();

	void MessageReceived(BMessage* message) override;

	// The tree. AddChild() appends (or inserts before `before`); a view
	// already in a tree is refused and left where it is.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	bool RemoveSelf();
	BView* Parent() const;
	BWindow* Window() const;
	// Depth-first among the descendants, not the view itself.
	BView* FindView(const char* name) const;

	// Hooks.
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void WindowActivated(bool state);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void TargetedByScrollView(BScrollView* scrollView);

	// The pointer's place in this view's coordinates and the buttons held,
	// as the display server last reported them to the window.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	// Keyboard and pointer events go to this view whatever the focus and
	// the pointer's place; SetMouseEventMask() holds only until the next
	// mouse-up. Called from MouseDown() it keeps MouseMoved() and MouseUp()
	// coming while the button is held (which the window does anyway).
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask();
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	// Drags a copy of the message while the mouse button is held; the
	// mouse-up drops it on the view under the pointer, in any window of
	// the program, where it arrives in MessageReceived() marked as
	// dropped (WasDropped(), DropPoint(), the offset of the grab within
	// dragRect or the bitmap). Replies to it go to replyTo, else to this
	// view. The bitmap is the drag's, deleted by it. Lock holder, with a
	// button held (else nothing is dragged).
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = NULL);
	void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
		BHandler* replyTo = NULL);
	void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
		BHandler* replyTo = NULL);

	// Geometry.
	BRect Bounds() const;
	BRect Frame() const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	void MoveBy(float dh, float dv);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dh, float dv);
	void ResizeTo(float width, float height);
	void ScrollBy(float dh, float dv);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);

	// The size the view would like; the default is its current size.
	virtual void GetPreferredSize(float* width, float* height);
	// Resizes to the preferred size; the left-top corner stays where it is.
	virtual void ResizeToPreferred();

	virtual void SetFlags(uint32 flags);
	uint32 Flags() const;
	virtual void SetResizingMode(uint32 mode);
	uint32 ResizingMode() const;

	virtual void MakeFocus(bool focusState = true);
	bool IsFocus() const;

	// A hidden view, and everything below it, neither draws nor takes
	// input. Show() and Hide() nest, as on BeOS.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	// The colour the view is erased with before Draw(); B_TRANSPARENT_COLOR
	// leaves what the parent drew.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const;

	void Invalidate(BRect invalRect);
	void Invalidate();

	// Drawing state.
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const;
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	virtual void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	// The state saved and restored holds the colours, the drawing mode,
	// the pen, the line mode, the font and the clipping constraint.
	void PushState();
	void PopState();

	// How thick lines end (caps) and strokes turn a corner (joins); the
	// miter limit is the longest a miter may reach, in pen widths, before
	// the corner is bevelled. The default is B_BUTT_CAP, B_MITER_JOIN and
	// B_DEFAULT_MITER_LIMIT. B_BUTT_JOIN is drawn bevelled and
	// B_SQUARE_JOIN as a miter. A line one pixel wide covers both of its
	// end pixels whatever its cap.
	void SetLineMode(cap_mode lineCap, join_mode lineJoin,
		float miterLimit = B_DEFAULT_MITER_LIMIT);
	join_mode LineJoinMode() const;
	cap_mode LineCapMode() const;
	float LineMiterLimit() const;

	// Keeps the view's drawing inside the region (in the view's
	// coordinates) on top of what can be seen of it; null lifts the
	// constraint. A constraint made after PushState() is also kept within
	// those of the states saved below it, and PopState() brings back the
	// one before. GetClippingRegion() gives what the view may draw on now:
	// its visible part (within Draw(), of what is being updated) within
	// the constraint, empty when it is in no window or bitmap.
	void ConstrainClippingRegion(BRegion* region);
	void GetClippingRegion(BRegion* region) const;

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetFontHeight(font_height* height) const;

	// Drawing. Coordinates are the view's; a rectangle covers both of its
	// edges, so FillRect(BRect(0, 0, 9, 9)) fills 10 × 10 pixels and a
	// stroked line covers the pixels of both of its end points.
	void StrokeLine(BPoint toPoint, ::pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, ::pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
	void StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p = B_SOLID_HIGH);

	// The shape's points are taken from the pen's place (MovePenTo()), as
	// on BeOS, and name pixels as the other shapes' do: a line runs through
	// the centres of the pixels at its ends. Strokes take the pen size and
	// the line mode; fills take the nonzero winding rule. The pen stays
	// where it is.
	void StrokeShape(BShape* shape, ::pattern p = B_SOLID_HIGH);
	void FillShape(BShape* shape, ::pattern p = B_SOLID_HIGH);

	// Lines of their own colours, drawn together at EndLineArray().
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();

	// Draws the UTF-8 string in the high colour with the view's font, its
	// baseline on the point's row (or the pen's), and moves the pen to its
	// end. In B_OP_COPY the glyphs are blended over the low colour, as on
	// BeOS; give the low colour of the background behind them.
	void DrawString(const char* string, escapement_delta* delta = nullptr);
	void DrawString(const char* string, BPoint location, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, BPoint location,
		escapement_delta* delta = nullptr);
	void DrawChar(char c);
	void DrawChar(char c, BPoint location);

	// B_RGB32, B_RGBA32 and B_CMAP8 bitmaps; in B_OP_OVER and B_OP_ALPHA
	// transparent pixels (B_TRANSPARENT_MAGIC_CMAP8, alpha 0) are skipped.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destRect);
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect destRect);

	// Pictures. Between BeginPicture() and EndPicture() what the view
	// draws goes into the picture, in the view's coordinates and with the
	// state of each call, and not to the screen; BeginPicture() empties the
	// picture first, AppendToPicture() adds to what it holds. Recordings
	// nest: a BeginPicture() while one records sets that one aside until
	// the EndPicture() of the new one. EndPicture() returns the picture it
	// ends (null when none records). The view does not own the picture.
	// DrawPicture() draws it with its left-top (the view's 0, 0 when it was
	// recorded) at where, or at the pen; a picture that is being recorded
	// draws nothing.
	void BeginPicture(BPicture* picture);
	void AppendToPicture(BPicture* picture);
	BPicture* EndPicture();
	void DrawPicture(const BPicture* picture);
	void DrawPicture(const BPicture* picture, BPoint where);
	void DrawPictureAsync(const BPicture* picture);
	void DrawPictureAsync(const BPicture* picture, BPoint where);

	// Sends what has been drawn to the screen now; Sync() also waits until
	// the display server has it. In a bitmap, both finish the drawing so
	// that the bitmap's bits hold it.
	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;
	friend class BBitmap;
	friend class BPicture;
	friend class BPrintJob;
	// Styled text draws through the text engine's attributed layouts.
	friend class BTextView;

	struct State {
		rgb_color highColor;
		rgb_color lowColor;
		drawing_mode drawingMode;
		float penSize;
		BPoint penLocation;
		BFont font;
		cap_mode lineCap;
		join_mode lineJoin;
		float miterLimit;
		// Within every constraint of the states saved below; null: none.
		std::shared_ptr<const BRegion> clip;
	};

	struct Line {
		BPoint start;
		BPoint end;
		rgb_color color;
	};

	void _Attach(BWindow* window);
	void _Detach();
	void _ParentResized(float dw, float dh);
	void _SetFrame(BRect frame);
	void _InvalidateInParent(BRect frame);
	BPoint _OffsetInWindow() const;
	BRect _VisibleInWindow() const;
	// DragMessage(), with the offset of the grab (ViewDragging.cpp).
	void _StartDrag(BMessage* message, BPoint offset, BHandler* replyTo);
	// Sets up the context that this view's next drawing call draws into
	// (the picture it records, the page it prints on, its bitmap's or its
	// window's image) and saves its state; the call ends with
	// cairo_restore(_DrawContext()). False when the view cannot draw now.
	bool _BeginDrawing();
	_cairo* _DrawContext() const { return fDrawContext; }
	void _ApplyLineMode();
	// Draws the view and its children into the context, which holds this
	// view's coordinates, as they show within updateRect: printing.
	void _DrawInto(_cairo* context, BRect updateRect);
	// The bitmap whose views this view is among (set on the whole tree).
	void _SetBitmap(BBitmap* bitmap);
	void _PictureGone(BPicture* picture);
	void _FillShape(::pattern p);
	void _StrokeShape(::pattern p);
	void _SetSource(::pattern p);
	void _DrawText(const char* string, int32 length, BPoint location);
	void _DrawStyledText(const char* string, int32 length, const BPrivate::text::StyledRun* runs,
		int32 count, BPoint location);
	void _DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst);

	BWindow* fWindow;
	BView* fParent;
	std::vector<BView*> fChildren;
	BRect fFrame;         // in the parent's coordinates
	BPoint fScrollOffset; // the left-top of Bounds()
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHiddenLevel;
	rgb_color fViewColor;
	State fState;
	std::vector<State> fStateStack;
	std::vector<Line> fLineArray;
	bool fInLineArray;
	uint32 fEventMask;
	uint32 fMouseEventMask;
	BBitmap* fBitmap;              // the bitmap this view draws into, if any
	_cairo* fDrawContext;          // of the drawing call under way
	_cairo* fRedirect;             // a printed page, while it draws there
	std::vector<BPicture*> fPictures; // recordings, the one taking calls last
};
