#pragma once

// The program's file panels: made once by the page or view that uses them,
// modal, titled, replying to that page or view (its target is set once the
// view is in its window), and kept until the program goes.

#include <FilePanel.h>

class BMessage;

// reply null: the panel's own B_REFS_RECEIVED.
BFilePanel* make_file_panel(file_panel_mode mode, uint32 nodeFlavors, bool multiple,
	BMessage* reply, const char* title);

// Deletes every panel made: on the program's way out, after its windows.
void delete_file_panels();
