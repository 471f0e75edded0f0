#include <View.h>

#include <Message.h>
#include <Window.h>

#include <Bitmap.h>
#include <private/interface/SystemPalette.h>

#include <server/TextEngine.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// Coordinates. A view's coordinate names pixels: (x, y) is the pixel whose
// top-left corner is at (x, y) in cairo's device space, so a rectangle
// that covers both of its edges spans [left, right + 1) there, and a one
// pixel line runs through the pixel centres (x + 0.5, y + 0.5). Axis-aligned
// shapes are drawn without antialiasing so that they stay crisp, as BeOS
// drew them; curves are antialiased.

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

bool
IsSolid(const pattern& p, uint8 value)
{
	for (int i = 0; i < 8; i++) {
		if (p.data[i] != value)
			return false;
	}
	return true;
}

void
SetColor(cairo_t* cr, rgb_color color, bool useAlpha)
{
	cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
		useAlpha ? color.alpha / 255.0 : 1.0);
}

double
Snap(float value)
{
	return std::floor(value + 0.5f);
}

}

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
	fState{make_color(0, 0, 0), make_color(255, 255, 255), B_OP_COPY, 1, BPoint(0, 0), *be_plain_font},
	fInLineArray(false),
	fEventMask(0),
	fMouseEventMask(0)
{
}

BView::~BView()
{
	// A view deleted while still in a tree leaves it first, so that no
	// parent or window keeps a pointer to it.
	if (fParent != nullptr)
		RemoveSelf();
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
	parent->_InvalidateInParent(frame);
	return true;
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

// #pragma mark - Geometry

BRect
BView::Bounds() const
{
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
	fFrame = frame;

	if (dw != 0 || dh != 0) {
		for (BView* child : fChildren)
			child->_ParentResized(dw, dh);
	}
	if (fParent != nullptr) {
		fParent->_InvalidateInParent(old);
		fParent->_InvalidateInParent(frame);
	}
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
	uint32 mode = fResizingMode;
	uint32 top = (mode >> 12) & 0xf;
	uint32 left = (mode >> 8) & 0xf;
	uint32 bottom = (mode >> 4) & 0xf;
	uint32 right = mode & 0xf;
	BRect frame = fFrame;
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
	inWindow = inWindow & _VisibleInWindow();
	if (inWindow.IsValid())
		fWindow->_ViewInvalidated(inWindow);
}

void
BView::Invalidate()
{
	Invalidate(Bounds());
}

// #pragma mark - Drawing state

void BView::SetHighColor(rgb_color color) { fState.highColor = color; }
void BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetHighColor(make_color(r, g, b, a)); }
rgb_color BView::HighColor() const { return fState.highColor; }
void BView::SetLowColor(rgb_color color) { fState.lowColor = color; }
void BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a) { SetLowColor(make_color(r, g, b, a)); }
rgb_color BView::LowColor() const { return fState.lowColor; }
void BView::SetDrawingMode(drawing_mode mode) { fState.drawingMode = mode; }
drawing_mode BView::DrawingMode() const { return fState.drawingMode; }
void BView::SetBlendingMode(source_alpha, alpha_function) {}
void BView::SetPenSize(float size) { fState.penSize = size < 0 ? 0 : size; }
float BView::PenSize() const { return fState.penSize; }
void BView::MovePenTo(BPoint point) { fState.penLocation = point; }
void BView::MovePenTo(float x, float y) { fState.penLocation = BPoint(x, y); }
void BView::MovePenBy(float x, float y) { fState.penLocation += BPoint(x, y); }
BPoint BView::PenLocation() const { return fState.penLocation; }

void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& mine = fState.font;
	if (mask == B_FONT_ALL) {
		mine = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		mine.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		mine.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		mine.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		mine.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		mine.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		mine.SetEncoding(font->Encoding());
	if (mask & B_FONT_FACE)
		mine.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		mine.SetFlags(font->Flags());
}

void
BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState.font;
}

void
BView::SetFontSize(float size)
{
	fState.font.SetSize(size);
}

