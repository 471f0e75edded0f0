// A window that a modal window blocks, as the main window is while the
// program's progress window shows: a click on it, a key pressed in it or
// its close box does nothing there, and brings the modal window forward
// with the keyboard, so that the person sees why. With openbox and with
// no window manager at all (where only the program moves the keyboard).
// The program (sdl_window_manager_child) runs on an X server of the
// test's own; another program's window (pendrel_drag_source's, a GTK
// window) has the keyboard and is in front before each act.

#include <gtest/gtest.h>

#include "ManagedDisplay.h"
#include "XClient.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The child window's X id of that title, or 0.
::Window
WindowOf(const ManagedDisplay& display, const std::string& title)
{
	Outcome found = display.Run({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
		"--name", "^" + title + "$"});
	return found.status == 0 ? ::Window(std::stoul(found.out)) : 0;
}

class ModalFocus : public testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		bool withManager = GetParam();
		if (RunProgram({"sh", "-c", "command -v xdotool && command -v openbox"}).status != 0)
			GTEST_SKIP() << "needs openbox and xdotool";
		fDisplay = std::make_unique<ManagedDisplay>(withManager);
		ASSERT_FALSE(fDisplay->Name().empty()) << "no X server";
		fClient = std::make_unique<Client>(fDisplay->Name().c_str());
		ASSERT_NE(fClient->X(), nullptr);
		fChild = std::make_unique<AnsweringChild>(std::vector<std::string>{WINDOW_MANAGER_CHILD},
			fDisplay->Name());
		ASSERT_EQ(fChild->Ask("main"), "ok");
		fMain = WindowOf(*fDisplay, "Pendrel principale");
		ASSERT_NE(fMain, 0u);
		ASSERT_EQ(fChild->Ask("progress"), "ok");
		fModal = WindowOf(*fDisplay, "Pendrel avanzamento");
		ASSERT_NE(fModal, 0u);
		fOtherProgram = SpawnOnDisplay({DRAG_SOURCE, "600", "450", DRAG_SOURCE}, fDisplay->Name());
		ASSERT_GT(fOtherProgram, 0);
		Outcome found = fDisplay->Run({"timeout", "30", "xdotool", "search", "--sync", "--all",
			"--onlyvisible", "--pid", std::to_string(fOtherProgram), "--name", "^Sorgente$"});
		ASSERT_EQ(found.status, 0) << "the other program did not show";
		fOther = ::Window(std::stoul(found.out));
	}

	void TearDown() override
	{
		EndProcess(fOtherProgram);
		fChild.reset();
		fClient.reset();
		fDisplay.reset();
	}

	::Window FocusOwner()
	{
		::Window focus = None;
		int revert;
		XGetInputFocus(fClient->X(), &focus, &revert);
		return focus;
	}

	// Whether the keyboard is in the window (GTK gives it to a window of
	// its own inside).
	bool HasKeyboard(::Window window)
	{
		Display* x = fClient->X();
		::Window at = FocusOwner();
		while (at != None && at != PointerRoot && at != DefaultRootWindow(x)) {
			if (at == window)
				return true;
			::Window root, parent;
			::Window* children = nullptr;
			unsigned int count = 0;
			if (XQueryTree(x, at, &root, &parent, &children, &count) == 0)
				return false;
			if (children != nullptr)
				XFree(children);
			at = parent;
		}
		return false;
	}

	// The windows from the bottom up: the managed ones as the manager
	// stacks them, else the screen's own.
	std::vector<::Window> Stacking()
	{
		Display* x = fClient->X();
		std::vector<::Window> windows;
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(x, DefaultRootWindow(x),
				XInternAtom(x, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False, XA_WINDOW,
				&type, &format, &count, &after, &data) == Success && data != nullptr) {
			const long* ids = reinterpret_cast<const long*>(data);
			windows.assign(ids, ids + count);
			XFree(data);
			return windows;
		}
		::Window root, parent;
		::Window* children = nullptr;
		unsigned int number = 0;
		if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &number) != 0) {
			windows.assign(children, children + number);
			XFree(children);
		}
		return windows;
	}

	bool InFrontOf(::Window upper, ::Window lower)
	{
		std::vector<::Window> windows = Stacking();
		auto up = std::find(windows.begin(), windows.end(), upper);
		auto down = std::find(windows.begin(), windows.end(), lower);
		return up != windows.end() && down != windows.end() && up > down;
	}

	// Gives the other program's window the keyboard and puts it in front,
	// as a person who went on to work there: with a click, under a window
	// manager, which notes the time of it.
	void GoElsewhere()
	{
		std::string other = std::to_string(fOther);
		if (GetParam()) {
			fDisplay->Run({"xdotool", "mousemove", "--window", other, "20", "20", "click", "1"});
		} else {
			XRaiseWindow(fClient->X(), fOther);
			XSetInputFocus(fClient->X(), fOther, RevertToParent, CurrentTime);
			XSync(fClient->X(), False);
		}
	}

	// The X server's time now: what a change of a property says.
	Time Now()
	{
		Display* x = fClient->X();
		::Window clock = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(x, clock, PropertyChangeMask);
		XChangeProperty(x, clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
		XEvent changed;
		XWindowEvent(x, clock, PropertyChangeMask, &changed);
		XDestroyWindow(x, clock);
		return changed.xproperty.time;
	}

	// As a window manager asks when its close box, or a task bar's close
	// entry, is pressed: with the time of that press.
	void RequestClose(::Window window)
	{
		Display* x = fClient->X();
		Time now = Now();
		XEvent close{};
		close.xclient.type = ClientMessage;
		close.xclient.window = window;
		close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
		close.xclient.format = 32;
		close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
		close.xclient.data.l[1] = long(now);
		XSendEvent(x, window, False, NoEventMask, &close);
		XSync(x, False);
	}

	std::unique_ptr<ManagedDisplay> fDisplay;
	std::unique_ptr<Client> fClient;
	std::unique_ptr<AnsweringChild> fChild;
	::Window fMain = 0;
	::Window fModal = 0;
	pid_t fOtherProgram = -1;
	::Window fOther = 0;
};

}	// namespace

