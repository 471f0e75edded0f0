#pragma once

// The display server: the one seam between the kit's windows and a real
// (or pretend) desktop.
//
// A window registers with the server, tells it when it is shown, hidden,
// moved, resized or retitled, and hands it finished frames (pixels it drew
// on its own thread). The server presents them, and turns what the desktop
// reports (pointer, keys, typed text, files dropped, the close box, focus,
// moves) into InputEvents that it gives to the window's sink; the window's
// sink posts them to the window's queue. The server never takes a looper's
// lock, so a window whose thread is busy or blocked only stops drawing; its
// last frame stays on the screen.
//
// Both backends and the robot feed input through DeliverInput(): the sdl
// backend from the desktop's events, the robot directly. That is where the
// kit's own input rules hold, whatever the backend: a shown window of modal
// feel keeps the application's other windows from taking any input (and a
// click, a key or the close box on one of them brings the modal window
// forward, active), and a B_NOT_CLOSABLE window ignores its close box.
//
// Backends: "sdl" (SDL2 windows on X11 or Wayland, presented through SDL's
// window surface; one thread owns every SDL call) and "offscreen" (windows
// in memory, for tests and screenshots). The choice is made once per
// process: offscreen when PENDREL_DISPLAY=offscreen (the robot sets it) or
// SelectOffscreen() was called, sdl otherwise. A process that cannot open
// a display prints one line saying so and exits with status 1.
//
// A display can also go away under a running program: its X server ends,
// or a desktop tool closes the program's connection (xdotool windowkill).
// The backend then says so in one line on stderr, touches the display no
// more, and calls the display-lost hook, by which the application kit
// asks the application to quit as B_QUIT_REQUESTED does, so that the
// program stores what it keeps on its way out. From then on the server
// still takes every call, and frames go nowhere: a window waiting for its
// frame to be shown is not kept waiting.
//
// Every coordinate the server takes and gives (frames of windows, where
// input happened, the screen) is in the kit's points; only frames of
// pixels are in device pixels, Scale() of them to a point each way. The
// backend chooses the scale once, before its first window (DisplayScale.h).
//
// Every public method may be called from any thread.

#include <Rect.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BMessage;

namespace server {

struct InputEvent {
	enum Kind {
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		kMouseWheel,
		kKeyDown,
		kKeyUp,
		kModifiersChanged,
		kDrop,           // paths, at where
		kCloseRequested, // the close box
		kActivated,
		kDeactivated,
		kMoved,   // screenWhere is the new left-top of the content area
		kResized  // width, height: the new content size (right - left)
	};

	Kind kind = kMouseMoved;
	bigtime_t when = 0;     // system time in microseconds; filled when 0
	BPoint where;           // window coordinates
	BPoint screenWhere;     // filled by the server
	uint32 buttons = 0;     // B_PRIMARY_MOUSE_BUTTON, ...
	uint32 modifiers = 0;   // B_SHIFT_KEY, ...; filled from the server's state when ~0
	int32 clicks = 1;       // counted by the server for mouse-downs
	std::string bytes;      // key events: the UTF-8 of one character or key code
	int32 key = 0;          // key events: a raw key code
	float wheelX = 0, wheelY = 0;
	float width = 0, height = 0;
	std::vector<std::string> paths; // kDrop: absolute paths, in order
	// kDrop of a message dragged in this program (BView::DragMessage),
	// in place of paths; dropOffset is where the drag held what it
	// dragged.
	std::shared_ptr<const BMessage> message;
	BPoint dropOffset;
};

// Receives a window's input. Called on the server's or the robot's thread,
// with the server's lock held: it must only post (BLooper::PostMessage),
// never lock a looper or call back into the server.
using InputSink = std::function<void(InputEvent&)>;

struct WindowSpec {
	BRect frame;       // the content area in screen coordinates
	std::string title;
	int32 look = 1;    // window_look
	int32 feel = 0;    // window_feel
	uint32 flags = 0;  // window flags (B_NOT_RESIZABLE, ...)
};

// Memory of pages of its own, for frames: the sdl backend lets a frame's
// pixels go once they are on the screen, and pages of their own go back to
// the system then, where the heap would keep them for its next block.
// AllocatePages() throws std::bad_alloc when there is no memory.
void* AllocatePages(size_t bytes);
void FreePages(void* pages, size_t bytes);

template <typename T>
struct PageAllocator {
	using value_type = T;

