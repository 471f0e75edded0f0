#pragma once

// The sdl backend: real windows on the desktop through SDL2.
//
// One thread, started by Open(), owns every SDL call: it initialises the
// video subsystem, creates, shows, moves and destroys the native windows,
// copies frames to their window surfaces (SDL_GetWindowSurface and
// SDL_UpdateWindowSurface: software, X11 shared memory; no SDL_Renderer,
// which would load the GL stack), and turns the desktop's events into the
// server's InputEvents. Other threads never call SDL: they queue commands
// for the SDL thread and wake it. On X11 they wake it through a descriptor
// of the server's own, which the thread waits on beside the X connection,
// so that no other thread ever touches X (SDL's own wake-up, SDL_PushEvent
// into SDL_WaitEventTimeout, sends an X event from the pushing thread);
// elsewhere (Wayland) with an SDL user event. Window decorations are the
// desktop's. A window's native window is made when it first shows, as it
// is then: windows that never show cost the display nothing. Once a frame
// is in its window's surface the server lets its own copy go: the surface
// shows it again when the desktop asks (an expose, a show), and a window
// resized shows nothing new until it has drawn itself at its new size.
//
// Files dropped from other programs: on X11 the kit is the target of the
// drag-and-drop protocol itself (XdndTarget.h), as SDL's own target loses
// large drops; elsewhere SDL's drop events bring them.
//
// When the X connection breaks (the X server ended, or a tool such as
// xdotool windowkill closed it), Xlib's I/O error handler runs on the SDL
// thread, inside whatever SDL call met the break. Xlib would end the
// process there, and neither SDL nor Xlib can be called safely on that
// connection again (XNextEvent crashes on it), so the thread never goes
// back: it drops what is queued, reports the loss to the server
// (DisplayServer::NoteDisplayLost), and sleeps for the rest of the
// process. Every later command is dropped as it is posted.
//
// Keyboard focus on X11: under a window manager a menu takes the keys by
// a keyboard grab, and the input focus stays on the window it was opened
// from. Were the focus given to the menu, which the manager does not
// manage, the manager would take the window for one that lost the focus
// to another program, and draw it so; focus changes made by a grab it
// leaves alone. With no window manager (a bare X server, Xvfb)
// nothing but the program moves the input focus. SDL gives it to each
// window it shows, so that it falls back to no window at all when that one
// goes; and a click focuses nothing. So a window that goes with the focus
// hands it back to the window it took it from (a closed menu to the window
// it was opened from), and a click gives its window the focus (unless a
// modal window blocks it: that one comes forward, see DisplayServer.h).
// Under a window manager that only repeats what the manager does. A
// window activated (BWindow::Activate(), a modal window brought forward)
// is raised and, under a manager, asked for with _NET_ACTIVE_WINDOW; with
// none the program gives it the focus itself.

#include <server/DisplayServer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct SDL_MouseMotionEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_DropEvent;
struct SDL_WindowEvent;
struct _XDisplay;

namespace server {

class XdndTarget;

class SdlServer : public DisplayServer {
public:
	// Starts the SDL thread and waits until it has opened the display; on
	// failure returns null with the reason in *error (in Italian).
	static SdlServer* Open(std::string* error);
	// Sets what the libraries beneath read from the environment when the
	// display opens; only while the process has a single thread (setenv
	// races with every other thread's getenv).
	static void PrepareEnvironment();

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
		SDL_Window* window = nullptr; // null until the window first shows
		uint64 shown = 0; // serial of the frame on the screen
		// The window surface the frame on the screen was put into, and
		// its size then: a resized window gets a new, empty one.
		const void* holding = nullptr;
		int holdingWidth = 0;
		int holdingHeight = 0;
		bool visible = false;
		uint64 shownOrder = 0;
		unsigned long xWindow = 0; // on X11
		bool menu = false;
		// The window that had the keyboard when this one was shown, and
		// gets it back when this one goes.
		int32 focusFrom = 0;
	};

	SdlServer();

