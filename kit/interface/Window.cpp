#include <Window.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <View.h>
#include <private/app/LooperList.h>
#include <private/app/WindowList.h>
#include <private/interface/WindowAccess.h>

#include <Application.h>
#include <Button.h>

#include <server/WindowPort.h>

#include <cairo.h>

#include <Messenger.h>
#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_set>
#include <thread>
#include <cctype>
#include <cmath>
#include <cstring>

// How a window works.
//
// Threads. The window's looper thread (started by the first Show() or by
// Run()) handles every message of the window with its lock held: input
// that the display server posted, messages of the program, and the
// window's own update message. The display server calls the window's sink
// on its own thread; the sink only records the pointer's position (for
// GetMouse()) under a small lock of its own and posts a message, so input
// never waits for a busy window.
//
// Drawing. Invalidate() (from any lock holder) adds to one dirty rectangle
// and posts the update message once; the window also draws whenever its
// queue runs empty. An update erases each visible view in the dirty area
// with its view colour, calls Draw() of the views that draw, parents
// before children, into the window's cairo image, and hands the image to
// the server. Drawing a view does outside Draw() lands in the same image
// and is handed over when the queue next runs empty, or at Flush().
//
// Input routing. A mouse-down goes to the deepest visible view under the
// pointer, which then gets every move and the mouse-up until all buttons
// are up; without a button held, moves go to the view under the pointer,
// with entered and exited transits. Keys go to the focus view after the
// window has taken its own: shortcuts, Tab navigation and Enter for the
// default button. Files dropped from the desktop come as B_SIMPLE_DATA
// marked as dropped and go to the view under the drop point.

namespace {

// Every window of the process, for WindowAccess::WithLiveWindow. Never
// destroyed: windows may still go while the process exits.
std::mutex& sLiveWindowsLock = *new std::mutex;
std::unordered_set<const BWindow*>& sLiveWindows = *new std::unordered_set<const BWindow*>;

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

namespace {

// The window's own update message (BeOS's value).
constexpr uint32 kUpdateMessage = '_UPD';

// Where the display server's sink puts the drop point of files dropped
// from the desktop, for the window to mark the message with.
const char* const kDropPointField = "be:_server_drop_point";

// How long Sync() waits for the server to show a frame.
constexpr bigtime_t kSyncTimeout = 2000000;

// The first shown view that asked for every pointer event
// (BView::SetEventMask(B_POINTER_EVENTS)): an open menu's bar, which
// must see a click anywhere in the window to close the menu.
BView*
PointerGrabber(BView* view)
{
	if (view->IsHidden())
		return nullptr;
	if ((view->EventMask() & B_POINTER_EVENTS) != 0)
		return view;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		if (BView* found = PointerGrabber(view->ChildAt(i)))
			return found;
	}
	return nullptr;
}

window_look
LookOf(window_type type)
{
	switch (type) {
		case B_TITLED_WINDOW: return B_TITLED_WINDOW_LOOK;
		case B_DOCUMENT_WINDOW: return B_DOCUMENT_WINDOW_LOOK;
		case B_MODAL_WINDOW: return B_MODAL_WINDOW_LOOK;
		case B_FLOATING_WINDOW: return B_FLOATING_WINDOW_LOOK;
		case B_BORDERED_WINDOW: return B_BORDERED_WINDOW_LOOK;
		default: return B_TITLED_WINDOW_LOOK;
	}
}

window_feel
FeelOf(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW: return B_MODAL_APP_WINDOW_FEEL;
		case B_FLOATING_WINDOW: return B_FLOATING_APP_WINDOW_FEEL;
		default: return B_NORMAL_WINDOW_FEEL;
	}
}

BRect
Unite(BRect a, BRect b)
{
	if (!a.IsValid())
		return b;
	if (!b.IsValid())
		return a;
	return a | b;
}

// The navigable views below (and with) the root, in the order of adding.
void
CollectNavigable(BView* root, std::vector<BView*>& views)
{
	for (int32 i = 0; BView* child = root->ChildAt(i); i++) {
		if (child->IsHidden())
			continue;
		if ((child->Flags() & B_NAVIGABLE) != 0)
			views.push_back(child);
		CollectNavigable(child, views);
	}
}

