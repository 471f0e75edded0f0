#include "CommandLine.h"

#include <cstdio>
#include <cstring>

const int CommandLine::kBitRates[kBitRateCount]
	= { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };


static std::string
BitRateList()
{
	std::string list;
	for (int i = 0; i < CommandLine::kBitRateCount; i++) {
		if (i > 0)
			list += ", ";
		list += std::to_string(CommandLine::kBitRates[i]);
	}
	return list;
}


bool
CommandLine::Parse(int argc, const char* const* argv)
{
	bool optionsEnded = false;
	bool haveInput = false;
	for (int i = 1; i < argc; i++) {
		const char* word = argv[i];
		if (strcmp(word, "--help") == 0) {
			fAction = SHOW_HELP;
			return true;
		}
		if (strcmp(word, "--version") == 0) {
			fAction = SHOW_VERSION;
			return true;
		}
		bool isOption = !optionsEnded && word[0] == '-' && word[1] != '\0';
		if (!isOption) {
			if (haveInput)
				_Fail(std::string("unexpected argument \"") + word
					+ "\" after the input; options come before the input and there is only one input");
			else {
				fInput = word;
				haveInput = true;
			}
			continue;
		}
		if (haveInput) {
			_Fail(std::string("option ") + word + " after the input; options come before the input");
			continue;
		}

		if (strcmp(word, "--") == 0) {
			optionsEnded = true;
		} else if (strcmp(word, "-nopsy") == 0) {
			fNoPsychoacoustics = true;
		} else if (strcmp(word, "-delete") == 0) {
			fDeleteInput = true;
		} else if (strcmp(word, "-b") == 0 || strcmp(word, "-m") == 0 || strcmp(word, "-o") == 0) {
			if (i + 1 >= argc) {
				_Fail(std::string(word) + " needs a value");
				continue;
			}
			const char* value = argv[++i];
			if (word[1] == 'b') {
				if (!_ParseBitRate(value))
					_Fail(std::string("bit rate ") + value + " is not one of " + BitRateList() + " kbit/s");
			} else if (word[1] == 'm') {
				if (strcmp(value, "m") == 0)
					fMode = MODE_MONO;
				else if (strcmp(value, "s") == 0)
					fMode = MODE_STEREO;
				else if (strcmp(value, "j") == 0)
					fMode = MODE_JOINT_STEREO;
				else
					_Fail(std::string("mode ") + value + " is not one of m (mono), s (stereo), j (joint stereo)");
			} else {
				if (value[0] == '\0')
					_Fail("-o needs a folder, not an empty text");
				fOutputFolder = value;
				fHasOutputFolder = true;
			}
		} else {
			_Fail(std::string("unknown option ") + word + " (gogo --help lists them)");
		}
	}
	if (!haveInput)
		_Fail("no input file given (gogo --help shows how to call it)");
	return fError.empty();
}


void
CommandLine::_Fail(const std::string& cause)
{
	if (fError.empty())
		fError = cause;
}


bool
CommandLine::_ParseBitRate(const char* text)
{
	// Only plain decimal digits: "128" is a rate, "+128", " 128" and
	// "128k" are not.
	size_t length = strlen(text);
	if (length == 0 || length > 3)
		return false;
	int value = 0;
	for (size_t i = 0; i < length; i++) {
		if (text[i] < '0' || text[i] > '9')
			return false;
		value = value * 10 + (text[i] - '0');
	}
	for (int rate : kBitRates) {
		if (rate == value) {
			fBitRate = value;
			return true;
		}
	}
	return false;
}


void
CommandLine::PrintHelp()
{
	printf(
		"Usage: gogo [-b KBPS] [-m m|s|j] [-o FOLDER] [-nopsy] [-delete] INPUT\n"
		"\n"
		"Encodes one sound file into an MP3 file at a constant bit rate.\n"
		"INPUT is any file libsndfile reads (WAV of 8, 16, 24 or 32 bits or float,\n"
		"AIFF, FLAC, ...), mono or stereo. The output takes INPUT's name with its\n"
		"last extension replaced by .mp3 and goes beside INPUT, or into FOLDER; an\n"
		"existing file of that name is replaced once the new one is complete.\n"
		"\n"
		"  -b KBPS   bit rate in kbit/s, one of %s;\n"
		"            128 when not given. Sample rates below 32 kHz cannot carry the\n"
		"            highest rates: 16 to 24 kHz allow at most 160, 8 to 12 kHz at\n"
		"            most 64, and a higher choice is lowered to that.\n"
		"  -m MODE   m mono (a stereo input is mixed down), s stereo, j joint stereo;\n"
		"            joint stereo for a stereo input and mono for a mono one when\n"
		"            not given.\n"
		"  -o FOLDER the folder that receives the output; it must exist.\n"
		"  -nopsy    switch the psychoacoustic model off: the fastest setting of the\n"
		"            encoder, which then no longer hides the coding noise where the\n"
		"            ear does not hear it. It trades plainly worse sound at the same\n"
		"            bit rate for speed.\n"
		"  -delete   remove INPUT, but only once the output is complete and safely\n"
		"            on disk.\n"
		"  --        end of the options (for an INPUT that starts with -).\n"
		"  --help    show this text.\n"
		"  --version show the version of gogo and of its libraries.\n"
		"\n"
		"A sample rate that MP3 does not have (for instance 96 kHz) is resampled to\n"
		"the nearest one that it has. While encoding, the output is written to a\n"
		"file without a name in the output folder, which gets a hidden name,\n"
		".NAME.mp3.gogo-XXXXXX, only to replace an older file (and from the start\n"
		"where the file system has no such files); if gogo is stopped, nothing is\n"
		"left under the final name, and the next gogo to write into the folder\n"
		"removes a hidden file that a killed one left.\n"
		"\n"
		"Exits with 0 on success; on failure prints one line naming the file and\n"
		"the cause, leaves INPUT as it was, and exits with 1 (2 for wrong\n"
		"arguments).\n",
		BitRateList().c_str());
}