void
BView::PushState()
{
	fStateStack.push_back(fState);
}

void
BView::PopState()
{
	if (fStateStack.empty())
		return;
	fState = fStateStack.back();
	fStateStack.pop_back();
}

float
BView::StringWidth(const char* string) const
{
	return fState.font.StringWidth(string);
}

float
BView::StringWidth(const char* string, int32 length) const
{
	return fState.font.StringWidth(string, length);
}

void
BView::GetFontHeight(font_height* height) const
{
	fState.font.GetHeight(height);
}

// #pragma mark - Drawing

// Prepares the window's context for one drawing call of this view: the
// view's coordinates, clipped to what of it can be seen. Pairs with
// cairo_restore(). False when the view cannot draw now.
bool
BView::_BeginDrawing()
{
	if (fWindow == nullptr || IsHidden())
		return false;
	cairo_t* cr = fWindow->_Context();
	if (cr == nullptr)
		return false;
	BRect visible = _VisibleInWindow();
	if (!visible.IsValid())
		return false;
	cairo_save(cr);
	cairo_rectangle(cr, visible.left, visible.top, visible.Width() + 1, visible.Height() + 1);
	cairo_clip(cr);
	BPoint offset = _OffsetInWindow();
	cairo_translate(cr, offset.x, offset.y);
	fWindow->_ViewDrew();
	return true;
}

void
BView::_SetSource(::pattern p)
{
	cairo_t* cr = fWindow->_Context();
	drawing_mode mode = fState.drawingMode;
	rgb_color high = fState.highColor;
	rgb_color low = fState.lowColor;
	if (mode == B_OP_ERASE)
		high = low;
	bool alpha = mode == B_OP_ALPHA;

	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	if (mode == B_OP_INVERT) {
		cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
		cairo_set_source_rgb(cr, 1, 1, 1);
		return;
	}
	if (IsSolid(p, 0xff)) {
		SetColor(cr, high, alpha);
		return;
	}
	if (IsSolid(p, 0x00)) {
		if (mode == B_OP_OVER)
			cairo_set_source_rgba(cr, 0, 0, 0, 0);
		else
			SetColor(cr, low, alpha);
		return;
	}

	// A mixed pattern: an 8×8 tile, repeated from the window's origin.
	cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	cairo_surface_flush(tile);
	uint8* data = cairo_image_surface_get_data(tile);
	int stride = cairo_image_surface_get_stride(tile);
	auto premultiplied = [alpha](rgb_color c) -> uint32 {
		uint32 a = alpha ? c.alpha : 255;
		return (a << 24) | ((c.red * a / 255) << 16) | ((c.green * a / 255) << 8) | (c.blue * a / 255);
	};
	uint32 highPixel = premultiplied(high);
	uint32 lowPixel = mode == B_OP_OVER ? 0 : premultiplied(low);
	for (int y = 0; y < 8; y++) {
		uint32* row = reinterpret_cast<uint32*>(data + y * stride);
		for (int x = 0; x < 8; x++)
			row[x] = (p.data[y] & (0x80 >> x)) != 0 ? highPixel : lowPixel;
	}
	cairo_surface_mark_dirty(tile);
	cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
	cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	cairo_matrix_t matrix;
	cairo_get_matrix(cr, &matrix);
	cairo_matrix_t toWindow;
	cairo_matrix_init_translate(&toWindow, matrix.x0, matrix.y0);
	cairo_pattern_set_matrix(source, &toWindow);
	cairo_set_source(cr, source);
	cairo_pattern_destroy(source);
	cairo_surface_destroy(tile);
}

void
BView::StrokeLine(BPoint toPoint, ::pattern p)
{
	StrokeLine(fState.penLocation, toPoint, p);
}

