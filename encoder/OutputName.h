#pragma once

// gogo's rule for the name of the MP3 it makes, in a library of its own so
// that the program, which must know before a run which MP3 each of its
// files will make, follows the very rule that gogo does.

#include <string>

// The name of the MP3 that gogo makes of an input file named leaf (the
// name alone, no folder).
std::string gogo_output_name(const std::string& leaf);
