#pragma once

// find_directory: where a program keeps what belongs to its user, as BeOS
// programs ask for it. On Linux the answers are the desktop's folders of
// the XDG base directory rules: the user's settings in $XDG_CONFIG_HOME
// (~/.config), and, beyond R5, what a program records of its own work in
// $XDG_STATE_HOME (~/.local/state).
//
// Only the user's folders are answered; every other constant gives
// B_BAD_VALUE. With createIt the folder is made, with its parents, when it
// is missing. Any thread.

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY = 3001,
	B_USER_SETTINGS_DIRECTORY = 3006,

	// Beyond R5: a program's records of its own work (logs, history).
	B_USER_STATE_DIRECTORY = 0x4b000001
};

// volume is R5's and must be NULL: there is one tree here.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = NULL);
