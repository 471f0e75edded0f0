/*
 * Runs a menu session from its opening to the choice or the cancel. Each pop-up lives in a
 * MenuWindow, which turns mouse and key events into messages to the MenuTracker, a handler on the
 * home looper. The tracker keeps the open menus in fLevels, root first and deepest last; _Open()
 * adds a level, _CloseAbove() drops levels, and _End() closes everything before it acts on the
 * chosen item. Pop-ups run on their own threads, so the highlight of a shown one is changed with
 * its window locked.
 */
#include <private/interface/MenuTracker.h>

#include <Application.h>
#include <Menu.h>
#include <MenuItem.h>
#include <private/app/WindowList.h>
#include <private/interface/MenuPrivate.h>
#include <Message.h>
#include <Screen.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace BPrivate {

using namespace menu;

namespace {

// A release this close to the press that opened a menu is a click: the
// menu stays open for a second click (click and click).
constexpr float kClickSlop = 3;

}

// #pragma mark - MenuWindow

MenuWindow::MenuWindow(BMenu* menu, BPoint where, const BMessenger& tracker)
	:
	BWindow(BRect(where.x, where.y, where.x + 10, where.y + 10), "menu",
		B_NO_BORDER_WINDOW_LOOK, kMenuWindowFeel,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_RESIZABLE),
	fTracker(tracker)
{
	// The application does not ask a menu whether it may quit: the
	// window the menu was opened from is asked, and closes its menus.
	BPrivate::remove_window(this);
	// The preferred size depends on the items' layout, so Start() and _Open() call _LayoutItems()
	// before they create the window.
	float width, height;
	menu->GetPreferredSize(&width, &height);
	ResizeTo(width, height);
	menu->MoveTo(0, 0);
	AddChild(menu);
}

MenuWindow::~MenuWindow() = default;

// Mouse and key events are not given to the menu's view but passed on, so that one object decides
// for the whole chain of open menus. Key releases and wheel turns are dropped; other messages take
// the usual way.
void
MenuWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	uint32 forward = 0;
	switch (message->what) {
		case B_MOUSE_DOWN: forward = kMenuMouseDown; break;
		case B_MOUSE_UP: forward = kMenuMouseUp; break;
		case B_MOUSE_MOVED: forward = kMenuMouseMoved; break;
		case B_KEY_DOWN: forward = kMenuKeyDown; break;
		case B_KEY_UP:
		case B_MOUSE_WHEEL_CHANGED:
			return;
		default:
			BWindow::DispatchMessage(message, target);
			return;
	}

	BMessage event(forward);
	if (forward == kMenuKeyDown) {
		const char* bytes = "";
		int32 modifiers = 0;
		message->FindString("bytes", &bytes);
		message->FindInt32("modifiers", &modifiers);
		event.AddString("bytes", bytes);
		event.AddInt32("modifiers", modifiers);
	} else {
		BPoint screen;
		// The tracker compares points with screen frames, so a message that carries just a window
		// position is converted here.
		if (message->FindPoint("screen_where", &screen) != B_OK) {
			BPoint where;
			message->FindPoint("where", &where);
			screen = ConvertToScreen(where);
		}
		int32 buttons = 0;
		message->FindInt32("buttons", &buttons);
		event.AddPoint("screen", screen);
		event.AddInt32("buttons", buttons);
	}
	// No reply is asked for: this thread must not wait for the tracker to handle the event, as the
	// tracker may be waiting for this window's lock.
	fTracker.SendMessage(&event);
}

// A request to quit cancels the whole session. The window refuses to quit by itself because the
// tracker has to take the menu out through Close() first.
bool
MenuWindow::QuitRequested()
{
	fTracker.SendMessage(kMenuCancel);
	return false;
}

void
MenuWindow::Close(BMenu* menu)
{
	// The menu outlives its pop-up, while Quit() deletes the window with the views still in it, so
	// the menu is taken out first. The caller holds the window's lock, and the window may not be
	// touched after Quit().
	RemoveChild(menu);
	Quit();
}

// #pragma mark - MenuTracker

MenuTracker::MenuTracker(BMenu* root, BLooper* home, bool rootIsPopUp)
	:
	BHandler("menu tracker"),
	fRoot(root),
	fHome(home),
	fRootIsPopUp(rootIsPopUp),
	fActive(false),
	fSticky(false),
	fButtonDown(false),
	fDelivers(true),
	fFirstMinWidth(0)
{
}

