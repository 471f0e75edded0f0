#pragma once

// Reads the input sound as interleaved samples, block by block, so that
// memory does not grow with the file's length: 16-bit samples where they
// fit in 16 bits exactly (8- and 16-bit PCM), as the MP3 library takes
// them best, floats otherwise. libsndfile does the decoding, which is
// what lets gogo take WAV of every sample width, AIFF, FLAC, Ogg Vorbis,
// Opus and whatever else that library knows. A sound of more than two
// channels is read mixed down to stereo (see StereoMix.h). The file is
// opened read-only and never changed.

#include <sndfile.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "EmbeddedTags.h"
#include "Failure.h"
#include "SoundTags.h"
#include "StereoMix.h"

class SoundReader {
public:
	SoundReader() = default;
	~SoundReader();
	SoundReader(const SoundReader&) = delete;
	SoundReader& operator=(const SoundReader&) = delete;

	// Opens path and checks that it is a sound gogo can encode.
	bool Open(const char* path, Failure* failure);

	// As Read() gives them: the file's one or two, or two for more.
	int Channels() const { return fInfo.channels > 2 ? 2 : fInfo.channels; }
	int SampleRate() const { return fInfo.samplerate; }	// Hz
	// Frames the file says it holds; a guess for some compressed formats,
	// so it only drives the progress line.
	sf_count_t Frames() const { return fInfo.frames; }

	// False, with the cause, when the file holds less sound than its
	// header announces: it was cut short, and is read as far as it goes.
	// (Open() refuses one that holds none.)
	bool Whole(Failure* failure) const;

	// What the file was when it was opened (device, inode, size, time of
	// change), to find out later whether the name still refers to it.
	const struct stat& Identity() const { return fIdentity; }

	// The file's tags and front cover: FLAC, Vorbis and Opus comments and
	// a WAV's or AIFF's ID3 tag (see EmbeddedTags.h), else a WAV's INFO
	// list (read by gogo itself, see WaveInfo.h), else what libsndfile
	// reads (an AIFF's name, author and annotation, say). Text that is not
	// UTF-8 is read as Latin-1, except in the formats whose text is UTF-8
	// by definition, where it is passed on as it is. The year is the
	// first four-digit number of the date ("2023-05-01" gives 2023); a
	// track or disc number that is not a number, or a number and a total
	// ("3/12"), is left out, and a total of their own (TRACKTOTAL,
	// DISCTOTAL) is added to a number given alone.
	SoundTags Tags() const;

	// Whether Read() is to be given 16-bit samples or floats (always
	// floats for a sound that is mixed down).
	bool HasShortSamples() const { return fShortSamples; }

	// Each fills buffer with up to frames frames (floats within -1 to 1, a
	// NaN made silence) and returns how many, 0 at the end, or -1 (with
	// failure filled in) when reading fails.
	sf_count_t Read(short* buffer, sf_count_t frames, Failure* failure);
	sf_count_t Read(float* buffer, sf_count_t frames, Failure* failure);

private:
	// False, with failure filled in, when a read came short by an error.
	bool _ReadWell(sf_count_t count, sf_count_t frames, Failure* failure) const;

	SNDFILE* fFile = nullptr;
	SF_INFO fInfo = {};
	struct stat fIdentity = {};
	const char* fPath = nullptr;
	std::vector<std::pair<int, std::string>> fWaveInfo;
	EmbeddedTags fEmbedded;
	// For more than two channels: the mix, and the block it is read into.
	bool fMixed = false;
	StereoMix fMix;
	std::vector<float> fFileBlock;
	// libsndfile could give 16-bit samples as floats too, but it then reads
	// the file in small pieces, and the MP3 differs from what the lame
	// program makes (the scaling to floats and back is not exact).
	bool fShortSamples = false;
	bool fInRange = false;		// integer samples, which need no taming
	int fHeldPercent = -1;		// of the sound announced, when cut short
};
