#pragma once

// The user's trash, where -delete puts the input, so that an encoding the
// user regrets costs nothing: the home trash for a file of the home's
// disk, the disk's own trash (.Trash/UID or .Trash-UID at its top) for a
// file of another. GIO does the work, as it does for the desktop's file
// managers, which then show the file and put it back; where GIO finds no
// trash for the file (a system disk such as a tmpfs, a trash that cannot
// be written, a disk whose top cannot take one), the caller decides.
//
// GIO is loaded only when a file goes to the trash: linked in, its ten
// libraries and their set-up would add a millisecond to the start of
// every gogo, with -delete or without, a quarter of the whole time of a
// short file. It runs with GIO's own local file system only, never the
// desktop's (gvfs), which would connect to the session bus (or start a
// bus where there is none) only to hear that a file moved; and it makes
// no thread.

#include <string>

// True when leaf, in folder (the current one when empty), is in its
// trash. Otherwise the file is where it was, and *whyNot says in Italian
// why no trash took it ("nessun cestino lo può accogliere", with the cause
// when there is one).
bool MoveToTrash(const std::string& folder, const std::string& leaf, std::string* whyNot);
