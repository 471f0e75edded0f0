#include <server/sdl/XEventTap.h>

// Xlib's hook for extensions, kept to this file: its header defines much.
#include <X11/Xlibint.h>

namespace server {

namespace {

constexpr int kEventTypes = 128;

// Set once per type, on the thread that owns the display, before the hook
// can be called for it.
Bool (*sConvert[kEventTypes])(Display*, XEvent*, xEvent*);
EventTaker sTakers[kEventTypes];

Bool
Tap(Display* display, XEvent* event, xEvent* wire)
{
	// Events sent by another client (XSendEvent) have the high bit set.
	int type = wire->u.u.type & 0x7f;
	if (!sConvert[type](display, event, wire))
		return False;
	return sTakers[type](*event) ? False : True;
}

}	// namespace

void
TapEvents(Display* display, int type, EventTaker taker)
{
	if (type < 0 || type >= kEventTypes || sTakers[type] != nullptr)
		return;
	sTakers[type] = taker;
	sConvert[type] = XESetWireToEvent(display, type, Tap);
}

}
