#pragma once

// Short, lower-case causes, in Italian, for the one line that gogo prints
// when it fails ("gogo: /x/y.wav: permesso negato"), which the program
// shows its user as the reason. The C library's texts are English,
// capitalised and sometimes cryptic ("No such file or directory"); these
// read as the second half of a sentence about the named file.

#include <string>

std::string CauseOf(int error);

// text with its control characters written out ("\n", "\t", "\x1b"), so
// that a file name holding a newline or a terminal's escape sequence
// keeps the message on one line and the terminal as it was. Everything
// else, backslashes and UTF-8 included, is left as it is.
std::string Printable(const std::string& text);
