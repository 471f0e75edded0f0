#pragma once

// Kit-internal: how an open menu follows the user.
//
// A MenuTracker lives while menus are open. It belongs to a "home" looper:
// the window of the menu bar or menu field that the user opened (or, for
// BPopUpMenu::Go(), a small looper of its own), and all of its work runs
// on that looper's thread with the looper locked. Each open menu except a
// bar is shown in a MenuWindow, a borderless pop-up window the display
// server shows as a menu; the menu view itself (the BMenu) is moved into
// that window while it is open, as BeOS did, and taken out again before
// the window goes.
//
// Input reaches the tracker from two sides. The home window's bar gets
// the mouse while a button is held (the window keeps sending a pressed
// view the mouse) and, while menus are open, all of that window's pointer
// input (BView::SetEventMask), so that a click anywhere else closes the
// menus and goes no further; it calls the tracker directly. A pop-up
// window takes what the desktop sends it (the pointer over it, and the
// keys: an open menu has the focus) and posts it to the tracker in screen
// coordinates; it never touches the tracker itself.
//
// Locks: only the home thread changes which menus are open and what is
// selected in them, and it locks a pop-up window (home first, then the
// pop-up) to put a menu in it, change its highlight or close it. A pop-up
// window never locks anything but itself and only posts to the home
// looper, so the two orders can never cross.

#include <Messenger.h>
#include <Rect.h>
#include <Window.h>

#include <functional>
#include <vector>

class BMenu;
class BMenuItem;

namespace BPrivate {

// The feel the display server shows as a pop-up menu (SDL's popup-menu
// window on a desktop): above its application's windows, borderless,
// taking the focus, and exempt from the input block of a modal window.
constexpr window_feel kMenuWindowFeel = B_PRIVATE_MENU_WINDOW_FEEL;

// The messages a pop-up window posts to its tracker.
enum {
	kMenuMouseDown = '_mMD',
	kMenuMouseUp = '_mMU',
	kMenuMouseMoved = '_mMM',
	kMenuKeyDown = '_mKD',
	kMenuCancel = '_mCN'
};

// What a window posts to the menu at the top of a chain (a bar, a field's
// bar) when one of its items' shortcuts is typed; "item" is the item.
constexpr uint32 kMenuShortcut = '_mSC';

class MenuWindow : public BWindow {
public:
	// The window shows `menu` with its left-top at `where` (screen).
	MenuWindow(BMenu* menu, BPoint where, const BMessenger& tracker);
	~MenuWindow() override;

	void DispatchMessage(BMessage* message, BHandler* target) override;
	// The desktop or the application asking the window to close: the
	// tracker closes it (and every other open menu) instead.
	bool QuitRequested() override;

	// Home thread, pop-up locked: takes the menu out and quits the window.
	void Close(BMenu* menu);

private:
	BMessenger fTracker;
};

class MenuTracker : public BHandler {
public:
	// How a tracking session ended.
	using DoneHook = std::function<void(BMenuItem* chosen)>;

	// The root is where the session starts: a menu bar (or a menu field's
	// bar) in the home window, or a pop-up menu shown on its own (Go()).
	MenuTracker(BMenu* root, BLooper* home, bool rootIsPopUp);
	~MenuTracker() override;

	void MessageReceived(BMessage* message) override;

	// Home thread. Opens item `index` of a bar root (its submenu), or the
	// pop-up root at `screenWhere`.
	void Start(int32 index, BPoint screenWhere, bool buttonHeld, bool byKeyboard);
	// Closes everything without choosing.
	void Cancel();
	bool IsActive() const { return fActive; }
	void SetDoneHook(DoneHook hook) { fDone = std::move(hook); }
	// Whether choosing invokes the item's message (Go() may not want it).
	void SetDeliversMessage(bool delivers) { fDelivers = delivers; }
	// The least width of the first pop-up (a menu field's box).
	void SetFirstMinWidth(float width) { fFirstMinWidth = width; }

	// Home thread: input in screen coordinates.
	void MouseDown(BPoint screen, uint32 buttons);
	void MouseUp(BPoint screen, uint32 buttons);
	void MouseMoved(BPoint screen, uint32 buttons);
	void KeyDown(const char* bytes, uint32 modifiers);

private:
	struct Level {
		BMenu* menu;
		MenuWindow* window; // null for a bar root
		BRect screenFrame;  // the menu view on the screen
		int32 selected;
	};

	bool _Hit(BPoint screen, int32* level, int32* index) const;
	void _Select(int32 level, int32 index, bool openSubmenu, bool selectFirst);
	void _Open(int32 level, bool selectFirst);
	void _CloseAbove(int32 level);
	void _SetHighlight(Level& level, int32 index);
	BRect _PopUpFrame(int32 parentLevel, BMenu* menu) const;
	int32 _Step(const Level& level, int32 from, int32 direction) const;
	int32 _Initial(const Level& level) const;
	bool _RootIsBar() const { return !fRootIsPopUp; }
	void _Choose(int32 level, int32 index);
	void _End(BMenuItem* chosen);

	BMenu* fRoot;
	BLooper* fHome;
	bool fRootIsPopUp;
	std::vector<Level> fLevels;
	bool fActive;
	bool fSticky;       // the button went up: click and click
	bool fButtonDown;
	BPoint fPressPoint; // screen, where the session's press was
	bool fDelivers;
	float fFirstMinWidth;
	DoneHook fDone;
};

}
