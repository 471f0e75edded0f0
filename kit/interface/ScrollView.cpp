/*
 * Wraps a target view in a border with up to two scroll bars and keeps the parts fitted together.
 * The constructor grows its own frame out of the target's through _FrameFor(), and _Layout() does
 * the reverse, cutting the bounds back into bars and target, so a change to the arithmetic of one
 * needs the matching change in the other. SetBorder(), and SetTarget() with a new view, keep the
 * outer frame and run _Layout() again. Drops on the frame are handed to the target, and wheel
 * movements that arrive here to one of the bars.
 */
#include <ScrollView.h>

#include <Message.h>
#include <ScrollBar.h>

#include <algorithm>

// The frame is worked out before any member is set, which is why _FrameFor() and _BorderSize() are
// static and take what they need as arguments.
BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	:
	BView(_FrameFor(target, border, horizontal, vertical), name, resizingMode,
		flags | B_FRAME_EVENTS | B_WILL_DRAW),
	fTarget(target),
	fHorizontalBar(nullptr),
	fVerticalBar(nullptr),
	fBorder(border),
	fHighlighted(false),
	fForwarding(false)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (fTarget != nullptr) {
		float size = _BorderSize(border);
		fTarget->MoveTo(size, size);
		fTarget->SetResizingMode(B_FOLLOW_ALL_SIDES);
		// Added before the bars, so the target is the first child; SetTarget() puts a new target
		// in the same place.
		AddChild(fTarget);
	}
	if (vertical) {
		fVerticalBar = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH, 10), "_VSB_", nullptr,
			0, 0, B_VERTICAL);
		AddChild(fVerticalBar);
	}
	if (horizontal) {
		fHorizontalBar = new BScrollBar(BRect(0, 0, 10, B_H_SCROLL_BAR_HEIGHT), "_HSB_",
			nullptr, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontalBar);
	}
	_Layout();
	// The bars are connected once the target has its laid-out size. The target is told last, when
	// ScrollBar() can already give it the bars.
	if (fTarget != nullptr) {
		if (fVerticalBar != nullptr)
			fVerticalBar->SetTarget(fTarget);
		if (fHorizontalBar != nullptr)
			fHorizontalBar->SetTarget(fTarget);
		fTarget->TargetedByScrollView(this);
	}
}

BScrollView::~BScrollView()
{
	// The children go in their order; unlink the bars first so that
	// neither side is left pointing at the other.
	if (fVerticalBar != nullptr)
		fVerticalBar->SetTarget(static_cast<BView*>(nullptr));
	if (fHorizontalBar != nullptr)
		fHorizontalBar->SetTarget(static_cast<BView*>(nullptr));
}

float
BScrollView::_BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}

BRect
BScrollView::_FrameFor(BView* target, border_style border, bool horizontal, bool vertical)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 80, 80);
	float size = _BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

// Places the target just within the border and the bars beside it; the
// bars overlap the inner line of a fancy border, whose place their own
// frame takes, as on BeOS.
void
BScrollView::_Layout()
{
	BRect bounds = Bounds();
	float size = _BorderSize(fBorder);
	// The bars start one pixel inside a fancy border (2 - 1), and right at the edge with a plain
	// border or none.
	float inset = std::max(0.0f, size - 1);
	float right = bounds.right - inset;
	float bottom = bounds.bottom - inset;
	// Where both bars exist, each ends just before the strip that the other takes up, which leaves
	// the square in the corner to neither.
	float barRight = fVerticalBar != nullptr ? right - B_V_SCROLL_BAR_WIDTH - 1 : right;
	float barBottom = fHorizontalBar != nullptr ? bottom - B_H_SCROLL_BAR_HEIGHT - 1 : bottom;
	if (fVerticalBar != nullptr) {
		fVerticalBar->MoveTo(right - B_V_SCROLL_BAR_WIDTH, inset);
		fVerticalBar->ResizeTo(B_V_SCROLL_BAR_WIDTH, barBottom - inset);
	}
	if (fHorizontalBar != nullptr) {
		fHorizontalBar->MoveTo(inset, bottom - B_H_SCROLL_BAR_HEIGHT);
		fHorizontalBar->ResizeTo(barRight - inset, B_H_SCROLL_BAR_HEIGHT);
	}
	if (fTarget != nullptr) {
		// With a fancy border and a vertical bar of width V around a target whose Width() is 100,
		// _FrameFor() gives 104 + V. Here right is then 103 + V, targetRight 102, and the target's
		// width 102 - 2 = 100 again.
		float targetRight = fVerticalBar != nullptr ? right - B_V_SCROLL_BAR_WIDTH - 1
													: bounds.right - size;
		float targetBottom = fHorizontalBar != nullptr ? bottom - B_H_SCROLL_BAR_HEIGHT - 1
													   : bounds.bottom - size;
		fTarget->MoveTo(size, size);
		fTarget->ResizeTo(targetRight - size, targetBottom - size);
	}
}

