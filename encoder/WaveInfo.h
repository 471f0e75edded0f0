#pragma once

// The text of a WAV file's INFO list (RIFF, RIFX or RF64), read here
// rather than left to libsndfile alone: its reader gives up on the list
// at the first value of 2 KB or more and keeps nothing from there on, so
// that a long comment or title took the artist and the album with it.

#include <string>
#include <utility>
#include <vector>

// The INFO values that gogo carries into the MP3, each under the SF_STR_
// key that libsndfile files it under, once: where a key comes twice the
// later value counts, as it does for libsndfile. A value ends at its
// first NUL, which ends an INFO string by that format's own definition
// (writers pad it with NULs or leave their buffer behind it).
// A value of more than a mebibyte with no NUL in it is no tag but a
// damaged or hostile chunk, and is left out; the others are kept.
// False where the file is no WAV.
bool ReadWaveInfo(int fd, std::vector<std::pair<int, std::string>>* values);