MenuTracker::~MenuTracker()
{
	// Destroying an active tracker counts as a cancel: the pop-ups close, and fDone, if set, is
	// called with null from here.
	if (fActive)
		_End(nullptr);
	if (Looper() != nullptr)
		Looper()->RemoveHandler(this);
}

void
MenuTracker::MessageReceived(BMessage* message)
{
	BPoint screen;
	int32 buttons = 0;
	message->FindPoint("screen", &screen);
	message->FindInt32("buttons", &buttons);
	switch (message->what) {
		case kMenuMouseDown:
			MouseDown(screen, uint32(buttons));
			break;
		case kMenuMouseUp:
			MouseUp(screen, uint32(buttons));
			break;
		case kMenuMouseMoved:
			MouseMoved(screen, uint32(buttons));
			break;
		case kMenuKeyDown: {
			const char* bytes = "";
			int32 modifiers = 0;
			message->FindString("bytes", &bytes);
			message->FindInt32("modifiers", &modifiers);
			KeyDown(bytes, uint32(modifiers));
			break;
		}
		case kMenuCancel:
			Cancel();
			break;
		default:
			BHandler::MessageReceived(message);
			break;
	}
}

void
MenuTracker::Start(int32 index, BPoint screenWhere, bool buttonHeld, bool byKeyboard)
{
	if (fActive)
		return;
	fActive = true;
	// With the button held, the user may drag to an item and release to choose it. Otherwise the
	// menus are sticky: they stay open between clicks.
	fSticky = !buttonHeld;
	fButtonDown = buttonHeld;
	fPressPoint = screenWhere;
	// The handler needs a looper before BMessenger(this) can address it, so this comes before the
	// first MenuWindow is made.
	fHome->AddHandler(this);
	if (BWindow* window = dynamic_cast<BWindow*>(fHome))
		window->MenusBeginning();

	if (_RootIsBar()) {
		// A null window marks the level of a bar, which stays in the window it already has; the
		// other methods test for it.
		fLevels.push_back({fRoot, nullptr, fRoot->ConvertToScreen(fRoot->Bounds()), -1});
		// Lets the bar hear of the pointer outside its own bounds while the menus are open; _End()
		// turns it off again.
		fRoot->SetEventMask(B_POINTER_EVENTS);
		_Select(0, index, true, byKeyboard);
		return;
	}

	fRoot->_LayoutItems();
	float width, height;
	fRoot->GetPreferredSize(&width, &height);
	BRect frame(screenWhere.x, screenWhere.y, screenWhere.x + width, screenWhere.y + height);
	BRect screen = BScreen().Frame();
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	// Comes after the shifts to the left and up, so a menu larger than the screen keeps its top
	// left corner visible.
	frame.OffsetBy(std::max(0.0f, screen.left - frame.left), std::max(0.0f, screen.top - frame.top));
	MenuWindow* window = new MenuWindow(fRoot, frame.LeftTop(), BMessenger(this));
	fRoot->_SetSelected(-1);
	window->Show();
	fLevels.push_back({fRoot, window, frame, -1});
	if (byKeyboard)
		_SetHighlight(fLevels.back(), _Initial(fLevels.back()));
}

void
MenuTracker::Cancel()
{
	_End(nullptr);
}

void
MenuTracker::MouseMoved(BPoint screen, uint32)
{
	if (!fActive)
		return;
	int32 level, index;
	if (_Hit(screen, &level, &index)) {
		// This reference into fLevels is good until _Select() opens or closes a level, so the
		// branches below return straight after that call.
		Level& hit = fLevels[level];
		if (hit.window == nullptr) {
			// Across the bar, the menus open one beside another.
			if (index >= 0 && index != hit.selected && fRoot->_IsSelectable(index))
				_Select(0, index, true, false);
			return;
		}
		if (index >= 0 && !hit.menu->_IsSelectable(index))
			index = -1;
		if (index == hit.selected)
			return;
		if (index < 0) {
			// Between items, or crossing a border towards a submenu: the
			// deepest menu lets go of its highlight, the others keep it.
			if (level == int32(fLevels.size()) - 1)
				_SetHighlight(hit, -1);
			return;
		}
		_Select(level, index, true, false);
		return;
	}
	// Away from the open menus the deepest pop-up loses its highlight, but a bar keeps its own.
	Level& last = fLevels.back();
	if (last.window != nullptr)
		_SetHighlight(last, -1);
}

