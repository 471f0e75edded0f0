#pragma once

// The robot: plays the user in tests.
//
// It runs the program in the offscreen backend and drives it through the
// display server's input queue, exactly where a desktop's events enter:
// a click is a real mouse-down and mouse-up at a point of a window, so a
// test of a click tests the window's hit-testing and the control too.
// Nothing here calls a control's hooks.
//
//	Robot robot;                       // selects the offscreen backend
//	robot.StartApp([] { return new MyApp(); });
//	robot.Click("EncodeButton");
//	ASSERT_TRUE(robot.WaitIdle());
//	BAlert* alert = robot.WaitForAlert();
//	EXPECT_EQ(robot.ReadAlert(alert).title, "EncodeFailed");
//	robot.PressAlertButton(alert, 0);
//	robot.StopApp();
//
// Views are found by name in every window of the process. The robot locks
// a window only to read it (with a time-out, so a window blocked in an
// alert's Go() cannot hang a test) and never holds a lock while it sends
// input. Pointers it returns stay valid while the window lives; a test
// that makes a window quit must not use them after.
//
// Alerts: the robot reads BAlert's public API: BWindow::Title() (the
// alert's title argument, "EncodeFailed"), TextView()->Text(),
// ButtonAt(index)->Label() for index 0, 1, ... until ButtonAt() answers
// NULL, and Type() (the alert_type given to the constructor); it presses
// a button by clicking it through the server.
//
// Waiting: WaitIdle() returns once no looper has a message waiting or is
// dispatching one (kit/app/LooperList.h). A window blocked in a modal
// Go() is busy, so after a click that raises an alert wait for the alert
// (WaitForAlert), not for idle.
//
// Every method may be called from the test's thread while the application
// runs on its own. Time-outs are in microseconds and generous by default:
// tests run on loaded machines.

#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Messenger.h>
#include <Rect.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BAlert;
class BApplication;
class BMenu;
class BView;
class BWindow;

// How far a picture may stray from its reference (Robot::
// CompareWithReference): two pictures match when they have the same size
// and at most `pixels` pixels differ by more than `levels` in a channel.
// That lets drawing noise through, never a moved line or glyph.
struct PictureTolerance {
	int32 levels = 8;
	int32 pixels = 4;
};

class Robot {
public:
	static constexpr bigtime_t kDefaultTimeout = 10000000;

	// Selects the offscreen backend for the whole process. Must come
	// before anything opens the display; every robot does it.
	Robot();
	// Stops the application if it still runs, then waits (up to the
	// default time-out) until every looper of the process is gone.
	~Robot();

	Robot(const Robot&) = delete;
	Robot& operator=(const Robot&) = delete;

	// Starts an application on a thread of its own: make() constructs it
	// there and Run() runs there until it quits; the robot deletes it
	// after. Returns once ReadyToRun() has been handled and everything is
	// idle; false when that takes longer than the time-out.
	bool StartApp(std::function<BApplication*()> make, bigtime_t timeout = kDefaultTimeout);
	// The same with an application that does nothing but call build(),
	// when given, in its ReadyToRun(): where a test makes its windows on
	// the application's thread.
	bool StartTestApp(std::function<void()> build = {}, bigtime_t timeout = kDefaultTimeout);
	// Asks the application to quit (B_QUIT_REQUESTED, as the desktop
	// would) and waits for its thread and then for every looper (its
	// windows) to be gone; false when that takes longer than the time-out
	// (what has not ended keeps running).
	bool StopApp(bigtime_t timeout = kDefaultTimeout);
	// True once no looper is left in the process.
	bool WaitLoopersGone(bigtime_t timeout = kDefaultTimeout);
	bool AppRunning() const;

	// Windows and views. The first shown window with that title, waiting
	// up to the time-out for it; null when none comes.
	BWindow* FindWindow(const char* title, bigtime_t timeout = kDefaultTimeout);
	// The windows of the process, in the order they were made.
	std::vector<BWindow*> Windows();
	// The first view of that name in any shown window (then any window),
	// waiting for it; null when none comes.
	BView* FindView(const char* name, bigtime_t timeout = kDefaultTimeout);
	// The window's frame and a view's frame in its window's coordinates,
	// read under the window's lock.
	bool WindowFrame(BWindow* window, BRect* frame);
	bool ViewFrameInWindow(BView* view, BRect* frame);

