#pragma once

// Turns 16-bit or float samples into MP3 frames with libmp3lame, at a
// constant bit rate or, with -v, at a variable one. At a constant rate it
// picks the output sample rate (the input's own when MP3 has it, else the
// nearest one MP3 has, which the library resamples to); at a variable
// one it leaves that to the library, as the lame program does, whose MP3
// it makes. It maps the channel mode, and keeps one output buffer large
// enough for the biggest block the caller will hand it, so that encoding
// never allocates.
//
// It does not write anything: the caller takes Output() after each call.

#include <cstddef>
#include <string>
#include <vector>

#include <lame/lame.h>

#include "CommandLine.h"
#include "SoundTags.h"

class Mp3Encoder {
public:
	Mp3Encoder() = default;
	~Mp3Encoder();
	Mp3Encoder(const Mp3Encoder&) = delete;
	Mp3Encoder& operator=(const Mp3Encoder&) = delete;

	// maxFrames is the largest block Encode() will be given. False, with
	// the cause, when the library refuses the combination.
	// The settings are the command line's: bit rate or quality, mode,
	// -nopsy and -replaygain.
	bool Init(int channels, int inputRate, const CommandLine& settings, int maxFrames,
		std::string* cause);

	// Tags the MP3 with the input's text and cover, after Init(), as the
	// lame program does for --tt, --ta, --tl, --ty, --tn, --tg, --tc, then
	// --tv TPE2=, TPOS=, TCOM= and TXXX=REPLAYGAIN_...=, and --ti: an ID3
	// version 2 tag in UTF-16, which also holds the length (frames is the
	// input's, 0 when not known), and a version 1 tag in Latin-1. Without
	// any of them there are no tags, and the MP3 is the same as untagged.
	void SetTags(const SoundTags& tags, long long frames);

	// The tag that goes before the first frame and the one that goes
	// after the last; both empty when the MP3 is not tagged.
	std::vector<unsigned char> LeadingTag();
	std::vector<unsigned char> TrailingTag();

	int OutputRate() const;		// Hz
	int BitRate() const;		// kbit/s, as the library will write it
	int OutputChannels() const;

	// Each returns the number of bytes now in Output(), or -1.
	int Encode(const short* interleaved, int frames);
	int Encode(const float* interleaved, int frames);
	int Flush();
	const unsigned char* Output() const { return fOutput.data(); }

	// The info tag frame that belongs at the start of the file, valid
	// after Flush(); empty when the frames are too small to hold it.
	std::vector<unsigned char> InfoTag();

	// The MP3 sample rate that an input at inputRate is encoded at.
	static int OutputRateFor(int inputRate);

private:
	lame_t fLame = nullptr;
	int fChannels = 0;
	std::vector<unsigned char> fOutput;
};
