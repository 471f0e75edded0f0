/*
 * Keeps one table of windows behind one lock and stands between the kit's threads and a backend,
 * offscreen or sdl, chosen when the server is first asked for. A window call changes its entry
 * under the lock, lets the lock go, and then tells the backend through a hook. Frames go the same
 * way: Present() stores a numbered copy, the backend reads it and reports with MarkPresented(),
 * which wakes WaitPresented(). Input comes back through DeliverInput(), which applies the modal
 * and close-box rules, fills in the event and calls the window's sink with the lock still held.
 * The lock is not recursive, so neither a sink nor a ReadFrame() reader may call back in.
 */
#include <server/DisplayServer.h>

#include <server/offscreen/OffscreenServer.h>
#include <server/sdl/SdlServer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <new>
#include <sys/mman.h>
#include <time.h>

namespace server {

namespace {

// Two presses of a button count as a double click when they come this
// close in time and place, as on BeOS's default settings.
constexpr bigtime_t kDoubleClickTime = 500000;
constexpr float kDoubleClickDistance = 4;

// The window feels (window_feel) that keep the other windows from input.
bool
IsModalFeel(int32 feel)
{
	return feel == 1 || feel == 2 || feel == 3;
}

// The kit's pop-up menus (BPrivate::kMenuWindowFeel): a menu opened from
// a modal window must take input while that window blocks the others.
constexpr int32 kMenuFeel = 1025;

enum : uint32 {
	kNotClosable = 0x00000020
};

// Microseconds from the monotonic clock, so setting the wall clock cannot stretch or shrink a
// double click. 2 s and 500999 ns give 2000500.
bigtime_t
Now()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return bigtime_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Guards sOffscreenChosen. The hook is atomic instead, because it may be set on one thread while
// another reports the lost display.
std::mutex sChoiceLock;
bool sOffscreenChosen = false;
std::atomic<void (*)()> sDisplayLostHook{nullptr};

bool
EnvironmentAsksOffscreen()
{
	const char* value = getenv("PENDREL_DISPLAY");
	return value != nullptr && strcmp(value, "offscreen") == 0;
}

}

// Throws rather than returning null, as a standard container expects of its allocator. A length of
// zero makes mmap fail, and so throws too.
void*
AllocatePages(size_t bytes)
{
	void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (pages == MAP_FAILED)
		throw std::bad_alloc();
	return pages;
}

// The byte count must be the one given to AllocatePages(), since munmap() has no record of it;
// PageAllocator works both out from the same element count.
void
FreePages(void* pages, size_t bytes)
{
	munmap(pages, bytes);
}

DisplayServer*
DisplayServer::Get()
{
	// Made once and never deleted: windows of every thread may use it until
	// the process ends, and the sdl thread must not be torn down under them.
	static DisplayServer* sServer = [] () -> DisplayServer* {
		// The choice is read here once, so SelectOffscreen() has to come before the first Get().
		// Threads that arrive during this first call wait for the static to be made.
		if (IsOffscreen())
			return new OffscreenServer();
		std::string error;
		SdlServer* sdl = SdlServer::Open(&error);
		if (sdl == nullptr) {
			fprintf(stderr, "%s: impossibile aprire il display (%s)\n",
				program_invocation_short_name, error.c_str());
			// _exit() runs no exit handlers or static destructors and flushes no stdio buffers, so
			// the message is flushed by hand first.
			fflush(stderr);
			_exit(1);
		}
		return sdl;
	}();
	return sServer;
}

void
DisplayServer::SelectOffscreen()
{
	std::lock_guard<std::mutex> lock(sChoiceLock);
	sOffscreenChosen = true;
}

bool
DisplayServer::IsOffscreen()
{
	std::lock_guard<std::mutex> lock(sChoiceLock);
	return sOffscreenChosen || EnvironmentAsksOffscreen();
}

void
DisplayServer::PrepareProcess()
{
	// Reads the same choice as Get(), ahead of it, so SelectOffscreen() must come before this call
	// too.
	if (!IsOffscreen())
		SdlServer::PrepareEnvironment();
}

void
DisplayServer::SetDisplayLostHook(void (*hook)())
{
	sDisplayLostHook = hook;
}

// Ids start at 1, which leaves 0 free to mean "no window" in the drop, drag and modal searches.
// The frame's edges are inclusive: 0 to 1279 is 1280 points across.
DisplayServer::DisplayServer()
	:
	fNextId(1),
	fShownCounter(0),
	fModifiers(0),
	fScreenFrame(0, 0, 1279, 1023),
	fScale(1),
	fDisplayLost(false)
{
}

DisplayServer::~DisplayServer() = default;

int32
DisplayServer::CreateWindow(const WindowSpec& spec, InputSink sink)
{
	int32 id;
	{
		// The entry is in the table before the backend hears of the window, so input reported
		// during BackendCreate() already finds it.
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		Entry& entry = fWindows[id];
		entry.spec = spec;
		entry.sink = std::move(sink);
	}
	BackendCreate(id, spec);
	return id;
}

void
DisplayServer::DestroyWindow(int32 id)
{
	{
		// Sinks run under this same lock, so once the erase is done no call to the sink is under
		// way and none can start. A second call for the same id ends here.
		std::lock_guard<std::mutex> lock(fLock);
		if (fWindows.erase(id) == 0)
			return;
	}
	// Wakes threads waiting for a frame of this window; they find its id gone and return false.
	fPresentedChanged.notify_all();
	BackendDestroy(id);
}

void
DisplayServer::ShowWindow(int32 id, bool show)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		// Showing a window already shown changes nothing, not even its place in shownOrder. Hiding
		// it and showing it again makes it the latest.
		if (it == fWindows.end() || it->second.visible == show)
			return;
		it->second.visible = show;
		if (show)
			it->second.shownOrder = ++fShownCounter;
	}
	BackendShow(id, show);
}

