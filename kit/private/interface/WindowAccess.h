#pragma once

// Kit-internal: what the robot reads of a window that programs never see,
// the display server's handle of it and the last frame it handed over.

#include <Window.h>

namespace BPrivate {

class WindowAccess {
public:
	static server::WindowPort* ServerWindow(const BWindow* window) { return window->_ServerWindow(); }
	// Lock holder.
	static uint64 LastFrameSerial(const BWindow* window) { return window->_LastFrameSerial(); }
};

}  // namespace BPrivate
