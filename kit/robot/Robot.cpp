/*
 * Drives an application from within its own process: it runs on a thread of its own against an
 * offscreen display server, while the caller finds its windows, feeds them input and reads back
 * what they drew. The constructor chooses the offscreen display, so a Robot has to exist before
 * the application is made. Input goes to the server by window id, not straight to the views, and
 * is handled later on the window's thread; a caller waits with WaitIdle(), WaitDrawn() or
 * WaitFor() before it looks at the result. Windows are locked only for short reads.
 */
#include <robot/Robot.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <private/app/LooperList.h>
#include <private/interface/WindowAccess.h>

#include <Application.h>
#include <Alert.h>
#include <Button.h>
#include <TextView.h>

#include <server/DisplayServer.h>
#include <server/WindowPort.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

using server::DisplayServer;
using server::InputEvent;

// How long the robot waits for one window's lock while it looks through
// the windows: a window blocked in a modal Go() must not stall a search.
constexpr bigtime_t kWindowLockTimeout = 100000;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

DisplayServer*
Server()
{
	return DisplayServer::Get();
}

// Calls the function with each window that can be locked in time, locked.
// Stops when it returns true.
void
ForEachWindow(const std::function<bool(BWindow*)>& function)
{
	for (const BMessenger& messenger : BPrivate::LooperList::Loopers()) {
		// The lock is taken through the messenger, not a looper pointer, so a looper that ended
		// after the list was made just fails to lock and is passed over.
		if (messenger.LockTargetWithTimeout(kWindowLockTimeout) != B_OK)
			continue;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		// Loopers that are no windows, the application among them, come by here too; they are
		// locked as well and have to be unlocked below. The function must leave the window alive,
		// for the same reason.
		BWindow* window = dynamic_cast<BWindow*>(looper);
		bool stop = window != nullptr && function(window);
		looper->Unlock();
		if (stop)
			return;
	}
}

// The condition is tested before the clock, so a timeout of 0 still tests it once. A slow
// condition is not cut short: the deadline is looked at only between two tests.
bool
Poll(const std::function<bool()>& condition, bigtime_t timeout)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
	for (;;) {
		if (condition())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(kPollInterval);
	}
}

// Splits UTF-8 text into its characters; a broken sequence goes as it is.
std::vector<std::string>
Characters(const char* text)
{
	std::vector<std::string> characters;
	size_t length = strlen(text);
	for (size_t i = 0; i < length;) {
		uint8 lead = uint8(text[i]);
		// The lead byte tells the length: C3 in C3 A9 gives 2, E2 gives 3. A stray continuation
		// byte such as A9 is below C0 and goes alone.
		size_t size = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
		// A sequence cut off by the end of the text takes what is left: E2 82 at the end asks for
		// 3 bytes and gets 2.
		size = std::min(size, length - i);
		characters.emplace_back(text + i, size);
		i += size;
	}
	return characters;
}

// An application that only builds a test's windows, on its own thread,
// once it is ready to run.
class TestApp : public BApplication {
public:
	explicit TestApp(std::function<void()> build)
		:
		BApplication("application/x-vnd.Pendrel-robot-test"),
		fBuild(std::move(build))
	{
	}

	// StartApp() waits until the launch is over, so the windows built here exist by the time it
	// returns true.
	void ReadyToRun() override
	{
		if (fBuild)
			fBuild();
	}

private:
	std::function<void()> fBuild;
};

}

// What the application's thread and the robot share; lock guards app and ended, and changed is
// notified when either changes. A null app means not made yet or already gone, and ended tells the
// two apart.
struct Robot::AppThread {
	std::thread thread;
	std::mutex lock;
	std::condition_variable changed;
	BApplication* app = nullptr;
	bool ended = false;
};

Robot::Robot()
{
	DisplayServer::SelectOffscreen();
	// Replaces any value already set; processes started from here inherit it.
	setenv("PENDREL_DISPLAY", "offscreen", 1);
}

Robot::~Robot()
{
	// StopApp() also fails when the thread has ended but some looper stays; fApp is empty by then
	// and there is nothing to detach. A thread still running has to be detached, because
	// destroying a joinable std::thread terminates the process.
	if (!StopApp()) {
		// It will not end; let the process end with it.
		if (fApp != nullptr && fApp->thread.joinable())
			fApp->thread.detach();
		return;
	}
	// Windows that a test made without an application end on their own
	// threads too.
	WaitLoopersGone(kDefaultTimeout);
}

