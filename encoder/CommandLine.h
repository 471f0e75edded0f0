#pragma once

// The arguments gogo takes, read once at start:
//
//   gogo [-b KBPS | -v N] [-m m|s|j] [-o FOLDER] [-nopsy] [-replaygain] [-delete] INPUT
//
// Options come in any order, each at most once in effect (a repeated one
// keeps its last value), all of them before INPUT; "--" ends the options
// so that an INPUT starting with a dash can be given. "--help" and
// "--version" anywhere before "--" replace the encoding. -b and -v
// together are refused: each picks how the bits are spent (a constant
// rate, or as the sound needs them at a quality), and taking either one
// over the other would make a file that the user did not ask for. CommandLine only reads the
// words; whether the files and folders exist is checked by the caller.

#include <string>

class CommandLine {
public:
	enum action {
		ENCODE,
		SHOW_HELP,
		SHOW_VERSION
	};

	enum channel_mode {
		MODE_DEFAULT,	// joint stereo for a stereo input, mono for a mono one
		MODE_MONO,
		MODE_STEREO,
		MODE_JOINT_STEREO
	};

	static constexpr int kBitRateCount = 14;
	static const int kBitRates[kBitRateCount];	// kbit/s, ascending
	static constexpr int kDefaultBitRate = 128;
	static constexpr int kConstantBitRate = -1;	// VbrQuality() without -v

	// False when the arguments are not usable; Error() then says why.
	// When several things are wrong the first one is reported, but the
	// input is still looked for, so that the message can name it.
	bool Parse(int argc, const char* const* argv);

	const std::string& Error() const { return fError; }

	action Action() const { return fAction; }
	int BitRate() const { return fBitRate; }
	// 0 (the best) to 9 with -v, for a variable bit rate, else
	// kConstantBitRate.
	int VbrQuality() const { return fVbrQuality; }
	bool ReplayGain() const { return fReplayGain; }
	channel_mode Mode() const { return fMode; }
	bool HasOutputFolder() const { return fHasOutputFolder; }
	const std::string& OutputFolder() const { return fOutputFolder; }
	bool NoPsychoacoustics() const { return fNoPsychoacoustics; }
	bool DeleteInput() const { return fDeleteInput; }
	const std::string& Input() const { return fInput; }

	static void PrintHelp();

private:
	void _Fail(const std::string& cause);
	bool _ParseBitRate(const char* text);

	action fAction = ENCODE;
	int fBitRate = kDefaultBitRate;		// kbit/s
	bool fHasBitRate = false;
	int fVbrQuality = kConstantBitRate;
	bool fReplayGain = false;
	channel_mode fMode = MODE_DEFAULT;
	bool fHasOutputFolder = false;
	std::string fOutputFolder;
	bool fNoPsychoacoustics = false;
	bool fDeleteInput = false;
	std::string fInput;
	std::string fError;
};
