// The robot's menus: it opens and chooses as a person does, by clicking a
// title (or a menu field's box) and then the items of the pop-up menus
// that open, through the display server's input queue.
//
// Pop-up menus come and go while the robot looks at them, so it never
// keeps a pointer to their windows: it finds them through the looper
// registry, reads them under their lock, and sends input by the server's
// window id, which simply stops being delivered once the window is gone.

#include <robot/Robot.h>

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <private/interface/MenuTracker.h>
#include <Messenger.h>
#include <Window.h>
#include <private/app/LooperList.h>
#include <private/interface/WindowAccess.h>

#include <server/DisplayServer.h>
#include <server/WindowPort.h>

#include <cmath>
#include <cstring>

namespace {

using BPrivate::WindowAccess;
using server::DisplayServer;
using server::InputEvent;

constexpr bigtime_t kLockTimeout = 100000;

struct ShownMenu {
	BMenu* menu;
	int32 windowId;
};

// The menus shown in pop-up windows now, oldest window first.
std::vector<ShownMenu>
ShownMenus()
{
	std::vector<ShownMenu> menus;
	for (const BMessenger& messenger : BPrivate::LooperList::Loopers()) {
		if (messenger.LockTargetWithTimeout(kLockTimeout) != B_OK)
			continue;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		auto* window = dynamic_cast<BPrivate::MenuWindow*>(looper);
		if (window != nullptr && !window->IsHidden() && WindowAccess::ServerWindow(window) != nullptr) {
			if (auto* menu = dynamic_cast<BMenu*>(window->ChildAt(0)))
				menus.push_back({menu, WindowAccess::ServerWindow(window)->Id()});
		}
		looper->Unlock();
	}
	return menus;
}

bool
ClickById(int32 id, BPoint point)
{
	DisplayServer* server = DisplayServer::Get();
	InputEvent move;
	move.kind = InputEvent::kMouseMoved;
	move.where = point;
	InputEvent down = move;
	down.kind = InputEvent::kMouseDown;
	down.buttons = B_PRIMARY_MOUSE_BUTTON;
	InputEvent up = move;
	up.kind = InputEvent::kMouseUp;
	bool delivered = server->DeliverInput(id, move);
	delivered = server->DeliverInput(id, down) && delivered;
	return server->DeliverInput(id, up) && delivered;
}

BPoint
Middle(BRect frame)
{
	return BPoint(std::floor((frame.left + frame.right) / 2),
		std::floor((frame.top + frame.bottom) / 2));
}

BMenuItem*
ItemLabelled(BMenu* menu, const char* label)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (label == nullptr || strcmp(item->Label(), label) == 0)
			return item;
	}
	return nullptr;
}

}

std::vector<BMenu*>
Robot::OpenMenus()
{
	std::vector<BMenu*> menus;
	for (const ShownMenu& open : ShownMenus())
		menus.push_back(open.menu);
	return menus;
}

bool
Robot::WaitMenuOpen(BMenu* menu, bigtime_t timeout)
{
	return WaitFor([&] {
		for (BMenu* open : OpenMenus()) {
			if (open == menu)
				return true;
		}
		return false;
	}, timeout);
}

bool
Robot::WaitMenusClosed(bigtime_t timeout)
{
	return WaitFor([&] { return OpenMenus().empty(); }, timeout);
}

bool
Robot::MenuItemPoint(const char* label, int32* windowId, BPoint* point, BMenu** submenu)
{
	// Every shown menu is read under its window's lock; the last opened
	// menu with such an item wins, as the one on top.
	bool found = false;
	for (const BMessenger& messenger : BPrivate::LooperList::Loopers()) {
		if (messenger.LockTargetWithTimeout(kLockTimeout) != B_OK)
			continue;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		auto* window = dynamic_cast<BPrivate::MenuWindow*>(looper);
		auto* menu = window != nullptr ? dynamic_cast<BMenu*>(window->ChildAt(0)) : nullptr;
		BMenuItem* item = menu != nullptr ? ItemLabelled(menu, label) : nullptr;
		if (item != nullptr && !window->IsHidden() && WindowAccess::ServerWindow(window) != nullptr) {
			*windowId = WindowAccess::ServerWindow(window)->Id();
			*point = menu->ConvertToParent(Middle(item->Frame()));
			if (submenu != nullptr)
				*submenu = item->Submenu();
			found = true;
		}
		looper->Unlock();
	}
	return found;
}

bool
Robot::OpenMenu(const char* barName, const char* title)
{
	BView* view = FindView(barName);
	BMenu* bar = dynamic_cast<BMenu*>(view);
	if (auto* field = dynamic_cast<BMenuField*>(view))
		bar = field->MenuBar();
	BWindow* window = bar != nullptr ? bar->Window() : nullptr;
	if (window == nullptr || window->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	BMenuItem* item = bar->Window() == window ? ItemLabelled(bar, title) : nullptr;
	BPoint point;
	BMenu* submenu = nullptr;
	if (item != nullptr) {
		point = window->ConvertFromScreen(bar->ConvertToScreen(Middle(item->Frame())));
		submenu = item->Submenu();
	}
	window->Unlock();
	if (item == nullptr || !ClickAt(window, point))
		return false;
	return submenu == nullptr || WaitMenuOpen(submenu);
}

bool
Robot::ClickMenuItem(const char* label)
{
	int32 id = 0;
	BPoint point;
	BMenu* submenu = nullptr;
	if (!WaitFor([&] { return MenuItemPoint(label, &id, &point, &submenu); }))
		return false;
	if (!ClickById(id, point))
		return false;
	return submenu == nullptr || WaitMenuOpen(submenu);
}

bool
Robot::ChooseMenuItem(const char* barName, const std::vector<std::string>& path)
{
	if (path.empty() || !OpenMenu(barName, path[0].c_str()))
		return false;
	for (size_t i = 1; i < path.size(); i++) {
		if (!ClickMenuItem(path[i].c_str()))
			return false;
	}
	return true;
}

bool
Robot::ChooseFromMenuField(const char* fieldName, const char* label)
{
	return OpenMenu(fieldName, nullptr) && ClickMenuItem(label);
}
