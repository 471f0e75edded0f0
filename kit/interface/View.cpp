#include <View.h>

#include <Bitmap.h>
#include <Message.h>
#include <Picture.h>
#include <Region.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// The view in its tree: making and deleting it, its parent and children,
// attaching to and detaching from a window, the hooks a program
// overrides, and the pointer as the view asks for it. Where it lies and
// shows is in ViewGeometry.cpp; its drawing state and shapes in
// ViewDrawing.cpp, its text in ViewText.cpp, its bitmaps in
// ViewBitmaps.cpp, and where its drawing goes (window, bitmap, picture,
// printed page) and its clipping in ViewTargets.cpp.

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fWindow(nullptr),
	fParent(nullptr),
	fFrame(frame),
	fScrollOffset(0, 0),
	fResizingMode(resizingMode),
	fFlags(flags),
	fHiddenLevel(0),
	fViewColor(make_color(255, 255, 255)),
	fState{make_color(0, 0, 0), make_color(255, 255, 255), B_OP_COPY, 1, BPoint(0, 0), *be_plain_font,
		B_BUTT_CAP, B_MITER_JOIN, B_DEFAULT_MITER_LIMIT, nullptr},
	fInLineArray(false),
	fEventMask(0),
	fMouseEventMask(0),
	fBitmap(nullptr),
	fDrawContext(nullptr),
	fRedirect(nullptr)
{
}

BView::~BView()
{
	// A view deleted while still in a tree leaves it first, so that no
	// parent or window keeps a pointer to it.
	if (fParent != nullptr)
		RemoveSelf();
	// Pictures still recording keep what they have and record no more.
	while (!fPictures.empty())
		EndPicture();
	for (BView* child : fChildren) {
		child->fParent = nullptr;
		delete child;
	}
	fChildren.clear();
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}

void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

// #pragma mark - The tree

void
BView::AddChild(BView* child, BView* before)
{
	if (child == nullptr || child == this || child->fParent != nullptr || child->fWindow != nullptr) {
		fprintf(stderr, "BView::AddChild(): the view is already in a tree\n");
		return;
	}
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(before != nullptr ? position : fChildren.end(), child);
	child->fParent = this;
	if (fBitmap != nullptr)
		child->_SetBitmap(fBitmap);
	if (fWindow != nullptr) {
		child->_Attach(fWindow);
		child->Invalidate();
	}
}

bool
BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	return child->RemoveSelf();
}

bool
BView::RemoveSelf()
{
	if (fParent == nullptr)
		return false;
	BView* parent = fParent;
	BRect frame = fFrame;
	if (fWindow != nullptr)
		_Detach();
	parent->fChildren.erase(std::find(parent->fChildren.begin(), parent->fChildren.end(), this));
	fParent = nullptr;
	if (fBitmap != nullptr)
		_SetBitmap(nullptr);
	parent->_InvalidateInParent(frame);
	return true;
}

void
BView::_SetBitmap(BBitmap* bitmap)
{
	// The views of a bitmap hear of attaching and detaching as views of a
	// window do, in the same order; their Window() is null.
	std::vector<BView*> order;
	std::vector<BView*> stack{this};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		order.push_back(view);
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it)
			stack.push_back(*it);
	}
	if (bitmap == nullptr) {
		for (BView* view : order)
			view->DetachedFromWindow();
		for (auto it = order.rbegin(); it != order.rend(); ++it)
			(*it)->AllDetached();
	}
	for (BView* view : order)
		view->fBitmap = bitmap;
	if (bitmap != nullptr) {
		for (BView* view : order)
			view->AttachedToWindow();
		for (auto it = order.rbegin(); it != order.rend(); ++it)
			(*it)->AllAttached();
	}
}

void
BView::_Attach(BWindow* window)
{
	// AttachedToWindow() parents first, AllAttached() children first.
	std::vector<BView*> order;
	std::vector<BView*> stack{this};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		view->fWindow = window;
		window->AddHandler(view);
		view->SetNextHandler(view->fParent != nullptr ? static_cast<BHandler*>(view->fParent)
			: static_cast<BHandler*>(window));
		order.push_back(view);
		// Pushed in reverse so that the first child is popped first: for children A and B, the
		// order is this view, A, A's descendants, then B.
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it)
			stack.push_back(*it);
	}
	for (BView* view : order) {
		if ((view->fFlags & B_PULSE_NEEDED) != 0)
			window->_PulseNeeded();
	}
	for (BView* view : order)
		view->AttachedToWindow();
	for (auto it = order.rbegin(); it != order.rend(); ++it)
		(*it)->AllAttached();
}

void
BView::_Detach()
{
	BWindow* window = fWindow;
	std::vector<BView*> order;
	std::vector<BView*> stack{this};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		order.push_back(view);
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it)
			stack.push_back(*it);
	}
	// DetachedFromWindow() runs parents first and AllDetached() children first; fWindow is cleared
	// only after both passes.
	for (BView* view : order)
		view->DetachedFromWindow();
	for (auto it = order.rbegin(); it != order.rend(); ++it)
		(*it)->AllDetached();
	for (BView* view : order) {
		window->_ViewRemoved(view, true);
		window->RemoveHandler(view);
		view->SetNextHandler(nullptr);
		view->fWindow = nullptr;
	}
}

int32
BView::CountChildren() const
{
	return int32(fChildren.size());
}

BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fChildren.size()))
		return nullptr;
	return fChildren[size_t(index)];
}

BView*
BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	// Reads fParent directly, so siblings are found even where Parent() reports null for the
	// window's top view.
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

BView*
BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return it == siblings.begin() || it == siblings.end() ? nullptr : *(it - 1);
}

BView*
BView::Parent() const
{
	// The window's own top view is no parent that programs see.
	if (fParent != nullptr && fWindow != nullptr && fParent->fParent == nullptr
		&& fParent == fWindow->fTopView)
		return nullptr;
	// Nor is a bitmap's.
	if (fParent != nullptr && fBitmap != nullptr && fParent == fBitmap->fTopView)
		return nullptr;
	return fParent;
}

BWindow*
BView::Window() const
{
	return fWindow;
}

BView*
BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (BView* child : fChildren) {
		if (child->Name() != nullptr && strcmp(child->Name(), name) == 0)
			return child;
		// A child's whole subtree is searched before its next sibling, so a nested match can win
		// over a later direct child.
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// #pragma mark - Hooks

void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::WindowActivated(bool) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::TargetedByScrollView(BScrollView*) {}

void
BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	if (fWindow == nullptr) {
		if (location != nullptr)
			*location = BPoint(0, 0);
		if (buttons != nullptr)
			*buttons = 0;
		return;
	}
	// Either pointer may be null. With the pointer at (50, 40) in the window and the view's offset
	// at (20, 10), the result is (30, 30).
	if (location != nullptr)
		*location = fWindow->_MousePosition() - _OffsetInWindow();
	if (buttons != nullptr)
		*buttons = fWindow->_MouseButtons();
}

status_t
BView::SetEventMask(uint32 mask, uint32)
{
	fEventMask = mask;
	return B_OK;
}

uint32
BView::EventMask()
{
	// The two masks are stored apart, so setting the mouse mask leaves the lasting one intact.
	return fEventMask | fMouseEventMask;
}

status_t
BView::SetMouseEventMask(uint32 mask, uint32)
{
	if (fWindow == nullptr)
		return B_ERROR;
	fMouseEventMask = mask;
	return B_OK;
}
