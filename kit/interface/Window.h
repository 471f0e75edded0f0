#pragma once

// BWindow: a window on the desktop, with its own thread and its views.
//
// A window is a looper: its thread starts at the first Show() (or Run())
// and handles the window's messages, the input the display server posts
// (mouse, keys, dropped files, the close box) and the redrawing of its
// views. It draws its views on that thread, with its lock held, into an
// image of its own and hands each finished frame to the display server,
// which presents it; a window whose thread is busy keeps its last frame on
// the screen.
//
// Quit() ends the thread and deletes the window with all its views. A
// B_QUIT_REQUESTED that reaches the window (the close box, or the
// application asking every window) calls QuitRequested() on the window's
// thread and quits when it answers true. B_NOT_CLOSABLE windows ignore
// their close box.
//
// Keyboard: Tab and Shift-Tab move the focus among the B_NAVIGABLE views,
// in the order of adding (depth first); Enter goes to the default button
// (SetDefaultButton(), which BButton::MakeDefault() calls) unless the
// focus view is that button; Command (Alt) or Control with X, C, V, A or
// Z sends B_CUT, B_COPY, B_PASTE, B_SELECT_ALL or B_UNDO to the focus view's
// MessageReceived(), as BeOS did; AddShortcut() adds more. F10 opens the
// first menu of the key menu bar (KeyMenuBar()), when it shows. Every other key
// goes to the focus view's KeyDown(); with no focus view, to the window's
// MessageReceived().
//
// A window of B_MODAL_APP_WINDOW_FEEL keeps every other window of the
// application from taking input while it is shown: the display server
// drops their mouse and key input (and their close box) in both backends.
//
// Threads: Show/Hide/MoveTo/ResizeTo/SetTitle/AddChild/FindView ... need
// the window's lock, which its own thread holds while it handles a
// message; another thread takes it with Lock(). Frame(), Bounds(),
// IsHidden() and Title() may be read by the lock holder.

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BButton;
class BMenuBar;
class BMessage;
class BView;

namespace BPrivate {
class WindowAccess;
}
namespace server {
class WindowPort;
struct InputEvent;
}
struct _cairo_surface;
struct _cairo;

enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

enum window_look {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
	// The kit's own pop-up menu windows (BPrivate::kMenuWindowFeel); the
	// display server knows the value.
	B_PRIVATE_MENU_WINDOW_FEEL = 1025
};

enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow : public BLooper {
public:
	// The frame is the content area in screen coordinates; the desktop adds
	// its decorations around it. The window starts hidden, its thread not
	// yet running. Any thread.
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel,
		uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
	// Deletes the views. Only Quit() deletes a window whose thread runs.
	~BWindow() override;

	// Ends the window's thread and deletes the window with its views. On
	// the window's thread (from a handler) it returns, and the window is
	// deleted as soon as the current message is done: touch nothing of it
	// after. From another thread the caller must hold the lock; it returns
	// once the window is gone. The window leaves the screen at once.
	void Quit() override;
	void Close() { Quit(); }
	bool QuitRequested() override;

	// Starts the thread without showing the window. Lock holder.
	thread_id Run() override;

	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;

	// Hooks, on the window's thread.
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool state);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void Minimize(bool minimize);
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void MenusBeginning();
	virtual void MenusEnded();

	// The views: the window's own top view holds them, as large as the
	// window and following all its sides.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	// The deepest visible view under the point, in window coordinates.
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;

	// Show() and Hide() nest, as on BeOS: a window hidden twice needs two
	// Show()s. The first Show() starts the thread.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsActive() const;
	virtual void Activate(bool active = true);
	bool IsFront() const;
	bool IsModal() const;
	bool IsFloating() const;

	// The content area in screen coordinates, and in its own.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint point);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight);
	void SetZoomLimits(float maxWidth, float maxHeight);

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	const char* Title() const;
	void SetTitle(const char* title);

	window_type Type() const;
	status_t SetType(window_type type);
	window_look Look() const;
	status_t SetLook(window_look look);
	window_feel Feel() const;
	status_t SetFeel(window_feel feel);
	uint32 Flags() const;
	status_t SetFlags(uint32 flags);
	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);

	// The button that Enter presses. BButton::MakeDefault() calls this;
	// setting another default redraws both buttons.
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;

	// The menu bar the keyboard opens. The first BMenuBar attached to the
	// window becomes it, as in BeOS (a menu field's box is not one), and
	// the window forgets it when it is removed; null for none.
	void SetKeyMenuBar(BMenuBar* bar);
	BMenuBar* KeyMenuBar() const;

	// Command-key (or Control-key) shortcuts: the window posts a copy of
	// the message to the target (the window itself by default) when the key
	// is pressed with B_COMMAND_KEY or B_CONTROL_KEY plus the other
	// modifiers given. The window owns the message.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);

	// Draws every view that waits for it, now. Lock holder.
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void DisableUpdates();
	void EnableUpdates();
	// Hands the current image to the display server; Sync() waits until
	// the server has it.
	void Flush() const;
	void Sync() const;

	// Microseconds between the Pulse() calls of the B_PULSE_NEEDED views
	// (500 000 at first); 0 stops them until a rate above 0 is set, a
	// negative rate is ignored. Lock holder.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

