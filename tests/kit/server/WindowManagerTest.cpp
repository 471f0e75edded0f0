// What a window manager learns of the program's windows: their kind,
// their decorations, the functions it may offer for them, the window a
// dialog belongs to, the program's class and process. Each case runs a
// program of windows (sdl_window_manager_child) on an X server of the
// test's own with openbox on it, and reads what the manager sees with
// xprop, as a task bar or the manager itself reads it.

#include <gtest/gtest.h>

#include "ManagedDisplay.h"

#include <OS.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class WindowManager : public testing::Test {
protected:
	void SetUp() override
	{
		if (RunProgram({"sh", "-c", "command -v openbox && command -v xprop && command -v xdotool"})
				.status != 0)
			GTEST_SKIP() << "needs openbox, xprop and xdotool";
		fDisplay = std::make_unique<ManagedDisplay>();
		ASSERT_FALSE(fDisplay->Name().empty()) << "no X server with openbox";
		fChild = std::make_unique<AnsweringChild>(std::vector<std::string>{WINDOW_MANAGER_CHILD},
			fDisplay->Name());
		ASSERT_GT(fChild->Pid(), 0);
	}

	void TearDown() override
	{
		fChild.reset();
		fDisplay.reset();
	}

	// Has the program show a window, and waits until it answered.
	void Show(const std::string& word) { ASSERT_EQ(fChild->Ask(word), "ok") << word; }

	// The X id of the managed window of that title (in hexadecimal, as
	// xprop writes ids), or "".
	std::string Find(const std::string& title)
	{
		Outcome found = fDisplay->Run({"timeout", "30", "xdotool", "search", "--sync",
			"--onlyvisible", "--name", "^" + title + "$"});
		if (found.status != 0)
			return "";
		char hex[32];
		snprintf(hex, sizeof(hex), "0x%lx", std::stoul(found.out));
		return hex;
	}

	// The window of that title that shows now and was not found before:
	// the windows without a tab all have the application's name.
	std::string FindNew(const std::string& title)
	{
		std::string id;
		WaitFor([&] {
			std::istringstream found(fDisplay->Run({"xdotool", "search", "--onlyvisible",
				"--name", "^" + title + "$"}).out);
			for (std::string line; std::getline(found, line);) {
				char hex[32];
				snprintf(hex, sizeof(hex), "0x%lx", std::stoul(line));
				if (fFound.insert(hex).second) {
					id = hex;
					return true;
				}
			}
			return false;
		});
		return id;
	}

	std::string Property(const std::string& window, const char* name)
	{
		return fDisplay->Run({"xprop", "-id", window, name}).out;
	}

	// The managed windows from the bottom up, as the manager stacks them.
	std::vector<std::string> Stacking()
	{
		std::string text = fDisplay->Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;
		std::vector<std::string> ids;
		size_t at = 0;
		while ((at = text.find("0x", at)) != std::string::npos) {
			size_t end = text.find_first_of(", \n", at);
			ids.push_back(text.substr(at, end - at));
			at = end;
		}
		return ids;
	}

	bool Above(const std::string& upper, const std::string& lower)
	{
		std::vector<std::string> ids = Stacking();
		auto up = std::find(ids.begin(), ids.end(), upper);
		auto down = std::find(ids.begin(), ids.end(), lower);
		return up != ids.end() && down != ids.end() && up > down;
	}

	// Whether a menu of the program shows (the kit's pop-up windows are
	// named "menu").
	bool MenuShows()
	{
		return fDisplay->Run({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}).status
			== 0;
	}

	std::string ActiveWindow()
	{
		std::string text = fDisplay->Run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}).out;
		size_t at = text.find("0x");
		return at == std::string::npos ? "" : text.substr(at, text.find_first_of(", \n", at) - at);
	}

	std::unique_ptr<ManagedDisplay> fDisplay;
	std::unique_ptr<AnsweringChild> fChild;
	std::set<std::string> fFound;
};

// The child's name, as its version says it (WindowManagerChild.rdef).
constexpr char kApplicationName[] = "Finestre di prova";

}