	// Queues the command for the SDL thread; false, and the command
	// dropped, once the display is lost.
	bool _Post(std::function<void()> command);
	// Runs the command on the SDL thread and waits for it, or until the
	// display is lost.
	void _Call(std::function<void()> command);
	void _Wake();
	void _Run();
	// On the SDL thread: waits until a command is posted or the desktop
	// has something to say, with no time-out when the program is idle.
	// SDL does some work of its own only when its events are pumped: a
	// change of focus that comes soon after a change of display mode is
	// held back for 200 ms, and an input method's text arrives on a D-Bus
	// connection of SDL's own that no one else can wait on. So the thread
	// pumps once more kSettleTime after the last command, event or word
	// from X, and when an input method may be in use it pumps every
	// kPumpInterval, as it always did. So it does too until a window has
	// shown: the X connection is known only through a window, and without
	// it only pumping finds that the connection broke.
	void _WaitForWork();
	// Asks for one more pump kSettleTime from now.
	void _PumpSoon();
	// On the SDL thread, once the connection broke: never returns.
	[[noreturn]] void _Lose();
	static int _ConnectionBroke(_XDisplay* display);
	static void _KeepProcess(_XDisplay* display, void* data);
	bool _Init(std::string* error);
	// Whether there were any.
	bool _RunCommands();
	// On the SDL thread: turns an event of the desktop into the server's
	// input, one function for each kind.
	void _HandleEvent(const SDL_Event& event);
	void _HandleMouseMotion(const SDL_MouseMotionEvent& motion);
	void _HandleMouseButton(const SDL_MouseButtonEvent& press);
	void _HandleMouseWheel(const SDL_MouseWheelEvent& wheel);
	void _HandleKey(const SDL_KeyboardEvent& key);
	void _HandleTextInput(const SDL_TextInputEvent& text);
	void _HandleDrop(const SDL_DropEvent& drop);
	// Files dropped at (x, y) of the X window, in device pixels; whether
	// the window took them.
	bool _Dropped(unsigned long xWindow, int x, int y, const std::vector<std::string>& paths);
	void _HandleWindowEvent(const SDL_WindowEvent& change);
	// Makes the native window, as the window's spec now is; false when
	// SDL cannot.
	bool _Create(int32 id, Native& native);
	// On X11: tells the desktop what the window's look, feel and flags
	// ask of it (its kind, decorations, the functions it offers).
	void _Describe(const Native& native, const WindowSpec& spec);
	// On X11, before a dialog (a modal window, an alert) maps: the window
	// it belongs to, and that it is modal. `focused` had the keyboard.
	void _SetOwner(int32 id, Native& native, const WindowSpec& spec, int32 focused);
	// The title the desktop shows for the window.
	std::string _DesktopTitle(const WindowSpec& spec) const;
	void _Blit(int32 id, Native& native, bool force);
	// Device pixels of the desktop to the kit's points; a point takes in
	// the pixels from its own to the next.
	BPoint _Points(int x, int y) const;
	int32 _IdOf(uint32 sdlWindowId) const;
	int32 _IdOfX(unsigned long xWindow) const;
	int32 _KeyWindow(uint32 sdlWindowId) const;
	void _KeepModalInFront(int32 focused);
	int32 _FocusOwner() const;
	void _Focus(int32 id);
	void _HandFocusOn(int32 leaving);
	bool _HasWindowManager() const;
	// On X11 under a window manager: has the menu shown last take the
	// keyboard, or lets it go when no menu shows. Whether a menu has it.
	bool _GrabKeysForMenu();

	std::thread fThread;
	std::thread::id fThreadId;
	std::mutex fQueueLock;
	std::condition_variable fCallDone;
	std::deque<std::function<void()>> fQueue;
	bool fLost; // under fQueueLock; set by the SDL thread alone
	uint32 fWakeEvent;
	// Set before Open() returns, then only read.
	bool fX11;
	int fWakeFd; // an eventfd, on X11
	std::string fDisplayName;
	std::atomic<bool> fRunning; // the SDL thread is past its start-up
	// An I/O error met on a thread other than the SDL thread, which then
	// stops at its next round.
	std::atomic<bool> fBrokenElsewhere;

	// Only the SDL thread touches these.
	std::map<int32, Native> fNatives;
	std::vector<std::string> fDropPaths;
	int32 fDropWindow;
	uint32 fButtons;
	uint64 fShownCounter;
	int32 fKeyboardGrab; // the menu that holds the keyboard, or 0
	// The application's icons for the desktop (_NET_WM_ICON) and its name,
	// read from its executable when the first window is made.
	std::vector<long> fIcons;
	std::string fApplicationName;
	bool fIdentityRead;
	_XDisplay* fXDisplay; // null unless SDL runs on X11
	// Takes files dropped on the windows, on X11 (made with the first
	// window, never deleted, as the server is not).
	XdndTarget* fXdnd;
	bool fInputMethod; // SDL may take text from IBus or Fcitx
	std::chrono::steady_clock::time_point fPumpBy;

	static constexpr std::chrono::milliseconds kSettleTime{300};
	static constexpr std::chrono::milliseconds kPumpInterval{100};
};

}