private:
	friend class BView;
	friend class BPrivate::WindowAccess;
	struct Shortcut;

	// The display server's handle of this window, for the robot and the
	// views.
	server::WindowPort* _ServerWindow() const { return fServerWindow.get(); }
	// The image the views draw into, valid while the window is locked;
	// created on first use.
	_cairo* _Context();
	void _ViewInvalidated(BRect windowRect);
	void _ViewDrew();
	// The view leaves the window (detached) or is hidden.
	void _ViewRemoved(BView* view, bool detached);
	void _SetFocus(BView* view, bool focus);
	// The pointer as the display server last reported it, in window
	// coordinates; kept up to date even while the window's thread is busy
	// (a view that tracks the mouse in a GetMouse() loop sees it move).
	BPoint _MousePosition() const;
	uint32 _MouseButtons() const;
	// The serial of the last frame handed to the display server (0: none).
	uint64 _LastFrameSerial() const;

	void _QueueEmptied() override;
	bigtime_t _IdleDelay() const override;
	void _Idle() override;

	void _Init(BRect frame, const char* title, window_look look, window_feel feel,
		uint32 flags, uint32 workspace);
	void _Update();
	void _DrawView(BView* view, BRect dirty);
	void _Present();
	void _EnsureSurface();
	void _HandleMouse(BMessage* message);
	void _HandleKeyDown(BMessage* message);
	void _HandleDrop(BMessage* message);
	// On the server's thread: turns the event into a message and posts it.
	void _ServerInput(const server::InputEvent& event);
	void _DeliverMouse(BView* view, BMessage* message, BPoint where);
	void _Activated(bool active);
	// A view with B_PULSE_NEEDED is in the window: start the pulses.
	void _PulseNeeded();
	void _Resized(float width, float height);
	void _Navigate(bool forward);
	bool _IsNavigable(const BView* view) const;

	BView* fTopView;
	BView* fFocus;
	BView* fMouseTarget;    // took the mouse-down; gets moves and the up
	BView* fLastMouseMoved; // for entered/exited transits
	BButton* fDefaultButton;
	BMenuBar* fKeyMenuBar;
	std::unique_ptr<server::WindowPort> fServerWindow;
	std::vector<std::unique_ptr<Shortcut>> fShortcuts;

	std::string fTitle;
	BRect fFrame;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspaces;
	int32 fShowLevel; // > 0 shown; starts at 0, hidden
	bool fActive;
	bool fThreadStarted;
	bool fUpdatePosted;
	bool fFramePending;
	int32 fUpdatesDisabled;
	BRect fDirty; // window coordinates; invalid when nothing waits
	BRect fUpdateRect; // what an update draws, while it does; else invalid
	float fMinWidth, fMaxWidth, fMinHeight, fMaxHeight;
	bigtime_t fPulseRate;

	_cairo_surface* fSurface;
	_cairo* fContext;
	int32 fSurfaceWidth; // in device pixels
	int32 fSurfaceHeight;

	bool fMouseInsideTarget;
	bool fStartWorkPending;
	bool fPulsing;
	bool fSettingDefault;
	uint64 fLastSerial;

	mutable std::mutex fPointerLock;
	BPoint fMousePosition; // window coordinates
	uint32 fMouseButtons;
};