void
MenuTracker::MouseDown(BPoint screen, uint32)
{
	if (!fActive)
		return;
	fButtonDown = true;
	int32 level, index;
	if (!_Hit(screen, &level, &index)) {
		// A click outside every open menu closes them and is used up.
		Cancel();
		return;
	}
	Level& hit = fLevels[level];
	if (hit.window == nullptr) {
		// In sticky mode, a press on the bar item that is already selected closes the menus.
		if (index >= 0 && index == hit.selected && fSticky) {
			Cancel();
			return;
		}
		// Starts a new press-and-drag from this point: MouseUp() makes the menus sticky again if
		// the release is close by, and otherwise treats it as the end of a drag.
		fSticky = false;
		fPressPoint = screen;
		if (index >= 0 && fRoot->_IsSelectable(index))
			_Select(0, index, true, false);
		return;
	}
	if (index >= 0 && hit.menu->_IsSelectable(index))
		_Select(level, index, true, false);
}

void
MenuTracker::MouseUp(BPoint screen, uint32)
{
	if (!fActive || !fButtonDown)
		return;
	fButtonDown = false;
	// A press at (100, 10) released at (102, 12) is within 3 on both axes and leaves the menus
	// open. Once they are sticky this test is skipped, so a second click on the same spot can
	// choose an item.
	if (!fSticky && std::fabs(screen.x - fPressPoint.x) <= kClickSlop
		&& std::fabs(screen.y - fPressPoint.y) <= kClickSlop) {
		fSticky = true;
		return;
	}

	int32 level, index;
	if (!_Hit(screen, &level, &index)) {
		// A drag released outside the menus gives up, while sticky menus stay open.
		if (!fSticky)
			Cancel();
		return;
	}
	Level& hit = fLevels[level];
	BMenuItem* item = hit.menu->ItemAt(index);
	if (item != nullptr && item->Submenu() == nullptr && hit.menu->_IsSelectable(index)) {
		_Choose(level, index);
		return;
	}
	// On the bar, a separator, a disabled item or one with a submenu:
	// the menus stay open.
	fSticky = true;
}

void
MenuTracker::KeyDown(const char* bytes, uint32)
{
	if (!fActive || bytes == nullptr || bytes[0] == 0)
		return;
	uint8 byte = uint8(bytes[0]);
	// Keys act on the deepest open menu. While the session is active the root is on the stack, so
	// this is at least 0.
	int32 lastLevel = int32(fLevels.size()) - 1;
	Level& last = fLevels[lastLevel];
	BMenuItem* selected = last.menu->ItemAt(last.selected);

	switch (byte) {
		case B_ESCAPE:
			Cancel();
			return;

		case B_UP_ARROW:
		case B_DOWN_ARROW: {
			// The bar is the deepest level when no menu hangs from it: down opens the selected
			// item's menu, up does nothing.
			if (last.window == nullptr) {
				if (byte == B_DOWN_ARROW && selected != nullptr && selected->Submenu() != nullptr)
					_Open(lastLevel, true);
				return;
			}
			int32 next = _Step(last, last.selected, byte == B_DOWN_ARROW ? 1 : -1);
			if (next >= 0)
				_Select(lastLevel, next, false, false);
			return;
		}

		case B_RIGHT_ARROW:
			if (last.window != nullptr && selected != nullptr && selected->Submenu() != nullptr
				&& selected->IsEnabled()) {
				_Open(lastLevel, true);
				return;
			}
			// With no submenu to enter, right moves on to the next bar item and opens its menu.
			if (_RootIsBar()) {
				int32 next = _Step(fLevels[0], fLevels[0].selected, 1);
				if (next >= 0)
					_Select(0, next, true, true);
			}
			return;

		case B_LEFT_ARROW: {
			// The first pop-up is level 1 under a bar and level 0 without one. Left closes deeper
			// submenus one at a time; from the first pop-up it moves to the previous bar item, or
			// does nothing without a bar.
			int32 firstPopUp = _RootIsBar() ? 1 : 0;
			if (lastLevel > firstPopUp) {
				_CloseAbove(lastLevel - 1);
				return;
			}
			if (_RootIsBar()) {
				int32 previous = _Step(fLevels[0], fLevels[0].selected, -1);
				if (previous >= 0)
					_Select(0, previous, true, true);
			}
			return;
		}

		case B_ENTER:
		case B_SPACE:
			if (selected == nullptr || !selected->IsEnabled())
				return;
			if (selected->Submenu() != nullptr)
				_Open(lastLevel, true);
			else
				_Choose(lastLevel, last.selected);
			return;

		default:
			break;
	}

	if (last.window == nullptr || !last.menu->AreTriggersEnabled() || !std::isprint(byte))
		return;
	for (int32 i = 0; i < last.menu->CountItems(); i++) {
		BMenuItem* item = last.menu->ItemAt(i);
		if (!last.menu->_IsSelectable(i))
			continue;
		// An item without a trigger answers to the first byte of its label. Case is ignored, and
		// the first selectable match in menu order wins.
		char trigger = item->Trigger() != 0 ? item->Trigger() : item->Label()[0];
		if (std::tolower(uint8(trigger)) != std::tolower(byte))
			continue;
		if (item->Submenu() != nullptr)
			_Select(lastLevel, i, true, true);
		else
			_Choose(lastLevel, i);
		return;
	}
}