// The deepest visible view under the point, given in root's coordinates.
BView*
ViewAt(BView* root, BPoint point)
{
	// Children drawn later lie on top, so look at them first.
	for (int32 i = root->CountChildren() - 1; i >= 0; i--) {
		BView* child = root->ChildAt(i);
		if (child->IsHidden(root) || !child->Frame().Contains(point))
			continue;
		return ViewAt(child, child->ConvertFromParent(point));
	}
	return root;
}

// One thread for the whole process posts B_PULSE to the windows that have
// a view with B_PULSE_NEEDED, each at its own rate. It holds messengers
// only, so a window that quits simply stops getting pulses.
class Pulser {
public:
	static Pulser& Default()
	{
		static Pulser* sPulser = new Pulser();
		return *sPulser;
	}

	void Add(const BMessenger& window, bigtime_t rate)
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (Entry& entry : fEntries) {
			if (entry.window == window) {
				entry.rate = rate;
				return;
			}
		}
		fEntries.push_back(Entry{window, rate, system_time() + rate});
		if (!fThread.joinable())
			fThread = std::thread([this] { _Run(); });
		fChanged.notify_all();
	}

private:
	struct Entry {
		BMessenger window;
		bigtime_t rate;
		bigtime_t next;
	};

	void _Run()
	{
		std::unique_lock<std::mutex> lock(fLock);
		for (;;) {
			bigtime_t now = system_time();
			bigtime_t next = now + 1000000;
			for (auto it = fEntries.begin(); it != fEntries.end();) {
				if (it->next <= now) {
					if (it->window.SendMessage(B_PULSE) != B_OK) {
						it = fEntries.erase(it);
						continue;
					}
					it->next = now + std::max<bigtime_t>(it->rate, 10000);
				}
				next = std::min(next, it->next);
				++it;
			}
			fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(next - now, 1000)));
		}
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Entry> fEntries;
	std::thread fThread;
};

}

struct BWindow::Shortcut {
	uint32 key;
	uint32 modifiers;
	std::unique_ptr<BMessage> message;
	BHandler* target;
};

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
	{
		std::lock_guard<std::mutex> guard(sLiveWindowsLock);
		sLiveWindows.erase(this);
	}
	BPrivate::remove_window(this);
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
		case B_SIMPLE_DATA: {
			BPoint dropPoint;
			if (message->FindPoint(kDropPointField, &dropPoint) == B_OK) {
				message->RemoveName(kDropPointField);
				message->_SetDropped(dropPoint);
			}
			if (message->WasDropped()) {
				_HandleDrop(message);
				return;
			}
			break;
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

void
BWindow::_DeliverMouse(BView* view, BMessage* message, BPoint where)
{
	BPoint local = where - view->_OffsetInWindow();
	message->ReplacePoint("where", local);
	if (!message->HasPoint("be:view_where"))
		message->AddPoint("be:view_where", local);
	else
		message->ReplacePoint("be:view_where", local);

	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		default:
			break;
	}
}

void
BWindow::_HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	BView* under = FindView(where);
	if (under == fTopView)
		under = nullptr;
	if (BView* grabber = PointerGrabber(fTopView))
		under = grabber;

	switch (message->what) {
		case B_MOUSE_DOWN: {
			if (!fActive)
				Activate(true);
			BView* target = fMouseTarget != nullptr ? fMouseTarget : under;
			if (target == nullptr)
				return;
			fMouseTarget = target;
			fMouseInsideTarget = true;
			_DeliverMouse(target, message, where);
			break;
		}
		case B_MOUSE_UP: {
			BView* target = fMouseTarget != nullptr ? fMouseTarget : under;
			if (buttons == 0) {
				fMouseTarget = nullptr;
				for (std::vector<BView*> stack{fTopView}; !stack.empty();) {
					BView* view = stack.back();
					stack.pop_back();
					view->fMouseEventMask = 0;
					for (BView* child : view->fChildren)
						stack.push_back(child);
				}
			}
			if (target != nullptr)
				_DeliverMouse(target, message, where);
			break;
		}
		case B_MOUSE_MOVED: {
			if (fMouseTarget != nullptr) {
				BView* target = fMouseTarget;
				bool inside = under == target;
				uint32 transit = inside ? (fMouseInsideTarget ? B_INSIDE_VIEW : B_ENTERED_VIEW)
					: (fMouseInsideTarget ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
				fMouseInsideTarget = inside;
				BPoint local = where - target->_OffsetInWindow();
				message->ReplacePoint("where", local);
				target->MouseMoved(local, transit, nullptr);
				break;
			}
			BView* last = fLastMouseMoved;
			fLastMouseMoved = under;
			if (last != nullptr && last != under) {
				BPoint local = where - last->_OffsetInWindow();
				message->ReplacePoint("where", local);
				last->MouseMoved(local, B_EXITED_VIEW, nullptr);
				// The exited view may have removed the entered one.
				if (fLastMouseMoved != under)
					break;
			}
			if (under != nullptr) {
				BPoint local = where - under->_OffsetInWindow();
				message->ReplacePoint("where", local);
				under->MouseMoved(local, last == under ? B_INSIDE_VIEW : B_ENTERED_VIEW, nullptr);
			}
			break;
		}
	}
}

