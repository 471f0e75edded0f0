/*
 * Places a view by two fields: fFrame, its rectangle in the parent's coordinates, and
 * fScrollOffset, the top left of what it shows. Coordinates are converted by adding or subtracting
 * their difference, level by level up to the window. Moves and resizes end in _SetFrame(), which
 * passes size changes down to the children, invalidates the old and new areas and then calls the
 * frame hooks. Hiding is counted per view and looked up through the ancestors.
 */
#include <View.h>

#include <Window.h>

// Where a view lies and whether it shows: its frame and bounds,
// coordinates from and to its parent and the screen, moving, resizing
// (children follow by their resizing modes) and scrolling, its flags, the
// focus, hiding, the view colour and invalidation.

namespace {

// The change of one edge when the parent grows by delta, by its rule (one
// nibble of the resizing mode).
float
EdgeShift(uint32 rule, uint32 farRule, float delta)
{
	if (rule == farRule)
		return delta;
	if (rule == _VIEW_CENTER_)
		return delta / 2;
	return 0;
}

}  // namespace

BRect
BView::Bounds() const
{
	// With the frame (10, 10)-(59, 39) scrolled to (0, 100), the bounds are (0, 100)-(49, 129).
	return BRect(fScrollOffset.x, fScrollOffset.y, fScrollOffset.x + fFrame.Width(),
		fScrollOffset.y + fFrame.Height());
}

BRect
BView::Frame() const
{
	return fFrame;
}

BPoint
BView::_OffsetInWindow() const
{
	// Includes this view's own step. A parent at (10, 10) scrolled to (0, 20) gives (10, -10), its
	// child at (5, 30) adds (5, 30), and the child's offset is (15, 20).
	BPoint offset(0, 0);
	for (const BView* view = this; view != nullptr; view = view->fParent)
		offset += view->fFrame.LeftTop() - view->fScrollOffset;
	return offset;
}

BRect
BView::_VisibleInWindow() const
{
	BRect visible = Bounds();
	visible.OffsetBy(_OffsetInWindow());
	// Cuts the area by each ancestor's bounds. When nothing is left the result is an invalid
	// rectangle, which callers must test for; hiding is not considered here.
	for (const BView* view = fParent; view != nullptr; view = view->fParent) {
		BRect bounds = view->Bounds();
		bounds.OffsetBy(view->_OffsetInWindow());
		visible = visible & bounds;
	}
	return visible;
}

void
BView::ConvertToParent(BPoint* point) const
{
	*point += fFrame.LeftTop() - fScrollOffset;
}

BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void
BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop() - fScrollOffset);
}

BRect
BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void
BView::ConvertFromParent(BPoint* point) const
{
	*point -= fFrame.LeftTop() - fScrollOffset;
}

BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void
BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fScrollOffset - fFrame.LeftTop());
}

BRect
BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

void
BView::ConvertToScreen(BPoint* point) const
{
	*point += _OffsetInWindow();
	if (fWindow != nullptr)
		fWindow->ConvertToScreen(point);
}

