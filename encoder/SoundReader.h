#pragma once

// Reads the input sound as interleaved float samples, block by block, so
// that memory does not grow with the file's length. libsndfile does the
// decoding, which is what lets gogo take WAV of every sample width, AIFF,
// FLAC and whatever else that library knows. The file is opened read-only
// and never changed.

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "Failure.h"

class SoundReader {
public:
	SoundReader() = default;
	~SoundReader();
	SoundReader(const SoundReader&) = delete;
	SoundReader& operator=(const SoundReader&) = delete;

	// Opens path and checks that it is a sound of one or two channels.
	bool Open(const char* path, Failure* failure);

	int Channels() const { return fInfo.channels; }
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

	// Fills buffer with up to frames frames, each sample within -1 to 1
	// (a NaN becomes silence); returns how many, 0 at the end, or -1
	// (with failure filled in) when reading fails.
	sf_count_t Read(float* buffer, sf_count_t frames, Failure* failure);

private:
	SNDFILE* fFile = nullptr;
	SF_INFO fInfo = {};
	struct stat fIdentity = {};
	const char* fPath = nullptr;
	bool fInRange = false;		// integer samples, which need no taming
	int fHeldPercent = -1;		// of the sound announced, when cut short
};