TEST_P(ModalFocus, ABlockedWindowBringsTheModalWindowForward)
{
	const std::string main = std::to_string(fMain);
	struct Act {
		const char* what;
		std::function<void()> act;
	};
	const std::vector<Act> acts = {
		// Where the modal window does not cover it.
		{"a click", [&] {
			fDisplay->Run({"xdotool", "mousemove", "--window", main, "5", "290", "click", "1"});
		}},
		// Alt+Q chooses "Esci" in the main window's menu.
		{"Alt+Q", [&] {
			fDisplay->Run({"xdotool", "windowfocus", main});
			fDisplay->Run({"xdotool", "key", "alt+q"});
		}},
		{"the close box", [&] { RequestClose(fMain); }},
	};
	for (const Act& act : acts) {
		SCOPED_TRACE(act.what);
		GoElsewhere();
		ASSERT_TRUE(WaitFor([&] { return HasKeyboard(fOther) && InFrontOf(fOther, fModal); }))
			<< "the other program's window did not come forward: focus " << FocusOwner()
			<< ", its window " << fOther;
		act.act();
		EXPECT_TRUE(WaitFor([&] { return HasKeyboard(fModal) && InFrontOf(fModal, fOther); }))
			<< "focus " << FocusOwner() << ", modal window " << fModal;
		// And nothing happened in the window that was blocked.
		EXPECT_EQ(fChild->Ask("chosen"), "none");
		EXPECT_NE(WindowOf(*fDisplay, "Pendrel principale"), 0u);
	}
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ModalFocus, testing::Values(true, false),
	[](const testing::TestParamInfo<bool>& info) {
		return info.param ? "UnderOpenbox" : "WithoutAWindowManager";
	});