TEST_F(WindowManager, EachWindowTellsTheManagerItsKindDecorationsAndFunctions)
{
	// The Motif hints: flags, functions (resize 2, move 4, minimize 8,
	// maximize 16, close 32), decorations (border 2, resize handle 4,
	// title 8, menu 16, minimize 32, maximize 64).
	struct Case {
		const char* word;
		const char* title;
		const char* type;
		const char* motif;
		std::vector<const char*> allowed;
		std::vector<const char*> refused;
	};
	const std::vector<Case> cases = {
		{"main", "Pendrel principale", "_NET_WM_WINDOW_TYPE_NORMAL", "0x3, 0x2c, 0x3a, 0x0, 0x0",
			{"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"},
			{"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_RESIZE"}},
		{"floating", "Pendrel fluttuante", "_NET_WM_WINDOW_TYPE_UTILITY",
			"0x3, 0x3e, 0x7e, 0x0, 0x0", {"_NET_WM_ACTION_RESIZE"}, {}},
		// Openbox keeps its close function whatever the hints say; the kit
		// ignores the close box of a window that is not closable.
		{"bordered", kApplicationName, "_NET_WM_WINDOW_TYPE_NORMAL", "0x3, 0x1e, 0x2, 0x0, 0x0",
			{"_NET_WM_ACTION_RESIZE"}, {}},
		{"modal", "Pendrel modale", "_NET_WM_WINDOW_TYPE_DIALOG", "0x3, 0x2c, 0x3a, 0x0, 0x0",
			{"_NET_WM_ACTION_CLOSE"}, {"_NET_WM_ACTION_RESIZE"}},
		{"alert", kApplicationName, "_NET_WM_WINDOW_TYPE_DIALOG", ", 0x2, 0x0, 0x0",
			{}, {"_NET_WM_ACTION_RESIZE"}},
	};
	std::map<std::string, std::string> ids;
	for (const Case& window : cases) {
		SCOPED_TRACE(window.word);
		Show(window.word);
		std::string id = FindNew(window.title);
		ASSERT_FALSE(id.empty());
		ids[window.word] = id;
		EXPECT_NE(Property(id, "_NET_WM_WINDOW_TYPE").find(std::string("= ") + window.type),
			std::string::npos) << Property(id, "_NET_WM_WINDOW_TYPE");
		EXPECT_NE(Property(id, "_MOTIF_WM_HINTS").find(window.motif), std::string::npos)
			<< Property(id, "_MOTIF_WM_HINTS");
		// Set by the manager from what it read, and set again as it reads
		// more: what counts is what it comes to.
		std::string actions;
		auto asAsked = [&] {
			actions = Property(id, "_NET_WM_ALLOWED_ACTIONS");
			bool matches = actions.find("_NET_WM_ACTION") != std::string::npos;
			for (const char* action : window.allowed)
				matches = matches && actions.find(action) != std::string::npos;
			for (const char* action : window.refused)
				matches = matches && actions.find(action) == std::string::npos;
			return matches;
		};
		EXPECT_TRUE(WaitFor(asAsked)) << "allowed: " << testing::PrintToString(window.allowed)
			<< ", refused: " << testing::PrintToString(window.refused) << ", the manager's: "
			<< actions;
		EXPECT_NE(Property(id, "WM_CLASS").find(
			"= \"sdl_window_manager_child\", \"sdl_window_manager_child\""), std::string::npos)
			<< Property(id, "WM_CLASS");
		EXPECT_NE(Property(id, "_NET_WM_PID").find("= " + std::to_string(fChild->Pid())),
			std::string::npos) << Property(id, "_NET_WM_PID");
		// The program's large and mini icons, for task bars.
		std::string icon = Property(id, "_NET_WM_ICON");
		EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
		EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon.substr(0, 200);
	}

	// A window of fixed size is as small as it is large.
	std::string hints = Property(ids["main"], "WM_NORMAL_HINTS");
	EXPECT_NE(hints.find("minimum size: 400 by 300"), std::string::npos) << hints;
	EXPECT_NE(hints.find("maximum size: 400 by 300"), std::string::npos) << hints;
	// No title bar on an alert: the manager's frame is as deep at the top
	// as at the sides.
	std::string extents;
	std::string alert = ids["alert"];
	ASSERT_TRUE(WaitFor([&] {
		extents = Property(alert, "_NET_FRAME_EXTENTS");
		return extents.find(" = ") != std::string::npos;
	}));
	int left = -1, right = -1, top = -1, bottom = -1;
	ASSERT_EQ(sscanf(extents.c_str() + extents.find(" = ") + 3, "%d, %d, %d, %d", &left, &right,
		&top, &bottom), 4) << extents;
	EXPECT_EQ(top, left) << extents;
}

