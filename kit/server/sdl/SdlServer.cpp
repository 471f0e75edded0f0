#include <server/sdl/SdlServer.h>

#include <server/DisplayScale.h>
#include <server/sdl/WindowPlacement.h>
#include <server/sdl/XdndTarget.h>

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

// window_look and window_feel values the backend tells the desktop about.
enum : int32 {
	kLookBordered = 20,
	kLookNoBorder = 19,
	kLookModal = 3,
	kLookFloating = 7
};

enum : int32 {
	kFeelModalApp = 1,
	kFeelModalSubset = 2,
	kFeelModalAll = 3,
	kFeelFloatingApp = 4,
	kFeelFloatingSubset = 5,
	kFeelFloatingAll = 6
};

// The feel of the kit's pop-up menus (BPrivate::kMenuWindowFeel).
constexpr int32 kFeelMenu = 1025;

enum : uint32 {
	kNotMovable = 0x00000001,
	kNotResizable = 0x00000002,
	kNotHResizable = 0x00000004,
	kNotVResizable = 0x00000008,
	kNotClosable = 0x00000020,
	kNotZoomable = 0x00000040,
	kNotMinimizable = 0x00004000
};

// A window the desktop should keep above the window it belongs to: a
// modal window, or an alert (whose look is the modal one whatever its
// feel).
bool
IsDialog(const WindowSpec& spec)
{
	return spec.feel == kFeelModalApp || spec.feel == kFeelModalSubset
		|| spec.feel == kFeelModalAll || spec.look == kLookModal;
}

bool
IsFloating(const WindowSpec& spec)
{
	return spec.feel == kFeelFloatingApp || spec.feel == kFeelFloatingSubset
		|| spec.feel == kFeelFloatingAll || spec.look == kLookFloating;
}

// The looks R5 draws without a tab: the desktop draws no title bar on
// them either, and the modal and bordered ones keep a thin border.
bool
HasTitleBar(int32 look)
{
	return look != kLookModal && look != kLookBordered && look != kLookNoBorder;
}

// The Motif window manager hints: which decorations the desktop draws and
// which functions (the buttons and menu entries) it offers.
struct MotifHints {
	unsigned long flags;
	unsigned long functions;
	unsigned long decorations;
	long inputMode;
	unsigned long status;
};

enum : unsigned long {
	kMotifFunctions = 1 << 0,
	kMotifDecorations = 1 << 1,
	kMotifResize = 1 << 1,
	kMotifMove = 1 << 2,
	kMotifMinimize = 1 << 3,
	kMotifMaximize = 1 << 4,
	kMotifClose = 1 << 5,
	kMotifDecorBorder = 1 << 1,
	kMotifDecorResizeHandle = 1 << 2,
	kMotifDecorTitle = 1 << 3,
	kMotifDecorMenu = 1 << 4,
	kMotifDecorMinimize = 1 << 5,
	kMotifDecorMaximize = 1 << 6
};

MotifHints
MotifHintsOf(const WindowSpec& spec)
{
	MotifHints hints{kMotifFunctions | kMotifDecorations, 0, 0, 0, 0};
	bool resizable = (spec.flags & kNotResizable) == 0
		&& (spec.flags & (kNotHResizable | kNotVResizable)) != (kNotHResizable | kNotVResizable);
	if (resizable)
		hints.functions |= kMotifResize;
	// Zooming makes the window as large as the screen, which a window of
	// fixed size cannot be.
	if (resizable && (spec.flags & (kNotZoomable | kNotHResizable | kNotVResizable)) == 0)
		hints.functions |= kMotifMaximize;
	if ((spec.flags & kNotMovable) == 0)
		hints.functions |= kMotifMove;
	if ((spec.flags & kNotMinimizable) == 0)
		hints.functions |= kMotifMinimize;
	if ((spec.flags & kNotClosable) == 0)
		hints.functions |= kMotifClose;
	// The buttons are decorations of their own: a manager (openbox) may
	// draw the ones the functions leave out, which then do nothing.
	if (HasTitleBar(spec.look)) {
		hints.decorations = kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu;
		if ((hints.functions & kMotifResize) != 0)
			hints.decorations |= kMotifDecorResizeHandle;
		if ((hints.functions & kMotifMinimize) != 0)
			hints.decorations |= kMotifDecorMinimize;
		if ((hints.functions & kMotifMaximize) != 0)
			hints.decorations |= kMotifDecorMaximize;
	} else if (spec.look != kLookNoBorder) {
		hints.decorations = kMotifDecorBorder;
	}
	return hints;
}

std::string
ExecutablePath()
{
	char path[4096];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return "";
	return std::string(path, size_t(length));
}

// The executable's name, for WM_CLASS: the desktop entry names the class
// the program's windows come with (StartupWMClass), so that task bars
// group them under the entry's icon.
std::string
ExecutableName()
{
	std::string path = ExecutablePath();
	if (path.empty())
		return "pendrel";
	return path.substr(path.rfind('/') + 1);
}