// Gives 0 for a window that is gone or has no server window; _Deliver() takes that as a failure.
int32
Robot::ServerId(BWindow* window)
{
	// A test may still hold a window that has gone meanwhile, such as a
	// menu that closed on the click just given: the server window is read
	// only while the window is known to be alive.
	int32 id = 0;
	BPrivate::WindowAccess::WithLiveWindow(window, [&] {
		server::WindowPort* port = BPrivate::WindowAccess::ServerWindow(window);
		id = port != nullptr ? port->Id() : 0;
	});
	return id;
}

// #pragma mark - The application

bool
Robot::StartApp(std::function<BApplication*()> make, bigtime_t timeout)
{
	// One application at a time. A start that failed leaves fApp set too, so StopApp() has to
	// succeed in ending the thread before another start.
	if (fApp != nullptr)
		return false;
	fApp = std::make_unique<AppThread>();
	AppThread* app = fApp.get();
	app->thread = std::thread([app, make = std::move(make)] {
		// Made on the thread that runs it: the constructor's lock belongs to the thread that took
		// it, and Run() has to give it up there.
		BApplication* application = make();
		{
			std::lock_guard<std::mutex> lock(app->lock);
			app->app = application;
		}
		app->changed.notify_all();
		if (application != nullptr) {
			application->Run();
			delete application;
		}
		std::lock_guard<std::mutex> lock(app->lock);
		app->app = nullptr;
		app->ended = true;
		app->changed.notify_all();
	});

	BApplication* application = nullptr;
	{
		std::unique_lock<std::mutex> lock(app->lock);
		// Waiting for ended as well lets a make() that returns null fail at once instead of using
		// up the timeout.
		if (!app->changed.wait_for(lock, std::chrono::microseconds(timeout),
				[app] { return app->app != nullptr || app->ended; }))
			return false;
		application = app->app;
	}
	if (application == nullptr)
		return false;
	// Launched once ReadyToRun() has been handled: the application's lock
	// is free (Run() gave the constructor's lock up) and it says so.
	bool launched = Poll([&] {
		std::lock_guard<std::mutex> lock(app->lock);
		// An application that quit during its launch ends the polling here; the last line of the
		// method then turns that into a failure.
		if (app->ended)
			return true;
		if (application->LockWithTimeout(kWindowLockTimeout) != B_OK)
			return false;
		bool done = !application->IsLaunching();
		application->Unlock();
		return done;
	}, timeout);
	return launched && !app->ended && WaitIdle(timeout);
}

bool
Robot::StartTestApp(std::function<void()> build, bigtime_t timeout)
{
	return StartApp([build = std::move(build)] { return new TestApp(build); }, timeout);
}

bool
Robot::StopApp(bigtime_t timeout)
{
	if (fApp == nullptr)
		return true;
	// One timeout covers both waits: if it is 5 s and the thread ends after 2 s, the loopers get
	// the remaining 3 s. With nothing left they are still checked once.
	bigtime_t deadline = system_time() + timeout;
	AppThread* app = fApp.get();
	{
		std::lock_guard<std::mutex> lock(app->lock);
		// An application that quit by itself has cleared app already; then there is only the
		// thread to join.
		if (app->app != nullptr)
			app->app->PostMessage(B_QUIT_REQUESTED);
	}
	{
		std::unique_lock<std::mutex> lock(app->lock);
		// After a timeout fApp is kept, so the caller can try to stop it again.
		if (!app->changed.wait_for(lock, std::chrono::microseconds(timeout), [app] { return app->ended; }))
			return false;
	}
	// Joined before the reset, because the thread works on the AppThread through a plain pointer.
	app->thread.join();
	fApp.reset();
	return WaitLoopersGone(std::max<bigtime_t>(deadline - system_time(), 0));
}

// The windows of a quitting application delete themselves on their own
// threads, after its Run() has returned; the process must not end under
// one of them still tearing its views down.
bool
Robot::WaitLoopersGone(bigtime_t timeout)
{
	// Counts loopers of every kind, so one that the test itself made and kept holds this up until
	// the timeout.
	return Poll([] { return BPrivate::LooperList::CountLoopers() == 0; }, timeout);
}

