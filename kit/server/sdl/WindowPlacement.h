#pragma once

// Where a window goes on an X desktop, as R5 placed it: the frame a
// program asks for is its content's rectangle on the screen, and the
// window manager's decorations go around it. X's default (NorthWest
// gravity) puts the decorations' corner where the program asks, and so
// the content a title bar's height lower; StaticGravity in the size hints
// (ICCCM 4.1.2.3) tells every manager to keep the content where it is and
// build the frame outside it. A window asked for so high that its title
// bar would leave the screen comes down just enough to keep it reachable.
// On the SDL thread only; positions in device pixels.

#include <X11/Xlib.h>

namespace server {

// Before the window first maps: gravity and position into its size hints
// (what SDL put there is kept), the window moved to (x, y).
void PlaceNewWindow(Display* display, ::Window window, int x, int y);
// Moves the content to (x, y), which a managed window asks its manager.
void MoveWindowContent(Display* display, ::Window window, int x, int y);
// The y at which the window's title bar stays on the screen: y itself,
// or lower when the manager's frame would reach above the screen's top.
// Asks the manager for the frame's size when the window has none yet.
int ReachableTop(Display* display, ::Window window, int y);

}