void
BView::StrokeLine(BPoint start, BPoint end, ::pattern p)
{
	fState.penLocation = end;
	if (!_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	float pen = std::max(fState.penSize, 1.0f);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	if (start.x == end.x || start.y == end.y) {
		// Axis-aligned: exactly the pixels from one end to the other.
		double left = std::min(start.x, end.x), right = std::max(start.x, end.x);
		double top = std::min(start.y, end.y), bottom = std::max(start.y, end.y);
		double grow = (pen - 1) / 2;
		if (start.y == end.y)
			cairo_rectangle(cr, left, top - grow, right - left + 1, pen);
		else
			cairo_rectangle(cr, left - grow, top, pen, bottom - top + 1);
		cairo_fill(cr);
	} else {
		cairo_set_line_width(cr, pen);
		cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
		cairo_move_to(cr, start.x + 0.5, start.y + 0.5);
		cairo_line_to(cr, end.x + 0.5, end.y + 0.5);
		cairo_stroke(cr);
	}
	cairo_restore(cr);
}

void
BView::StrokeRect(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	double pen = std::max(fState.penSize, 1.0f);
	double width = rect.Width() + 1, height = rect.Height() + 1;
	if (pen * 2 >= width || pen * 2 >= height) {
		cairo_rectangle(cr, rect.left, rect.top, width, height);
	} else {
		cairo_rectangle(cr, rect.left, rect.top, width, pen);
		cairo_rectangle(cr, rect.left, rect.bottom + 1 - pen, width, pen);
		cairo_rectangle(cr, rect.left, rect.top + pen, pen, height - 2 * pen);
		cairo_rectangle(cr, rect.right + 1 - pen, rect.top + pen, pen, height - 2 * pen);
	}
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::FillRect(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	cairo_rectangle(cr, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
	cairo_fill(cr);
	cairo_restore(cr);
}

namespace {

void
RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry)
{
	rx = std::min(rx, (right - left) / 2);
	ry = std::min(ry, (bottom - top) / 2);
	if (rx <= 0 || ry <= 0) {
		cairo_rectangle(cr, left, top, right - left, bottom - top);
		return;
	}
	cairo_new_sub_path(cr);
	auto corner = [cr](double cx, double cy, double rx, double ry, double from, double to) {
		cairo_save(cr);
		cairo_translate(cr, cx, cy);
		cairo_scale(cr, rx, ry);
		cairo_arc(cr, 0, 0, 1, from, to);
		cairo_restore(cr);
	};
	corner(right - rx, top + ry, rx, ry, -M_PI / 2, 0);
	corner(right - rx, bottom - ry, rx, ry, 0, M_PI / 2);
	corner(left + rx, bottom - ry, rx, ry, M_PI / 2, M_PI);
	corner(left + rx, top + ry, rx, ry, M_PI, 3 * M_PI / 2);
	cairo_close_path(cr);
}

void
EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
	if (rx <= 0 || ry <= 0)
		return;
	cairo_new_sub_path(cr);
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, rx, ry);
	cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(cr);
}

void
ArcPath(cairo_t* cr, double cx, double cy, double rx, double ry, float start, float arc)
{
	if (rx <= 0 || ry <= 0)
		return;
	// BeOS measures angles in degrees, counter-clockwise from three
	// o'clock; cairo's y axis points down, so its angles run clockwise.
	double from = -start * M_PI / 180;
	double to = -(start + arc) * M_PI / 180;
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, rx, ry);
	if (arc >= 0)
		cairo_arc_negative(cr, 0, 0, 1, from, to);
	else
		cairo_arc(cr, 0, 0, 1, from, to);
	cairo_restore(cr);
}

}

void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	double inset = pen / 2;
	RoundRectPath(cr, rect.left + inset, rect.top + inset, rect.right + 1 - inset,
		rect.bottom + 1 - inset, xRadius, yRadius);
	cairo_set_line_width(cr, pen);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	RoundRectPath(cr, rect.left, rect.top, rect.right + 1, rect.bottom + 1, xRadius, yRadius);
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void
BView::StrokeEllipse(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	EllipsePath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1 - pen) / 2.0, (rect.Height() + 1 - pen) / 2.0);
	cairo_set_line_width(cr, pen);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}

