/*
 * Positions X11 windows by their content rather than by their frame. Two of the functions move a
 * window, the first also writing its size hints; ReachableTop moves nothing and only works out a
 * y, which takes effect once it is passed to one of them. It reads window manager properties from
 * the X server and may block briefly for an answer. No state is kept between calls.
 */
#include <server/sdl/WindowPlacement.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace server {

namespace {

// No frame is this high; a window lower than that needs no measuring.
constexpr int kTallestFrame = 100;

bool
HasManager(Display* display)
{
	Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	// Success alone proves nothing: a missing property also returns it, with no items, so the
	// count decides.
	bool has = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
		XA_WINDOW, &type, &format, &count, &after, &data) == Success && data != nullptr
		&& count == 1;
	if (data != nullptr)
		XFree(data);
	return has;
}

// The frame's top height from _NET_FRAME_EXTENTS; -1 while not set.
int
FrameTop(Display* display, ::Window window)
{
	Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	int top = -1;
	// Xlib hands format 32 data over as an array of C longs, even where long is 64 bits. The order
	// is left, right, top, bottom, hence index 2.
	if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
			&count, &after, &data) == Success && data != nullptr && format == 32 && count == 4)
		top = int(reinterpret_cast<const long*>(data)[2]);
	if (data != nullptr)
		XFree(data);
	return top;
}

}  // namespace

void
PlaceNewWindow(Display* display, ::Window window, int x, int y)
{
	XSizeHints* hints = XAllocSizeHints();
	if (hints == nullptr)
		return;
	long supplied = 0;
	XGetWMNormalHints(display, window, hints, &supplied);
	// The flags are added to those just read, so size limits already set survive the write.
	hints->flags |= PWinGravity | USPosition | PPosition;
	hints->win_gravity = StaticGravity;
	hints->x = x;
	hints->y = y;
	XSetWMNormalHints(display, window, hints);
	XFree(hints);
	XMoveWindow(display, window, x, y);
}

void
MoveWindowContent(Display* display, ::Window window, int x, int y)
{
	XMoveWindow(display, window, x, y);
	XFlush(display);
}

int
ReachableTop(Display* display, ::Window window, int y)
{
	// The cheap test comes first and spares the round trips to the server.
	if (y >= kTallestFrame || !HasManager(display))
		return y;
	int top = FrameTop(display, window);
	if (top < 0) {
		// EWMH's request for the frame a window would get: managers that
		// know it answer at once, the others never; a short wait serves
		// both.
		XEvent request = {};
		request.xclient.type = ClientMessage;
		request.xclient.window = window;
		request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
		request.xclient.format = 32;
		XSendEvent(display, DefaultRootWindow(display), False,
			SubstructureRedirectMask | SubstructureNotifyMask, &request);
		XFlush(display);
		auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
		while ((top = FrameTop(display, window)) < 0
			&& std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	// With a 24 pixel top, y = 10 becomes 24, putting the frame's edge at 0; y = 40 stays.
	return top > y ? top : y;
}

}