// The application's own icons (its executable's resources, the large one
// and the mini one) as _NET_WM_ICON has them: for each, its width and its
// height, then its pixels in ARGB, one long each (Xlib's format 32).
// Empty when the executable has none.
std::vector<long>
ApplicationIcons()
{
	std::vector<long> icons;
	BFile file(ExecutablePath().c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return icons;
	BAppFileInfo info(&file);
	if (info.InitCheck() != B_OK)
		return icons;
	for (icon_size which : {B_LARGE_ICON, B_MINI_ICON}) {
		int32 size = which == B_LARGE_ICON ? 32 : 16;
		BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
		if (bitmap.InitCheck() != B_OK || info.GetIcon(&bitmap, which) != B_OK)
			continue;
		icons.push_back(size);
		icons.push_back(size);
		const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
		for (int32 y = 0; y < size; y++) {
			// B_RGBA32 keeps blue, green, red and alpha in that order.
			const uint8* pixel = bits + y * bitmap.BytesPerRow();
			for (int32 x = 0; x < size; x++, pixel += 4) {
				icons.push_back(long((uint32(pixel[3]) << 24) | (uint32(pixel[2]) << 16)
					| (uint32(pixel[1]) << 8) | uint32(pixel[0])));
			}
		}
	}
	return icons;
}

// The application's name, which the desktop shows for its windows that
// have no title of their own: the short description of its version, else
// the name of its executable.
std::string
ApplicationName()
{
	BFile file(ExecutablePath().c_str(), B_READ_ONLY);
	if (file.InitCheck() == B_OK) {
		BAppFileInfo info(&file);
		version_info version;
		if (info.InitCheck() == B_OK && info.GetVersionInfo(&version, B_APP_VERSION_KIND) == B_OK) {
			std::string name(version.short_info,
				strnlen(version.short_info, sizeof(version.short_info)));
			if (!name.empty())
				return name;
		}
	}
	return ExecutableName();
}

// The interface kit's key codes and modifier bits (InterfaceDefs.h); the
// server does not include the kit's headers.
enum : uint8 {
	kBackspace = 0x08, kReturn = 0x0a, kTab = 0x09, kEscape = 0x1b,
	kLeft = 0x1c, kRight = 0x1d, kUp = 0x1e, kDown = 0x1f,
	kInsert = 0x05, kDelete = 0x7f, kHome = 0x01, kEnd = 0x04,
	kPageUp = 0x0b, kPageDown = 0x0c, kFunctionKey = 0x10
};

enum : uint32 {
	kShift = 0x1, kCommand = 0x2, kControl = 0x4, kCapsLock = 0x8, kNumLock = 0x20,
	kOption = 0x40, kLeftShift = 0x100, kRightShift = 0x200, kLeftCommand = 0x400,
	kLeftControl = 0x1000, kRightControl = 0x2000, kRightOption = 0x8000
};

uint32
ModifiersOf(uint16 mod)
{
	uint32 result = 0;
	if (mod & KMOD_LSHIFT)
		result |= kShift | kLeftShift;
	if (mod & KMOD_RSHIFT)
		result |= kShift | kRightShift;
	if (mod & KMOD_LCTRL)
		result |= kControl | kLeftControl;
	if (mod & KMOD_RCTRL)
		result |= kControl | kRightControl;
	// Left Alt is the Command key, as BeOS mapped a PC keyboard. Right Alt
	// is AltGr on most layouts and types characters, so it is Option.
	if (mod & KMOD_LALT)
		result |= kCommand | kLeftCommand;
	if (mod & KMOD_RALT)
		result |= kOption | kRightOption;
	if (mod & KMOD_CAPS)
		result |= kCapsLock;
	if (mod & KMOD_NUM)
		result |= kNumLock;
	return result;
}

// The key code of a key that types no text, or 0.
uint8
KeyCodeOf(SDL_Keycode key)
{
	switch (key) {
		case SDLK_BACKSPACE: return kBackspace;
		case SDLK_RETURN:
		case SDLK_KP_ENTER: return kReturn;
		case SDLK_TAB: return kTab;
		case SDLK_ESCAPE: return kEscape;
		case SDLK_LEFT: return kLeft;
		case SDLK_RIGHT: return kRight;
		case SDLK_UP: return kUp;
		case SDLK_DOWN: return kDown;
		case SDLK_INSERT: return kInsert;
		case SDLK_DELETE: return kDelete;
		case SDLK_HOME: return kHome;
		case SDLK_END: return kEnd;
		case SDLK_PAGEUP: return kPageUp;
		case SDLK_PAGEDOWN: return kPageDown;
		default: break;
	}
	if (key >= SDLK_F1 && key <= SDLK_F12)
		return kFunctionKey;
	return 0;
}

uint32
ButtonsOf(uint32 state)
{
	uint32 buttons = 0;
	if (state & SDL_BUTTON_LMASK)
		buttons |= 1;
	if (state & SDL_BUTTON_RMASK)
		buttons |= 2;
	if (state & SDL_BUTTON_MMASK)
		buttons |= 4;
	return buttons;
}

uint32
ButtonOf(uint8 button)
{
	switch (button) {
		case SDL_BUTTON_LEFT: return 1;
		case SDL_BUTTON_RIGHT: return 2;
		case SDL_BUTTON_MIDDLE: return 4;
		default: return 0;
	}
}

// Splits UTF-8 text into its characters.
std::vector<std::string>
Characters(const char* text)
{
	std::vector<std::string> characters;
	for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
		size_t length = 1;
		if (*p >= 0xf0)
			length = 4;
		else if (*p >= 0xe0)
			length = 3;
		else if (*p >= 0xc0)
			length = 2;
		size_t available = 0;
		while (available < length && p[available] != 0)
			available++;
		characters.emplace_back(reinterpret_cast<const char*>(p), available);
		p += available;
	}
	return characters;
}

// Whether SDL may take typed text through an input method over D-Bus (see
// _WaitForWork()): the desktop asks for IBus or Fcitx, or an IBus daemon
// left its address where SDL looks for it.
bool
MayUseInputMethod()
{
	for (const char* name : {"SDL_IM_MODULE", "XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE"}) {
		const char* value = getenv(name);
		if (value != nullptr && (strcasestr(value, "ibus") != nullptr
				|| strcasestr(value, "fcitx") != nullptr))
			return true;
	}
	std::string folder;
	if (const char* config = getenv("XDG_CONFIG_HOME"); config != nullptr && *config != 0)
		folder = config;
	else if (const char* home = getenv("HOME"); home != nullptr && *home != 0)
		folder = std::string(home) + "/.config";
	else
		return false;
	return access((folder + "/ibus/bus").c_str(), F_OK) == 0;
}

// The scale the desktop asks for. Xft.dpi is in the X resources, which
// are read over a connection of their own only when no variable says it:
// SDL's connection is known only through a window, and the scale is needed
// before the first.
int32
DesktopScale()
{
	const char* pendrelScale = getenv("PENDREL_SCALE");
	const char* gdkScale = getenv("GDK_SCALE");
	int32 named = DisplayScaleFrom(pendrelScale, gdkScale, nullptr);
	if (named == DisplayScaleFrom(pendrelScale, gdkScale, "Xft.dpi: 288"))
		return named; // a variable says it: the resources change nothing
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return 1;
	std::string resources;
	if (const char* text = XResourceManagerString(display); text != nullptr)
		resources = text;
	XCloseDisplay(display);
	return DisplayScaleFrom(pendrelScale, gdkScale, resources.c_str());
}

}

// The server whose SDL thread Xlib's I/O error handler stops; there is one
// per process.
std::atomic<SdlServer*> sBrokenServer{nullptr};