BPoint
BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void
BView::ConvertToScreen(BRect* rect) const
{
	BPoint leftTop = ConvertToScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect
BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void
BView::ConvertFromScreen(BPoint* point) const
{
	// Undoes ConvertToScreen() in reverse order: the window's part first, then the view's offset.
	// Without a window only the offset within the view tree is applied.
	if (fWindow != nullptr)
		fWindow->ConvertFromScreen(point);
	*point -= _OffsetInWindow();
}

BPoint
BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void
BView::ConvertFromScreen(BRect* rect) const
{
	BPoint leftTop = ConvertFromScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect
BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

void
BView::_InvalidateInParent(BRect frame)
{
	// frame is in this view's parent-side coordinates: this view's own
	// coordinates when called on the parent.
	if (fWindow == nullptr)
		return;
	Invalidate(frame);
}

void
BView::_SetFrame(BRect frame)
{
	BRect old = fFrame;
	if (old == frame)
		return;
	float dw = frame.Width() - old.Width();
	float dh = frame.Height() - old.Height();
	// Must be set before the children are resized, since their invalidation computes window
	// offsets through this frame.
	fFrame = frame;

	if (dw != 0 || dh != 0) {
		for (BView* child : fChildren)
			child->_ParentResized(dw, dh);
	}
	if (fParent != nullptr) {
		fParent->_InvalidateInParent(old);
		fParent->_InvalidateInParent(frame);
	}
	// The hooks come last, so they see the children already laid out.
	if ((fFlags & B_FRAME_EVENTS) != 0 && fWindow != nullptr) {
		if (old.LeftTop() != frame.LeftTop())
			FrameMoved(frame.LeftTop());
		if (dw != 0 || dh != 0)
			FrameResized(frame.Width(), frame.Height());
	}
}

void
BView::_ParentResized(float dw, float dh)
{
	// One nibble for each edge, from high to low: 0x1234 gives top 1, left 2, bottom 3 and right
	// 4.
	uint32 mode = fResizingMode;
	uint32 top = (mode >> 12) & 0xf;
	uint32 left = (mode >> 8) & 0xf;
	uint32 bottom = (mode >> 4) & 0xf;
	uint32 right = mode & 0xf;
	BRect frame = fFrame;
	// When the parent grows by 20, a child at 10 to 50 becomes 10 to 70 if only its right edge
	// follows, and 20 to 60 if both edges are centred.
	frame.left += EdgeShift(left, _VIEW_RIGHT_, dw);
	frame.right += EdgeShift(right, _VIEW_RIGHT_, dw);
	frame.top += EdgeShift(top, _VIEW_BOTTOM_, dh);
	frame.bottom += EdgeShift(bottom, _VIEW_BOTTOM_, dh);
	_SetFrame(frame);
}

void
BView::MoveBy(float dh, float dv)
{
	_SetFrame(fFrame.OffsetByCopy(dh, dv));
}

void
BView::MoveTo(BPoint where)
{
	_SetFrame(fFrame.OffsetToCopy(where));
}

void
BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void
BView::ResizeBy(float dh, float dv)
{
	ResizeTo(fFrame.Width() + dh, fFrame.Height() + dv);
}

void
BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	// Width is the distance between the edges: a width of 99 covers 100 points.
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	_SetFrame(frame);
}

void
BView::ScrollBy(float dh, float dv)
{
	ScrollTo(BPoint(fScrollOffset.x + dh, fScrollOffset.y + dv));
}

void
BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void
BView::ScrollTo(BPoint where)
{
	if (where == fScrollOffset)
		return;
	// The frame stays put; Bounds() and the children's window offsets shift, so the whole visible
	// area is redrawn.
	fScrollOffset = where;
	Invalidate();
}

void
BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void
BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	if ((flags & B_PULSE_NEEDED) != 0 && fWindow != nullptr)
		fWindow->_PulseNeeded();
}

uint32
BView::Flags() const
{
	return fFlags;
}

void
BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

uint32
BView::ResizingMode() const
{
	return fResizingMode;
}

void
BView::MakeFocus(bool focusState)
{
	if (fWindow != nullptr)
		fWindow->_SetFocus(this, focusState);
}

bool
BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

void
BView::Show()
{
	// Hide() calls nest: after two of them, one Show() leaves the view hidden. A surplus Show() is
	// set back to 0, so it cannot cancel a later Hide().
	if (--fHiddenLevel == 0)
		Invalidate();
	if (fHiddenLevel < 0)
		fHiddenLevel = 0;
}

void
BView::Hide()
{
	if (fHiddenLevel++ == 0) {
		if (fParent != nullptr)
			fParent->_InvalidateInParent(fFrame);
		if (fWindow != nullptr)
			fWindow->_ViewRemoved(this, false);
	}
}

bool
BView::IsHidden() const
{
	return IsHidden(nullptr);
}

bool
BView::IsHidden(const BView* lookingFrom) const
{
	// The search stops before lookingFrom, whose own hidden level is left out; with null it goes
	// up to the topmost view.
	for (const BView* view = this; view != nullptr && view != lookingFrom; view = view->fParent) {
		if (view->fHiddenLevel > 0)
			return true;
	}
	return false;
}

void
BView::SetViewColor(rgb_color color)
{
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}

void
BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color
BView::ViewColor() const
{
	return fViewColor;
}

void
BView::Invalidate(BRect invalRect)
{
	if (fWindow == nullptr || !invalRect.IsValid())
		return;
	BRect inWindow = invalRect;
	inWindow.OffsetBy(_OffsetInWindow());
	// Clipped in window coordinates, so a rectangle wholly outside the visible area is not
	// reported to the window.
	inWindow = inWindow & _VisibleInWindow();
	if (inWindow.IsValid())
		fWindow->_ViewInvalidated(inWindow);
}

void
BView::Invalidate()
{
	Invalidate(Bounds());
}
