#include <Window.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <View.h>
#include <private/accessibility/Accessibility.h>
#include <private/app/LooperList.h>
#include <private/app/WindowList.h>
#include <private/interface/DragSession.h>
#include <private/interface/WindowAccess.h>
#include <private/interface/WindowPrivate.h>

#include <server/WindowPort.h>

#include <cairo.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

// How a window works, and where.
//
// Threads. The window's looper thread (started by the first Show() or by
// Run()) handles every message of the window with its lock held: input
// that the display server posted, messages of the program, and the
// window's own update message. The display server calls the window's sink
// on its own thread; the sink only records the pointer's position (for
// GetMouse()) under a small lock of its own and posts a message, so input
// never waits for a busy window.
//
// This file makes and ends a window, turns the server's input into
// messages and dispatches them. Where each message then goes is in
// WindowInput.cpp, drawing in WindowDrawing.cpp, what a program sets and
// asks of a window (its views, showing, frame and style) in
// WindowProperties.cpp, and the pulse in WindowPulse.cpp.

using namespace BPrivate::window;

namespace {

// Every window of the process, for WindowAccess::WithLiveWindow. Never
// destroyed: windows may still go while the process exits.
std::mutex& sLiveWindowsLock = *new std::mutex;
std::unordered_set<const BWindow*>& sLiveWindows = *new std::unordered_set<const BWindow*>;

using BPrivate::kDragReplyField;
using BPrivate::kDropOffsetField;
using BPrivate::kDropPointField;

}  // namespace

bool
BPrivate::WindowAccess::WithLiveWindow(const BWindow* window, const std::function<void()>& use)
{
	std::lock_guard<std::mutex> guard(sLiveWindowsLock);
	if (sLiveWindows.count(window) == 0)
		return false;
	use();
	return true;
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	_Init(frame, title, LookOf(type), FeelOf(type), flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	_Init(frame, title, look, feel, flags, workspace);
}

void
BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	fTitle = title != nullptr ? title : "";
	fFrame = frame;
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fWorkspaces = workspace == B_CURRENT_WORKSPACE ? 1 : workspace;
	fShowLevel = 0;
	fActive = false;
	fThreadStarted = false;
	fUpdatePosted = false;
	fFramePending = false;
	fUpdatesDisabled = 0;
	fMinWidth = 0;
	fMaxWidth = 32768;
	fMinHeight = 0;
	fMaxHeight = 32768;
	fPulseRate = 500000;
	fSurface = nullptr;
	fContext = nullptr;
	fSurfaceWidth = 0;
	fSurfaceHeight = 0;
	fFocus = nullptr;
	fMouseTarget = nullptr;
	fLastMouseMoved = nullptr;
	fDefaultButton = nullptr;
	fKeyMenuBar = nullptr;
	fMouseInsideTarget = false;
	fLastSerial = 0;
	fStartWorkPending = false;
	fPulsing = false;
	fSettingDefault = false;
	fMouseButtons = 0;

	server::WindowSpec spec;
	spec.frame = frame;
	spec.title = fTitle;
	spec.look = look;
	spec.feel = feel;
	spec.flags = flags;
	fServerWindow = std::make_unique<server::WindowPort>(spec,
		[this](server::InputEvent& event) { _ServerInput(event); });
	{
		std::lock_guard<std::mutex> guard(sLiveWindowsLock);
		sLiveWindows.insert(this);
	}

	fTopView = new BView(Bounds(), "_top_view_", B_FOLLOW_ALL_SIDES, 0);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTopView->_Attach(this);

	// The application asks every registered window before it quits.
	BPrivate::add_window(this);
}

BWindow::~BWindow()
{
	BPrivate::accessibility::WindowGone(this);
	{
		std::lock_guard<std::mutex> guard(sLiveWindowsLock);
		sLiveWindows.erase(this);
	}
	BPrivate::remove_window(this);
	// A drag that never dropped goes with its window.
	std::shared_ptr<const BMessage> dragged;
	BPoint dragOffset;
	BPrivate::take_drag(this, &dragged, &dragOffset);
	// The server first, so that no input is posted to a window going away;
	// then the views, which see DetachedFromWindow() as on BeOS.
	fServerWindow.reset();
	if (fStartWorkPending)
		BPrivate::LooperList::FinishWork(1);
	fTopView->_Detach();
	delete fTopView;
	fTopView = nullptr;
	if (fContext != nullptr)
		cairo_destroy(fContext);
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
}