SdlServer::SdlServer()
	:
	fLost(false),
	fWakeEvent(0),
	fX11(false),
	fWakeFd(-1),
	fRunning(false),
	fBrokenElsewhere(false),
	fDropWindow(0),
	fButtons(0),
	fShownCounter(0),
	fKeyboardGrab(0),
	fIdentityRead(false),
	fXDisplay(nullptr),
	fXdnd(nullptr),
	fInputMethod(false)
{
}

void
SdlServer::PrepareEnvironment()
{
	// Xlib's input method reads the locale's compose table, half a
	// megabyte, twice as SDL opens the display: a third of the time the
	// display takes to open. Xlib keeps the table it read in a cache
	// folder of the user's, if there is one, and maps it at the next start
	// instead (never for root, whose cache it does not trust). Unless the
	// person named one, the cache goes with the user's other caches.
	if (getenv("XCOMPOSECACHE") != nullptr || getuid() == 0)
		return;
	std::string folder;
	if (const char* cache = getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
		folder = cache;
	else if (const char* home = getenv("HOME"); home != nullptr && *home == '/')
		folder = std::string(home) + "/.cache";
	else
		return;
	for (const char* below : {"", "/libx11", "/compose"}) {
		folder += below;
		if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
			return;
	}
	setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

SdlServer*
SdlServer::Open(std::string* error)
{
	const char* display = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0)) {
		*error = "DISPLAY non impostato";
		return nullptr;
	}

	SdlServer* server = new SdlServer();
	server->fDisplayName = display != nullptr ? display : "";
	std::mutex initLock;
	bool initDone = false;
	std::condition_variable initChanged;
	std::string initError;
	bool ok = false;
	server->fThread = std::thread([&, server] {
		server->fThreadId = std::this_thread::get_id();
		std::string threadError;
		bool opened = server->_Init(&threadError);
		{
			// Notified under the lock: Open() returns, and its locals go,
			// as soon as it sees initDone.
			std::lock_guard<std::mutex> lock(initLock);
			ok = opened;
			initError = threadError;
			initDone = true;
			initChanged.notify_all();
		}
		if (opened)
			server->_Run();
	});
	{
		std::unique_lock<std::mutex> lock(initLock);
		initChanged.wait(lock, [&] { return initDone; });
	}
	if (!ok) {
		server->fThread.join();
		if (server->fWakeFd >= 0)
			close(server->fWakeFd);
		delete server;
		*error = initError;
		return nullptr;
	}
	// The thread runs for the rest of the process; the server is never
	// deleted (see DisplayServer::Get()).
	server->fThread.detach();
	return server;
}

namespace {

// An event sent to one of the program's windows as that window is being
// destroyed (SDL sends itself some) makes the X server answer BadWindow,
// and Xlib's default handler ends the program for it. An X protocol error
// is a race of this kind or a fault of the library, never the user's, so
// it is reported once and the program goes on, as SDL itself does for the
// errors it expects.
int
ReportXError(Display* display, XErrorEvent* event)
{
	static bool reported = false;
	if (!reported && event->error_code != BadWindow) {
		reported = true;
		char text[256];
		XGetErrorText(display, event->error_code, text, sizeof(text));
		fprintf(stderr, "X error ignored: %s (request %d)\n", text, int(event->request_code));
	}
	return 0;
}

}	// namespace

bool
SdlServer::_Init(std::string* error)
{
	// The kit handles signals and the last window itself; no GL for
	// presenting frames.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

	// SDL falls back to drivers that show nothing (offscreen, KMS) when
	// the desktop's server cannot be reached: the program would run with
	// no window anyone can see. Only a desktop counts; a server that
	// refused the connection once, as a loaded X server may, is asked
	// again before the program gives up.
	const char* display = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (wayland == nullptr || *wayland == 0)
		SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
	std::string reason;
	for (int attempt = 0; attempt < 3; attempt++) {
		if (attempt > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(200));
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			reason = std::string("nessun server grafico raggiungibile (") + SDL_GetError() + ")";
			continue;
		}
		const char* driver = SDL_GetCurrentVideoDriver();
		if (driver != nullptr && (strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0)) {
			reason.clear();
			break;
		}
		reason = std::string("nessun server grafico raggiungibile (driver ")
			+ (driver != nullptr ? driver : "?") + ")";
		SDL_Quit();
	}
	if (!reason.empty()) {
		*error = std::string("DISPLAY ") + (display != nullptr ? display : "") + ": " + reason;
		return false;
	}
	if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
		fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		if (fWakeFd < 0) {
			*error = std::string("DISPLAY ") + (display != nullptr ? display : "")
				+ ": " + strerror(errno);
			SDL_Quit();
			return false;
		}
		fX11 = true;
		fInputMethod = MayUseInputMethod();
		SetScale(DesktopScale());
		XSetErrorHandler(ReportXError);
		sBrokenServer = this;
		XSetIOErrorHandler(_ConnectionBroke);
	}
	fWakeEvent = SDL_RegisterEvents(1);
	// On X11 the kit takes drops itself (XdndTarget.h), and SDL is to
	// mark no window as a target.
	const int drops = fX11 ? SDL_DISABLE : SDL_ENABLE;
	SDL_EventState(SDL_DROPFILE, drops);
	SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
	SDL_EventState(SDL_DROPBEGIN, drops);
	SDL_EventState(SDL_DROPCOMPLETE, drops);
	SDL_StartTextInput();

	SDL_Rect bounds;
	if (SDL_GetDisplayBounds(0, &bounds) == 0) {
		BPoint leftTop = _Points(bounds.x, bounds.y);
		BPoint size = _Points(bounds.w, bounds.h);
		SetScreenFrame(BRect(leftTop.x, leftTop.y, leftTop.x + size.x - 1, leftTop.y + size.y - 1));
	}
	return true;
}

bool
SdlServer::_Post(std::function<void()> command)
{
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		if (fLost)
			return false;
		fQueue.push_back(std::move(command));
	}
	_Wake();
	return true;
}

void
SdlServer::_Wake()
{
	if (fX11) {
		const uint64 one = 1;
		// A full counter (it never is) wakes the thread all the same.
		(void)!write(fWakeFd, &one, sizeof(one));
		return;
	}
	SDL_Event wake{};
	wake.type = fWakeEvent;
	SDL_PushEvent(&wake);
}

