#pragma once

// What went wrong, for the one line that gogo prints before it exits:
// the file it concerns and the cause, "gogo: <file>: <cause>".

#include <string>

struct Failure {
	std::string file;
	std::string cause;
};