// #pragma mark - Life

thread_id
BWindow::Run()
{
	if (fThreadStarted)
		return Thread();
	fThreadStarted = true;
	// Posted before the thread runs, while this thread still holds the
	// lock: the first thing the window does is draw what waits (and there
	// is always one message, which ends the announced work below).
	fUpdatePosted = true;
	PostMessage(kUpdateMessage);
	// Messages queued before the thread runs count as work only once its
	// loop has begun; until the first dispatch the window announces them
	// itself, so that a robot waiting for idle cannot slip in between.
	fStartWorkPending = true;
	BPrivate::LooperList::AddWork(1);
	return BLooper::Run();
}

void
BWindow::Quit()
{
	// Off the screen at once, whichever thread deletes the window later.
	if (fServerWindow != nullptr)
		fServerWindow->Show(false);
	BLooper::Quit();
}

bool
BWindow::QuitRequested()
{
	return true;
}

// #pragma mark - Server input

void
BWindow::_ServerInput(const server::InputEvent& event)
{
	using server::InputEvent;
	BMessage message;
	switch (event.kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
			message.what = event.kind == InputEvent::kMouseDown ? B_MOUSE_DOWN
				: event.kind == InputEvent::kMouseUp ? B_MOUSE_UP : B_MOUSE_MOVED;
			message.AddInt64("when", event.when);
			message.AddPoint("where", event.where);
			message.AddPoint("screen_where", event.screenWhere);
			message.AddInt32("buttons", int32(event.buttons));
			message.AddInt32("modifiers", int32(event.modifiers));
			if (event.kind == InputEvent::kMouseDown)
				message.AddInt32("clicks", event.clicks);
			if (event.message != nullptr)
				message.AddMessage(BPrivate::kDraggedOverField, event.message.get());
			{
				std::lock_guard<std::mutex> lock(fPointerLock);
				fMousePosition = event.where;
				fMouseButtons = event.buttons;
			}
			break;
		case InputEvent::kMouseWheel:
			message.what = B_MOUSE_WHEEL_CHANGED;
			message.AddInt64("when", event.when);
			message.AddPoint("where", event.where);
			message.AddFloat("be:wheel_delta_x", event.wheelX);
			message.AddFloat("be:wheel_delta_y", event.wheelY);
			message.AddInt32("modifiers", int32(event.modifiers));
			break;
		case InputEvent::kKeyDown:
		case InputEvent::kKeyUp: {
			message.what = event.kind == InputEvent::kKeyDown ? B_KEY_DOWN : B_KEY_UP;
			message.AddInt64("when", event.when);
			message.AddInt32("modifiers", int32(event.modifiers));
			message.AddInt32("key", event.key);
			std::string bytes = event.bytes;
			message.AddInt8("byte", int8(bytes.empty() ? 0 : bytes[0]));
			message.AddString("bytes", bytes.c_str());
			message.AddInt32("raw_char", bytes.size() == 1 ? int32(uint8(bytes[0])) : 0);
			break;
		}
		case InputEvent::kModifiersChanged:
			message.what = B_MODIFIERS_CHANGED;
			message.AddInt64("when", event.when);
			message.AddInt32("modifiers", int32(event.modifiers));
			break;
		case InputEvent::kDrop: {
			if (event.message != nullptr) {
				// A message dragged in this program: replies go where the
				// drag said.
				message = *event.message;
				BMessenger replyTo;
				message.FindMessenger(kDragReplyField, &replyTo);
				message.RemoveName(kDragReplyField);
				message.AddPoint(kDropPointField, event.screenWhere);
				message.AddPoint(kDropOffsetField, event.dropOffset);
				BMessenger(this).SendMessage(&message, replyTo);
				return;
			}
			message.what = B_SIMPLE_DATA;
			for (const std::string& path : event.paths) {
				entry_ref ref;
				if (get_ref_for_path(path.c_str(), &ref) == B_OK)
					message.AddRef("refs", &ref);
			}
			if (!message.HasRef("refs"))
				return;
			// Posting copies the message, and a copy is not "dropped": the
			// window marks the copy it receives (DispatchMessage()).
			message.AddPoint(kDropPointField, event.screenWhere);
			break;
		}
		case InputEvent::kCloseRequested:
			message.what = B_QUIT_REQUESTED;
			break;
		case InputEvent::kActivated:
		case InputEvent::kDeactivated:
			message.what = B_WINDOW_ACTIVATED;
			message.AddInt64("when", event.when);
			message.AddBool("active", event.kind == InputEvent::kActivated);
			break;
		case InputEvent::kMoved:
			message.what = B_WINDOW_MOVED;
			message.AddInt64("when", event.when);
			message.AddPoint("where", event.screenWhere);
			break;
		case InputEvent::kResized:
			message.what = B_WINDOW_RESIZED;
			message.AddInt64("when", event.when);
			message.AddFloat("width", event.width);
			message.AddFloat("height", event.height);
			break;
	}
	PostMessage(&message);
}