void
SdlServer::_Call(std::function<void()> command)
{
	// Under the queue lock. The command refers to the caller's locals, so
	// the caller stays until it has run, or until the SDL thread stopped
	// for good (then it never runs, or never returns from where it is).
	bool done = false;
	bool posted = _Post([&] {
		command();
		std::lock_guard<std::mutex> lock(fQueueLock);
		done = true;
		fCallDone.notify_all();
	});
	if (!posted)
		return;
	std::unique_lock<std::mutex> lock(fQueueLock);
	fCallDone.wait(lock, [&] { return done || fLost; });
}

void
SdlServer::_Run()
{
	fRunning = true;
	if (!fX11) {
		// Off X11 SDL's own wait is woken by SDL_PushEvent; it keeps the
		// time-out it always had here, as this path is not measured.
		for (;;) {
			SDL_Event event;
			if (SDL_WaitEventTimeout(&event, 100)) {
				do {
					_HandleEvent(event);
				} while (SDL_PollEvent(&event));
			}
			_RunCommands();
		}
	}
	for (;;) {
		bool active = _RunCommands();
		// Reading the events also sends what the commands asked of X.
		SDL_Event event;
		while (SDL_PollEvent(&event)) {
			_HandleEvent(event);
			active = true;
		}
		if (fXdnd != nullptr && fXdnd->HandleEvents())
			active = true;
		if (fBrokenElsewhere)
			_Lose();
		if (active)
			_PumpSoon();
		_WaitForWork();
	}
}

void
SdlServer::_PumpSoon()
{
	fPumpBy = std::chrono::steady_clock::now() + kSettleTime;
}

void
SdlServer::_WaitForWork()
{
	// Events read from the connection while the last ones were handled
	// (a reply brings them along) wait in Xlib's queue or SDL's, where
	// the descriptor does not show them.
	bool pending = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)
		|| (fXDisplay != nullptr && XEventsQueued(fXDisplay, QueuedAlready) > 0)
		|| (fXdnd != nullptr && fXdnd->HasEvents());
	int timeout = -1;
	if (pending) {
		timeout = 0;
	} else if (fInputMethod || fXDisplay == nullptr) {
		timeout = int(kPumpInterval.count());
	} else {
		auto left = fPumpBy - std::chrono::steady_clock::now();
		if (left > left.zero())
			timeout = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
	}
	// A drop whose source stalled is given up in time.
	if (int due = fXdnd != nullptr ? fXdnd->TimeUntilDue() : -1; due >= 0
		&& (timeout < 0 || due < timeout))
		timeout = due;
	// Nothing the commands or the handlers asked of X may stay in Xlib's
	// buffer while the thread sleeps.
	if (fXDisplay != nullptr)
		XFlush(fXDisplay);
	pollfd ready[2] = {
		{fWakeFd, POLLIN, 0},
		{fXDisplay != nullptr ? ConnectionNumber(fXDisplay) : -1, POLLIN, 0}
	};
	if (poll(ready, 2, timeout) <= 0)
		return;
	if ((ready[0].revents & POLLIN) != 0) {
		uint64 count;
		(void)!read(fWakeFd, &count, sizeof(count));
	}
	if (ready[1].revents != 0)
		_PumpSoon();
}

int
SdlServer::_ConnectionBroke(_XDisplay* /*display*/)
{
	SdlServer* server = sBrokenServer.load();
	if (server == nullptr)
		return 0;
	if (std::this_thread::get_id() == server->fThreadId && server->fRunning)
		server->_Lose();
	// Another thread (a library's, or the SDL thread still opening the
	// display): the SDL thread stops at its next round. Xlib then calls
	// the connection's exit handler.
	server->fBrokenElsewhere = true;
	server->_Wake();
	return 0;
}

void
SdlServer::_KeepProcess(_XDisplay* /*display*/, void* /*data*/)
{
	// Set on the connection of the program's windows, for an I/O error met
	// off the SDL thread: the process goes on, and quits by the
	// display-lost hook. (On the SDL thread the error handler never
	// returns.)
}

void
SdlServer::_Lose()
{
	std::deque<std::function<void()>> dropped;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		fLost = true;
		dropped.swap(fQueue);
		fCallDone.notify_all();
	}
	dropped.clear();
	NoteDisplayLost(fDisplayName);
	// Whatever SDL call met the break is still on this thread's stack,
	// and never goes on.
	for (;;)
		std::this_thread::sleep_for(std::chrono::hours(1));
}

bool
SdlServer::_RunCommands()
{
	std::deque<std::function<void()>> commands;
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		commands.swap(fQueue);
	}
	for (auto& command : commands)
		command();
	return !commands.empty();
}

BPoint
SdlServer::_Points(int x, int y) const
{
	auto points = [scale = Scale()](int pixels) {
		return float(pixels >= 0 ? pixels / scale : -((-pixels + scale - 1) / scale));
	};
	return BPoint(points(x), points(y));
}

int32
SdlServer::_IdOf(uint32 sdlWindowId) const
{
	for (const auto& [id, native] : fNatives) {
		if (native.window != nullptr && SDL_GetWindowID(native.window) == sdlWindowId)
			return id;
	}
	return 0;
}

int32
SdlServer::_IdOfX(unsigned long xWindow) const
{
	for (const auto& [id, native] : fNatives) {
		if (native.window != nullptr && native.xWindow == xWindow)
			return id;
	}
	return 0;
}

bool
SdlServer::_HasWindowManager() const
{
	Display* display = fXDisplay;
	Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	Atom actualType;
	int actualFormat;
	unsigned long count, after;
	unsigned char* data = nullptr;
	bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
		XA_WINDOW, &actualType, &actualFormat, &count, &after, &data) == Success
		&& data != nullptr && count == 1;
	if (data != nullptr)
		XFree(data);
	return found;
}

bool
SdlServer::_GrabKeysForMenu()
{
	if (fXDisplay == nullptr)
		return false;
	int32 menu = 0;
	uint64 latest = 0;
	for (const auto& [candidate, native] : fNatives) {
		if (native.menu && native.visible && native.xWindow != 0 && native.shownOrder > latest) {
			latest = native.shownOrder;
			menu = candidate;
		}
	}
	if (menu != 0 && (fKeyboardGrab != 0 || _HasWindowManager())) {
		if (XGrabKeyboard(fXDisplay, fNatives[menu].xWindow, False, GrabModeAsync,
				GrabModeAsync, CurrentTime) == GrabSuccess) {
			fKeyboardGrab = menu;
			return true;
		}
	}
	if (fKeyboardGrab != 0)
		XUngrabKeyboard(fXDisplay, CurrentTime);
	fKeyboardGrab = 0;
	return false;
}

