#pragma once

// "Pendrel --codifica LIST [options]": a list file run from a terminal,
// with no display. The options are gogo's own (-b KBPS, -m m|s|j,
// -o FOLDER, -nopsy, -delete) and -j N for the encoders at once. The run is
// the one the window starts (model/EncodeRun.h): the same encoder from the
// settings, the same order and checks, the same log lines; the terminal
// shows one line per file on the standard error (on a terminal, a line
// that follows the file's progress and the time left), then the failed
// files with their reasons.

// The program's status: 0 when every file was encoded, 1 when any was not
// (or the list could not be read), 2 for a wrong command line. arguments
// are what follows "--codifica".
int run_in_terminal(int count, const char* const* arguments);
