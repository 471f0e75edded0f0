#pragma once

// Takes events of an X connection out of Xlib's queue as they are read,
// before any reader of the queue (SDL) sees them: for a part of the
// protocol that the kit handles itself where SDL would handle it too
// (XdndTarget.h). Done through Xlib's wire-to-event hook, which is called
// on the thread that reads the connection, with Xlib's lock held: the
// taker must only copy the event, never call Xlib.

#include <X11/Xlib.h>

namespace server {

// Whether the event is taken (and so never queued).
using EventTaker = bool (*)(const XEvent& event);

// From now on, events of that core type read from the display go to the
// taker first. One taker per display and type.
void TapEvents(Display* display, int type, EventTaker taker);

}