void
BView::FillEllipse(BRect rect, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	EllipsePath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1) / 2.0, (rect.Height() + 1) / 2.0);
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	double pen = std::max(fState.penSize, 1.0f);
	ArcPath(cr, (rect.left + rect.right + 1) / 2.0, (rect.top + rect.bottom + 1) / 2.0,
		(rect.Width() + 1 - pen) / 2.0, (rect.Height() + 1 - pen) / 2.0, startAngle, arcAngle);
	cairo_set_line_width(cr, pen);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	if (!rect.IsValid() || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	double cx = (rect.left + rect.right + 1) / 2.0, cy = (rect.top + rect.bottom + 1) / 2.0;
	cairo_move_to(cr, cx, cy);
	ArcPath(cr, cx, cy, (rect.Width() + 1) / 2.0, (rect.Height() + 1) / 2.0, startAngle, arcAngle);
	cairo_close_path(cr);
	cairo_fill(cr);
	cairo_restore(cr);
}

void
BView::StrokeTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p)
{
	if (!_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	cairo_set_line_width(cr, std::max(fState.penSize, 1.0f));
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_move_to(cr, pt1.x + 0.5, pt1.y + 0.5);
	cairo_line_to(cr, pt2.x + 0.5, pt2.y + 0.5);
	cairo_line_to(cr, pt3.x + 0.5, pt3.y + 0.5);
	cairo_close_path(cr);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::FillTriangle(BPoint pt1, BPoint pt2, BPoint pt3, ::pattern p)
{
	if (!_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	_SetSource(p);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	// The edges belong to the triangle, as a rectangle's do: fill it and
	// stroke its outline through the pixel centres.
	cairo_move_to(cr, pt1.x + 0.5, pt1.y + 0.5);
	cairo_line_to(cr, pt2.x + 0.5, pt2.y + 0.5);
	cairo_line_to(cr, pt3.x + 0.5, pt3.y + 0.5);
	cairo_close_path(cr);
	cairo_set_line_width(cr, 1);
	cairo_fill_preserve(cr);
	cairo_stroke(cr);
	cairo_restore(cr);
}

void
BView::BeginLineArray(int32 count)
{
	fLineArray.clear();
	fLineArray.reserve(size_t(std::max<int32>(count, 0)));
	fInLineArray = true;
}

void
BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (!fInLineArray)
		return;
	fLineArray.push_back(Line{start, end, color});
}

void
BView::EndLineArray()
{
	if (!fInLineArray)
		return;
	fInLineArray = false;
	rgb_color high = fState.highColor;
	BPoint pen = fState.penLocation;
	std::vector<Line> lines;
	lines.swap(fLineArray);
	for (const Line& line : lines) {
		fState.highColor = line.color;
		StrokeLine(line.start, line.end);
	}
	fState.highColor = high;
	fState.penLocation = pen;
}

void
BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, fState.penLocation, delta);
}

void
BView::DrawString(const char* string, BPoint location, escapement_delta*)
{
	if (string == nullptr)
		return;
	_DrawText(string, int32(strlen(string)), location);
}

void
BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fState.penLocation, delta);
}

void
BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta*)
{
	if (string == nullptr || length <= 0)
		return;
	int32 end = 0;
	while (end < length && string[end] != 0)
		end++;
	_DrawText(string, end, location);
}

void
BView::DrawChar(char c)
{
	DrawString(&c, 1);
}

void
BView::DrawChar(char c, BPoint location)
{
	DrawString(&c, 1, location);
}

void
BView::_DrawText(const char* string, int32 length, BPoint location)
{
	float advance = fState.font.StringWidth(string, length);
	fState.penLocation = BPoint(location.x + advance, location.y);
	if (length == 0 || !_BeginDrawing())
		return;
	cairo_t* cr = fWindow->_Context();
	rgb_color color = fState.highColor;
	if (fState.drawingMode == B_OP_ERASE)
		color = fState.lowColor;
	if (fState.drawingMode != B_OP_ALPHA)
		color.alpha = 255;
	// The glyphs rest on the pixel row of the baseline: in cairo's terms
	// the baseline is that row's bottom edge. Whole pixels keep the hinted
	// glyphs crisp.
	server::text::Draw(cr, fState.font, string, length, Snap(location.x), Snap(location.y) + 1, color);
	cairo_restore(cr);
}