TEST_F(WindowManager, AnAlertStaysAboveTheWindowItWasOpenedFrom)
{
	Show("main");
	Show("panel");
	std::string mainWindow = Find("Pendrel principale");
	std::string panel = Find("Pendrel pannello");
	ASSERT_FALSE(mainWindow.empty());
	ASSERT_FALSE(panel.empty());
	ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == panel; })) << ActiveWindow();
	Show("alert");
	std::string alert = FindNew(kApplicationName);
	ASSERT_FALSE(alert.empty());
	EXPECT_NE(Property(alert, "WM_TRANSIENT_FOR").find(panel), std::string::npos)
		<< Property(alert, "WM_TRANSIENT_FOR");
	EXPECT_TRUE(WaitFor([&] {
		return Property(alert, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != std::string::npos;
	})) << Property(alert, "_NET_WM_STATE");
	EXPECT_TRUE(WaitFor([&] { return Above(alert, panel); }));

	// A click on the panel, or on the main window, leaves the alert on
	// top; a click on the alert too.
	for (const std::string& window : {panel, mainWindow, alert}) {
		SCOPED_TRACE(window);
		ASSERT_EQ(fDisplay->Run({"xdotool", "mousemove", "--window", window, "5", "290",
			"click", "1"}).status, 0);
		snooze(300000);
		EXPECT_TRUE(Above(alert, panel));
		EXPECT_TRUE(Above(alert, mainWindow));
	}
}

TEST_F(WindowManager, AModalWindowStaysAboveTheMainWindow)
{
	Show("main");
	std::string mainWindow = Find("Pendrel principale");
	ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << ActiveWindow();
	Show("modal");
	std::string modal = Find("Pendrel modale");
	EXPECT_NE(Property(modal, "WM_TRANSIENT_FOR").find(mainWindow), std::string::npos)
		<< Property(modal, "WM_TRANSIENT_FOR");
	ASSERT_EQ(fDisplay->Run({"xdotool", "mousemove", "--window", mainWindow, "5", "290",
		"click", "1"}).status, 0);
	snooze(300000);
	EXPECT_TRUE(Above(modal, mainWindow));
}

TEST_F(WindowManager, AnOpenMenuLeavesItsWindowActiveAndTakesTheKeys)
{
	Show("main");
	std::string mainWindow = Find("Pendrel principale");
	ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << ActiveWindow();
	// The bar's first title, "Lista".
	ASSERT_EQ(fDisplay->Run({"xdotool", "mousemove", "--window", mainWindow, "20", "8",
		"click", "1"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return MenuShows(); }));
	snooze(300000);
	EXPECT_EQ(ActiveWindow(), mainWindow);
	Outcome focus = fDisplay->Run({"xdotool", "getwindowfocus"});
	char hex[32];
	snprintf(hex, sizeof(hex), "0x%lx", std::stoul(focus.out));
	EXPECT_EQ(std::string(hex), mainWindow);
	// The menu has the keys all the same.
	ASSERT_EQ(fDisplay->Run({"xdotool", "key", "--delay", "50", "Down", "Escape"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return !MenuShows(); }));
	EXPECT_EQ(ActiveWindow(), mainWindow);
}

// The keys a person presses on a real desktop: F10 opens the bar's first
// menu, whose keys walk and choose; an item's shortcut chooses it with Alt
// and with Ctrl, no menu open.
TEST_F(WindowManager, F10AndTheShortcutsChooseFromTheKeyboard)
{
	Show("main");
	std::string mainWindow = Find("Pendrel principale");
	ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == mainWindow; })) << ActiveWindow();
	ASSERT_EQ(fChild->Ask("chosen"), "none");

	ASSERT_EQ(fDisplay->Run({"xdotool", "key", "F10"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return MenuShows(); }));
	ASSERT_EQ(fDisplay->Run({"xdotool", "key", "--delay", "50", "Down", "Return"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("chosen") == "Salva..."; }))
		<< fChild->Ask("chosen");
	EXPECT_TRUE(WaitFor([&] { return !MenuShows(); }));

	ASSERT_EQ(fDisplay->Run({"xdotool", "key", "alt+n"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("chosen") == "Nuova"; }))
		<< fChild->Ask("chosen");
	ASSERT_EQ(fDisplay->Run({"xdotool", "key", "ctrl+s"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("chosen") == "Salva..."; }))
		<< fChild->Ask("chosen");
	EXPECT_FALSE(MenuShows());
}