void
DisplayServer::MoveWindow(int32 id, BPoint leftTop)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		if (it == fWindows.end())
			return;
		it->second.spec.frame.OffsetTo(leftTop);
	}
	BackendMove(id, leftTop);
}

void
DisplayServer::ResizeWindow(int32 id, float width, float height)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		if (it == fWindows.end())
			return;
		BRect& frame = it->second.spec.frame;
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
	}
	// A kit width is right minus left, one less than the points covered: 99.6 rounds to 100 and is
	// passed on as 101.
	BackendResize(id, int32(std::lround(width)) + 1, int32(std::lround(height)) + 1);
}

void
DisplayServer::SetTitle(int32 id, const std::string& title)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		if (it == fWindows.end())
			return;
		it->second.spec.title = title;
	}
	BackendSetTitle(id, title);
}

void
DisplayServer::SetStyle(int32 id, int32 look, int32 feel, uint32 flags)
{
	WindowSpec spec;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		if (it == fWindows.end())
			return;
		it->second.spec.look = look;
		it->second.spec.feel = feel;
		it->second.spec.flags = flags;
		// A copy taken under the lock gives the backend one consistent spec, whatever other
		// threads change after the lock is let go.
		spec = it->second.spec;
	}
	BackendSetStyle(id, spec);
}

void
DisplayServer::ActivateWindow(int32 id)
{
	// The entry's active flag is not touched here; it changes when the backend reports the focus,
	// through NoteActive() or a kActivated event.
	BackendActivate(id);
}

uint64
DisplayServer::Present(int32 id, const uint8* pixels, int32 width, int32 height, int32 stride)
{
	uint64 serial;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		if (it == fWindows.end() || pixels == nullptr || width <= 0 || height <= 0)
			return 0;
		Frame& frame = it->second.frame;
		frame.width = width;
		frame.height = height;
		frame.pixels.resize(size_t(width) * height);
		// Rows are copied one at a time because the source may be padded. With width 3 and stride
		// 16, 12 bytes are taken from offsets 0, 16 and 32 and land at pixels 0, 3 and 6.
		for (int32 y = 0; y < height; y++)
			memcpy(&frame.pixels[size_t(y) * width], pixels + size_t(y) * stride, size_t(width) * 4);
		// Counted per window from 1, so the 0 returned for a refused frame is never a real serial.
		serial = ++frame.serial;
	}
	BackendPresent(id);
	return serial;
}