BPoint
BWindow::_MousePosition() const
{
	std::lock_guard<std::mutex> lock(fPointerLock);
	return fMousePosition;
}

uint32
BWindow::_MouseButtons() const
{
	std::lock_guard<std::mutex> lock(fPointerLock);
	return fMouseButtons;
}

uint64
BWindow::_LastFrameSerial() const
{
	return fLastSerial;
}

// #pragma mark - Dispatching

void
BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	// Only what is aimed at the window itself is routed; a message sent
	// to a view goes to that view's MessageReceived().
	if (target != this) {
		if (fStartWorkPending) {
			fStartWorkPending = false;
			BPrivate::LooperList::FinishWork(1);
		}
		BLooper::DispatchMessage(message, target);
		return;
	}

	if (fStartWorkPending) {
		fStartWorkPending = false;
		BPrivate::LooperList::FinishWork(1);
	}

	// What the display server's sink marked as dropped (files from the
	// desktop, a message dragged in this program, whatever its code) goes
	// to the view under the drop point.
	BPoint dropPoint;
	if (message->FindPoint(kDropPointField, &dropPoint) == B_OK) {
		BPoint offset = B_ORIGIN;
		message->FindPoint(kDropOffsetField, &offset);
		message->RemoveName(kDropPointField);
		message->RemoveName(kDropOffsetField);
		message->_SetDropped(dropPoint, offset);
	}
	if (message->WasDropped()) {
		_HandleDrop(message);
		return;
	}

	switch (message->what) {
		case kUpdateMessage:
			fUpdatePosted = false;
			_Update();
			return;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_HandleMouse(message);
			return;
		case B_MOUSE_WHEEL_CHANGED: {
			BPoint where;
			if (message->FindPoint("where", &where) != B_OK)
				return;
			BView* view = FindView(where);
			if (view != nullptr && view != fTopView)
				BLooper::DispatchMessage(message, view);
			return;
		}
		case B_KEY_DOWN:
			_HandleKeyDown(message);
			return;
		case B_KEY_UP: {
			if (fFocus != nullptr) {
				const char* bytes = "";
				message->FindString("bytes", &bytes);
				fFocus->KeyUp(bytes, int32(strlen(bytes)));
			}
			return;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			if (message->FindBool("active", &active) == B_OK)
				_Activated(active);
			return;
		}
		case B_WINDOW_MOVED: {
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK && where != fFrame.LeftTop()) {
				fFrame.OffsetTo(where);
				FrameMoved(where);
			}
			return;
		}
		case B_WINDOW_RESIZED: {
			float width, height;
			if (message->FindFloat("width", &width) == B_OK
				&& message->FindFloat("height", &height) == B_OK)
				_Resized(width, height);
			return;
		}
		case B_PULSE: {
			std::vector<BView*> stack{fTopView};
			while (!stack.empty()) {
				BView* view = stack.back();
				stack.pop_back();
				if ((view->Flags() & B_PULSE_NEEDED) != 0 && !view->IsHidden())
					view->Pulse();
				for (BView* child : view->fChildren)
					stack.push_back(child);
			}
			return;
		}
		default:
			break;
	}
	BLooper::DispatchMessage(message, target);
}

void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

// #pragma mark - Hooks

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::Minimize(bool) {}
void BWindow::Zoom(BPoint, float, float) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
