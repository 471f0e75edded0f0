/*
 * Answers questions about a window from its own fields and passes changes on to fServerWindow, the
 * window's server side. Calls about child views go straight to fTopView. Show() and Hide() share
 * the counter fShowLevel, which IsHidden() and Activate() read. Moves end in MoveTo(BPoint) and
 * resizes go through ResizeTo() to _Resized(), which both update fFrame before calling the
 * FrameMoved() or FrameResized() hook. The coordinate conversions rest on that same fFrame.
 */
#include <Window.h>

#include <View.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/WindowPrivate.h>

#include <server/WindowPort.h>

#include <algorithm>

// What a program sets and asks of a window apart from its input and
// drawing: the views it holds, whether it shows, its frame, size limits
// and coordinates on the screen, its title, look, feel, flags and
// workspaces.

using namespace BPrivate::window;

namespace {

// The deepest visible view under the point, given in root's coordinates.
BView*
ViewAt(BView* root, BPoint point)
{
	// Children drawn later lie on top, so look at them first.
	for (int32 i = root->CountChildren() - 1; i >= 0; i--) {
		BView* child = root->ChildAt(i);
		if (child->IsHidden(root) || !child->Frame().Contains(point))
			continue;
		// The first hit settles it: siblings further down are not tried. The point is converted
		// because the child's own children have their frames in its coordinates.
		return ViewAt(child, child->ConvertFromParent(point));
	}
	return root;
}

}  // namespace

// #pragma mark - Views

void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView*
BWindow::FindView(const char* viewName) const
{
	return fTopView->FindView(viewName);
}

BView*
BWindow::FindView(BPoint point) const
{
	// A point outside the top view gives nullptr. Past this check there is always a result, since
	// ViewAt() falls back to the view it was given.
	if (!fTopView->Frame().Contains(point))
		return nullptr;
	return ViewAt(fTopView, point);
}

BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}

BView*
BWindow::LastMouseMovedView() const
{
	return fLastMouseMoved;
}

// #pragma mark - Showing

void
BWindow::Show()
{
	// Calls are counted, and only crossing from 0 to 1 shows the window. After two Hide() calls
	// from level 1 the level is -1: the first Show() brings it to 0, still hidden, and the second
	// to 1, which shows it.
	bool wasHidden = fShowLevel <= 0;
	fShowLevel++;
	if (wasHidden && fShowLevel > 0) {
		fTopView->Invalidate();
		fServerWindow->Show(true);
		BPrivate::accessibility::WindowShown(this);
	}
	// Outside the check above, so even a Show() that leaves the window hidden starts its thread.
	if (!fThreadStarted)
		Run();
}

void
BWindow::Hide()
{
	bool wasShown = fShowLevel > 0;
	fShowLevel--;
	if (wasShown && fShowLevel <= 0) {
		fServerWindow->Show(false);
		BPrivate::accessibility::WindowHidden(this);
	}
}

bool
BWindow::IsHidden() const
{
	return fShowLevel <= 0;
}

bool
BWindow::IsActive() const
{
	return fActive;
}

void
BWindow::Activate(bool active)
{
	if (active && !IsHidden())
		fServerWindow->Activate();
}

bool
BWindow::IsFront() const
{
	return fActive;
}