bool
Robot::AppRunning() const
{
	if (fApp == nullptr)
		return false;
	// Tells whether the thread has ended, so it is true from the start of StartApp(), even before
	// make() has returned an application.
	std::lock_guard<std::mutex> lock(fApp->lock);
	return !fApp->ended;
}

// #pragma mark - Windows and views

std::vector<BWindow*>
Robot::Windows()
{
	// Hidden windows are included, while one whose lock is not free in time is left out. The
	// pointers are handed out unlocked, so a window may go away while the caller holds one.
	std::vector<BWindow*> windows;
	ForEachWindow([&](BWindow* window) {
		windows.push_back(window);
		return false;
	});
	return windows;
}

BWindow*
Robot::FindWindow(const char* title, bigtime_t timeout)
{
	BWindow* found = nullptr;
	// Each round walks the windows afresh, so a window that opens during the wait is found. A null
	// title matches none and waits the whole timeout.
	Poll([&] {
		ForEachWindow([&](BWindow* window) {
			if (!window->IsHidden() && title != nullptr && strcmp(window->Title(), title) == 0)
				found = window;
			return found != nullptr;
		});
		return found != nullptr;
	}, timeout);
	return found;
}

BView*
Robot::FindView(const char* name, bigtime_t timeout)
{
	BView* found = nullptr;
	Poll([&] {
		// A view in a visible window wins over one of the same name in a hidden window, whatever
		// their order in the list. The hidden one is taken only after a full walk found no other,
		// and in that same round, without waiting for its window to show.
		BView* hidden = nullptr;
		ForEachWindow([&](BWindow* window) {
			BView* view = window->FindView(name);
			if (view == nullptr)
				return false;
			if (!window->IsHidden()) {
				found = view;
				return true;
			}
			if (hidden == nullptr)
				hidden = view;
			return false;
		});
		if (found == nullptr)
			found = hidden;
		return found != nullptr;
	}, timeout);
	return found;
}

