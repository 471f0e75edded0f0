#pragma once

// The offscreen backend: windows that exist only in memory. Frames are
// kept (and count as presented) the moment a window hands them over, input
// comes only from the robot, and the clipboard is a string of this
// process. Focus follows what a desktop would do: the window shown last is
// the active one, a click activates the window clicked, and hiding the
// active window activates the visible window shown most recently before
// it.

#include <server/DisplayServer.h>

#include <mutex>
#include <string>
#include <vector>

namespace server {

class OffscreenServer : public DisplayServer {
public:
	OffscreenServer();

	const char* Name() const override { return "offscreen"; }

	void SetClipboardText(const std::string& text) override;
	std::string ClipboardText() override;

protected:
	void BackendCreate(int32 id, const WindowSpec& spec) override;
	void BackendDestroy(int32 id) override;
	void BackendShow(int32 id, bool show) override;
	void BackendMove(int32 id, BPoint leftTop) override;
	void BackendResize(int32 id, int32 width, int32 height) override;
	void BackendSetTitle(int32 id, const std::string& title) override;
	void BackendSetStyle(int32 id, const WindowSpec& spec) override;
	void BackendActivate(int32 id) override;
	void BackendPresent(int32 id) override;

private:
	void _SetActive(int32 id);

	std::mutex fLock;
	std::string fClipboard;
	std::vector<int32> fStack; // visible windows, the front last
	int32 fActive;
};

}