void
BWindow::_HandleDrop(BMessage* message)
{
	BPoint where = ConvertFromScreen(message->DropPoint());
	BView* view = FindView(where);
	if (view == nullptr || view == fTopView) {
		BLooper::DispatchMessage(message, this);
		return;
	}
	BLooper::DispatchMessage(message, view);
}

void
BWindow::_HandleKeyDown(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		return;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	uint8 byte = uint8(bytes[0]);

	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && byte != B_TAB) {
		uint32 key = uint32(std::tolower(byte));
		uint32 others = uint32(modifiers) & (B_SHIFT_KEY | B_OPTION_KEY);
		for (const auto& shortcut : fShortcuts) {
			if (shortcut->key == key && (shortcut->modifiers & (B_SHIFT_KEY | B_OPTION_KEY)) == others) {
				BMessage copy(*shortcut->message);
				PostMessage(&copy, shortcut->target != nullptr ? shortcut->target : this);
				return;
			}
		}
		uint32 command = 0;
		switch (key) {
			case 'x': command = B_CUT; break;
			case 'c': command = B_COPY; break;
			case 'v': command = B_PASTE; break;
			case 'a': command = B_SELECT_ALL; break;
			case 'z': command = B_UNDO; break;
			case 'w':
				if ((fFlags & B_NOT_CLOSABLE) == 0)
					PostMessage(B_QUIT_REQUESTED);
				return;
			default: break;
		}
		if (command != 0) {
			if (fFocus != nullptr)
				PostMessage(command, fFocus);
			return;
		}
	}

	if (byte == B_TAB && (modifiers & (B_COMMAND_KEY | B_OPTION_KEY)) == 0) {
		_Navigate((modifiers & B_SHIFT_KEY) == 0);
		return;
	}

	if (byte == B_ENTER && fDefaultButton != nullptr && fDefaultButton != fFocus
		&& fDefaultButton->IsEnabled() && !fDefaultButton->IsHidden()) {
		fDefaultButton->KeyDown(bytes, int32(strlen(bytes)));
		return;
	}

	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, int32(strlen(bytes)));
	else
		BLooper::DispatchMessage(message, this);
}

bool
BWindow::_IsNavigable(const BView* view) const
{
	return view != nullptr && (view->Flags() & B_NAVIGABLE) != 0 && !view->IsHidden();
}

void
BWindow::_Navigate(bool forward)
{
	std::vector<BView*> views;
	CollectNavigable(fTopView, views);
	if (views.empty())
		return;
	auto it = std::find(views.begin(), views.end(), fFocus);
	BView* next;
	if (it == views.end())
		next = forward ? views.front() : views.back();
	else if (forward)
		next = it + 1 == views.end() ? views.front() : *(it + 1);
	else
		next = it == views.begin() ? views.back() : *(it - 1);
	next->MakeFocus(true);
}

void
BWindow::_SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		// The old focus is told first, while it still is the focus: a view
		// that overrides MakeFocus (a text view, for its control) sees the
		// change and can act on it.
		BView* old = fFocus;
		if (old != nullptr) {
			old->MakeFocus(false);
			old->Invalidate();
		}
		fFocus = view;
		view->Invalidate();
		return;
	}
	if (fFocus == view) {
		fFocus = nullptr;
		view->Invalidate();
	}
}

void
BWindow::_ViewRemoved(BView* view, bool detached)
{
	// A view leaving the window (or hidden) takes nothing with it: no
	// pointer of the window may keep it.
	auto inside = [view](BView* candidate) {
		for (BView* v = candidate; v != nullptr; v = v->fParent) {
			if (v == view)
				return true;
		}
		return false;
	};
	if (inside(fFocus))
		fFocus = nullptr;
	if (inside(fMouseTarget))
		fMouseTarget = nullptr;
	if (inside(fLastMouseMoved))
		fLastMouseMoved = nullptr;
	if (detached && fDefaultButton != nullptr && inside(fDefaultButton))
		fDefaultButton = nullptr;
}

