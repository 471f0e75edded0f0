#pragma once

// The tags that a sound file carries in a tag format of its own kind, read
// with TagLib: the comments of a FLAC, Ogg Vorbis or Opus file, and the
// ID3 tag that a WAV or AIFF file may hold in a chunk; with their
// pictures. (A WAV's INFO list, and an AIFF's name and author chunks,
// are read elsewhere: see WaveInfo.h and SoundReader.h.)
//
// Each field comes under its Vorbis comment name in upper case (TITLE,
// ALBUMARTIST, TRACKNUMBER, DISCTOTAL, REPLAYGAIN_TRACK_GAIN, ...), which
// is also the name TagLib gives an ID3 frame's value. A comment's value is
// the bytes the file holds, up to its first NUL: TagLib reads such text
// as UTF-8 and drops a value that is not, where gogo keeps what the lame
// program would keep of it (see TagText.h). An ID3 frame's value is the
// frame's text in UTF-8, read in the character set the frame names.

#include <string>
#include <utility>
#include <vector>

struct EmbeddedTags {
	std::vector<std::pair<std::string, std::string>> fields;	// in the file's order
	// The front cover, or a picture whose kind the file does not say where
	// it has no front cover; only a JPEG, PNG or GIF picture, the kinds an
	// MP3's tag takes. Empty without one.
	std::string cover;

	// The value of the first field called key, empty without one.
	std::string Field(const std::string& key) const;
};

// Reads the tags of the file open on fd, whose kind is libsndfile's
// format (SF_FORMAT_*): nothing for kinds that have none of these. fd is
// read with pread, and neither moved nor closed. A damaged tag gives what
// can be read of it, and never an error: the sound is what matters.
EmbeddedTags ReadEmbeddedTags(int fd, int format);

// Whether bytes are a picture that an ID3 tag written by LAME can hold: a
// JPEG, PNG or GIF, told by their first bytes as the library tells them.
bool IsTaggablePicture(const std::string& bytes);
