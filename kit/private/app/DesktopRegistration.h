#pragma once

// How a program that was never installed becomes known to the desktop, as
// BeOS's registrar learnt of every program that ran: at its start the
// application makes sure a desktop entry exists for its signature, under
// the id that BMimeType::GetDesktopFileId gives it, so that a type whose
// preferred application it is opens with it from the desktop.
//
// Where no entry of that id exists in $XDG_DATA_HOME/applications or in
// the applications folders of $XDG_DATA_DIRS, a hidden one is written to
// the first (NoDisplay=true, so no menu lists it) that runs the executable
// where it lies, with the types its resources say it supports. Such an
// entry carries a key of the kit's own, and only such an entry is ever
// changed again: it follows the executable that ran last, and goes away
// once an installed entry of the same id appears in $XDG_DATA_DIRS, which
// it would otherwise hide. An entry the user or an install put in
// $XDG_DATA_HOME stays untouched. Nothing is reported: a desktop that
// cannot be told leaves the program working as before.

#include <string>
#include <vector>

namespace BPrivate {

// The entry's text for an executable; empty when the path cannot stand in
// a desktop entry (control characters). multipleLaunch gives "%f" (one
// program per document) instead of "%F" (all documents to one).
std::string hidden_desktop_entry(const std::string& executable,
	const std::vector<std::string>& types, bool multipleLaunch);

// Does the above for the running executable and the signature.
void register_with_desktop(const char* signature);

// The executable of the application with that signature, as its desktop
// entry (the id GetDesktopFileId gives, in $XDG_DATA_HOME/applications or
// those of $XDG_DATA_DIRS, the first found) runs it: the Exec key's
// program, found on PATH when it names no folder. False when there is no
// entry, or its program is not an executable file.
bool application_executable(const char* signature, std::string* path);

// The first program of a desktop entry's Exec value, unquoted and
// unescaped by the quoting rules desktop entries use; "" for none.
std::string exec_program(const std::string& value);

}	// namespace BPrivate