void
BWindow::_Activated(bool active)
{
	if (fActive == active)
		return;
	fActive = active;
	WindowActivated(active);
	std::vector<BView*> stack{fTopView};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		view->WindowActivated(active);
		for (BView* child : view->fChildren)
			stack.push_back(child);
	}
	// The focus mark shows only in the active window.
	if (fFocus != nullptr)
		fFocus->Invalidate();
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

// #pragma mark - Views

void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView*
BWindow::FindView(const char* viewName) const
{
	return fTopView->FindView(viewName);
}

BView*
BWindow::FindView(BPoint point) const
{
	if (!fTopView->Frame().Contains(point))
		return nullptr;
	return ViewAt(fTopView, point);
}

BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}

BView*
BWindow::LastMouseMovedView() const
{
	return fLastMouseMoved;
}

// #pragma mark - Showing

void
BWindow::Show()
{
	bool wasHidden = fShowLevel <= 0;
	fShowLevel++;
	if (wasHidden && fShowLevel > 0) {
		fTopView->Invalidate();
		fServerWindow->Show(true);
	}
	if (!fThreadStarted)
		Run();
}

void
BWindow::Hide()
{
	bool wasShown = fShowLevel > 0;
	fShowLevel--;
	if (wasShown && fShowLevel <= 0)
		fServerWindow->Show(false);
}

bool
BWindow::IsHidden() const
{
	return fShowLevel <= 0;
}

bool
BWindow::IsActive() const
{
	return fActive;
}

void
BWindow::Activate(bool active)
{
	if (active && !IsHidden())
		fServerWindow->Activate();
}

bool
BWindow::IsFront() const
{
	return fActive;
}

bool
BWindow::IsModal() const
{
	return fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_SUBSET_WINDOW_FEEL
		|| fFeel == B_MODAL_ALL_WINDOW_FEEL;
}

bool
BWindow::IsFloating() const
{
	return fFeel == B_FLOATING_APP_WINDOW_FEEL || fFeel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| fFeel == B_FLOATING_ALL_WINDOW_FEEL;
}

// #pragma mark - Geometry

BRect
BWindow::Frame() const
{
	return fFrame;
}

BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void
BWindow::MoveTo(BPoint point)
{
	if (point == fFrame.LeftTop())
		return;
	fFrame.OffsetTo(point);
	fServerWindow->Move(point);
	FrameMoved(point);
}

void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void
BWindow::ResizeTo(float width, float height)
{
	width = std::clamp(width, fMinWidth, std::max(fMinWidth, fMaxWidth));
	height = std::clamp(height, fMinHeight, std::max(fMinHeight, fMaxHeight));
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	fServerWindow->Resize(width, height);
	_Resized(width, height);
}

void
BWindow::_Resized(float width, float height)
{
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fTopView->ResizeTo(width, height);
	fTopView->Invalidate();
	FrameResized(width, height);
}

void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fMinWidth = minWidth;
	fMaxWidth = maxWidth;
	fMinHeight = minHeight;
	fMaxHeight = maxHeight;
}

void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight)
{
	if (minWidth != nullptr)
		*minWidth = fMinWidth;
	if (maxWidth != nullptr)
		*maxWidth = fMaxWidth;
	if (minHeight != nullptr)
		*minHeight = fMinHeight;
	if (maxHeight != nullptr)
		*maxHeight = fMaxHeight;
}

void
BWindow::SetZoomLimits(float, float)
{
}

void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fFrame.LeftTop();
}

BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	return point + fFrame.LeftTop();
}

void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fFrame.LeftTop();
}

BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

void
BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop());
}

BRect
BWindow::ConvertToScreen(BRect rect) const
{
	rect.OffsetBy(fFrame.LeftTop());
	return rect;
}

void
BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fFrame.LeftTop());
}

BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	rect.OffsetBy(-fFrame.LeftTop());
	return rect;
}

// #pragma mark - Properties

const char*
BWindow::Title() const
{
	return fTitle.c_str();
}

void
BWindow::SetTitle(const char* title)
{
	fTitle = title != nullptr ? title : "";
	SetName(fTitle.c_str());
	fServerWindow->SetTitle(fTitle);
}

