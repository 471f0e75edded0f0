// The robot's hands on file panels and the mouse wheel: it types a folder
// into a panel's path field, turns the wheel over its list to an entry and
// clicks it, and presses its buttons, all through the display server as a
// person's input arrives.

#include <robot/Robot.h>

#include <FilePanel.h>
#include <private/tracker/FilePanelWindow.h>
#include <ListView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>
#include <server/DisplayServer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using BPrivate::FilePanelWindow;

namespace {

FilePanelWindow*
PanelOf(BWindow* window)
{
	return dynamic_cast<FilePanelWindow*>(window);
}

// Turns the wheel over the panel's list, a notch at a time, until the
// entry's row is in view, as a person scrolls to an entry; then gives the
// point to click it at, in the panel's coordinates. A notch moves the list
// by some rows, so as many notches as there are entries reach any of them.
bool
WheelToEntry(Robot& robot, FilePanelWindow* panel, const std::string& name, BPoint* point)
{
	for (size_t turns = 0;; turns++) {
		if (panel->LockWithTimeout(Robot::kDefaultTimeout) != B_OK)
			return false;
		std::vector<std::string> entries = panel->_EntryNames();
		auto found = std::find(entries.begin(), entries.end(), name);
		if (found == entries.end() || turns > entries.size()) {
			panel->Unlock();
			return false;
		}
		BListView* list = panel->_List();
		BRect frame = list->ItemFrame(int32(found - entries.begin()));
		BRect bounds = list->Bounds();
		BPoint target(frame.left + 30, std::floor((frame.top + frame.bottom) / 2));
		float notch = target.y < bounds.top ? -1 : target.y > bounds.bottom ? 1 : 0;
		if (notch == 0)
			*point = list->ConvertToScreen(target) - panel->Frame().LeftTop();
		panel->Unlock();
		if (notch == 0)
			return true;
		if (!robot.Wheel(list, notch) || !robot.WaitIdle())
			return false;
	}
}

}

std::vector<std::string>
Robot::PanelEntries(const char* panelTitle)
{
	FilePanelWindow* panel = PanelOf(FindWindow(panelTitle));
	if (panel == nullptr || panel->LockWithTimeout(kDefaultTimeout) != B_OK)
		return {};
	std::vector<std::string> names = panel->_EntryNames();
	panel->Unlock();
	return names;
}

std::string
Robot::PanelFolder(const char* panelTitle)
{
	FilePanelWindow* panel = PanelOf(FindWindow(panelTitle));
	if (panel == nullptr || panel->LockWithTimeout(kDefaultTimeout) != B_OK)
		return {};
	std::string folder = panel->Folder();
	panel->Unlock();
	return folder;
}

bool
Robot::GoToInPanel(const char* panelTitle, const std::string& folder)
{
	FilePanelWindow* panel = PanelOf(FindWindow(panelTitle));
	if (panel == nullptr || panel->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	auto field = dynamic_cast<BTextControl*>(panel->FindView("PathField"));
	BView* text = field != nullptr ? field->TextView() : nullptr;
	panel->Unlock();
	if (text == nullptr)
		return false;
	// The window posts the select-all of Control-A to the field behind what
	// is queued already, so it must be done before the typing arrives. A
	// long path is many keys, each taken in turn by a busy machine: the
	// wait for them grows with it, as a person's typing would.
	bigtime_t typing = kDefaultTimeout + bigtime_t(folder.size()) * 20000;
	return Click(text) && WaitIdle() && KeyPress('a', B_CONTROL_KEY, panel) && WaitIdle()
		&& Type(folder.c_str(), panel) && KeyPress(B_ENTER, 0, panel) && WaitIdle(typing);
}

bool
Robot::SelectInPanel(const char* panelTitle, const std::vector<std::string>& names,
	int32 clicks)
{
	FilePanelWindow* panel = PanelOf(FindWindow(panelTitle));
	if (panel == nullptr)
		return false;
	for (size_t n = 0; n < names.size(); n++) {
		BPoint point;
		if (!WheelToEntry(*this, panel, names[n], &point))
			return false;
		uint32 modifiers = n > 0 ? B_CONTROL_KEY : 0;
		if (!ClickAt(panel, point, clicks, B_PRIMARY_MOUSE_BUTTON, modifiers) || !WaitIdle())
			return false;
	}
	return true;
}

bool
Robot::PressPanelButton(const char* panelTitle, file_panel_button button)
{
	BWindow* panel = FindWindow(panelTitle);
	if (panel == nullptr || panel->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	BView* view = panel->FindView(button == B_CANCEL_BUTTON ? "CancelButton" : "DefaultButton");
	panel->Unlock();
	return view != nullptr && Click(view);
}

bool
Robot::ChooseInPanel(const char* panelTitle, const std::vector<std::string>& paths)
{
	if (!paths.empty()) {
		std::string folder = std::filesystem::path(paths[0]).parent_path().string();
		std::vector<std::string> names;
		for (const std::string& path : paths) {
			if (std::filesystem::path(path).parent_path().string() != folder)
				return false;
			names.push_back(std::filesystem::path(path).filename().string());
		}
		if (!GoToInPanel(panelTitle, folder) || !SelectInPanel(panelTitle, names))
			return false;
	}
	return PressPanelButton(panelTitle, B_DEFAULT_BUTTON) && WaitIdle();
}

bool
Robot::SaveInPanel(const char* panelTitle, const std::string& folder, const std::string& name)
{
	if (!GoToInPanel(panelTitle, folder))
		return false;
	BWindow* panel = FindWindow(panelTitle);
	if (panel == nullptr || panel->LockWithTimeout(kDefaultTimeout) != B_OK)
		return false;
	auto field = dynamic_cast<BTextControl*>(panel->FindView("NameField"));
	BView* text = field != nullptr ? field->TextView() : nullptr;
	panel->Unlock();
	if (text == nullptr)
		return false;
	return Click(text) && WaitIdle() && KeyPress('a', B_CONTROL_KEY, panel) && WaitIdle()
		&& (name.empty() ? KeyPress(B_BACKSPACE, 0, panel) : Type(name.c_str(), panel))
		&& PressPanelButton(panelTitle, B_DEFAULT_BUTTON);
}

bool
Robot::ResizeWindow(BWindow* window, float width, float height)
{
	server::InputEvent event;
	event.kind = server::InputEvent::kResized;
	event.width = width;
	event.height = height;
	if (!server::DisplayServer::Get()->DeliverInput(ServerId(window), event))
		return false;
	return WaitFor([&] {
		if (window->LockWithTimeout(kDefaultTimeout) != B_OK)
			return false;
		BRect bounds = window->Bounds();
		window->Unlock();
		return bounds.Width() == width && bounds.Height() == height;
	}) && WaitIdle();
}

bool
Robot::Wheel(BView* view, float dy)
{
	BWindow* window;
	BPoint centre;
	if (!_CentreOf(view, &window, &centre))
		return false;
	server::InputEvent event;
	event.kind = server::InputEvent::kMouseWheel;
	event.where = centre;
	event.wheelY = dy;
	return server::DisplayServer::Get()->DeliverInput(ServerId(window), event);
}
