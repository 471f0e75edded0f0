#pragma once

// The program's file panels: made by the page or view that uses them when
// it first shows one (a panel is a window with a thread of its own, which
// the program's start does not need), modal, titled, replying to that page
// or view, and kept until the program goes.

#include <FilePanel.h>

class BMessage;

// reply null: the panel's own B_REFS_RECEIVED, sent to target.
BFilePanel* make_file_panel(file_panel_mode mode, uint32 nodeFlavors, bool multiple,
	BMessage* reply, const char* title, BMessenger target);

// Deletes every panel made: on the program's way out, after its windows.
void delete_file_panels();