	PageAllocator() = default;
	template <typename U>
	PageAllocator(const PageAllocator<U>&) {}

	T* allocate(size_t count) { return static_cast<T*>(AllocatePages(count * sizeof(T))); }
	void deallocate(T* pages, size_t count) { FreePages(pages, count * sizeof(T)); }

	template <typename U>
	bool operator==(const PageAllocator<U>&) const { return true; }
	template <typename U>
	bool operator!=(const PageAllocator<U>&) const { return false; }
};

// A copy of a window's last frame: premultiplied ARGB in native 32-bit
// words (cairo's ARGB32), rows of width words, in device pixels. The sdl
// backend lets the server drop the pixels of a frame once its window's
// surface holds them (ReleasePixels()); CopyFrame() then has none to give.
struct Frame {
	std::vector<uint32, PageAllocator<uint32>> pixels;
	int32 width = 0;
	int32 height = 0;
	uint64 serial = 0; // 0: nothing presented yet
};

struct WindowInfo {
	int32 id = 0;
	WindowSpec spec;
	bool visible = false;
	bool active = false;
};

class DisplayServer {
public:
	// The process's server, made on first use. Exits the process with one
	// line on stderr when no display can be opened.
	static DisplayServer* Get();
	// Makes the next Get() (the first) choose the offscreen backend.
	static void SelectOffscreen();
	// Whether the offscreen backend is (or will be) the process's choice.
	static bool IsOffscreen();
	// Called by the application while the process has one thread: sets
	// what the display's libraries read from the environment.
	static void PrepareProcess();
	// The function called, once and on the server's own thread, when the
	// display goes away; null for none. It must only post messages.
	static void SetDisplayLostHook(void (*hook)());

	virtual ~DisplayServer();
	virtual const char* Name() const = 0;

	int32 CreateWindow(const WindowSpec& spec, InputSink sink);
	// After it returns the window's sink is never called again.
	void DestroyWindow(int32 id);
	void ShowWindow(int32 id, bool show);
	void MoveWindow(int32 id, BPoint leftTop);
	void ResizeWindow(int32 id, float width, float height);
	void SetTitle(int32 id, const std::string& title);
	void SetStyle(int32 id, int32 look, int32 feel, uint32 flags);
	void ActivateWindow(int32 id);

	// Takes a copy of the pixels (cairo ARGB32, stride in bytes) and has
	// them presented. Returns the frame's serial.
	uint64 Present(int32 id, const uint8* pixels, int32 width, int32 height, int32 stride);
	// Waits until the frame of that serial (or a later one) is on the
	// screen; false on time-out or when the window is gone.
	bool WaitPresented(int32 id, uint64 serial, bigtime_t timeout);
	bool CopyFrame(int32 id, Frame* frame) const;
	// The serial of the window's latest frame (0: none yet).
	uint64 FrameSerial(int32 id) const;
	bool GetWindowInfo(int32 id, WindowInfo* info) const;
	// The windows, in the order they were made.
	std::vector<WindowInfo> Windows() const;
	BRect ScreenFrame() const;
	// Device pixels to a point, each way; the same for the whole process.
	int32 Scale() const { return fScale; }

	virtual void SetClipboardText(const std::string& text) = 0;
	virtual std::string ClipboardText() = 0;

	// The one input queue. The event goes to the window's sink, unless a
	// rule of the kit drops it (see above). Returns whether it was
	// delivered.
	bool DeliverInput(int32 id, InputEvent event);
	uint32 Modifiers() const;

	// Whether the display went away (see above).
	bool IsDisplayLost() const;

