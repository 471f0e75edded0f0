#pragma once

// Mixes a sound of more than two channels (5.1, 7.1, ...) down to stereo,
// as ITU-R BS.775 does it: the front left and right as they are, the
// centre and the surrounds at -3 dB (each times 1/sqrt(2)), a centre on
// both sides and a surround on its own, the LFE channel left out, which a
// pair of speakers cannot play and which the mix does not need. Then all
// of it is scaled by one factor so that the sum of a side's coefficients
// is 1: in-range samples give an in-range mix, which cannot clip, whatever
// the channels hold, and the channels keep their balance.

#include <vector>

class StereoMix {
public:
	// positions are libsndfile's SF_CHANNEL_MAP_* for each channel, in the
	// file's order. False where one of them has no place in a stereo
	// image (an ambisonic component, a channel marked as of no position):
	// the mix would be a wrong one.
	bool SetPositions(const std::vector<int>& positions);

	// The usual order of count channels in files of libsndfile's format
	// (SF_FORMAT_*) that do not say which is which: Vorbis's for Ogg
	// files (Vorbis and Opus), the order of WAV's channel mask, which
	// FLAC uses too, for the others. Empty past 8 channels, for which no
	// usual order exists.
	static std::vector<int> UsualPositions(int format, int count);

	int InputChannels() const { return static_cast<int>(fLeft.size()); }

	// frames frames of InputChannels() floats each, in -1 to 1, into
	// frames pairs.
	void Mix(const float* input, long frames, float* stereo) const;

private:
	std::vector<float> fLeft;	// each channel's share of the left side
	std::vector<float> fRight;
};
