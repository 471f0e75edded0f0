#include <Window.h>

#include <View.h>
#include <private/interface/WindowPrivate.h>

#include <server/WindowPort.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Drawing. Invalidate() (from any lock holder) adds to one dirty rectangle
// and posts the update message once; the window also draws whenever its
// queue runs empty. An update erases each visible view in the dirty area
// with its view colour, calls Draw() of the views that draw, parents
// before children, into the window's cairo image, and hands the image to
// the server. Drawing a view does outside Draw() lands in the same image
// and is handed over when the queue next runs empty, or at Flush().

using namespace BPrivate::window;

namespace {

// How long Sync() waits for the server to show a frame.
constexpr bigtime_t kSyncTimeout = 2000000;

BRect
Unite(BRect a, BRect b)
{
	if (!a.IsValid())
		return b;
	if (!b.IsValid())
		return a;
	return a | b;
}

}  // namespace

void
BWindow::_EnsureSurface()
{
	// The image has the screen's pixels; views draw in points, which the
	// image's device scale turns into pixels (text is rendered at the
	// scaled size, not magnified).
	const int32 scale = server::DisplayServer::Get()->Scale();
	int32 width = std::max<int32>(int32(std::lround(fFrame.Width())) + 1, 1) * scale;
	int32 height = std::max<int32>(int32(std::lround(fFrame.Height())) + 1, 1) * scale;
	if (fSurface != nullptr && width == fSurfaceWidth && height == fSurfaceHeight)
		return;
	if (fContext != nullptr)
		cairo_destroy(fContext);
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
	fSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_surface_set_device_scale(fSurface, scale, scale);
	fContext = cairo_create(fSurface);
	fSurfaceWidth = width;
	fSurfaceHeight = height;
	// A new image starts blank: everything must be drawn again.
	cairo_set_source_rgb(fContext, 216 / 255.0, 216 / 255.0, 216 / 255.0);
	cairo_paint(fContext);
	fDirty = Unite(fDirty, Bounds());
}

cairo_t*
BWindow::_Context()
{
	// Drawing outside an update, in a window that gave its image back,
	// goes over the whole window drawn anew, not over a blank one.
	if (fSurface == nullptr && fUpdatesDisabled == 0 && !IsHidden() && fSurfaceWidth < 0) {
		fDirty = Unite(fDirty, Bounds());
		_Update();
	}
	_EnsureSurface();
	return fContext;
}

void
BWindow::_ViewInvalidated(BRect windowRect)
{
	fDirty = Unite(fDirty, windowRect);
	if (!fUpdatePosted && fThreadStarted) {
		fUpdatePosted = true;
		PostMessage(kUpdateMessage);
	}
}

void
BWindow::_ViewDrew()
{
	fFramePending = true;
}

void
BWindow::_QueueEmptied()
{
	if (fDirty.IsValid())
		_Update();
	else if (fFramePending)
		_Present();
}

// A window left alone gives its image back: the screen holds what it shows
// (the display server keeps its own copy until the window's surface on the
// desktop holds it), and most windows of a desktop sit idle for hours. The
// next change draws the whole window anew into a new image.
constexpr bigtime_t kImageKeptWhileIdle = 1000000;

bigtime_t
BWindow::_IdleDelay() const
{
	return fSurface != nullptr && !fDirty.IsValid() && !fFramePending && fLastSerial != 0
		? kImageKeptWhileIdle : -1;
}

void
BWindow::_Idle()
{
	if (_IdleDelay() < 0)
		return;
	cairo_destroy(fContext);
	cairo_surface_destroy(fSurface);
	fContext = nullptr;
	fSurface = nullptr;
	// Negative: the image was given back, rather than never made.
	fSurfaceWidth = fSurfaceHeight = -1;
}

bool
BWindow::NeedsUpdate() const
{
	return fDirty.IsValid();
}

void
BWindow::UpdateIfNeeded()
{
	if (fDirty.IsValid())
		_Update();
}

void
BWindow::DisableUpdates()
{
	fUpdatesDisabled++;
}

void
BWindow::EnableUpdates()
{
	if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0 && fDirty.IsValid()) {
		if (!fUpdatePosted && fThreadStarted) {
			fUpdatePosted = true;
			PostMessage(kUpdateMessage);
		}
	}
}

void
BWindow::_Update()
{
	if (fUpdatesDisabled > 0 || IsHidden())
		return;
	_EnsureSurface();
	BRect dirty = fDirty & Bounds();
	fDirty = BRect();
	if (!dirty.IsValid())
		return;
	cairo_save(fContext);
	cairo_rectangle(fContext, dirty.left, dirty.top, dirty.Width() + 1, dirty.Height() + 1);
	cairo_clip(fContext);
	fUpdateRect = dirty;
	_DrawView(fTopView, dirty);
	fUpdateRect = BRect();
	cairo_restore(fContext);
	_Present();
}

void
BWindow::_DrawView(BView* view, BRect dirty)
{
	if (view->fHiddenLevel > 0)
		return;
	BRect visible = view->_VisibleInWindow() & dirty;
	if (!visible.IsValid())
		return;
	if (view->fViewColor != B_TRANSPARENT_COLOR) {
		rgb_color color = view->fViewColor;
		cairo_save(fContext);
		cairo_set_antialias(fContext, CAIRO_ANTIALIAS_NONE);
		cairo_set_operator(fContext, CAIRO_OPERATOR_SOURCE);
		cairo_set_source_rgb(fContext, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
		cairo_rectangle(fContext, visible.left, visible.top, visible.Width() + 1, visible.Height() + 1);
		cairo_fill(fContext);
		cairo_restore(fContext);
	}
	BRect local = visible;
	local.OffsetBy(-view->_OffsetInWindow());
	if ((view->fFlags & B_WILL_DRAW) != 0)
		view->Draw(local);
	// Draw() may have removed children; walk a copy.
	std::vector<BView*> children = view->fChildren;
	for (BView* child : children) {
		if (std::find(view->fChildren.begin(), view->fChildren.end(), child) != view->fChildren.end())
			_DrawView(child, dirty);
	}
	if ((view->fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN))
		view->DrawAfterChildren(local);
}

void
BWindow::_Present()
{
	fFramePending = false;
	// A window larger than cairo can make an image for (or than memory
	// holds) has an image in the error state, without pixels: it keeps
	// taking input and shows nothing until it is made smaller.
	if (fSurface == nullptr || IsHidden() || cairo_surface_status(fSurface) != CAIRO_STATUS_SUCCESS)
		return;
	cairo_surface_flush(fSurface);
	uint64 serial = fServerWindow->Present(cairo_image_surface_get_data(fSurface), fSurfaceWidth,
		fSurfaceHeight, cairo_image_surface_get_stride(fSurface));
	if (serial != 0)
		fLastSerial = serial;
}

void
BWindow::Flush() const
{
	BWindow* self = const_cast<BWindow*>(this);
	if (self->fDirty.IsValid() && self->IsLocked())
		self->_Update();
	else if (self->fFramePending)
		self->_Present();
}

void
BWindow::Sync() const
{
	Flush();
	if (fLastSerial != 0)
		fServerWindow->WaitPresented(fLastSerial, kSyncTimeout);
}
