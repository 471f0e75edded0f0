#pragma once

// Where the main windows of the program's other instances stand, so that a
// new instance opens clear of them: each instance keeps its window's frame
// in a small file of its own (named by its process) in the user's runtime
// folder ($XDG_RUNTIME_DIR/pendrel/finestre, or the state folder), written
// when the window is made, moved or resized, and removed when it goes.
// Files of processes that have ended are not counted, and are removed.

#include <Rect.h>

#include <vector>

// The frames of the other instances' main windows.
std::vector<BRect> other_instances_frames();
// Keeps this instance's frame, or forgets it (an invalid rect).
void keep_instance_frame(BRect frame);

// Where a window made at frame is to open: there when no other instance's
// window stands at that place, else moved by (20, 20) as often as needed
// to stand clear; always whole on the screen given.
BRect clear_place(BRect frame, const std::vector<BRect>& others, BRect screen);