bool
BWindow::IsModal() const
{
	return fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_SUBSET_WINDOW_FEEL
		|| fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

bool
BWindow::IsFloating() const
{
	return fFeel == B_FLOATING_APP_WINDOW_FEEL || fFeel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| fFeel == B_FLOATING_ALL_WINDOW_FEEL;
}

// #pragma mark - Geometry

BRect
BWindow::Frame() const
{
	return fFrame;
}

BRect
BWindow::Bounds() const
{
	// The same size moved to the origin: a frame of (100, 50, 400, 250) gives (0, 0, 300, 200).
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void
BWindow::MoveTo(BPoint point)
{
	// Moving to the current position neither reaches the server nor calls FrameMoved().
	if (point == fFrame.LeftTop())
		return;
	fFrame.OffsetTo(point);
	fServerWindow->Move(point);
	FrameMoved(point);
}

void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void
BWindow::ResizeTo(float width, float height)
{
	// std::clamp is undefined when the lower bound exceeds the upper, so the minimum wins over a
	// smaller maximum: limits of 200 and 100 give 200.
	width = std::clamp(width, fMinWidth, std::max(fMinWidth, fMaxWidth));
	height = std::clamp(height, fMinHeight, std::max(fMinHeight, fMaxHeight));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	// fFrame must still hold the old size here. _Resized() compares against it and would otherwise
	// return before resizing the top view.
	fServerWindow->Resize(width, height);
	_Resized(width, height);
}

void
BWindow::_Resized(float width, float height)
{
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	// The left top corner stays put. The hook comes last, so it finds the frame and the top view
	// at their new size.
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fTopView->ResizeTo(width, height);
	fTopView->Invalidate();
	FrameResized(width, height);
}

void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	// The current frame is left alone; the limits take effect at the next ResizeTo().
	fMinWidth = minWidth;
	fMaxWidth = maxWidth;
	fMinHeight = minHeight;
	fMaxHeight = maxHeight;
}

void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight)
{
	if (minWidth != nullptr)
		*minWidth = fMinWidth;
	if (maxWidth != nullptr)
		*maxWidth = fMaxWidth;
	if (minHeight != nullptr)
		*minHeight = fMinHeight;
	if (maxHeight != nullptr)
		*maxHeight = fMaxHeight;
}

void
BWindow::SetZoomLimits(float, float)
{
}

void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fFrame.LeftTop();
}

BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	// With the frame at (100, 50), the window's point (10, 20) is (110, 70) on the screen.
	return point + fFrame.LeftTop();
}

void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fFrame.LeftTop();
}

BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

void
BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop());
}

BRect
BWindow::ConvertToScreen(BRect rect) const
{
	rect.OffsetBy(fFrame.LeftTop());
	return rect;
}

void
BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fFrame.LeftTop());
}

BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	rect.OffsetBy(-fFrame.LeftTop());
	return rect;
}

// #pragma mark - Properties

const char*
BWindow::Title() const
{
	// The pointer is into fTitle, so it holds only until the title next changes.
	return fTitle.c_str();
}

void
BWindow::SetTitle(const char* title)
{
	fTitle = title != nullptr ? title : "";
	SetName(fTitle.c_str());
	fServerWindow->SetTitle(fTitle);
	BPrivate::accessibility::WindowRetitled(this);
}

window_type
BWindow::Type() const
{
	// The type is not stored but worked out from look and feel, so SetLook() or SetFeel() can
	// change it. A titled look with a floating feel matches no pair and is untyped.
	if (fLook == B_TITLED_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_TITLED_WINDOW;
	if (fLook == B_DOCUMENT_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_DOCUMENT_WINDOW;
	if (fLook == B_MODAL_WINDOW_LOOK && fFeel == B_MODAL_APP_WINDOW_FEEL)
		return B_MODAL_WINDOW;
	if (fLook == B_FLOATING_WINDOW_LOOK && fFeel == B_FLOATING_APP_WINDOW_FEEL)
		return B_FLOATING_WINDOW;
	if (fLook == B_BORDERED_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_BORDERED_WINDOW;
	return B_UNTYPED_WINDOW;
}

status_t
BWindow::SetType(window_type type)
{
	fLook = LookOf(type);
	fFeel = FeelOf(type);
	// Look and feel are both set first, so the server gets the new pair in one call, with the
	// flags unchanged.
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

window_look
BWindow::Look() const
{
	return fLook;
}

status_t
BWindow::SetLook(window_look look)
{
	fLook = look;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

window_feel
BWindow::Feel() const
{
	return fFeel;
}

status_t
BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

uint32
BWindow::Flags() const
{
	return fFlags;
}

status_t
BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}

void
BWindow::SetWorkspaces(uint32 workspaces)
{
	fWorkspaces = workspaces;
}