bool
Robot::WindowFrame(BWindow* window, BRect* frame)
{
	if (window == nullptr || window->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	*frame = window->Frame();
	window->Unlock();
	return true;
}

bool
Robot::ViewFrameInWindow(BView* view, BRect* frame)
{
	BWindow* window = view != nullptr ? view->Window() : nullptr;
	if (window == nullptr || window->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	BRect bounds = view->Bounds();
	// By way of the screen, the conversion takes in every parent between the view and the window,
	// and how far each is scrolled.
	BRect inWindow = window->ConvertFromScreen(view->ConvertToScreen(bounds));
	window->Unlock();
	*frame = inWindow;
	return true;
}

bool
Robot::_CentreOf(BView* view, BWindow** window, BPoint* centre)
{
	BWindow* owner = view != nullptr ? view->Window() : nullptr;
	if (owner == nullptr || owner->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	// The window was read before its lock was held, so the view may have moved to another one
	// meanwhile; the conversion below would then mix two windows.
	bool ok = view->Window() == owner;
	if (ok) {
		BRect bounds = view->Bounds();
		// Rounded down to a whole point: bounds of 0 to 75 by 0 to 24 give 37, 12. Starting from
		// the bounds' own edges keeps the centre right in a scrolled view.
		BPoint middle(std::floor((bounds.left + bounds.right) / 2),
			std::floor((bounds.top + bounds.bottom) / 2));
		*centre = owner->ConvertFromScreen(view->ConvertToScreen(middle));
		*window = owner;
	}
	owner->Unlock();
	return ok;
}

BWindow*
Robot::_ActiveWindow()
{
	int32 active = 0;
	for (const server::WindowInfo& info : Server()->Windows()) {
		// Only the server knows which window is active, and it names it by id; the walk below
		// turns the id back into a BWindow. If several were marked, the last would count.
		if (info.visible && info.active)
			active = info.id;
	}
	BWindow* found = nullptr;
	if (active != 0) {
		ForEachWindow([&](BWindow* window) {
			if (ServerId(window) == active)
				found = window;
			return found != nullptr;
		});
	}
	return found;
}

// When a window hides, the server hands the activation to the next one a
// moment later; keys typed into "the active window" wait for it, as a
// person's would, instead of failing in between.
BWindow*
Robot::_WaitActiveWindow()
{
	BWindow* found = nullptr;
	// The condition stores the window as it tests for it; found stays null if WaitFor() runs into
	// its default timeout.
	WaitFor([&] { return (found = _ActiveWindow()) != nullptr; });
	return found;
}

// #pragma mark - Input

bool
Robot::_Deliver(BWindow* window, int kind, BPoint where, uint32 buttons, uint32 modifiers,
	const std::string& bytes, int32 key)
{
	// The point is in the window's coordinates, and kind has to be one of the InputEvent kinds,
	// since the cast does not check it. True means that the server took the event, not that the
	// window has handled it.
	int32 id = ServerId(window);
	if (id == 0)
		return false;
	InputEvent event;
	event.kind = InputEvent::Kind(kind);
	event.where = where;
	event.buttons = buttons;
	event.modifiers = modifiers;
	event.bytes = bytes;
	event.key = key;
	return Server()->DeliverInput(id, event);
}

bool
Robot::MouseMove(BWindow* window, BPoint point, uint32 buttons)
{
	return _Deliver(window, InputEvent::kMouseMoved, point, buttons, 0);
}

bool
Robot::MouseDown(BWindow* window, BPoint point, uint32 buttons, uint32 modifiers)
{
	return _Deliver(window, InputEvent::kMouseDown, point, buttons, modifiers);
}

bool
Robot::MouseUp(BWindow* window, BPoint point, uint32 modifiers)
{
	return _Deliver(window, InputEvent::kMouseUp, point, 0, modifiers);
}

bool
Robot::ClickAt(BWindow* window, BPoint point, int32 clicks, uint32 buttons, uint32 modifiers)
{
	if (window == nullptr)
		return false;
	// The pointer arrives before the button goes down, as with a real mouse. Two clicks give move,
	// down, up, down, up; 0 clicks give the move alone.
	bool delivered = MouseMove(window, point, 0);
	for (int32 i = 0; i < clicks; i++) {
		delivered = MouseDown(window, point, buttons, modifiers) && delivered;
		// The call stands before "&& delivered", so the button is released even when the press
		// failed.
		delivered = MouseUp(window, point, modifiers) && delivered;
	}
	return delivered;
}

bool
Robot::Click(BView* view, int32 clicks)
{
	BWindow* window;
	BPoint centre;
	if (!_CentreOf(view, &window, &centre))
		return false;
	return ClickAt(window, centre, clicks);
}

bool
Robot::Click(const char* viewName, int32 clicks)
{
	return Click(FindView(viewName), clicks);
}

bool
Robot::Drag(BView* view, BPoint from, BPoint to, uint32 modifiers)
{
	BWindow* window = view != nullptr ? view->Window() : nullptr;
	if (window == nullptr || window->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	// Both ends are converted under one lock, so they fit the same layout. It is released before
	// any input is sent, since the window needs it to handle the events.
	BPoint start = window->ConvertFromScreen(view->ConvertToScreen(from));
	BPoint end = window->ConvertFromScreen(view->ConvertToScreen(to));
	window->Unlock();
	bool delivered = MouseMove(window, start, 0);
	delivered = MouseDown(window, start, B_PRIMARY_MOUSE_BUTTON, modifiers) && delivered;
	const int steps = 4;
	for (int i = 1; i <= steps; i++) {
		// Four even moves with the button held, the last on the end point: from x 10 to 50 they go
		// to 20, 30, 40 and 50.
		BPoint point(start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps);
		delivered = MouseMove(window, point, B_PRIMARY_MOUSE_BUTTON) && delivered;
	}
	return MouseUp(window, end, modifiers) && delivered;
}

bool
Robot::Type(const char* text, BWindow* window)
{
	if (text == nullptr)
		return false;
	if (window == nullptr)
		window = _WaitActiveWindow();
	if (window == nullptr)
		return false;
	bool delivered = true;
	// Every character is one press and release carrying all of its UTF-8 bytes, with no modifiers:
	// a capital A comes as the byte 'A' without Shift. The window is chosen once, so the rest of
	// the text stays with it even if another becomes active.
	for (const std::string& character : Characters(text)) {
		delivered = _Deliver(window, InputEvent::kKeyDown, BPoint(), 0, 0, character) && delivered;
		delivered = _Deliver(window, InputEvent::kKeyUp, BPoint(), 0, 0, character) && delivered;
	}
	return delivered;
}

bool
Robot::KeyPress(uint32 key, uint32 modifiers, BWindow* window, int32 rawKey)
{
	if (window == nullptr)
		window = _WaitActiveWindow();
	if (window == nullptr)
		return false;
	// The key is cut to a single byte, as for B_ENTER, which becomes 0a; characters of several
	// bytes go through Type().
	std::string bytes(1, char(key));
	if (!_Deliver(window, InputEvent::kKeyDown, BPoint(), 0, modifiers, bytes, rawKey))
		return false;
	// The key and the modifiers are let go again. A key that closed its
	// window (Enter or Escape in a menu) has no window left to hear that,
	// which is no failure of the press.
	_Deliver(window, InputEvent::kKeyUp, BPoint(), 0, modifiers, bytes, rawKey);
	_Deliver(window, InputEvent::kModifiersChanged, BPoint(), 0, 0);
	return true;
}

bool
Robot::DropFiles(BView* view, const std::vector<std::string>& paths)
{
	BWindow* window;
	BPoint centre;
	if (!_CentreOf(view, &window, &centre))
		return false;
	// Filled in here because _Deliver() has no place for paths; all of them come in one drop.
	InputEvent event;
	event.kind = InputEvent::kDrop;
	event.where = centre;
	for (const std::string& path : paths) {
		std::error_code error;
		// Relative paths are resolved against this process's current directory. The file need not
		// exist, and a path that cannot be resolved is passed on as given.
		std::filesystem::path absolute = std::filesystem::absolute(path, error);
		event.paths.push_back(error ? path : absolute.string());
	}
	return Server()->DeliverInput(ServerId(window), event);
}

bool
Robot::DropFiles(const char* viewName, const std::vector<std::string>& paths)
{
	return DropFiles(FindView(viewName), paths);
}

bool
Robot::CloseWindow(BWindow* window)
{
	// Only asks, as a click on the close button would: true means that the request was delivered,
	// and the window may still refuse.
	return _Deliver(window, InputEvent::kCloseRequested, BPoint(), 0, 0);
}

// #pragma mark - Waiting

bool
Robot::WaitIdle(bigtime_t timeout)
{
	return BPrivate::LooperList::WaitForIdle(timeout);
}

bool
Robot::WaitFor(const std::function<bool()>& condition, bigtime_t timeout)
{
	return Poll(condition, timeout);
}

bool
Robot::WaitDrawn(BWindow* window, bigtime_t timeout)
{
	// The order matters: once the loopers are idle, the drawing caused by earlier input has been
	// handed over, and the serial read next belongs to that frame. Each of the three waits gets
	// the full timeout, so together they can take three times as long.
	if (!WaitIdle(timeout) || window == nullptr)
		return false;
	if (window->LockWithTimeout(timeout) != B_OK)
		return false;
	uint64 serial = BPrivate::WindowAccess::LastFrameSerial(window);
	window->Unlock();
	// A serial of 0 means that the window has handed over no frame, so there is none to wait for.
	return serial == 0 || Server()->WaitPresented(ServerId(window), serial, timeout);
}

// #pragma mark - Alerts

BAlert*
Robot::WaitForAlert(bigtime_t timeout)
{
	BAlert* found = nullptr;
	Poll([&] {
		ForEachWindow([&](BWindow* window) {
			BAlert* alert = dynamic_cast<BAlert*>(window);
			if (alert != nullptr && !alert->IsHidden()) {
				found = alert;
				// The messenger is taken while the alert is locked and surely alive;
				// WaitAlertGone() needs it later, when the pointer alone may no longer tell.
				fAlertsFound[alert] = BMessenger(alert);
			}
			return found != nullptr;
		});
		return found != nullptr;
	}, timeout);
	return found;
}

bool
Robot::ReadAlert(BAlert* alert, AlertInfo* info)
{
	// On failure info is left as it was.
	if (alert == nullptr || alert->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	info->title = alert->Title();
	info->text = alert->TextView() != nullptr ? alert->TextView()->Text() : "";
	info->buttons.clear();
	// ButtonAt() gives null past the last button, which ends the loop.
	for (int32 i = 0; BButton* button = alert->ButtonAt(i); i++)
		info->buttons.push_back(button->Label() != nullptr ? button->Label() : "");
	info->type = int32(alert->Type());
	alert->Unlock();
	return true;
}

bool
Robot::PressAlertButton(BAlert* alert, int32 index)
{
	if (alert == nullptr || alert->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	BButton* button = alert->ButtonAt(index);
	// Unlocked before the click, which has to find the window free to handle it.
	alert->Unlock();
	return button != nullptr && Click(button);
}

bool
Robot::WaitAlertDrawn(BAlert* alert, bigtime_t timeout)
{
	uint64 serial = 0;
	// Unlike WaitDrawn(), this does not take a serial of 0 as drawn but polls until the alert has
	// handed over its first frame, and it does not wait for the other loopers to be idle.
	bool handed = Poll([&] {
		if (alert->LockWithTimeout(100000) != B_OK)
			return false;
		serial = BPrivate::WindowAccess::LastFrameSerial(alert);
		alert->Unlock();
		return serial > 0;
	}, timeout);
	return handed && Server()->WaitPresented(ServerId(alert), serial, timeout);
}

bool
Robot::WaitAlertGone(BAlert* alert, bigtime_t timeout)
{
	// The messenger stands for this very alert, so a later one at the same address is not mistaken
	// for it. The entry is used up even when the wait times out; a second call goes by the address
	// below.
	auto found = fAlertsFound.find(alert);
	if (found != fAlertsFound.end()) {
		const BMessenger messenger = found->second;
		fAlertsFound.erase(found);
		return Poll([&] { return !messenger.IsValid(); }, timeout);
	}
	// For an alert that WaitForAlert() did not find. The pointer is only compared and not
	// followed, since the alert may be gone already.
	return Poll([&] {
		bool present = false;
		for (const BMessenger& messenger : BPrivate::LooperList::Loopers()) {
			BLooper* looper = nullptr;
			messenger.Target(&looper);
			if (looper == alert)
				present = true;
		}
		return !present;
	}, timeout);
}

Robot::AlertInfo
Robot::ReadAlert(BAlert* alert)
{
	AlertInfo info;
	// The result is not passed on: an alert that could not be read gives an AlertInfo as
	// constructed.
	ReadAlert(alert, &info);
	return info;
}

// #pragma mark - Pictures and the clipboard

int32
Robot::Scale()
{
	return Server()->Scale();
}

bool
Robot::SaveWindowPNG(BWindow* window, const char* path)
{
	server::Frame frame;
	if (path == nullptr || !Server()->CopyFrame(ServerId(window), &frame))
		return false;
	// Cairo draws on the frame's own pixels without copying them, so frame has to outlive the
	// surface. Each pixel is 4 bytes and the rows have no padding.
	cairo_surface_t* surface = cairo_image_surface_create_for_data(
		reinterpret_cast<unsigned char*>(frame.pixels.data()), CAIRO_FORMAT_ARGB32, frame.width,
		frame.height, frame.width * 4);
	bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(surface);
	return ok;
}

bool
Robot::ReadPixel(BWindow* window, BPoint point, rgb_color* color)
{
	server::Frame frame;
	if (!Server()->CopyFrame(ServerId(window), &frame))
		return false;
	// The top left pixel of the point, at the screen's scale.
	const int32 scale = Server()->Scale();
	// At a scale of 2 the point 10.7, 3.2 becomes pixel 20, 6. Floor rather than a plain cast
	// keeps -0.5 outside, at -1, where the cast would give 0.
	int32 x = int32(std::floor(point.x)) * scale, y = int32(std::floor(point.y)) * scale;
	if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
		return false;
	// Rows follow each other without gaps, and a pixel holds alpha, red, green and blue from the
	// top byte down: 0xff336699 is red 33, green 66, blue 99 and alpha ff.
	uint32 pixel = frame.pixels[size_t(y) * frame.width + x];
	*color = make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel), uint8(pixel >> 24));
	return true;
}

std::string
Robot::ClipboardText()
{
	return Server()->ClipboardText();
}

void
Robot::SetClipboardText(const std::string& text)
{
	Server()->SetClipboardText(text);
}
