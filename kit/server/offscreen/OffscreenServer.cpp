/*
 * Plays the desktop for windows in memory, doing its work on the caller's thread before the call
 * returns. Showing, hiding, activating and destroying windows reorder fStack, and _SetActive()
 * turns the result into focus events sent through DeliverInput(). The class's own fLock guards the
 * stack, the active id and the clipboard; it is separate from the base class's private lock and is
 * released before calls into the base.
 */
#include <server/offscreen/OffscreenServer.h>

#include <server/DisplayScale.h>

#include <algorithm>
#include <cstdlib>

namespace server {

OffscreenServer::OffscreenServer()
	:
	fActive(0)
{
	SetScreenFrame(BRect(0, 0, 1279, 1023));
	// Pictures at another scale are asked for by name alone: a desktop's
	// GDK_SCALE must not change what the tests draw.
	SetScale(DisplayScaleFrom(getenv("PENDREL_SCALE"), nullptr, nullptr));
}

void
OffscreenServer::SetClipboardText(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	fClipboard = text;
}

std::string
OffscreenServer::ClipboardText()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fClipboard;
}

void
OffscreenServer::BackendCreate(int32, const WindowSpec&)
{
}

void
OffscreenServer::BackendDestroy(int32 id)
{
	int32 next = 0;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		if (fActive != id)
			return;
		// Cleared first, so _SetActive() sends no kDeactivated to the window that is gone.
		fActive = 0;
		if (!fStack.empty())
			next = fStack.back();
	}
	if (next != 0)
		_SetActive(next);
}

void
OffscreenServer::BackendShow(int32 id, bool show)
{
	if (show) {
		{
			std::lock_guard<std::mutex> lock(fLock);
			// Removed before it is added, so a window stands in the stack once, at the front.
			fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
			fStack.push_back(id);
		}
		_SetActive(id);
		return;
	}

	int32 next = 0;
	bool wasActive;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		wasActive = fActive == id;
		// Unlike in BackendDestroy(), fActive is left as it is: the hidden window still exists,
		// and _SetActive() must tell it that it lost the focus.
		if (wasActive && !fStack.empty())
			next = fStack.back();
	}
	if (wasActive) {
		if (next != 0)
			_SetActive(next);
		else
			_SetActive(0);
	}
}

void
OffscreenServer::BackendMove(int32, BPoint)
{
}

void
OffscreenServer::BackendResize(int32, int32, int32)
{
}

void
OffscreenServer::BackendSetTitle(int32, const std::string&)
{
}

void
OffscreenServer::BackendSetStyle(int32, const WindowSpec&)
{
}

void
OffscreenServer::BackendActivate(int32 id)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		// A window that is not shown is not in the stack and cannot be activated.
		if (std::find(fStack.begin(), fStack.end(), id) == fStack.end())
			return;
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		fStack.push_back(id);
	}
	_SetActive(id);
}

void
OffscreenServer::BackendPresent(int32 id)
{
	// The frame is in the store already; offscreen, that is the screen.
	MarkPresented(id, FrameSerial(id));
}

// An id of 0 leaves no window active. The change is made under fLock, and repeating the active id
// sends nothing. The events follow with the lock released, the old window's kDeactivated before
// the new one's kActivated.
void
OffscreenServer::_SetActive(int32 id)
{
	int32 previous;
	{
		std::lock_guard<std::mutex> lock(fLock);
		previous = fActive;
		if (previous == id)
			return;
		fActive = id;
	}
	if (previous != 0) {
		InputEvent event;
		event.kind = InputEvent::kDeactivated;
		DeliverInput(previous, event);
	}
	if (id != 0) {
		InputEvent event;
		event.kind = InputEvent::kActivated;
		DeliverInput(id, event);
	}
}

}
