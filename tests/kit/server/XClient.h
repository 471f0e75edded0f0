#pragma once

// Talking to an X display from a test as a client of its own: reading
// back what the screen shows of a window, mapping a window of its own.

#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A connection of the test's own to the display, as another client.
class Client {
public:
	// On the display named (":N"), or the one DISPLAY names. A loaded X
	// server may refuse a connection for a moment: it is asked again.
	explicit Client(const char* name = nullptr)
		:
		fDisplay(nullptr)
	{
		WaitFor([&] { return (fDisplay = XOpenDisplay(name)) != nullptr; }, 5000000);
	}
	~Client()
	{
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}

	Client(const Client&) = delete;
	Client& operator=(const Client&) = delete;

	Display* X() const { return fDisplay; }

	// The pixel at (x, y) of the window, as 0xRRGGBB; the window must be
	// mapped.
	unsigned long PixelOf(Window window, int x, int y)
	{
		XImage* image = XGetImage(fDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
		if (image == nullptr)
			return ~0ul;
		unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
		XDestroyImage(image);
		return pixel;
	}

	// A small window of this client's, mapped; 0 when it does not map.
	Window MapWindow()
	{
		Window window = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 600, 500, 120,
			80, 0, 0, 0xffffff);
		XSelectInput(fDisplay, window, StructureNotifyMask);
		XMapWindow(fDisplay, window);
		XEvent event;
		bool mapped = WaitFor([&] {
			return XCheckTypedWindowEvent(fDisplay, window, MapNotify, &event) == True;
		});
		return mapped ? window : 0;
	}

private:
	Display* fDisplay;
};
