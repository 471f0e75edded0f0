#pragma once

// The sdl backend: real windows on the desktop through SDL2.
//
// One thread, started by Open(), owns every SDL call: it initialises the
// video subsystem, creates, shows, moves and destroys the native windows,
// copies frames to their window surfaces (SDL_GetWindowSurface and
// SDL_UpdateWindowSurface: software, X11 shared memory; no SDL_Renderer,
// which would load the GL stack), and turns the desktop's events into the
// server's InputEvents. Other threads never call SDL: they queue commands
// for the SDL thread and wake it with an SDL user event (SDL_PushEvent is
// safe from any thread). Window decorations are the desktop's.
//
// Keyboard focus on X11: with no window manager (a bare X server, Xvfb)
// nothing but the program moves the input focus. SDL gives it to each
// window it shows, so that it falls back to no window at all when that one
// goes; and a click focuses nothing. So a window that goes with the focus
// hands it back to the window it took it from (a closed menu to the window
// it was opened from), and a click gives its window the focus. Under a
// window manager that only repeats what the manager does.

#include <server/DisplayServer.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct _XDisplay;

namespace server {

class SdlServer : public DisplayServer {
public:
	// Starts the SDL thread and waits until it has opened the display; on
	// failure returns null with the reason in *error (in Italian).
	static SdlServer* Open(std::string* error);

	const char* Name() const override { return "sdl"; }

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
	// What the SDL thread keeps of a window.
	struct Native {
		SDL_Window* window = nullptr;
		uint64 shown = 0; // serial of the frame on the screen
		bool visible = false;
		uint64 shownOrder = 0;
		unsigned long xWindow = 0; // on X11
		bool menu = false;
		// The window that had the keyboard when this one was shown, and
		// gets it back when this one goes.
		int32 focusFrom = 0;
	};

	SdlServer();

	void _Post(std::function<void()> command);
	// Runs the command on the SDL thread and waits for it.
	void _Call(std::function<void()> command);
	void _Run();
	bool _Init(std::string* error);
	void _RunCommands();
	void _HandleEvent(const SDL_Event& event);
	void _Blit(int32 id, Native& native, bool force);
	int32 _IdOf(uint32 sdlWindowId) const;
	int32 _KeyWindow(uint32 sdlWindowId) const;
	void _KeepModalInFront(int32 focused);
	int32 _FocusOwner() const;
	void _Focus(int32 id);
	void _HandFocusOn(int32 leaving);

	std::thread fThread;
	std::mutex fQueueLock;
	std::deque<std::function<void()>> fQueue;
	uint32 fWakeEvent;

	// Only the SDL thread touches these.
	std::map<int32, Native> fNatives;
	std::vector<std::string> fDropPaths;
	int32 fDropWindow;
	uint32 fButtons;
	uint64 fShownCounter;
	_XDisplay* fXDisplay; // null unless SDL runs on X11
};

}