	// Mouse. A click is a move to the point, a mouse-down and a mouse-up.
	// They return false when the view or window cannot be found or the
	// server dropped the input (a modal window is shown, say).
	bool Click(const char* viewName, int32 clicks = 1);
	bool Click(BView* view, int32 clicks = 1);
	bool ClickAt(BWindow* window, BPoint point, int32 clicks = 1,
		uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
	bool MouseMove(BWindow* window, BPoint point, uint32 buttons = 0);
	bool MouseDown(BWindow* window, BPoint point, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		uint32 modifiers = 0);
	bool MouseUp(BWindow* window, BPoint point, uint32 modifiers = 0);
	// Presses the mouse at `from` in the view, moves to `to` (view
	// coordinates) and releases it there.
	bool Drag(BView* view, BPoint from, BPoint to, uint32 modifiers = 0);

	// Keyboard, to the given window or, when null, to the active one.
	// Type() sends each UTF-8 character as a key-down and key-up, as
	// typed text arrives from a desktop ("\n" is Enter, "\t" Tab).
	bool Type(const char* text, BWindow* window = nullptr);
	// One key (B_TAB, B_ENTER, B_LEFT_ARROW, 'c', ...) with modifiers
	// (B_SHIFT_KEY, B_COMMAND_KEY, B_CONTROL_KEY ...), down and up. For a
	// function key give B_FUNCTION_KEY and the raw key (B_F1_KEY ...).
	bool KeyPress(uint32 key, uint32 modifiers = 0, BWindow* window = nullptr, int32 rawKey = 0);

	// Drops files from the desktop on the centre of the view: one
	// B_SIMPLE_DATA with a "refs" entry per path, in order.
	bool DropFiles(const char* viewName, const std::vector<std::string>& paths);
	bool DropFiles(BView* view, const std::vector<std::string>& paths);
	// The close box of the window.
	bool CloseWindow(BWindow* window);

	// Waiting. WaitFor() polls the condition on the test's thread.
	bool WaitIdle(bigtime_t timeout = kDefaultTimeout);
	bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout = kDefaultTimeout);
	// Waits until the window's frame on the screen is up to date: idle,
	// then the last frame presented.
	bool WaitDrawn(BWindow* window, bigtime_t timeout = kDefaultTimeout);

	// Alerts.
	struct AlertInfo {
		std::string title;
		std::string text;
		std::vector<std::string> buttons;
		int32 type = -1; // alert_type
	};
	// The first shown alert, waiting for one; null when none comes.
	BAlert* WaitForAlert(bigtime_t timeout = kDefaultTimeout);
	bool ReadAlert(BAlert* alert, AlertInfo* info);
	AlertInfo ReadAlert(BAlert* alert);
	// Clicks the alert's button of that index.
	bool PressAlertButton(BAlert* alert, int32 index);
	// Waits until the alert has gone (its window quit).
	bool WaitAlertGone(BAlert* alert, bigtime_t timeout = kDefaultTimeout);
	// Waits until the alert's first frame is on the screen. The thread that
	// raised it waits in Go(), so WaitDrawn, which waits for idle, cannot.
	bool WaitAlertDrawn(BAlert* alert, bigtime_t timeout = kDefaultTimeout);

	// Menus (RobotMenus.cpp), used as a person does: click a title of a
	// menu bar, or a menu field's box (both found by the view's name),
	// then click the items of the pop-up menus that open. A path names
	// the title and then an item of each menu down to the one chosen:
	// ChooseMenuItem("MenuBar", {"Lista", "Apri..."}). They return false
	// when a label is missing or a menu does not open in time.
	bool ChooseMenuItem(const char* barName, const std::vector<std::string>& path);
	bool ChooseFromMenuField(const char* fieldName, const char* label);
	// Opens the menu of a bar's title (the first title when null; a menu
	// field's menu for a field) and waits until it shows.
	bool OpenMenu(const char* barName, const char* title = nullptr);
	// Clicks the item of that label in the topmost open menu that has it;
	// for a submenu's item, waits until the submenu shows.
	bool ClickMenuItem(const char* label);
	// The menus shown in pop-up windows now, first opened first.
	std::vector<BMenu*> OpenMenus();
	bool WaitMenuOpen(BMenu* menu, bigtime_t timeout = kDefaultTimeout);
	bool WaitMenusClosed(bigtime_t timeout = kDefaultTimeout);
	// Where an open menu's item is: the server id of its pop-up window and
	// the item's centre in that window.
	bool MenuItemPoint(const char* label, int32* windowId, BPoint* point,
		BMenu** submenu = nullptr);