window_type
BWindow::Type() const
{
	if (fLook == B_TITLED_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_TITLED_WINDOW;
	if (fLook == B_DOCUMENT_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_DOCUMENT_WINDOW;
	if (fLook == B_MODAL_WINDOW_LOOK && fFeel == B_MODAL_APP_WINDOW_FEEL)
		return B_MODAL_WINDOW;
	if (fLook == B_FLOATING_WINDOW_LOOK && fFeel == B_FLOATING_APP_WINDOW_FEEL)
		return B_FLOATING_WINDOW;
	if (fLook == B_BORDERED_WINDOW_LOOK && fFeel == B_NORMAL_WINDOW_FEEL)
		return B_BORDERED_WINDOW;
	return B_UNTYPED_WINDOW;
}

status_t
BWindow::SetType(window_type type)
{
	fLook = LookOf(type);
	fFeel = FeelOf(type);
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

window_look
BWindow::Look() const
{
	return fLook;
}

status_t
BWindow::SetLook(window_look look)
{
	fLook = look;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

window_feel
BWindow::Feel() const
{
	return fFeel;
}

status_t
BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

uint32
BWindow::Flags() const
{
	return fFlags;
}

status_t
BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	fServerWindow->SetStyle(fLook, fFeel, fFlags);
	return B_OK;
}

uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}

void
BWindow::SetWorkspaces(uint32 workspaces)
{
	fWorkspaces = workspaces;
}

void
BWindow::SetDefaultButton(BButton* button)
{
	// BButton::MakeDefault() calls this, and this tells both buttons
	// through MakeDefault(), which a program's button may override; the
	// calls that come back from them are ignored. IsDefault() answers from
	// fDefaultButton, so it is asked before the new one is assigned.
	if (button == fDefaultButton || fSettingDefault)
		return;
	fSettingDefault = true;
	BButton* old = fDefaultButton;
	const bool tellOld = old != nullptr && old->IsDefault();
	const bool tellNew = button != nullptr && !button->IsDefault();
	fDefaultButton = button;
	if (tellOld)
		old->MakeDefault(false);
	if (tellNew)
		button->MakeDefault(true);
	if (old != nullptr)
		old->Invalidate();
	if (button != nullptr)
		button->Invalidate();
	fSettingDefault = false;
}

BButton*
BWindow::DefaultButton() const
{
	return fDefaultButton;
}

void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	RemoveShortcut(key, modifiers);
	auto shortcut = std::make_unique<Shortcut>();
	shortcut->key = uint32(std::tolower(int(key)));
	shortcut->modifiers = modifiers;
	shortcut->message.reset(message);
	shortcut->target = target;
	fShortcuts.push_back(std::move(shortcut));
}

void
BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(std::tolower(int(key)));
	uint32 mask = B_SHIFT_KEY | B_OPTION_KEY;
	fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
		[&](const std::unique_ptr<Shortcut>& s) {
			return s->key == key && (s->modifiers & mask) == (modifiers & mask);
		}), fShortcuts.end());
}

bool
BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(std::tolower(int(key)));
	uint32 mask = B_SHIFT_KEY | B_OPTION_KEY;
	for (const auto& s : fShortcuts) {
		if (s->key == key && (s->modifiers & mask) == (modifiers & mask))
			return true;
	}
	return false;
}

void
BWindow::SetPulseRate(bigtime_t rate)
{
	fPulseRate = rate;
	if (fPulsing)
		Pulser::Default().Add(BMessenger(this), rate);
}

void
BWindow::_PulseNeeded()
{
	if (fPulsing || fPulseRate <= 0)
		return;
	fPulsing = true;
	Pulser::Default().Add(BMessenger(this), fPulseRate);
}

bigtime_t
BWindow::PulseRate() const
{
	return fPulseRate;
}

// #pragma mark - Drawing

void
BWindow::_EnsureSurface()
{
	int32 width = int32(std::lround(fFrame.Width())) + 1;
	int32 height = int32(std::lround(fFrame.Height())) + 1;
	width = std::max<int32>(width, 1);
	height = std::max<int32>(height, 1);
	if (fSurface != nullptr && width == fSurfaceWidth && height == fSurfaceHeight)
		return;
	if (fContext != nullptr)
		cairo_destroy(fContext);
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
	fSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	fContext = cairo_create(fSurface);
	fSurfaceWidth = width;
	fSurfaceHeight = height;
	// A new image starts blank: everything must be drawn again.
	cairo_set_source_rgb(fContext, 216 / 255.0, 216 / 255.0, 216 / 255.0);
	cairo_paint(fContext);
	fDirty = Unite(fDirty, Bounds());
}

