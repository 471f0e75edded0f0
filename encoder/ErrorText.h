#pragma once

// Short, lower-case causes for the one line that gogo prints when it fails
// ("gogo: /x/y.wav: permission denied"). The C library's texts are
// capitalised and sometimes cryptic ("No such file or directory"); these
// read as the second half of a sentence about the named file.

#include <string>

std::string CauseOf(int error);
