/*
 * Turns a file's channel layout into one left and one right weight per channel, then applies those
 * weights to blocks of interleaved floats. SetPositions() must succeed before Mix() is of use,
 * since it fills the two weight lists that Mix() reads, index by index in the file's channel
 * order. UsualPositions() touches no state; it supplies a layout to hand to SetPositions() when
 * the file's own is missing or refused.
 */
#include "StereoMix.h"

#include <cmath>
#include <sndfile.h>

bool
StereoMix::SetPositions(const std::vector<int>& positions)
{
	const float kMinus3dB = static_cast<float>(M_SQRT1_2);
	fLeft.clear();
	fRight.clear();
	for (int position : positions) {
		float left = 0;
		float right = 0;
		switch (position) {
			case SF_CHANNEL_MAP_LEFT:
			case SF_CHANNEL_MAP_FRONT_LEFT:
			case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
				left = 1;
				break;
			case SF_CHANNEL_MAP_RIGHT:
			case SF_CHANNEL_MAP_FRONT_RIGHT:
			case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
				right = 1;
				break;
			case SF_CHANNEL_MAP_MONO:
			case SF_CHANNEL_MAP_CENTER:
			case SF_CHANNEL_MAP_FRONT_CENTER:
			case SF_CHANNEL_MAP_REAR_CENTER:
			case SF_CHANNEL_MAP_TOP_CENTER:
			case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
			case SF_CHANNEL_MAP_TOP_REAR_CENTER:
				left = right = kMinus3dB;
				break;
			case SF_CHANNEL_MAP_REAR_LEFT:
			case SF_CHANNEL_MAP_SIDE_LEFT:
			case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
			case SF_CHANNEL_MAP_TOP_REAR_LEFT:
				left = kMinus3dB;
				break;
			case SF_CHANNEL_MAP_REAR_RIGHT:
			case SF_CHANNEL_MAP_SIDE_RIGHT:
			case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
			case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
				right = kMinus3dB;
				break;
			// The zero weights are still pushed below, so that later channels keep their index in
			// the interleaved frame.
			case SF_CHANNEL_MAP_LFE:
				break;
			default:
				fLeft.clear();
				fRight.clear();
				return false;
		}
		fLeft.push_back(left);
		fRight.push_back(right);
	}
	float leftSum = 0;
	float rightSum = 0;
	for (size_t i = 0; i < fLeft.size(); i++) {
		leftSum += fLeft[i];
		rightSum += fRight[i];
	}
	// The louder side sets the divisor for both, which keeps the left-right balance. For 5.1 each
	// side sums to 1 + 0.707 + 0.707 = 2.414, so a front gets about 0.414, the centre and each
	// surround about 0.293.
	float most = leftSum > rightSum ? leftSum : rightSum;
	if (most <= 0) {
		// Nothing but LFE: nothing to hear on a pair of speakers, which is
		// a wrong result as much as a refusal would be.
		fLeft.clear();
		fRight.clear();
		return false;
	}
	for (size_t i = 0; i < fLeft.size(); i++) {
		fLeft[i] /= most;
		fRight[i] /= most;
	}
	return true;
}


std::vector<int>
StereoMix::UsualPositions(int format, int count)
{
	enum {
		FL = SF_CHANNEL_MAP_FRONT_LEFT,
		FR = SF_CHANNEL_MAP_FRONT_RIGHT,
		FC = SF_CHANNEL_MAP_FRONT_CENTER,
		LFE = SF_CHANNEL_MAP_LFE,
		BL = SF_CHANNEL_MAP_REAR_LEFT,
		BR = SF_CHANNEL_MAP_REAR_RIGHT,
		BC = SF_CHANNEL_MAP_REAR_CENTER,
		SL = SF_CHANNEL_MAP_SIDE_LEFT,
		SR = SF_CHANNEL_MAP_SIDE_RIGHT,
	};
	// Ogg puts the centre second and the LFE last, so reading six channels in the other order
	// would take the centre for the right front.
	if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
		switch (count) {
			case 3: return { FL, FC, FR };
			case 4: return { FL, FR, BL, BR };
			case 5: return { FL, FC, FR, BL, BR };
			case 6: return { FL, FC, FR, BL, BR, LFE };
			case 7: return { FL, FC, FR, SL, SR, BC, LFE };
			case 8: return { FL, FC, FR, SL, SR, BL, BR, LFE };
		}
		return {};
	}
	switch (count) {
		case 3: return { FL, FR, FC };
		case 4: return { FL, FR, BL, BR };
		case 5: return { FL, FR, FC, BL, BR };
		case 6: return { FL, FR, FC, LFE, BL, BR };
		case 7: return { FL, FR, FC, LFE, BC, SL, SR };
		case 8: return { FL, FR, FC, LFE, BL, BR, SL, SR };
	}
	// Counts below 3 end here too; SoundReader refuses the file on an empty list.
	return {};
}


void
StereoMix::Mix(const float* input, long frames, float* stereo) const
{
	// After a failed SetPositions() this is 0, and the output is silence.
	size_t channels = fLeft.size();
	for (long frame = 0; frame < frames; frame++) {
		const float* in = input + frame * channels;
		float left = 0;
		float right = 0;
		for (size_t c = 0; c < channels; c++) {
			left += fLeft[c] * in[c];
			right += fRight[c] * in[c];
		}
		// The coefficients sum to 1 on a side, but the sum of floats
		// rounds, and the library takes -1 to 1 only.
		stereo[2 * frame] = left > 1 ? 1 : left < -1 ? -1 : left;
		stereo[2 * frame + 1] = right > 1 ? 1 : right < -1 ? -1 : right;
	}
}
