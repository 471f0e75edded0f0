#include "window/FilePanels.h"

#include <Window.h>

#include <mutex>
#include <vector>

namespace {

// Never destroyed: the panels go with delete_file_panels(), not with the
// process's statics, when their windows may be gone already.
std::mutex& sPanelsLock = *new std::mutex;
std::vector<BFilePanel*>& sPanels = *new std::vector<BFilePanel*>;

}  // namespace

BFilePanel*
make_file_panel(file_panel_mode mode, uint32 nodeFlavors, bool multiple, BMessage* reply,
	const char* title, BMessenger target)
{
	BFilePanel* panel = new BFilePanel(mode, &target, nullptr, nodeFlavors, multiple, reply,
		nullptr, true, true);
	if (panel->Window()->Lock()) {
		panel->Window()->SetTitle(title);
		panel->Window()->Unlock();
	}
	std::lock_guard<std::mutex> guard(sPanelsLock);
	sPanels.push_back(panel);
	return panel;
}

void
delete_file_panels()
{
	std::vector<BFilePanel*> panels;
	{
		std::lock_guard<std::mutex> guard(sPanelsLock);
		panels.swap(sPanels);
	}
	for (BFilePanel* panel : panels)
		delete panel;
}