int32
SdlServer::_KeyWindow(uint32 sdlWindowId) const
{
	// While a menu holds the keyboard, SDL still names the window that
	// has the focus.
	if (fKeyboardGrab != 0)
		return fKeyboardGrab;

	// Keys come with the window that has SDL's keyboard focus; on a bare X
	// server (focus following the pointer, no window manager) SDL may not
	// know one, and the window shown last is the one the user sees.
	int32 id = _IdOf(sdlWindowId);
	if (id != 0)
		return id;
	if (SDL_Window* focus = SDL_GetKeyboardFocus())
		id = _IdOf(SDL_GetWindowID(focus));
	if (id != 0)
		return id;
	uint64 latest = 0;
	for (const auto& [candidate, native] : fNatives) {
		if (native.visible && native.shownOrder > latest) {
			latest = native.shownOrder;
			id = candidate;
		}
	}
	return id;
}

void
SdlServer::_KeepModalInFront(int32 focused)
{
	int32 modal = ModalWindow();
	if (modal == 0 || modal == focused)
		return;
	auto it = fNatives.find(modal);
	if (it != fNatives.end() && it->second.window != nullptr)
		SDL_RaiseWindow(it->second.window);
}

int32
SdlServer::_FocusOwner() const
{
	if (fXDisplay == nullptr) {
		SDL_Window* focus = SDL_GetKeyboardFocus();
		return focus != nullptr ? _IdOf(SDL_GetWindowID(focus)) : 0;
	}
	// The X server's own answer: SDL learns of a change only when it reads
	// the focus events, after the windows have already changed.
	::Window focus = None;
	int revertTo;
	XGetInputFocus(fXDisplay, &focus, &revertTo);
	for (const auto& [id, native] : fNatives) {
		if (native.xWindow != 0 && native.xWindow == focus)
			return id;
	}
	return 0;
}

void
SdlServer::_Focus(int32 id)
{
	auto it = fNatives.find(id);
	if (it != fNatives.end() && it->second.window != nullptr && it->second.visible)
		SDL_SetWindowInputFocus(it->second.window);
}

void
SdlServer::_HandFocusOn(int32 leaving)
{
	// The window it came from may have gone or be hidden in the meantime
	// (a menu closed before its submenu); then the one before that.
	int32 next = fNatives[leaving].focusFrom;
	for (size_t step = 0; next != 0 && step < fNatives.size(); step++) {
		auto it = fNatives.find(next);
		if (it == fNatives.end())
			break;
		if (it->second.visible && next != leaving) {
			_Focus(next);
			return;
		}
		next = it->second.focusFrom;
	}
}

void
SdlServer::_HandleEvent(const SDL_Event& event)
{
	// The wake event (off X11) only ends the wait; it falls to the default.
	switch (event.type) {
		case SDL_MOUSEMOTION:
			_HandleMouseMotion(event.motion);
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			_HandleMouseButton(event.button);
			break;
		case SDL_MOUSEWHEEL:
			_HandleMouseWheel(event.wheel);
			break;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			_HandleKey(event.key);
			break;
		case SDL_TEXTINPUT:
			_HandleTextInput(event.text);
			break;
		case SDL_DROPBEGIN:
		case SDL_DROPFILE:
		case SDL_DROPCOMPLETE:
			_HandleDrop(event.drop);
			break;
		case SDL_WINDOWEVENT:
			_HandleWindowEvent(event.window);
			break;
		default:
			break;
	}
}

void
SdlServer::_HandleMouseMotion(const SDL_MouseMotionEvent& motion)
{
	int32 id = _IdOf(motion.windowID);
	if (id == 0)
		return;
	InputEvent input;
	input.kind = InputEvent::kMouseMoved;
	input.where = _Points(motion.x, motion.y);
	input.buttons = ButtonsOf(motion.state);
	input.modifiers = ModifiersOf(SDL_GetModState());
	DeliverInput(id, input);
}

void
SdlServer::_HandleMouseButton(const SDL_MouseButtonEvent& press)
{
	int32 id = _IdOf(press.windowID);
	uint32 button = ButtonOf(press.button);
	if (id == 0 || button == 0)
		return;
	bool down = press.type == SDL_MOUSEBUTTONDOWN;
	if (down) {
		// A menu that holds the keyboard needs no focus of its own; a
		// window that a modal window blocks leaves it to that one, which
		// the click brings forward (DeliverInput()).
		if (_FocusOwner() != id && !(fKeyboardGrab != 0 && fNatives[id].menu) && !IsBlocked(id))
			_Focus(id);
		fButtons |= button;
	} else {
		fButtons &= ~button;
	}
	InputEvent input;
	input.kind = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
	input.where = _Points(press.x, press.y);
	input.buttons = fButtons;
	input.modifiers = ModifiersOf(SDL_GetModState());
	DeliverInput(id, input);
}

void
SdlServer::_HandleMouseWheel(const SDL_MouseWheelEvent& wheel)
{
	int32 id = _IdOf(wheel.windowID);
	if (id == 0)
		return;
	int x, y;
	SDL_GetMouseState(&x, &y);
	InputEvent input;
	input.kind = InputEvent::kMouseWheel;
	input.where = _Points(x, y);
	// BeOS counts a wheel turned towards the user as positive.
	input.wheelX = float(wheel.x);
	input.wheelY = float(-wheel.y);
	input.modifiers = ModifiersOf(SDL_GetModState());
	DeliverInput(id, input);
}

void
SdlServer::_HandleKey(const SDL_KeyboardEvent& key)
{
	int32 id = _KeyWindow(key.windowID);
	if (id == 0)
		return;
	bool down = key.type == SDL_KEYDOWN;
	uint32 modifiers = ModifiersOf(key.keysym.mod);
	SDL_Keycode sym = key.keysym.sym;
	uint8 code = KeyCodeOf(sym);
	InputEvent input;
	input.kind = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
	input.modifiers = modifiers;
	input.key = int32(key.keysym.scancode);
	if (code == kFunctionKey) {
		input.bytes = std::string(1, char(kFunctionKey));
		input.key = 0x02 + int32(sym - SDLK_F1);
	} else if (code != 0) {
		input.bytes = std::string(1, char(code));
	} else if ((modifiers & (kCommand | kControl)) != 0 && sym >= 0x20 && sym < 0x7f) {
		// Shortcuts type no text, so they come as keys.
		input.bytes = std::string(1, char(sym));
	} else {
		// Text arrives as SDL_TEXTINPUT; the modifiers still count.
		InputEvent changed;
		changed.kind = InputEvent::kModifiersChanged;
		changed.modifiers = modifiers;
		DeliverInput(id, changed);
		return;
	}
	DeliverInput(id, input);
}

