#pragma once

// What the kit's windows and views tell the desktop's accessibility bus
// (AT-SPI 2), which screen readers such as Orca listen to. The calls below
// are the hooks that the window and view code makes where something a
// reader announces changes; each returns at once, doing nothing, unless a
// bridge to the accessibility bus runs (see AtSpiBridge.h). The first
// window shown decides whether one runs: only when a session bus is there
// to ask for the accessibility bus, and never when NO_AT_BRIDGE=1.
//
// Threads: every hook is called by the thread that holds the window's lock
// (the window's own, or whoever holds it), never blocks, and takes no lock
// but the bridge's own for a moment.

#include <atomic>
#include <cstdint>

class BMenu;
class BView;
class BWindow;

namespace BPrivate {
namespace accessibility {

// True while the bridge runs; hooks read it first and leave when false.
extern std::atomic<bool> gBridgeRunning;

enum ViewChange : uint32_t {
	kValueChanged,     // a control's value (a check box's mark), a bar's value
	kEnabledChanged,
	kLabelChanged,     // the name a reader says
	kSelectionChanged, // a list's or a tab view's selected items
	kChildrenChanged,  // a list's items
	kTextChanged,      // a text view's contents
	kCaretMoved,       // a text view's selection only
	kMenuChanged       // an item of a menu (marked, enabled, label)
};

// The window shows: starts the bridge on the first call when a bus can be
// there, and announces the window.
void WindowShown(BWindow* window);
void WindowHidden(BWindow* window);
void WindowActivated(BWindow* window, bool active);
void WindowRetitled(BWindow* window);
// From the window's destructor, before its views go.
void WindowGone(BWindow* window);

void FocusChanged(BWindow* window, BView* view, bool focused);
// Every view of a subtree that leaves its window, one by one.
void ViewDetached(BView* view);

void SendViewChanged(BView* view, ViewChange change);

inline void
ViewChanged(BView* view, ViewChange change)
{
	if (gBridgeRunning.load(std::memory_order_acquire))
		SendViewChanged(view, change);
}

// A menu's items changed (one marked): the bar or field that holds it
// says so.
void SendMenuChanged(BMenu* menu);

inline void
MenuChanged(BMenu* menu)
{
	if (gBridgeRunning.load(std::memory_order_acquire))
		SendMenuChanged(menu);
}

// An open menu's highlighted item moved (the mouse, the arrow keys): a
// reader says it as the focus.
void SendMenuSelected(BMenu* menu, int32_t index);

inline void
MenuSelected(BMenu* menu, int32_t index)
{
	if (gBridgeRunning.load(std::memory_order_acquire))
		SendMenuSelected(menu, index);
}

}  // namespace accessibility
}  // namespace BPrivate