void
DisplayServer::MarkPresented(int32 id, uint64 serial)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto it = fWindows.find(id);
		// The presented serial only rises: after 5 is marked, a late report of 4 is ignored.
		if (it == fWindows.end() || it->second.presented >= serial)
			return;
		it->second.presented = serial;
	}
	fPresentedChanged.notify_all();
}

void
DisplayServer::ReleasePixels(int32 id, uint64 serial)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	// Only the frame the backend names is let go; if a newer one has come, the serials differ and
	// it stays. Swapping with an empty vector gives the memory back, which clear() would not. Size
	// and serial remain, so FrameSerial() still answers while CopyFrame() returns false.
	if (it != fWindows.end() && it->second.frame.serial == serial)
		decltype(Frame::pixels)().swap(it->second.frame.pixels);
}

bool
DisplayServer::WaitPresented(int32 id, uint64 serial, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	// The window is looked up afresh at each wake, because its entry may be erased while the wait
	// has released the lock. The wait also ends when the display is lost or the window goes, so
	// the result is checked for both afterwards.
	return fPresentedChanged.wait_for(lock, std::chrono::microseconds(timeout), [&] {
		auto it = fWindows.find(id);
		return fDisplayLost || it == fWindows.end() || it->second.presented >= serial;
	}) && !fDisplayLost && fWindows.count(id) != 0;
}

bool
DisplayServer::IsDisplayLost() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDisplayLost;
}

void
DisplayServer::NoteDisplayLost(const std::string& display)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fDisplayLost)
			return;
		// Set under the lock so that one caller alone gets past the test above, and before the
		// notify so that woken waiters see it. The hook runs after the lock is released.
		fDisplayLost = true;
	}
	fprintf(stderr, "%s: connessione al display perduta (DISPLAY %s)\n",
		program_invocation_short_name, display.c_str());
	fflush(stderr);
	fPresentedChanged.notify_all();
	// The pointer is loaded once, so the one tested is the one called even if the hook is replaced
	// meanwhile.
	if (void (*hook)() = sDisplayLostHook.load())
		hook();
}

bool
DisplayServer::CopyFrame(int32 id, Frame* frame) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it == fWindows.end() || it->second.frame.serial == 0 || it->second.frame.pixels.empty())
		return false;
	*frame = it->second.frame;
	return true;
}

uint64
DisplayServer::ReadFrame(int32 id, uint64 after,
	const std::function<void(const Frame&)>& read) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	// Only the latest frame is kept. With serial 7 stored, a reader that has 5 gets 7 and never
	// sees 6, and one that has 7 gets 0.
	if (it == fWindows.end() || it->second.frame.serial <= after)
		return 0;
	read(it->second.frame);
	return it->second.frame.serial;
}

uint64
DisplayServer::FrameSerial(int32 id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	return it == fWindows.end() ? 0 : it->second.frame.serial;
}

bool
DisplayServer::GetWindowInfo(int32 id, WindowInfo* info) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it == fWindows.end())
		return false;
	info->id = id;
	info->spec = it->second.spec;
	info->visible = it->second.visible;
	info->active = it->second.active;
	return true;
}

std::vector<WindowInfo>
DisplayServer::Windows() const
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<WindowInfo> windows;
	// The map runs in order of id, and ids are handed out rising, so this is the order of
	// creation.
	for (const auto& [id, entry] : fWindows)
		windows.push_back(WindowInfo{id, entry.spec, entry.visible, entry.active});
	return windows;
}

int32
DisplayServer::_DropTargetLocked(BPoint screenWhere, BPoint* leftTop) const
{
	// The kit's pop-up menus (B_PRIVATE_MENU_WINDOW_FEEL) take no drops.
	constexpr int32 kMenuFeel = 1025;
	int32 target = 0;
	uint64 shownLast = 0;
	for (const auto& [id, entry] : fWindows) {
		if (!entry.visible || entry.spec.feel == kMenuFeel
			|| !entry.spec.frame.Contains(screenWhere))
			continue;
		// The active window wins at once, whatever was shown later. Otherwise the highest
		// shownOrder under the point does: of 3 and 5, the window with 5. When nothing is found,
		// *leftTop is left as it was.
		if (entry.active) {
			*leftTop = entry.spec.frame.LeftTop();
			return id;
		}
		if (entry.shownOrder >= shownLast) {
			shownLast = entry.shownOrder;
			target = id;
			*leftTop = entry.spec.frame.LeftTop();
		}
	}
	return target;
}

