#pragma once

// What a sound file says about its sound (FLAC, Vorbis and Opus comments,
// a WAV's INFO list, the ID3 tag of a WAV or AIFF, an AIFF's name and
// author chunks), as SoundReader reads it, in the fields that an MP3's tags
// have. Each is empty when the file does not say; the text is UTF-8, or,
// where the file's format says it is UTF-8 and the file breaks that,
// whatever bytes the file holds.

#include <string>
#include <utility>
#include <vector>

struct SoundTags {
	std::string title;
	std::string artist;
	std::string album;
	std::string albumArtist;
	std::string year;		// four digits, from the file's date
	std::string track;		// "3" or "3/12"
	std::string disc;		// "1" or "1/2"
	std::string genre;		// a name, or a genre's ID3 number
	std::string comment;
	std::string composer;
	// ("REPLAYGAIN_TRACK_GAIN", "-6.50 dB") and the like, a key once, in
	// the order of their keys (so that the MP3 does not depend on the
	// order a tagger wrote them in): the gains a player applies, measured
	// by whatever tagged the source.
	std::vector<std::pair<std::string, std::string>> replayGain;
	// The front cover's bytes: a JPEG, PNG or GIF picture, the kinds an
	// ID3 tag takes; empty without one.
	std::string cover;

	bool IsEmpty() const
	{
		return title.empty() && artist.empty() && album.empty() && albumArtist.empty()
			&& year.empty() && track.empty() && disc.empty() && genre.empty()
			&& comment.empty() && composer.empty() && replayGain.empty() && cover.empty();
	}
};
