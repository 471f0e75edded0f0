#pragma once

// The program's file panels: made once, with no target of their own (so
// their replies reach the application), modal, titled, and kept by the
// application until it goes.

#include <FilePanel.h>

class BMessage;

// reply null: the panel's own B_REFS_RECEIVED.
BFilePanel* make_file_panel(file_panel_mode mode, uint32 nodeFlavors, bool multiple,
	BMessage* reply, const char* title);