cairo_t*
BWindow::_Context()
{
	_EnsureSurface();
	return fContext;
}

void
BWindow::_ViewInvalidated(BRect windowRect)
{
	fDirty = Unite(fDirty, windowRect);
	if (!fUpdatePosted && fThreadStarted) {
		fUpdatePosted = true;
		PostMessage(kUpdateMessage);
	}
}

void
BWindow::_ViewDrew()
{
	fFramePending = true;
}

void
BWindow::_QueueEmptied()
{
	if (fDirty.IsValid())
		_Update();
	else if (fFramePending)
		_Present();
}

bool
BWindow::NeedsUpdate() const
{
	return fDirty.IsValid();
}

void
BWindow::UpdateIfNeeded()
{
	if (fDirty.IsValid())
		_Update();
}

void
BWindow::DisableUpdates()
{
	fUpdatesDisabled++;
}

void
BWindow::EnableUpdates()
{
	if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0 && fDirty.IsValid()) {
		if (!fUpdatePosted && fThreadStarted) {
			fUpdatePosted = true;
			PostMessage(kUpdateMessage);
		}
	}
}

void
BWindow::_Update()
{
	if (fUpdatesDisabled > 0 || IsHidden())
		return;
	_EnsureSurface();
	BRect dirty = fDirty & Bounds();
	fDirty = BRect();
	if (!dirty.IsValid())
		return;
	cairo_save(fContext);
	cairo_rectangle(fContext, dirty.left, dirty.top, dirty.Width() + 1, dirty.Height() + 1);
	cairo_clip(fContext);
	_DrawView(fTopView, dirty);
	cairo_restore(fContext);
	_Present();
}

void
BWindow::_DrawView(BView* view, BRect dirty)
{
	if (view->fHiddenLevel > 0)
		return;
	BRect visible = view->_VisibleInWindow() & dirty;
	if (!visible.IsValid())
		return;
	if (view->fViewColor != B_TRANSPARENT_COLOR) {
		rgb_color color = view->fViewColor;
		cairo_save(fContext);
		cairo_set_antialias(fContext, CAIRO_ANTIALIAS_NONE);
		cairo_set_operator(fContext, CAIRO_OPERATOR_SOURCE);
		cairo_set_source_rgb(fContext, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
		cairo_rectangle(fContext, visible.left, visible.top, visible.Width() + 1, visible.Height() + 1);
		cairo_fill(fContext);
		cairo_restore(fContext);
	}
	BRect local = visible;
	local.OffsetBy(-view->_OffsetInWindow());
	if ((view->fFlags & B_WILL_DRAW) != 0)
		view->Draw(local);
	// Draw() may have removed children; walk a copy.
	std::vector<BView*> children = view->fChildren;
	for (BView* child : children) {
		if (std::find(view->fChildren.begin(), view->fChildren.end(), child) != view->fChildren.end())
			_DrawView(child, dirty);
	}
	if ((view->fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN))
		view->DrawAfterChildren(local);
}

void
BWindow::_Present()
{
	fFramePending = false;
	// A window larger than cairo can make an image for (or than memory
	// holds) has an image in the error state, without pixels: it keeps
	// taking input and shows nothing until it is made smaller.
	if (fSurface == nullptr || IsHidden() || cairo_surface_status(fSurface) != CAIRO_STATUS_SUCCESS)
		return;
	cairo_surface_flush(fSurface);
	uint64 serial = fServerWindow->Present(cairo_image_surface_get_data(fSurface), fSurfaceWidth,
		fSurfaceHeight, cairo_image_surface_get_stride(fSurface));
	if (serial != 0)
		fLastSerial = serial;
}

void
BWindow::Flush() const
{
	BWindow* self = const_cast<BWindow*>(this);
	if (self->fDirty.IsValid() && self->IsLocked())
		self->_Update();
	else if (self->fFramePending)
		self->_Present();
}

void
BWindow::Sync() const
{
	Flush();
	if (fLastSerial != 0)
		fServerWindow->WaitPresented(fLastSerial, kSyncTimeout);
}