	// Pictures: the window's last frame, as the screen shows it, and the
	// same framed as BeOS R5 drew windows (yellow tab with the title, close
	// and zoom boxes, grey border; RobotPictures.cpp). They have the
	// screen's pixels, Scale() of them to a point each way (PENDREL_SCALE,
	// 1 unless set before the first window); ReadPixel() reads the top left
	// pixel of a point.
	int32 Scale();
	bool SaveWindowPNG(BWindow* window, const char* path);
	bool SaveDecoratedWindowPNG(BWindow* window, const char* path);
	bool ReadPixel(BWindow* window, BPoint point, rgb_color* color);

	// Reference pictures (RobotPictures.cpp). Compares the PNG at actualPath with the reference PNG, leaving out
	// the rectangles given (picture coordinates), for what differs at every
	// run, such as the name of a temporary folder. Returns an empty string
	// when they match; otherwise what differs, having written
	// NAME.actual.png, NAME.expected.png and NAME.diff.png (the actual
	// picture faded, the differing pixels in red) into the folder
	// "differences" beside the actual picture. With
	// PENDREL_UPDATE_REFERENCES=1 in the environment, a reference that
	// differs or is missing is replaced by the actual picture instead: a
	// deliberate change of the look updates its references.
	static std::string CompareWithReference(const std::string& actualPath,
		const std::string& referencePath, const std::vector<BRect>& ignored = {},
		PictureTolerance tolerance = PictureTolerance());

	// The clipboard of the display server, as other programs see it.
	std::string ClipboardText();
	void SetClipboardText(const std::string& text);

	// File panels (RobotPanels.cpp), found by their window's title.
	// GoToInPanel() types the folder into the path field and presses
	// Enter; SelectInPanel() clicks each entry (clicks 2: double-clicks),
	// holding Control from the second on; ChooseInPanel() does both for
	// paths of one folder (none: the panel stays where it is) and presses
	// the default button; SaveInPanel() goes to the folder, types the name
	// and presses it.
	bool GoToInPanel(const char* panelTitle, const std::string& folder);
	bool SelectInPanel(const char* panelTitle, const std::vector<std::string>& names,
		int32 clicks = 1);
	bool PressPanelButton(const char* panelTitle, file_panel_button button);
	bool ChooseInPanel(const char* panelTitle, const std::vector<std::string>& paths);
	bool SaveInPanel(const char* panelTitle, const std::string& folder, const std::string& name);
	// What the panel shows: its folder and the names it lists, in order.
	std::string PanelFolder(const char* panelTitle);
	std::vector<std::string> PanelEntries(const char* panelTitle);
	// The mouse wheel turned over the middle of the view, dy notches down.
	bool Wheel(BView* view, float dy);
	// The desktop gives the window a new size (its bounds' width and
	// height), as a window manager's resize does; waits until the window
	// has taken it.
	bool ResizeWindow(BWindow* window, float width, float height);

	// The server's id of a window, for tests that talk to the server.
	static int32 ServerId(BWindow* window);

private:
	bool _Deliver(BWindow* window, int kind, BPoint where, uint32 buttons, uint32 modifiers,
		const std::string& bytes = std::string(), int32 key = 0);
	bool _CentreOf(BView* view, BWindow** window, BPoint* centre);
	BWindow* _ActiveWindow();
	BWindow* _WaitActiveWindow();

	struct AppThread;
	std::unique_ptr<AppThread> fApp;
	// Each alert WaitForAlert() found, by the messenger it had: an alert
	// that is gone may leave its address to the next looper made.
	std::map<BAlert*, BMessenger> fAlertsFound;
};