void
SdlServer::_HandleTextInput(const SDL_TextInputEvent& text)
{
	int32 id = _KeyWindow(text.windowID);
	if (id == 0)
		return;
	uint32 modifiers = ModifiersOf(SDL_GetModState());
	// X11 also reports Alt-letter as text; it was taken as a key.
	if ((modifiers & (kCommand | kControl)) != 0)
		return;
	for (const std::string& character : Characters(text.text)) {
		InputEvent input;
		input.kind = InputEvent::kKeyDown;
		input.bytes = character;
		input.modifiers = modifiers;
		DeliverInput(id, input);
		input.kind = InputEvent::kKeyUp;
		DeliverInput(id, input);
	}
}

void
SdlServer::_HandleDrop(const SDL_DropEvent& drop)
{
	// SDL says each file of a drop on its own, between a begin and a
	// complete; the window gets them all in one message.
	switch (drop.type) {
		case SDL_DROPBEGIN:
			fDropPaths.clear();
			fDropWindow = _IdOf(drop.windowID);
			break;
		case SDL_DROPFILE:
			if (drop.file != nullptr) {
				if (fDropPaths.empty())
					fDropWindow = _IdOf(drop.windowID);
				fDropPaths.emplace_back(drop.file);
				SDL_free(drop.file);
			}
			break;
		case SDL_DROPCOMPLETE: {
			int32 id = fDropWindow != 0 ? fDropWindow : _IdOf(drop.windowID);
			auto it = fNatives.find(id);
			if (id != 0 && !fDropPaths.empty() && it != fNatives.end()) {
				int gx, gy, wx, wy;
				SDL_GetGlobalMouseState(&gx, &gy);
				SDL_GetWindowPosition(it->second.window, &wx, &wy);
				InputEvent input;
				input.kind = InputEvent::kDrop;
				input.where = _Points(gx - wx, gy - wy);
				input.paths = fDropPaths;
				input.modifiers = ModifiersOf(SDL_GetModState());
				DeliverInput(id, input);
			}
			fDropPaths.clear();
			fDropWindow = 0;
			break;
		}
		default:
			break;
	}
}

bool
SdlServer::_Dropped(unsigned long xWindow, int x, int y, const std::vector<std::string>& paths)
{
	int32 id = _IdOfX(xWindow);
	if (id == 0)
		return false;
	InputEvent input;
	input.kind = InputEvent::kDrop;
	input.where = _Points(x, y);
	input.paths = paths;
	input.modifiers = ModifiersOf(SDL_GetModState());
	return DeliverInput(id, input);
}

void
SdlServer::_HandleWindowEvent(const SDL_WindowEvent& change)
{
	int32 id = _IdOf(change.windowID);
	if (id == 0)
		return;
	InputEvent input;
	switch (change.event) {
		case SDL_WINDOWEVENT_CLOSE:
			input.kind = InputEvent::kCloseRequested;
			DeliverInput(id, input);
			break;
		case SDL_WINDOWEVENT_FOCUS_GAINED:
			input.kind = InputEvent::kActivated;
			DeliverInput(id, input);
			_KeepModalInFront(id);
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
			input.kind = InputEvent::kDeactivated;
			DeliverInput(id, input);
			break;
		case SDL_WINDOWEVENT_MOVED: {
			WindowInfo info;
			BPoint where = _Points(change.data1, change.data2);
			if (GetWindowInfo(id, &info) && info.spec.frame.LeftTop() != where) {
				input.kind = InputEvent::kMoved;
				input.screenWhere = where;
				DeliverInput(id, input);
			}
			break;
		}
		case SDL_WINDOWEVENT_SIZE_CHANGED: {
			WindowInfo info;
			BPoint size = _Points(change.data1, change.data2);
			float width = size.x - 1;
			float height = size.y - 1;
			if (GetWindowInfo(id, &info)
				&& (info.spec.frame.Width() != width || info.spec.frame.Height() != height)) {
				input.kind = InputEvent::kResized;
				input.width = width;
				input.height = height;
				DeliverInput(id, input);
			}
			auto it = fNatives.find(id);
			if (it != fNatives.end())
				_Blit(id, it->second, true);
			break;
		}
		case SDL_WINDOWEVENT_EXPOSED:
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_RESTORED: {
			auto it = fNatives.find(id);
			if (it != fNatives.end())
				_Blit(id, it->second, true);
			break;
		}
		default:
			break;
	}
}

void
SdlServer::_Blit(int32 id, Native& native, bool force)
{
	if (native.window == nullptr || !native.visible)
		return;
	// Asked for before the frame is read: SDL may talk to X for it (a
	// window resized gets a new surface), and a connection that breaks
	// there reports the loss to the server, whose lock ReadFrame() holds.
	SDL_Surface* surface = SDL_GetWindowSurface(native.window);
	if (surface == nullptr)
		return;
	// A frame whose pixels the server let go is in the surface already.
	bool converted = false;
	bool held = false;
	uint64 serial = ReadFrame(id, force ? 0 : native.shown, [&](const Frame& frame) {
		held = frame.pixels.empty();
		if (held)
			return;
		int width = std::min(surface->w, frame.width);
		int height = std::min(surface->h, frame.height);
		if (SDL_MUSTLOCK(surface))
			SDL_LockSurface(surface);
		SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(),
			frame.width * 4, surface->format->format, surface->pixels, surface->pitch);
		if (SDL_MUSTLOCK(surface))
			SDL_UnlockSurface(surface);
		converted = true;
	});
	// A new surface (the window was resized) shows nothing until the
	// window has drawn itself at its new size.
	held = held && surface == native.holding && surface->w == native.holdingWidth
		&& surface->h == native.holdingHeight;
	if (serial == 0 || !(converted || held))
		return;
	native.holding = surface;
	native.holdingWidth = surface->w;
	native.holdingHeight = surface->h;
	SDL_UpdateWindowSurface(native.window);
	native.shown = serial;
	MarkPresented(id, serial);
	if (converted)
		ReleasePixels(id, serial);
}

