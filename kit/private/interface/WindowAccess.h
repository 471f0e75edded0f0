#pragma once

// Kit-internal: what the robot reads of a window that programs never see,
// the display server's handle of it and the last frame it handed over.

#include <Window.h>

#include <functional>

namespace BPrivate {

class WindowAccess {
public:
	static server::WindowPort* ServerWindow(const BWindow* window) { return window->_ServerWindow(); }
	// Lock holder.
	static uint64 LastFrameSerial(const BWindow* window) { return window->_LastFrameSerial(); }
	// Runs use() if the window exists, and says whether it ran. Every
	// window is listed from the moment it has its server window to the
	// start of its destructor, and use() runs under the list's lock, so it
	// may read what the window owns even when the window is about to go (a
	// test may still point at a menu that closed on its last key). use()
	// must not take a looper's lock or make a window.
	static bool WithLiveWindow(const BWindow* window, const std::function<void()>& use);
};

}  // namespace BPrivate