// #pragma mark - Bitmaps

void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState.penLocation);
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destRect)
{
	DrawBitmap(bitmap, destRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	_DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect destRect)
{
	if (bitmap == nullptr)
		return;
	_DrawBitmap(bitmap, bitmap->Bounds(), destRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
	if (bitmap == nullptr)
		return;
	_DrawBitmap(bitmap, srcRect, destRect);
}

void
BView::_DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst)
{
	if (!src.IsValid() || !dst.IsValid() || bitmap->Bits() == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	if (width <= 0 || height <= 0)
		return;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 bytesPerRow = bitmap->BytesPerRow();
	color_space space = bitmap->ColorSpace();
	bool over = fState.drawingMode == B_OP_OVER || fState.drawingMode == B_OP_ALPHA;
	bool blend = fState.drawingMode == B_OP_ALPHA;

	// Converted to cairo's premultiplied ARGB; transparent pixels drawn in
	// B_OP_COPY show the view's low colour, as BeOS drew them.
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_surface_flush(image);
	uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	rgb_color low = fState.lowColor;
	uint32 lowPixel = 0xff000000u | (uint32(low.red) << 16) | (uint32(low.green) << 8) | low.blue;
	uint32 clear = over ? 0 : lowPixel;
	auto pixel = [](uint32 r, uint32 g, uint32 b, uint32 a) {
		return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
	};
	const rgb_color* palette = system_palette();
	for (int32 y = 0; y < height; y++) {
		const uint8* in = bits + size_t(y) * bytesPerRow;
		uint32* out = reinterpret_cast<uint32*>(data + y * stride);
		for (int32 x = 0; x < width; x++) {
			uint32 value = clear;
			switch (space) {
				case B_RGB32: {
					const uint8* p = in + x * 4;
					bool transparent = p[2] == B_TRANSPARENT_COLOR.red
						&& p[1] == B_TRANSPARENT_COLOR.green && p[0] == B_TRANSPARENT_COLOR.blue;
					if (!transparent)
						value = pixel(p[2], p[1], p[0], 255);
					break;
				}
				case B_RGBA32: {
					const uint8* p = in + x * 4;
					uint32 a = blend ? p[3] : (p[3] == 0 ? 0 : 255);
					if (a != 0)
						value = pixel(p[2], p[1], p[0], a);
					break;
				}
				case B_RGB24: {
					const uint8* p = in + x * 3;
					value = pixel(p[2], p[1], p[0], 255);
					break;
				}
				case B_GRAY8:
					value = pixel(in[x], in[x], in[x], 255);
					break;
				case B_CMAP8: {
					uint8 index = in[x];
					if (index != B_TRANSPARENT_MAGIC_CMAP8) {
						rgb_color c = palette[index];
						value = pixel(c.red, c.green, c.blue, 255);
					}
					break;
				}
				default:
					break;
			}
			out[x] = value;
		}
	}
	cairo_surface_mark_dirty(image);

	if (!_BeginDrawing()) {
		cairo_surface_destroy(image);
		return;
	}
	cairo_t* cr = fWindow->_Context();
	cairo_rectangle(cr, dst.left, dst.top, dst.Width() + 1, dst.Height() + 1);
	cairo_clip(cr);
	double scaleX = (dst.Width() + 1) / (src.Width() + 1);
	double scaleY = (dst.Height() + 1) / (src.Height() + 1);
	cairo_translate(cr, dst.left, dst.top);
	cairo_scale(cr, scaleX, scaleY);
	cairo_set_source_surface(cr, image, -(src.left - bounds.left), -(src.top - bounds.top));
	cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	cairo_paint(cr);
	cairo_restore(cr);
	cairo_surface_destroy(image);
}

// #pragma mark - Focus marks, flushing

void
BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->Flush();
}

void
BView::Sync() const
{
	if (fWindow != nullptr)
		fWindow->Sync();
}