// #pragma mark - private

bool
MenuTracker::_Hit(BPoint screen, int32* level, int32* index) const
{
	// Searched from the deepest level because pop-ups can overlap their parents and the newest
	// should win. A hit may still fall between items, so the callers allow for a negative index.
	for (int32 i = int32(fLevels.size()) - 1; i >= 0; i--) {
		const Level& candidate = fLevels[i];
		if (!candidate.screenFrame.Contains(screen))
			continue;
		*level = i;
		*index = candidate.menu->_ItemIndexAt(screen - candidate.screenFrame.LeftTop());
		return true;
	}
	return false;
}

void
MenuTracker::_Select(int32 level, int32 index, bool openSubmenu, bool selectFirst)
{
	// The deeper menus hang from the old item, so they close before the highlight moves. If the
	// item is unchanged and deeper levels exist, its submenu is already open and the next test
	// returns.
	if (fLevels[level].selected != index) {
		_CloseAbove(level);
		_SetHighlight(fLevels[level], index);
	}
	if (!openSubmenu || index < 0 || level != int32(fLevels.size()) - 1)
		return;
	BMenuItem* item = fLevels[level].menu->ItemAt(index);
	if (item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
		_Open(level, selectFirst);
}

void
MenuTracker::_Open(int32 level, bool selectFirst)
{
	if (level != int32(fLevels.size()) - 1)
		return;
	BMenuItem* item = fLevels[level].menu->ItemAt(fLevels[level].selected);
	BMenu* menu = item != nullptr ? item->Submenu() : nullptr;
	// A menu that is already in a window cannot be added to a second one, so it is left where it
	// is.
	if (menu == nullptr || menu->Window() != nullptr)
		return;
	// Set before _LayoutItems(), so that the layout and the frame computed from it can take the
	// width into account. It applies to menus hanging directly from the bar.
	if (level == 0 && _RootIsBar() && fFirstMinWidth > 0)
		menu->_SetMinWidth(fFirstMinWidth);
	menu->_LayoutItems();
	menu->_SetSelected(-1);
	BRect frame = _PopUpFrame(level, menu);
	MenuWindow* window = new MenuWindow(menu, frame.LeftTop(), BMessenger(this));
	window->Show();
	fLevels.push_back({menu, window, frame, -1});
	if (selectFirst)
		_SetHighlight(fLevels.back(), _Initial(fLevels.back()));
}

int32
MenuTracker::_Initial(const Level& level) const
{
	// Opened from the keyboard, a radio menu starts on its choice.
	BMenuItem* marked = level.menu->IsRadioMode() ? level.menu->FindMarked() : nullptr;
	int32 index = marked != nullptr ? level.menu->IndexOf(marked) : -1;
	if (index >= 0 && level.menu->_IsSelectable(index))
		return index;
	return _Step(level, -1, 1);
}

void
MenuTracker::_CloseAbove(int32 level)
{
	while (int32(fLevels.size()) - 1 > level) {
		// The level is copied and popped first, so fLevels does not list a window that is being
		// closed. Close() ends in Quit(), which is why no Unlock() follows; level -1 empties the
		// stack.
		Level closing = fLevels.back();
		fLevels.pop_back();
		if (closing.window != nullptr && closing.window->Lock())
			closing.window->Close(closing.menu);
	}
}

void
MenuTracker::_SetHighlight(Level& level, int32 index)
{
	level.selected = index;
	if (level.window == nullptr) {
		level.menu->_SetSelected(index);
		return;
	}
	if (level.window->Lock()) {
		level.menu->_SetSelected(index);
		level.window->Unlock();
	}
}

BRect
MenuTracker::_PopUpFrame(int32 parentLevel, BMenu* menu) const
{
	float width, height;
	menu->GetPreferredSize(&width, &height);
	const Level& parent = fLevels[parentLevel];
	BMenuItem* item = parent.menu->ItemAt(parent.selected);
	BRect itemFrame = item->Frame().OffsetByCopy(parent.screenFrame.left, parent.screenFrame.top);
	bool row = parent.menu->_Layout() == B_ITEMS_IN_ROW;

	// A bar's menu starts just below it. A submenu overlaps its parent's right edge by one pixel
	// and is raised by kBorder, so its first item lines up with the parent item: an item at 100
	// gives a top of 98.
	BPoint where = row ? BPoint(itemFrame.left, parent.screenFrame.bottom + 1)
		: BPoint(parent.screenFrame.right - 1, itemFrame.top - kBorder);
	BRect frame(where.x, where.y, where.x + width, where.y + height);

	BRect screen = BScreen().Frame();
	// A bar's menu slides left, but a submenu changes sides, as sliding would cover its parent.
	// With the parent from 900 to 1000, a width of 80 and the screen ending at 1023, 999 to 1079
	// becomes 821 to 901.
	if (frame.right > screen.right) {
		if (row)
			frame.OffsetBy(screen.right - frame.right, 0);
		else
			frame.OffsetTo(parent.screenFrame.left - width + 1, frame.top);
	}
	// A bar near the bottom opens upwards if there is room: top 700 and height 200 give 499 to
	// 699. Otherwise the menu slides up.
	if (frame.bottom > screen.bottom) {
		if (row && parent.screenFrame.top - height - 1 >= screen.top)
			frame.OffsetTo(frame.left, parent.screenFrame.top - height - 1);
		else
			frame.OffsetBy(0, screen.bottom - frame.bottom);
	}
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	return frame;
}

int32
MenuTracker::_Step(const Level& level, int32 from, int32 direction) const
{
	int32 count = level.menu->CountItems();
	if (count == 0)
		return -1;
	int32 index = from;
	// A negative start means before the first item going forward and after the last going
	// backward.
	if (index < 0)
		index = direction > 0 ? -1 : count;
	for (int32 i = 0; i < count; i++) {
		// Adding count keeps the remainder from going negative: of 5 items, a step back from 0 is
		// (0 - 1 + 5) % 5 = 4. The loop looks at each item once, the starting one last, and gives
		// -1 if none is selectable.
		index = (index + direction + count) % count;
		if (level.menu->_IsSelectable(index))
			return index;
	}
	return -1;
}

void
MenuTracker::_Choose(int32 level, int32 index)
{
	_End(fLevels[level].menu->ItemAt(index));
}

void
MenuTracker::_End(BMenuItem* chosen)
{
	if (!fActive)
		return;
	// Cleared first, so a Cancel() from one of the hooks called below finds nothing to end.
	fActive = false;
	_CloseAbove(-1);
	fLevels.clear();
	fRoot->_SetSelected(-1);
	if (_RootIsBar())
		fRoot->SetEventMask(0);
	if (BWindow* window = dynamic_cast<BWindow*>(fHome))
		window->MenusEnded();
	if (Looper() != nullptr)
		Looper()->RemoveHandler(this);

	// The menus are closed and belong to no pop-up any more: marking and
	// the superitem's new label touch only the home window.
	if (chosen != nullptr) {
		BMenu* menu = chosen->Menu();
		if (menu != nullptr && menu->IsRadioMode())
			chosen->SetMarked(true);
		if (fDelivers && chosen->Message() != nullptr)
			chosen->Invoke();
	}
	if (fDone) {
		// Called through a copy and as the last step, so the hook may delete the tracker, and
		// fDone with it. A cancel passes null.
		DoneHook done = fDone;
		done(chosen);
	}
}

}