	// Drops a message dragged in this program at the point of the screen:
	// on the shown window there (the active one, else the one shown
	// last, where windows overlap), as kDrop, under the rules of every
	// input. False when no window takes it.
	bool DropMessage(BPoint screenWhere, std::shared_ptr<const BMessage> message,
		BPoint offset);
	// The dragged message passes over the point: the window there (found
	// as for a drop), when it is not the source, gets a kMouseMoved with
	// the message, and the window it passed over before one that takes
	// it away from it. A null message ends the drag (it was dropped).
	void DragOver(int32 source, BPoint screenWhere, std::shared_ptr<const BMessage> message,
		uint32 buttons);

protected:
	DisplayServer();

	// Backend hooks, called with no server lock held, on the caller's
	// thread; the sdl backend queues them for its own thread.
	virtual void BackendCreate(int32 id, const WindowSpec& spec) = 0;
	virtual void BackendDestroy(int32 id) = 0;
	virtual void BackendShow(int32 id, bool show) = 0;
	virtual void BackendMove(int32 id, BPoint leftTop) = 0;
	virtual void BackendResize(int32 id, int32 width, int32 height) = 0;
	virtual void BackendSetTitle(int32 id, const std::string& title) = 0;
	virtual void BackendSetStyle(int32 id, const WindowSpec& spec) = 0;
	virtual void BackendActivate(int32 id) = 0;
	// A new frame waits in the store; the backend presents it and then
	// calls MarkPresented().
	virtual void BackendPresent(int32 id) = 0;

	void MarkPresented(int32 id, uint64 serial);
	// For a backend that keeps what it presented: the frame of that serial
	// is on the screen and held there, and its pixels need not be kept
	// here as well (at a scale of 2, the main window's are 2 MB). A newer
	// frame keeps its own.
	void ReleasePixels(int32 id, uint64 serial);
	// For the backend that presents: calls `read` with the waiting frame,
	// if it is newer than `after`, under the server's lock (so `read` must
	// not call the server, nor the desktop, where a broken connection is
	// reported to the server), and returns the frame's serial; 0 when there
	// is none. A frame is as large as its window, so it is read in place
	// rather than copied once more.
	uint64 ReadFrame(int32 id, uint64 after, const std::function<void(const Frame&)>& read) const;
	// Records what the desktop did on its own (moved a window, focused
	// one) without telling the window; DeliverInput() tells it.
	void NoteMoved(int32 id, BPoint leftTop);
	void NoteResized(int32 id, float width, float height);
	void NoteActive(int32 id, bool active);
	// The shown window of modal feel that showed last, or 0.
	int32 ModalWindow() const;
	// Whether such a window keeps this one from input.
	bool IsBlocked(int32 id) const;
	void SetScreenFrame(BRect frame);
	// Before the first window is made.
	void SetScale(int32 scale) { fScale = scale; }
	// For the backend that lost its display (named by `display`): says so
	// on stderr, wakes whoever waits for a frame, and calls the hook. Only
	// the first call counts.
	void NoteDisplayLost(const std::string& display);

private:
	struct Entry {
		WindowSpec spec;
		InputSink sink;
		bool visible = false;
		uint64 shownOrder = 0; // when it showed last, counted
		bool active = false;
		Frame frame;
		uint64 presented = 0;
		bigtime_t lastDownWhen = 0;
		BPoint lastDownWhere;
		int32 clicks = 0;
	};

	// DeliverInput() under the lock; the modal window to bring forward
	// goes to *forward.
	bool _Deliver(int32 id, InputEvent& event, int32* forward);
	bool _IsBlocked(int32 id) const;
	int32 _ModalWindowLocked() const;
	// The shown window at the point that takes drops, and its corner;
	// 0 for none. Under the lock.
	int32 _DropTargetLocked(BPoint screenWhere, BPoint* leftTop) const;

	mutable std::mutex fLock;
	std::condition_variable fPresentedChanged;
	std::map<int32, Entry> fWindows;
	int32 fNextId;
	uint64 fShownCounter;
	uint32 fModifiers;
	BRect fScreenFrame;
	int32 fDraggedOver = 0;	// the window a drag passed over last
	int32 fScale;
	bool fDisplayLost;
};

}