bool
DisplayServer::DropMessage(BPoint screenWhere, std::shared_ptr<const BMessage> message,
	BPoint offset)
{
	int32 target = 0;
	BPoint leftTop;
	{
		std::lock_guard<std::mutex> lock(fLock);
		target = _DropTargetLocked(screenWhere, &leftTop);
	}
	if (target == 0)
		return false;
	InputEvent event;
	event.kind = InputEvent::kDrop;
	event.where = screenWhere - leftTop;
	event.message = std::move(message);
	event.dropOffset = offset;
	// Takes the lock again, so it must be free by now. A window destroyed in between, or blocked
	// by a modal one, makes this false.
	return DeliverInput(target, event);
}

void
DisplayServer::DragOver(int32 source, BPoint screenWhere,
	std::shared_ptr<const BMessage> message, uint32 buttons)
{
	int32 target = 0;
	int32 before = 0;
	BPoint leftTop;
	BPoint beforeLeftTop;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (message != nullptr) {
			target = _DropTargetLocked(screenWhere, &leftTop);
			if (target == source)
				target = 0;
		}
		// The old and new window are exchanged in one locked step. A null message leaves target at
		// 0, which clears the record and sends the window passed over last a final move without a
		// message.
		before = fDraggedOver;
		fDraggedOver = target;
		auto it = fWindows.find(before);
		if (it != fWindows.end())
			beforeLeftTop = it->second.spec.frame.LeftTop();
	}
	if (before != 0 && before != target) {
		// Away from the window it was over: a move outside it.
		InputEvent away;
		away.kind = InputEvent::kMouseMoved;
		away.where = screenWhere - beforeLeftTop;
		away.buttons = buttons;
		// Copied, not moved, because the window now under the pointer needs the message below.
		away.message = message;
		DeliverInput(before, away);
	}
	if (target != 0) {
		InputEvent over;
		over.kind = InputEvent::kMouseMoved;
		over.where = screenWhere - leftTop;
		over.buttons = buttons;
		over.message = std::move(message);
		DeliverInput(target, over);
	}
}

BRect
DisplayServer::ScreenFrame() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fScreenFrame;
}

void
DisplayServer::SetScreenFrame(BRect frame)
{
	std::lock_guard<std::mutex> lock(fLock);
	fScreenFrame = frame;
}

uint32
DisplayServer::Modifiers() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fModifiers;
}

// Updates the record only. Going through MoveWindow() would send the desktop's own move back to
// it.
void
DisplayServer::NoteMoved(int32 id, BPoint leftTop)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it != fWindows.end())
		it->second.spec.frame.OffsetTo(leftTop);
}

void
DisplayServer::NoteResized(int32 id, float width, float height)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it != fWindows.end()) {
		BRect& frame = it->second.spec.frame;
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
	}
}

void
DisplayServer::NoteActive(int32 id, bool active)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it != fWindows.end())
		it->second.active = active;
}

int32
DisplayServer::ModalWindow() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return _ModalWindowLocked();
}

int32
DisplayServer::_ModalWindowLocked() const
{
	// An alert opened from a modal window is in front of it.
	int32 modal = 0;
	uint64 latest = 0;
	for (const auto& [id, entry] : fWindows) {
		// Orders of shown windows start at 1, so the first one found beats the initial 0. An alert
		// shown as 7 wins over the modal window shown as 4 that opened it.
		if (entry.visible && IsModalFeel(entry.spec.feel) && entry.shownOrder > latest) {
			modal = id;
			latest = entry.shownOrder;
		}
	}
	return modal;
}

bool
DisplayServer::IsBlocked(int32 id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	return _IsBlocked(id);
}

