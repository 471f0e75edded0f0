#pragma once

// The desktop's notice that a run is over, for a person who is doing
// something else: "Codifica completata", how many files, and how many
// failed when some did, with the program's icon. Sent from a thread of its
// own, since the desktop may take a moment to answer; without a desktop
// that takes notices, nothing happens and nothing is said.

#include <SupportDefs.h>

#include <string>

void notify_run_end(int32 files, int32 failed);

// The notice's text, for the files of a run and those that failed.
std::string run_end_text(int32 files, int32 failed);