void
SdlServer::BackendCreate(int32 id, const WindowSpec& /*spec*/)
{
	// The native window is made when the window first shows (_Create):
	// a program makes windows that may never show (file panels, progress
	// windows), and each costs the display round trips and memory, ahead
	// of the first window's frame.
	_Post([this, id] { fNatives[id]; });
}

bool
SdlServer::_Create(int32 id, Native& native)
{
	// As the window is now: moves, resizes and new titles before its
	// first show are in its spec.
	WindowInfo info;
	if (!GetWindowInfo(id, &info))
		return false;
	const WindowSpec& spec = info.spec;
	uint32 flags = SDL_WINDOW_HIDDEN;
	if ((spec.flags & kNotResizable) == 0)
		flags |= SDL_WINDOW_RESIZABLE;
	if (spec.look == kLookBordered || spec.look == kLookNoBorder)
		flags |= SDL_WINDOW_BORDERLESS;
	if (spec.look == kLookFloating)
		flags |= SDL_WINDOW_UTILITY;
	// The kit's pop-up menus: shown where asked, above their
	// application's windows, taking the focus.
	if (spec.feel == kFeelMenu)
		flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
	const int scale = Scale();
	int width = (int(spec.frame.Width()) + 1) * scale;
	int height = (int(spec.frame.Height()) + 1) * scale;
	if (!fIdentityRead) {
		fIcons = ApplicationIcons();
		fApplicationName = ApplicationName();
		fIdentityRead = true;
	}
	// Named as it maps, and never after another window.
	SDL_Window* window = SDL_CreateWindow(_DesktopTitle(spec).c_str(), int(spec.frame.left) * scale,
		int(spec.frame.top) * scale, width, height, flags);
	if (window == nullptr)
		return false;
	if ((spec.flags & kNotResizable) == 0) {
		if (spec.flags & kNotHResizable) {
			SDL_SetWindowMinimumSize(window, width, 1);
			SDL_SetWindowMaximumSize(window, width, 16384);
		}
		if (spec.flags & kNotVResizable) {
			SDL_SetWindowMinimumSize(window, 1, height);
			SDL_SetWindowMaximumSize(window, 16384, height);
		}
	}
	native.window = window;
	native.menu = spec.feel == kFeelMenu;
	SDL_SysWMinfo wm;
	SDL_VERSION(&wm.version);
	if (SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
		if (fXDisplay != wm.info.x11.display)
			XSetIOErrorExitHandler(wm.info.x11.display, _KeepProcess, nullptr);
		fXDisplay = wm.info.x11.display;
		native.xWindow = wm.info.x11.window;
		if (fXdnd == nullptr)
			fXdnd = new XdndTarget(fXDisplay, [this](::Window target) {
				int32 window = _IdOfX(target);
				return window != 0 && fNatives[window].visible && !IsBlocked(window);
			}, [this](const XdndTarget::Drop& drop) {
				return _Dropped(drop.window, drop.x, drop.y, drop.paths);
			});
		if (!native.menu) {
			fXdnd->AddWindow(native.xWindow);
			std::string name = ExecutableName();
			std::string instance = name;
			for (char& c : instance)
				c = char(tolower(static_cast<unsigned char>(c)));
			XClassHint hint;
			hint.res_name = instance.data();
			hint.res_class = name.data();
			XSetClassHint(fXDisplay, native.xWindow, &hint);
			if (!fIcons.empty()) {
				XChangeProperty(fXDisplay, native.xWindow,
					XInternAtom(fXDisplay, "_NET_WM_ICON", False), XA_CARDINAL, 32,
					PropModeReplace, reinterpret_cast<unsigned char*>(fIcons.data()),
					int(fIcons.size()));
			}
			_Describe(native, spec);
			int x = int(spec.frame.left) * scale;
			PlaceNewWindow(fXDisplay, native.xWindow, x,
				ReachableTop(fXDisplay, native.xWindow, int(spec.frame.top) * scale));
		}
	}
	return true;
}

void
SdlServer::_Describe(const Native& native, const WindowSpec& spec)
{
	// A pop-up menu is override-redirect: the desktop never sees it.
	if (fXDisplay == nullptr || native.xWindow == 0 || native.menu)
		return;
	Display* display = fXDisplay;
	::Window window = native.xWindow;
	// Written over what SDL wrote for its own flags (borderless, utility).
	MotifHints hints = MotifHintsOf(spec);
	Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
	XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&hints), 5);
	const char* typeName = "_NET_WM_WINDOW_TYPE_NORMAL";
	if (IsDialog(spec))
		typeName = "_NET_WM_WINDOW_TYPE_DIALOG";
	else if (IsFloating(spec))
		typeName = "_NET_WM_WINDOW_TYPE_UTILITY";
	Atom type = XInternAtom(display, typeName, False);
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
		XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
}

void
SdlServer::_SetOwner(int32 id, Native& native, const WindowSpec& spec, int32 focused)
{
	if (fXDisplay == nullptr || native.xWindow == 0 || native.menu || !IsDialog(spec))
		return;
	// The window it belongs to is the one that was active when it shows
	// (a file panel, for an alert opened from it), else the application's
	// first window on the screen. The desktop keeps it above that one.
	auto usable = [&](int32 candidate) {
		auto it = fNatives.find(candidate);
		return candidate != id && it != fNatives.end() && it->second.visible
			&& !it->second.menu && it->second.xWindow != 0;
	};
	int32 owner = usable(focused) ? focused : 0;
	if (owner == 0) {
		for (const auto& [candidate, other] : fNatives) {
			WindowInfo info;
			if (usable(candidate) && GetWindowInfo(candidate, &info) && !IsDialog(info.spec)) {
				owner = candidate;
				break;
			}
		}
	}
	Display* display = fXDisplay;
	if (owner != 0)
		XSetTransientForHint(display, native.xWindow, fNatives[owner].xWindow);
	else
		XDeleteProperty(display, native.xWindow, XA_WM_TRANSIENT_FOR);
	// Read by the desktop when the window maps; on a window shown again
	// the desktop removed it when the window was hidden.
	Atom state = XInternAtom(display, "_NET_WM_STATE", False);
	Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
	std::vector<Atom> states;
	Atom actualType;
	int actualFormat;
	unsigned long count, after;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, native.xWindow, state, 0, 64, False, XA_ATOM, &actualType,
			&actualFormat, &count, &after, &data) == Success && data != nullptr) {
		if (actualFormat == 32) {
			const Atom* atoms = reinterpret_cast<const Atom*>(data);
			for (unsigned long i = 0; i < count; i++) {
				if (atoms[i] != modal)
					states.push_back(atoms[i]);
			}
		}
		XFree(data);
	}
	states.push_back(modal);
	XChangeProperty(display, native.xWindow, state, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
}

