#pragma once

// The application folder: what ships beside the executable (the encoder
// "gogo", the readme "leggimi"), found there in the build tree and
// installed alike.

#include <FindDirectory.h>
#include <Path.h>

#include <Entry.h>

// The file of that name in the folder of the running executable itself (a
// link through which it was started is not its folder). Unset (InitCheck
// not B_OK) when the executable is unknown or the path too long.
BPath beside_executable(const char* leaf);
// The same beside the executable given.
BPath beside_executable(const entry_ref& executable, const char* leaf);

// The program's own folder in one of the user's folders ("pendrel" in
// the settings or the state folder), made when it is missing. Unset when
// it cannot be had.
BPath own_folder_in(directory_which which);
