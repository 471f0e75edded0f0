#pragma once

// Where the program looks for what ships beside it in its application
// folder.

#include <string>

// The absolute path of the encoder beside the running executable: "gogo"
// in the executable's folder. Empty when the executable is unknown.
std::string default_gogo_location();
