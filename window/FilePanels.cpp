#include "window/FilePanels.h"

#include "app/PendrelApp.h"

#include <Window.h>

BFilePanel*
make_file_panel(file_panel_mode mode, uint32 nodeFlavors, bool multiple, BMessage* reply,
	const char* title)
{
	BFilePanel* panel = new BFilePanel(mode, nullptr, nullptr, nodeFlavors, multiple, reply,
		nullptr, true, true);
	if (panel->Window()->Lock()) {
		panel->Window()->SetTitle(title);
		panel->Window()->Unlock();
	}
	pendrel_app()->AdoptPanel(panel);
	return panel;
}
