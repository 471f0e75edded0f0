// What the desktop calls each window of the program: its title, or, for a
// window that R5 draws without a tab (an alert, a bordered window), the
// application's name; set before the window maps and never another
// window's, while the program still knows the window by its own title.
// The program (sdl_window_manager_child) runs on an X server of the
// test's own, where the test's own client is the window manager: every
// window maps only once that client has read its titles.

#include <gtest/gtest.h>

#include "XClient.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The child's name, as its version says it (WindowManagerChild.rdef).
constexpr char kApplicationName[] = "Finestre di prova";

int
IgnoreError(Display*, XErrorEvent*)
{
	// A window may go while its titles are read.
	return 0;
}

// A window manager that only maps what asks to be mapped, and notes each
// title a window has when it asks, and every title it is given after.
class TitleWatcher {
public:
	struct Window {
		unsigned long id = 0;
		std::vector<std::string> names;    // WM_NAME, as it asked to map and after
		std::vector<std::string> netNames; // _NET_WM_NAME, likewise
	};

	explicit TitleWatcher(const std::string& display)
		:
		fClient(display.c_str())
	{
		Display* x = fClient.X();
		if (x == nullptr)
			return;
		fNetName = XInternAtom(x, "_NET_WM_NAME", False);
		XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask | SubstructureNotifyMask);
		XSync(x, False);
		fThread = std::thread([this] { _Run(); });
	}

	~TitleWatcher()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
	}

	bool Running() const { return fThread.joinable(); }

	// The windows that asked to map, in order.
	std::vector<Window> Mapped()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<Window> windows;
		for (unsigned long id : fOrder)
			windows.push_back(fWindows[id]);
		return windows;
	}

private:
	void _Run()
	{
		Display* x = fClient.X();
		while (!fStop) {
			if (XPending(x) == 0) {
				pollfd readable = {ConnectionNumber(x), POLLIN, 0};
				poll(&readable, 1, 50);
				continue;
			}
			XEvent event;
			XNextEvent(x, &event);
			switch (event.type) {
				case CreateNotify:
					// Before it can ask to map: its titles from then on.
					XSelectInput(x, event.xcreatewindow.window, PropertyChangeMask);
					break;
				case MapRequest: {
					::Window window = event.xmaprequest.window;
					{
						std::lock_guard<std::mutex> lock(fLock);
						fWindows[window].id = window;
						fOrder.push_back(window);
					}
					_Note(window, XA_WM_NAME);
					_Note(window, fNetName);
					XMapWindow(x, window);
					break;
				}
				case ConfigureRequest: {
					const XConfigureRequestEvent& asked = event.xconfigurerequest;
					XWindowChanges changes{};
					changes.x = asked.x;
					changes.y = asked.y;
					changes.width = asked.width;
					changes.height = asked.height;
					changes.border_width = asked.border_width;
					changes.sibling = asked.above;
					changes.stack_mode = asked.detail;
					XConfigureWindow(x, asked.window, (unsigned int)asked.value_mask, &changes);
					break;
				}
				case PropertyNotify: {
					bool known;
					{
						std::lock_guard<std::mutex> lock(fLock);
						known = fWindows.count(event.xproperty.window) != 0;
					}
					if (known && (event.xproperty.atom == XA_WM_NAME
							|| event.xproperty.atom == fNetName))
						_Note(event.xproperty.window, event.xproperty.atom);
					break;
				}
				default:
					break;
			}
			XFlush(x);
		}
	}

	void _Note(::Window window, Atom which)
	{
		Display* x = fClient.X();
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		std::string value = "(none)";
		if (XGetWindowProperty(x, window, which, 0, 1024, False, AnyPropertyType, &type, &format,
				&count, &after, &data) == Success && data != nullptr) {
			if (format == 8)
				value.assign(reinterpret_cast<const char*>(data), count);
			XFree(data);
		}
		std::lock_guard<std::mutex> lock(fLock);
		Window& seen = fWindows[window];
		(which == XA_WM_NAME ? seen.names : seen.netNames).push_back(value);
	}

	Client fClient;
	Atom fNetName = None;
	std::thread fThread;
	std::atomic<bool> fStop{false};
	std::mutex fLock;
	std::map<unsigned long, Window> fWindows;
	std::vector<unsigned long> fOrder;
};

}	// namespace

TEST(DesktopTitle, WindowsWithoutATabAreNamedAfterTheApplication)
{
	PrivateXServer server;
	ASSERT_FALSE(server.Name().empty()) << "no X server";
	XErrorHandler previous = XSetErrorHandler(IgnoreError);
	auto watcher = std::make_unique<TitleWatcher>(server.Name());
	ASSERT_TRUE(watcher->Running());
	auto child = std::make_unique<AnsweringChild>(
		std::vector<std::string>{WINDOW_MANAGER_CHILD}, server.Name());
	ASSERT_GT(child->Pid(), 0);

	// Shown in this order, each the next window to map; the main window
	// first, so that the others have its title to take.
	struct Case {
		const char* word;
		const char* title;   // the program's
		const char* desktop; // what the desktop shows
	};
	const Case cases[] = {
		{"main", "Pendrel principale", "Pendrel principale"},
		{"alert", "AlertaInterna", kApplicationName},
		{"modal", "Pendrel modale", "Pendrel modale"},
		{"floating", "Pendrel fluttuante", "Pendrel fluttuante"},
		{"bordered", "Pendrel bordata", kApplicationName},
		{"noborder", "Pendrel senza bordo", kApplicationName},
	};
	size_t shown = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.word);
		ASSERT_EQ(child->Ask(c.word), "ok");
		shown++;
		ASSERT_TRUE(WaitFor([&] { return watcher->Mapped().size() >= shown; }))
			<< watcher->Mapped().size();
		EXPECT_EQ(child->Ask("names"), std::string(c.title) + "|" + c.title);
	}
	// Every title a window had from when it asked to map on: its own.
	std::vector<TitleWatcher::Window> windows = watcher->Mapped();
	child.reset();
	watcher.reset();
	XSetErrorHandler(previous);
	ASSERT_EQ(windows.size(), std::size(cases));
	for (size_t i = 0; i < windows.size(); i++) {
		SCOPED_TRACE(cases[i].word);
		const std::vector<std::string> only{cases[i].desktop};
		auto distinct = [](std::vector<std::string> names) {
			names.erase(std::unique(names.begin(), names.end()), names.end());
			return names;
		};
		EXPECT_EQ(distinct(windows[i].names), only);
		EXPECT_EQ(distinct(windows[i].netNames), only);
	}
}