// Call with the lock held; IsBlocked() is the form that takes it. An unknown id counts as blocked.
// A modal window is not blocked even by another one shown later.
bool
DisplayServer::_IsBlocked(int32 id) const
{
	auto it = fWindows.find(id);
	if (it == fWindows.end())
		return true;
	if (IsModalFeel(it->second.spec.feel) || it->second.spec.feel == kMenuFeel)
		return false;
	return _ModalWindowLocked() != 0;
}

bool
DisplayServer::DeliverInput(int32 id, InputEvent event)
{
	int32 forward = 0;
	bool delivered = _Deliver(id, event, &forward);
	// A person who clicks, types or closes a window that a modal window
	// blocks is shown why nothing happens: the modal window comes forward
	// with the keyboard, as R5 kept it in front. The desktop is told after
	// the lock is let go.
	if (forward != 0)
		BackendActivate(forward);
	return delivered;
}

bool
DisplayServer::_Deliver(int32 id, InputEvent& event, int32* forward)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto it = fWindows.find(id);
	if (it == fWindows.end() || !it->second.sink)
		return false;
	Entry& entry = it->second;

	if (event.when == 0)
		event.when = Now();
	// All bits set asks for the state last recorded. Any other value on a key, modifier or
	// button-down event becomes that state, and this comes before the blocking test, so the state
	// stays current even when the event is then dropped.
	if (event.modifiers == ~uint32(0))
		event.modifiers = fModifiers;
	else if (event.kind == InputEvent::kKeyDown || event.kind == InputEvent::kKeyUp
		|| event.kind == InputEvent::kModifiersChanged || event.kind == InputEvent::kMouseDown)
		fModifiers = event.modifiers;

	switch (event.kind) {
		case InputEvent::kMouseDown:
		case InputEvent::kKeyDown:
		case InputEvent::kCloseRequested:
			if (_IsBlocked(id)) {
				*forward = _ModalWindowLocked();
				return false;
			}
			// Tested after blocking, so the close box of a blocked window still brings the modal
			// one forward, closable or not.
			if (event.kind == InputEvent::kCloseRequested && (entry.spec.flags & kNotClosable) != 0)
				return false;
			break;
		case InputEvent::kMouseUp:
		case InputEvent::kMouseMoved:
		case InputEvent::kMouseWheel:
		case InputEvent::kKeyUp:
		case InputEvent::kDrop:
			// Dropped quietly, without setting *forward: a pointer merely passing over a blocked
			// window must not raise the modal one.
			if (_IsBlocked(id))
				return false;
			break;
		case InputEvent::kMoved:
			entry.spec.frame.OffsetTo(event.screenWhere);
			break;
		case InputEvent::kResized:
			entry.spec.frame.right = entry.spec.frame.left + event.width;
			entry.spec.frame.bottom = entry.spec.frame.top + event.height;
			break;
		case InputEvent::kActivated:
			entry.active = true;
			break;
		case InputEvent::kDeactivated:
			entry.active = false;
			break;
		default:
			break;
	}

	// A kMoved event brings the new corner in screenWhere, so it must not be overwritten. For the
	// rest, where (10, 20) in a window at (100, 50) gives (110, 70).
	if (event.kind != InputEvent::kMoved) {
		event.screenWhere = BPoint(event.where.x + entry.spec.frame.left,
			event.where.y + entry.spec.frame.top);
	}

	if (event.kind == InputEvent::kMouseDown) {
		float dx = event.where.x - entry.lastDownWhere.x;
		float dy = event.where.y - entry.lastDownWhere.y;
		// Each press is compared with the one before it in the same window, limits included, and
		// the count goes on rising: three quick presses give 1, 2, 3. After (10, 10), a press at
		// (14, 6) in time counts on, while (15, 10) starts again at 1.
		if (entry.clicks > 0 && event.when - entry.lastDownWhen <= kDoubleClickTime
			&& std::fabs(dx) <= kDoubleClickDistance && std::fabs(dy) <= kDoubleClickDistance)
			entry.clicks++;
		else
			entry.clicks = 1;
		entry.lastDownWhen = event.when;
		entry.lastDownWhere = event.where;
		event.clicks = entry.clicks;
	}

	// Called with the lock held, which is what lets DestroyWindow() promise that the sink is not
	// called once it returns.
	entry.sink(event);
	return true;
}

}
