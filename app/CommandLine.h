#pragma once

// The program's own options, read before anything else: "--help" and
// "--version" print their answer and end the program; "--codifica" runs a
// list in the terminal (app/TerminalRun.h); any other word that begins
// with "--" is a mistake. Everything else, and all that follows
// "--", names files for the list.

// True when the command line is answered here and the program is to end
// with *status (0 for an answer, 2 for a mistake, with a short usage on
// the standard error; the terminal run's own status).
bool answer_command_line(int argc, const char* const* argv, int* status);
