#pragma once

// The application folder: what ships beside the executable (the encoder
// "gogo", the readme "leggimi"), found there in the build tree and
// installed alike.

#include <Path.h>

// The file of that name in the folder of the running executable itself (a
// link through which it was started is not its folder). Unset (InitCheck
// not B_OK) when the executable is unknown or the path too long.
BPath beside_executable(const char* leaf);