void
SdlServer::BackendDestroy(int32 id)
{
	_Post([this, id] {
		auto it = fNatives.find(id);
		if (it == fNatives.end())
			return;
		bool hadFocus = _FocusOwner() == id;
		if (fXdnd != nullptr && it->second.xWindow != 0)
			fXdnd->RemoveWindow(it->second.xWindow);
		if (it->second.window != nullptr)
			SDL_DestroyWindow(it->second.window);
		it->second.window = nullptr;
		it->second.visible = false;
		if (hadFocus)
			_HandFocusOn(id);
		int32 from = it->second.focusFrom;
		for (auto& [other, native] : fNatives) {
			if (native.focusFrom == id)
				native.focusFrom = from;
		}
		fNatives.erase(id);
		if (fKeyboardGrab == id)
			_GrabKeysForMenu();
	});
}

void
SdlServer::BackendShow(int32 id, bool show)
{
	_Post([this, id, show] {
		auto it = fNatives.find(id);
		if (it == fNatives.end())
			return;
		if (it->second.window == nullptr && (!show || !_Create(id, it->second)))
			return;
		if (show) {
			int32 focused = _FocusOwner();
			if (focused != id)
				it->second.focusFrom = focused;
			if (!it->second.visible) {
				WindowInfo info;
				if (GetWindowInfo(id, &info))
					_SetOwner(id, it->second, info.spec, focused);
			}
			it->second.visible = true;
			it->second.shownOrder = ++fShownCounter;
			SDL_ShowWindow(it->second.window);
			SDL_RaiseWindow(it->second.window);
			// A window manager gives no focus to a pop-up menu (SDL's are
			// override-redirect), yet an open menu takes the keys.
			if (it->second.menu && !_GrabKeysForMenu())
				_Focus(id);
			_Blit(id, it->second, true);
		} else {
			bool hadFocus = _FocusOwner() == id;
			it->second.visible = false;
			SDL_HideWindow(it->second.window);
			if (hadFocus)
				_HandFocusOn(id);
			if (fKeyboardGrab == id)
				_GrabKeysForMenu();
		}
	});
}

void
SdlServer::BackendMove(int32 id, BPoint leftTop)
{
	_Post([this, id, leftTop] {
		auto it = fNatives.find(id);
		if (it == fNatives.end() || it->second.window == nullptr)
			return;
		int x = int(leftTop.x) * Scale();
		int y = int(leftTop.y) * Scale();
		// SDL moves the frame's corner by the frame it knows; the kit's
		// windows are placed by their content (WindowPlacement.h).
		if (fXDisplay != nullptr && it->second.xWindow != 0 && !it->second.menu)
			MoveWindowContent(fXDisplay, it->second.xWindow, x,
				ReachableTop(fXDisplay, it->second.xWindow, y));
		else
			SDL_SetWindowPosition(it->second.window, x, y);
	});
}

void
SdlServer::BackendResize(int32 id, int32 width, int32 height)
{
	_Post([this, id, width, height] {
		auto it = fNatives.find(id);
		if (it != fNatives.end() && it->second.window != nullptr)
			SDL_SetWindowSize(it->second.window, width * Scale(), height * Scale());
	});
}

std::string
SdlServer::_DesktopTitle(const WindowSpec& spec) const
{
	// What R5 draws without a tab shows no title to a person: its name is
	// the program's own (the robot and the tests find windows by it, and
	// a program names its alerts for itself), and the desktop's task bars
	// and window lists name it after the application. The kit's menus are
	// none of the desktop's windows.
	if (HasTitleBar(spec.look) || spec.feel == kFeelMenu)
		return spec.title;
	return fApplicationName;
}

void
SdlServer::BackendSetTitle(int32 id, const std::string& /*title*/)
{
	_Post([this, id] {
		auto it = fNatives.find(id);
		WindowInfo info;
		if (it != fNatives.end() && it->second.window != nullptr && GetWindowInfo(id, &info))
			SDL_SetWindowTitle(it->second.window, _DesktopTitle(info.spec).c_str());
	});
}

void
SdlServer::BackendSetStyle(int32 id, const WindowSpec& spec)
{
	_Post([this, id, spec] {
		auto it = fNatives.find(id);
		if (it == fNatives.end() || it->second.window == nullptr)
			return;
		SDL_SetWindowResizable(it->second.window,
			(spec.flags & kNotResizable) == 0 ? SDL_TRUE : SDL_FALSE);
		SDL_SetWindowBordered(it->second.window,
			spec.look == kLookBordered || spec.look == kLookNoBorder ? SDL_FALSE : SDL_TRUE);
		SDL_SetWindowTitle(it->second.window, _DesktopTitle(spec).c_str());
		_Describe(it->second, spec);
	});
}

void
SdlServer::BackendActivate(int32 id)
{
	_Post([this, id] {
		auto it = fNatives.find(id);
		if (it == fNatives.end() || it->second.window == nullptr || !it->second.visible)
			return;
		// Raised, and the window manager asked to activate it
		// (_NET_ACTIVE_WINDOW); with none, nothing but the program gives
		// the keyboard.
		SDL_RaiseWindow(it->second.window);
		if (fXDisplay != nullptr && !_HasWindowManager() && _FocusOwner() != id)
			_Focus(id);
	});
}

void
SdlServer::BackendPresent(int32 id)
{
	_Post([this, id] {
		auto it = fNatives.find(id);
		if (it != fNatives.end())
			_Blit(id, it->second, false);
	});
}

void
SdlServer::SetClipboardText(const std::string& text)
{
	_Call([&] { SDL_SetClipboardText(text.c_str()); });
}

std::string
SdlServer::ClipboardText()
{
	std::string text;
	_Call([&] {
		char* clipboard = SDL_GetClipboardText();
		if (clipboard != nullptr) {
			text = clipboard;
			SDL_free(clipboard);
		}
	});
	return text;
}

}
