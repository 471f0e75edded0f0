#pragma once

// What the freedesktop shared-mime-info database says a file is, by its
// name and by its first bytes, as BMimeType::GuessMimeType asks it.
// Private to the kit.
//
// The database is read from the compiled files that update-mime-database
// leaves in every "mime" folder of $XDG_DATA_HOME and $XDG_DATA_DIRS:
// "globs2" (weighted glob patterns, case-sensitive ones marked "cs"),
// "magic" (prioritised byte patterns with offsets, ranges, masks, word
// sizes and nested matches), "aliases" and "subclasses". A folder earlier
// in that list takes precedence over a later one, and its "__NOGLOBS__" and
// "__NOMAGIC__" entries drop what the later folders say of a type.
//
// The files are read once, at the first question, and kept for every
// thread of the process. They are read again when the environment names
// other folders, at once after forget() (which BMimeType calls when it has
// installed or deleted a type), and when another process has replaced
// them: update-mime-database writes each file anew and renames it into
// place, which the inode of globs2 and magic tells; that is looked at
// once a second at most, as a stat(2) of each costs more than a question.
//
// Every function may be called from any thread.

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace mime_guess {

// Reads the files again at the next question, whatever their inodes say.
void forget();

// The types whose glob patterns match name (a leaf name; a path is cut at
// its last slash) by the database's rules: only the patterns of the
// greatest weight count, of those only the longest, and of those the
// case-sensitive ones when any matched; a pattern without "cs" compares
// without regard to case. Several types come back when the
// database cannot tell them apart by name, in the database's order; none
// when no pattern matches.
std::vector<std::string> types_for_name(const char* name);

// The type that the magic rules give to data, which is the first bytes of
// a file (length of them); of the matching rules of the highest priority,
// the first one that one of candidates is (equal to, or a subclass of)
// gives that candidate, and otherwise the first one gives its own type.
// Empty when no rule matches.
std::string type_for_data(const void* data, size_t length,
	const std::vector<std::string>& candidates = {});

// The type with an alias replaced by the type that it names.
std::string canonical_type(const std::string& type);

// True when type is parent, or a subclass of it, however removed (every
// text type is one of text/plain).
bool is_a(const std::string& type, const std::string& parent);

// How many first bytes of a file the magic rules look at, at most, capped
// at kMaxSniffLength.
size_t sniff_length();
constexpr size_t kMaxSniffLength = 16 * 1024;

// The freedesktop fallback for data that no rule recognises: "text/plain"
// when its first bytes hold no control characters other than white space,
// empty otherwise (and for empty data).
std::string text_fallback(const void* data, size_t length);

}	// namespace mime_guess
