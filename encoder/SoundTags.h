#pragma once

// The text that a sound file carries about its sound (a WAV's INFO chunk,
// FLAC and Ogg comments, an AIFF's name and author chunks), as
// SoundReader reads it, in the fields that an MP3's tags have. Each is empty when the
// file does not say; the text is UTF-8, or, where the file's format says
// it is UTF-8 and the file breaks that, whatever bytes the file holds.

#include <string>

struct SoundTags {
	std::string title;
	std::string artist;
	std::string album;
	std::string year;		// four digits, from the file's date
	std::string track;		// "3" or "3/12"
	std::string genre;		// a name, or a genre's ID3 number
	std::string comment;

	bool IsEmpty() const
	{
		return title.empty() && artist.empty() && album.empty() && year.empty()
			&& track.empty() && genre.empty() && comment.empty();
	}
};