void
BScrollView::Draw(BRect updateRect)
{
	(void)updateRect;
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
		StrokeRect(bounds);
		return;
	}
	if (fBorder != B_FANCY_BORDER)
		return;
	// The outer line is a sunken bevel, the inner a dark frame around the
	// target (blue while it has the focus).
	rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
	rgb_color shine = ui_color(B_SHINE_COLOR);
	BeginLineArray(4);
	AddLine(bounds.LeftBottom(), bounds.LeftTop(), shadow);
	AddLine(bounds.LeftTop(), bounds.RightTop(), shadow);
	AddLine(bounds.RightTop(), bounds.RightBottom(), shine);
	AddLine(bounds.RightBottom(), bounds.LeftBottom(), shine);
	EndLineArray();
	BRect inner = bounds.InsetByCopy(1, 1);
	SetHighColor(fHighlighted ? ui_color(B_KEYBOARD_NAVIGATION_COLOR)
							  : tint_color(panel, B_DARKEN_4_TINT));
	StrokeRect(inner);
}

void
BScrollView::MessageReceived(BMessage* message)
{
	// What is dropped on the frame is meant for the target. A drop that
	// the target (or a bar) passed up its chain of handlers goes on up.
	if (message->WasDropped() && fTarget != nullptr && !fForwarding) {
		// The drop point is in screen coordinates but the children's frames are in this view's
		// own, so it is converted before the test.
		BPoint where = ConvertFromScreen(message->DropPoint());
		bool onChild = fTarget->Frame().Contains(where)
			|| (fVerticalBar != nullptr && fVerticalBar->Frame().Contains(where))
			|| (fHorizontalBar != nullptr && fHorizontalBar->Frame().Contains(where));
		if (!onChild) {
			// A target that does not handle the drop lets it go up to the next handler, which is
			// this view again. The flag makes that second pass fall through to BView instead of
			// going round without end.
			fForwarding = true;
			fTarget->MessageReceived(message);
			fForwarding = false;
			return;
		}
	}
	// The wheel over the frame scrolls as it would over the target.
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		BScrollBar* bar = fVerticalBar != nullptr ? fVerticalBar : fHorizontalBar;
		if (bar != nullptr) {
			bar->MessageReceived(message);
			return;
		}
	}
	BView::MessageReceived(message);
}

void
BScrollView::GetPreferredSize(float* width, float* height)
{
	// Follows the target's present size, so the answer changes as the target is resized; without a
	// target it starts from an 80 by 80 rectangle.
	BRect frame = _FrameFor(fTarget, fBorder, fHorizontalBar != nullptr, fVerticalBar != nullptr);
	if (width != nullptr)
		*width = frame.Width();
	if (height != nullptr)
		*height = frame.Height();
}

BScrollBar*
BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

void
BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	_Layout();
	Invalidate();
}

status_t
BScrollView::SetBorderHighlighted(bool highlighted)
{
	// Only the fancy border has an inner line to colour; for the others the call fails and the
	// flag stays as it was.
	if (fBorder != B_FANCY_BORDER)
		return B_ERROR;
	if (highlighted != fHighlighted) {
		fHighlighted = highlighted;
		Invalidate(Bounds());
	}
	return B_OK;
}

void
BScrollView::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != nullptr) {
		fTarget->TargetedByScrollView(nullptr);
		// RemoveChild() detaches the view without deleting it, so the old target is the caller's
		// again.
		RemoveChild(fTarget);
	}
	fTarget = target;
	if (fTarget != nullptr) {
		fTarget->SetResizingMode(B_FOLLOW_ALL_SIDES);
		// Goes in before the first child, ahead of the bars. The scroll view keeps its size here
		// and _Layout() fits the target to it, the opposite of the constructor.
		AddChild(fTarget, ChildAt(0));
		_Layout();
		fTarget->TargetedByScrollView(this);
	}
	if (fVerticalBar != nullptr)
		fVerticalBar->SetTarget(fTarget);
	if (fHorizontalBar != nullptr)
		fHorizontalBar->SetTarget(fTarget);
}
