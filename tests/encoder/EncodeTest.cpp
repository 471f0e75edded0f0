// What gogo makes of good input: every sample format, channel layout and
// sample rate it is meant to take, checked by decoding the MP3 back.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sys/stat.h>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"
#include "encoder/OutputName.h"

namespace {

struct EncodeCase {
	const char* name;
	const char* file;
	int format;
	int channels;
	int rate;
	std::vector<std::string> options;
	int wantChannels;
	int wantRate;
	int wantKbps;
	int wantMode;		// 0 stereo, 1 joint stereo, 3 mono
};

void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.name; }

class EncodeTest : public testing::TestWithParam<EncodeCase> {};


TEST_P(EncodeTest, DecodesToTheInputsSoundAtTheAskedSettings)
{
	const EncodeCase& c = GetParam();
	TempDir dir;
	std::string input = dir / c.file;
	sf_count_t frames = c.rate * 3 / 2;	// a second and a half
	ASSERT_TRUE(WriteTone(input, c.format, c.channels, c.rate, frames));
	std::string before = ReadFile(input);

	std::vector<std::string> arguments = c.options;
	arguments.push_back(input);
	GogoResult result = RunGogo(arguments);
	ASSERT_TRUE(result.exited) << result.err;
	ASSERT_EQ(result.status, 0) << result.err;
	// No terminal, so no progress line, and nothing went wrong.
	EXPECT_EQ(result.err, "");

	std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
	std::vector<std::string> want = { c.file, stem + ".mp3" };
	std::sort(want.begin(), want.end());
	EXPECT_EQ(Listing(dir.Path()), want);
	EXPECT_EQ(ReadFile(input), before);

	Mp3Facts mp3 = InspectMp3(dir / (stem + ".mp3"));
	ASSERT_EQ(mp3.problem, "");
	EXPECT_EQ(mp3.channels, c.wantChannels);
	EXPECT_EQ(mp3.rate, c.wantRate);
	EXPECT_EQ(mp3.kbps, c.wantKbps);
	EXPECT_EQ(mp3.mode, c.wantMode);
	EXPECT_TRUE(mp3.infoTag);
	EXPECT_EQ(mp3.decodedChannels, c.wantChannels);
	EXPECT_EQ(mp3.decodedRate, c.wantRate);

	// The length, from the info tag's delay and padding as a player uses
	// them, is the input's within one frame.
	double wantFrames = double(frames) * c.wantRate / c.rate;
	EXPECT_NEAR(double(mp3.decodedFrames), wantFrames, mp3.samplesPerFrame);

	// The tone is where it was, at its pitch; a silent second channel
	// stays silent, and a stereo input mixed to mono keeps the tone.
	EXPECT_NEAR(ToneFrequency(mp3.first, mp3.decodedRate), 440.0, 440.0 * 0.02);
	double tone = Rms(mp3.first);
	EXPECT_GT(tone, c.channels == 2 && c.wantChannels == 1 ? 0.1 : 0.25);
	if (c.wantChannels == 2) {
		EXPECT_LT(Rms(mp3.second), tone * 0.05);
	}
}

constexpr int kWav = SF_FORMAT_WAV;

INSTANTIATE_TEST_SUITE_P(Formats, EncodeTest, testing::Values(
	EncodeCase{ "Stereo16Bit44kDefaults", "a.wav", kWav | SF_FORMAT_PCM_16, 2, 44100, {},
		2, 44100, 128, 1 },
	// The library would resample this to 24 kHz on its own.
	EncodeCase{ "Stereo44kAt64KeepsItsRate", "a.wav", kWav | SF_FORMAT_PCM_16, 2, 44100,
		{ "-b", "64" }, 2, 44100, 64, 1 },
	EncodeCase{ "Mono8Bit8kIsCappedAt64", "a.wav", kWav | SF_FORMAT_PCM_U8, 1, 8000, {},
		1, 8000, 64, 3 },
	EncodeCase{ "Stereo24Bit48kAt320Stereo", "a.wav", kWav | SF_FORMAT_PCM_24, 2, 48000,
		{ "-m", "s", "-b", "320" }, 2, 48000, 320, 0 },
	EncodeCase{ "StereoFloat22kMixedToMono", "a.wav", kWav | SF_FORMAT_FLOAT, 2, 22050,
		{ "-m", "m" }, 1, 22050, 128, 3 },
	EncodeCase{ "Mono32Bit32kAt48", "a.wav", kWav | SF_FORMAT_PCM_32, 1, 32000, { "-b", "48" },
		1, 32000, 48, 3 },
	EncodeCase{ "ExtensibleStereo11kJoint", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 11025,
		{ "-b", "48", "-m", "j" }, 2, 11025, 48, 1 },
	EncodeCase{ "Aiff16kAsksTooMuchGets160", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 16000,
		{ "-b", "192" }, 2, 16000, 160, 1 },
	EncodeCase{ "FlacMono24kWithoutPsychoacoustics", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1,
		24000, { "-nopsy" }, 1, 24000, 128, 3 },
	EncodeCase{ "MonoAskedStereoStaysMono", "a.wav", kWav | SF_FORMAT_PCM_16, 1, 44100,
		{ "-m", "s" }, 1, 44100, 128, 3 },
	EncodeCase{ "Stereo96kIsResampledTo48k", "a.wav", kWav | SF_FORMAT_PCM_24, 2, 96000, {},
		2, 48000, 128, 1 },
	EncodeCase{ "Mono7kIsResampledTo8k", "a.wav", kWav | SF_FORMAT_PCM_16, 1, 7000, { "-b", "32" },
		1, 8000, 32, 3 }),
	[](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });


// gogo is the lame program's encoder behind another command line: from a
// 16-bit file, which both hand to the library as 16-bit samples, its MP3
// is byte for byte the program's at equal settings (the program's
// ReplayGain analysis off, which gogo does not ask for), with the file's
// text tags as the program's tag options, or untagged.
TEST(EncodeLikeLame, SixteenBitInputGivesTheLameProgramsMp3)
{
	struct LameCase {
		int channels;
		int rate;
		std::vector<std::string> gogo;
		std::vector<std::string> lame;
	};
	const LameCase cases[] = {
		{ 2, 44100, {}, { "-b", "128" } },
		{ 2, 44100, { "-nopsy" }, { "-q", "9", "-b", "128" } },
		{ 1, 22050, { "-b", "64" }, { "-b", "64" } },
		{ 2, 48000, { "-b", "320", "-m", "s" }, { "-b", "320", "-m", "s" } },
		{ 2, 32000, { "-nopsy", "-b", "96", "-m", "m" }, { "-q", "9", "-b", "96", "-m", "m" } },
	};
	const std::vector<std::pair<int, std::string>> tags = { { SF_STR_TITLE, "Canzone" },
		{ SF_STR_ARTIST, "Qualcuno" }, { SF_STR_DATE, "2020" }, { SF_STR_TRACKNUMBER, "2/9" } };
	const std::vector<std::string> tagOptions = { "--tt", "Canzone", "--ta", "Qualcuno", "--ty", "2020",
		"--tn", "2/9" };
	for (const LameCase& c : cases)
	for (bool tagged : { false, true }) {
		SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, "
			<< testing::PrintToString(c.gogo) << (tagged ? ", tagged" : ""));
		TempDir dir;
		ASSERT_TRUE(WriteTaggedTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels, c.rate,
			c.rate * 3 / 2, tagged ? tags : std::vector<std::pair<int, std::string>>()));
		std::vector<std::string> gogo = c.gogo;
		gogo.push_back(dir / "a.wav");
		GogoResult ours = RunGogo(gogo);
		ASSERT_EQ(ours.status, 0) << ours.err;

		std::vector<std::string> lame = { "--quiet", "--noreplaygain" };
		lame.insert(lame.end(), c.lame.begin(), c.lame.end());
		if (tagged)
			lame.insert(lame.end(), tagOptions.begin(), tagOptions.end());
		lame.push_back(dir / "a.wav");
		lame.push_back(dir / "lame.mp3");
		GogoOptions options;
		options.program = "lame";
		options.environment = { "LC_ALL=C.UTF-8" };
		GogoResult theirs = RunGogo(lame, options);
		ASSERT_NE(theirs.status, 127) << "lame is missing (tools/setup.sh installs it)";
		ASSERT_EQ(theirs.status, 0) << theirs.err;

		std::string mp3 = ReadFile(dir / "a.mp3");
		EXPECT_GT(mp3.size(), 0u);
		EXPECT_EQ(mp3.rfind("ID3", 0) == 0, tagged);
		EXPECT_TRUE(mp3 == ReadFile(dir / "lame.mp3")) << "the two MP3s differ";
	}
}


// The lame program at the given options, on the PATH; the test fails
// when it is missing or refuses.
void
RunLame(const std::vector<std::string>& arguments)
{
	GogoOptions options;
	options.program = "lame";
	options.environment = { "LC_ALL=C.UTF-8" };
	std::vector<std::string> all = { "--quiet" };
	all.insert(all.end(), arguments.begin(), arguments.end());
	GogoResult theirs = RunGogo(all, options);
	ASSERT_NE(theirs.status, 127) << "lame is missing (tools/setup.sh installs it)";
	ASSERT_EQ(theirs.status, 0) << theirs.err;
}


// -v N is the lame program's -V N: the same MP3 at every quality and
// mode, -nopsy as its -q 9 included, the output rate the library's
// choice (at the lowest qualities a lower one than the input's).
TEST(EncodeLikeLame, VariableBitRateGivesTheLameProgramsMp3)
{
	struct VbrCase {
		int channels;
		int rate;
		std::vector<std::string> gogo;
		std::vector<std::string> lame;
		int wantRate;
		int wantMode;		// 0 stereo, 1 joint stereo, 3 mono
	};
	std::vector<VbrCase> cases;
	for (const char* quality : { "0", "5", "9" }) {
		bool lowest = std::string(quality) == "9";
		int rate = lowest ? 22050 : 44100;
		cases.push_back({ 2, 44100, { "-v", quality }, { "-V", quality }, rate, 1 });
		cases.push_back({ 2, 44100, { "-v", quality, "-m", "s" }, { "-V", quality, "-m", "s" }, rate, 0 });
		cases.push_back({ 2, 44100, { "-m", "j", "-v", quality }, { "-V", quality, "-m", "j" }, rate, 1 });
		cases.push_back({ 2, 44100, { "-v", quality, "-m", "m" }, { "-V", quality, "-m", "m" }, rate, 3 });
		cases.push_back({ 1, 32000, { "-v", quality }, { "-V", quality }, lowest ? 22050 : 32000, 3 });
	}
	cases.push_back({ 2, 48000, { "-nopsy", "-v", "5" }, { "-q", "9", "-V", "5" }, 48000, 1 });
	cases.push_back({ 2, 44100, { "-v", "0", "-nopsy", "-m", "s" }, { "-q", "9", "-V", "0", "-m", "s" },
		44100, 0 });
	// Where MP3 has no such rate, the library's choice is the lame
	// program's too.
	cases.push_back({ 2, 96000, { "-v", "2" }, { "-V", "2" }, 48000, 1 });
	for (const VbrCase& c : cases) {
		SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, "
			<< testing::PrintToString(c.gogo));
		TempDir dir;
		ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels, c.rate,
			c.rate * 3 / 2));
		std::vector<std::string> gogo = c.gogo;
		gogo.push_back(dir / "a.wav");
		GogoResult ours = RunGogo(gogo);
		ASSERT_EQ(ours.status, 0) << ours.err;
		EXPECT_EQ(ours.err, "");
		std::vector<std::string> lame = { "--noreplaygain" };
		lame.insert(lame.end(), c.lame.begin(), c.lame.end());
		lame.insert(lame.end(), { dir / "a.wav", dir / "lame.mp3" });
		RunLame(lame);
		EXPECT_TRUE(ReadFile(dir / "a.mp3") == ReadFile(dir / "lame.mp3")) << "the two MP3s differ";

		Mp3Facts mp3 = InspectMp3(dir / "a.mp3");
		ASSERT_EQ(mp3.problem, "");
		EXPECT_TRUE(mp3.variable);
		EXPECT_EQ(mp3.rate, c.wantRate);
		EXPECT_EQ(mp3.mode, c.wantMode);
		EXPECT_NEAR(double(mp3.decodedFrames), 1.5 * c.wantRate, mp3.samplesPerFrame);
		EXPECT_NEAR(ToneFrequency(mp3.first, mp3.decodedRate), 440.0, 440.0 * 0.02);
	}
}


// -replaygain measures the track's gain into the info tag, as the lame
// program does unless told --noreplaygain: its MP3, at a constant and at
// a variable bit rate, and one that differs from gogo's without it.
TEST(EncodeLikeLame, ReplayGainGivesTheLameProgramsMp3)
{
	struct GainCase {
		std::vector<std::string> gogo;
		std::vector<std::string> lame;
	};
	const GainCase cases[] = {
		{ { "-replaygain" }, { "-b", "128" } },
		{ { "-replaygain", "-b", "192", "-m", "s" }, { "-b", "192", "-m", "s" } },
		{ { "-v", "4", "-replaygain" }, { "-V", "4" } },
		{ { "-replaygain", "-nopsy", "-v", "0", "-m", "m" }, { "-q", "9", "-V", "0", "-m", "m" } },
	};
	for (const GainCase& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.gogo));
		TempDir dir;
		ASSERT_TRUE(WriteTaggedTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 66150,
			{ { SF_STR_TITLE, "Canzone" } }));
		ASSERT_EQ(mkdir((dir / "without").c_str(), 0755), 0);
		std::vector<std::string> gogo = c.gogo;
		gogo.push_back(dir / "a.wav");
		GogoResult ours = RunGogo(gogo);
		ASSERT_EQ(ours.status, 0) << ours.err;
		std::vector<std::string> without;
		for (const std::string& word : c.gogo) {
			if (word != "-replaygain")
				without.push_back(word);
		}
		without.insert(without.end(), { "-o", dir / "without", dir / "a.wav" });
		ASSERT_EQ(RunGogo(without).status, 0);

		std::vector<std::string> lame = c.lame;
		lame.insert(lame.end(), { "--tt", "Canzone", dir / "a.wav", dir / "lame.mp3" });
		RunLame(lame);
		std::string mp3 = ReadFile(dir / "a.mp3");
		EXPECT_TRUE(mp3 == ReadFile(dir / "lame.mp3")) << "the two MP3s differ";
		EXPECT_FALSE(mp3 == ReadFile(dir / "without/a.mp3")) << "no gain was written";
		EXPECT_EQ(InspectMp3(dir / "a.mp3").problem, "");
	}
}


// More than two channels are mixed down to stereo by where each channel
// plays (from the file's own map, else its kind's usual order): the
// centre and the surrounds at -3 dB, the LFE left out, scaled so that a
// side's coefficients sum to 1. A tone on one channel ends up on the sides
// and at the level that its place says; on every channel at once, it does
// not clip.
TEST(EncodeChannels, MoreThanTwoAreMixedDownToStereoByPosition)
{
	const double k = M_SQRT1_2;
	const double fiveOne = 1 + 2 * k;		// a side's sum: front, centre, surround
	struct MixCase {
		const char* name;
		const char* file;
		int format;
		int channels;
		std::vector<int> map;		// the file's own, or none
		std::vector<int> toned;		// the channels that carry the tone
		double amplitude;
		// The tool that makes the file from a WAV of the channels in its
		// order, or none, where libsndfile writes it.
		const char* tool;
		double left;				// the level wanted on each side, times the tone's
		double right;
	};
	const MixCase cases[] = {
		{ "wav 5.1, centre", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 2 }, 0.5, nullptr,
			k / fiveOne, k / fiveOne },
		{ "extensible wav 5.1, centre", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6,
			{ SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
				SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT },
			{ 2 }, 0.5, nullptr, k / fiveOne, k / fiveOne },
		{ "flac 5.1, centre", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, {}, { 2 }, 0.5, nullptr,
			k / fiveOne, k / fiveOne },
		// The encoders put the centre second, in Vorbis's order, which
		// the file does not name.
		{ "ogg vorbis 5.1, centre", "a.ogg", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 2 }, 0.5, "oggenc",
			k / fiveOne, k / fiveOne },
		{ "opus 5.1, centre", "a.opus", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 2 }, 0.5, "opusenc",
			k / fiveOne, k / fiveOne },
		{ "opus 5.1, rear right", "a.opus", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 5 }, 0.5, "opusenc",
			0, k / fiveOne },
		{ "wav 5.1, lfe", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 3 }, 0.5, nullptr, 0, 0 },
		{ "wav 5.1, rear left", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 4 }, 0.5, nullptr,
			k / fiveOne, 0 },
		{ "wav 5.1, front right", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {}, { 1 }, 0.5, nullptr,
			0, 1 / fiveOne },
		{ "wav quad, rear right", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, {}, { 3 }, 0.5, nullptr,
			0, k / (1 + k) },
		{ "extensible wav 7.1, side right", "a.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8,
			{ SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_LFE,
				SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_SIDE_LEFT,
				SF_CHANNEL_MAP_SIDE_RIGHT },
			{ 7 }, 0.5, nullptr, 0, k / (1 + 3 * k) },
		// Near full scale on every channel, in phase: the most a side can
		// get, which is the tone itself, unclipped.
		{ "wav 5.1, all at once", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, {},
			{ 0, 1, 2, 3, 4, 5 }, 0.9, nullptr, 1, 1 },
	};
	for (const MixCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		const int rate = 48000;
		const sf_count_t frames = rate * 3 / 2;
		std::vector<float> samples(static_cast<size_t>(frames * c.channels), 0.0f);
		for (sf_count_t i = 0; i < frames; i++) {
			float value = static_cast<float>(c.amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate));
			for (int channel : c.toned)
				samples[static_cast<size_t>(i * c.channels + channel)] = value;
		}
		SF_INFO info = {};
		info.channels = c.channels;
		info.samplerate = rate;
		info.format = c.format;
		std::string written = c.tool != nullptr ? dir / "source.wav" : dir / c.file;
		SNDFILE* file = sf_open(written.c_str(), SFM_WRITE, &info);
		ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
		if (!c.map.empty()) {
			std::vector<int> map = c.map;
			ASSERT_EQ(sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(),
				static_cast<int>(map.size() * sizeof(int))), SF_TRUE);
		}
		ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
		ASSERT_EQ(sf_close(file), 0);
		if (c.tool != nullptr) {
			GogoOptions options;
			options.program = c.tool;
			bool oggenc = std::string(c.tool) == "oggenc";
			GogoResult made = RunGogo(oggenc ? std::vector<std::string>{ "-Q", "-o", dir / c.file, written }
				: std::vector<std::string>{ "--quiet", written, dir / c.file }, options);
			ASSERT_NE(made.status, 127) << c.tool << " is missing (tools/setup.sh installs it)";
			ASSERT_EQ(made.status, 0) << made.err;
		}

		GogoResult result = RunGogo({ dir / c.file });
		ASSERT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
		Mp3Facts mp3 = InspectMp3(dir / (stem + ".mp3"));
		ASSERT_EQ(mp3.problem, "");
		EXPECT_EQ(mp3.channels, 2);
		EXPECT_EQ(mp3.decodedChannels, 2);
		EXPECT_NEAR(double(mp3.decodedFrames), double(frames), mp3.samplesPerFrame);
		// Against the MP3 of a stereo file that holds the mix wanted: the
		// encoder's own loss of level is the same in both.
		std::vector<float> wanted(static_cast<size_t>(frames) * 2);
		for (sf_count_t i = 0; i < frames; i++) {
			double value = c.amplitude * std::sin(2 * M_PI * 440.0 * double(i) / rate);
			wanted[static_cast<size_t>(2 * i)] = static_cast<float>(value * c.left);
			wanted[static_cast<size_t>(2 * i + 1)] = static_cast<float>(value * c.right);
		}
		ASSERT_EQ(mkdir((dir / "wanted").c_str(), 0755), 0);
		ASSERT_TRUE(WriteSamples(dir / "wanted/w.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, wanted));
		ASSERT_EQ(RunGogo({ dir / "wanted/w.wav" }).status, 0);
		Mp3Facts reference = InspectMp3(dir / "wanted/w.mp3");
		ASSERT_EQ(reference.problem, "");
		EXPECT_NEAR(Rms(mp3.first), Rms(reference.first), 0.005 + Rms(reference.first) * 0.02);
		EXPECT_NEAR(Rms(mp3.second), Rms(reference.second), 0.005 + Rms(reference.second) * 0.02);
		if (c.left > 0 && c.left == c.right) {
			// The same sound on both sides, not just as loud.
			double difference = 0;
			for (size_t i = 0; i < mp3.first.size() && i < mp3.second.size(); i++)
				difference = std::max(difference, std::fabs(double(mp3.first[i]) - mp3.second[i]));
			EXPECT_LT(difference, 0.01);
		}
		if (c.left > 0) {
			EXPECT_NEAR(ToneFrequency(mp3.first, mp3.decodedRate), 440.0, 440.0 * 0.02);
		}
		if (c.right > 0) {
			EXPECT_NEAR(ToneFrequency(mp3.second, mp3.decodedRate), 440.0, 440.0 * 0.02);
		}
	}
}


// The names: the last extension is replaced by .mp3, or .mp3 added where
// there is none; libsndfile recognises the sound by its content. The rule
// that the program shares to foresee a run's MP3s names the same file.
TEST(EncodeNames, OutputTakesTheInputsNameWithTheLastExtensionReplaced)
{
	struct NameCase {
		const char* input;
		const char* output;
	};
	const NameCase cases[] = {
		{ "song.wav", "song.mp3" },
		{ "LOUD.WAV", "LOUD.mp3" },
		{ "a.b.c.wav", "a.b.c.mp3" },
		{ "noextension", "noextension.mp3" },
		{ ".hidden", ".hidden.mp3" },
		{ "blanks and \"quotes\" 'too'.wav", "blanks and \"quotes\" 'too'.mp3" },
		{ "accentàè.aiff", "accentàè.mp3" },
	};
	for (const NameCase& c : cases) {
		SCOPED_TRACE(c.input);
		TempDir dir;
		ASSERT_TRUE(WriteTone(dir / c.input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));
		GogoResult result = RunGogo({ dir / c.input });
		ASSERT_EQ(result.status, 0) << result.err;
		std::vector<std::string> want = { c.input, c.output };
		std::sort(want.begin(), want.end());
		EXPECT_EQ(Listing(dir.Path()), want);
		EXPECT_EQ(gogo_output_name(c.input), c.output);
	}
}


// Edge lengths: a sound file with no samples and one with a single
// sample still give a sound MP3 of (nearly) that length.
TEST(EncodeLengths, EmptyAndOneSampleFilesGiveShortMp3s)
{
	for (sf_count_t frames : { sf_count_t(0), sf_count_t(1) }) {
		SCOPED_TRACE(frames);
		TempDir dir;
		ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, frames));
		GogoResult result = RunGogo({ dir / "a.wav" });
		ASSERT_EQ(result.status, 0) << result.err;
		Mp3Facts mp3 = InspectMp3(dir / "a.mp3");
		ASSERT_EQ(mp3.problem, "");
		EXPECT_TRUE(mp3.infoTag);
		EXPECT_NEAR(double(mp3.decodedFrames), double(frames), mp3.samplesPerFrame);
	}
}


// A file cut short in its sound data (a copy that broke off, a download
// that stopped) still holds sound: that is encoded, nothing is made up,
// and the user hears that the file is not whole, with a failure that
// keeps the input even with -delete. A stand-in for the length, which
// writers that cannot go back to the header leave, is no cut.
TEST(EncodeLengths, FileCutInItsDataEncodesWhatIsThereAndKeepsTheInput)
{
	struct CutCase {
		const char* name;
		int format;
		int bytesPerFrame;
	};
	const CutCase cases[] = {
		{ "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4 },
		{ "wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8 },
		{ "extensible wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6 },
		{ "rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 4 },
		{ "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 4 },
	};
	for (const CutCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		ASSERT_TRUE(WriteTone(dir / "whole.wav", c.format, 2, 44100, 44100));
		std::string whole = ReadFile(dir / "whole.wav");
		size_t header = whole.size() - 44100 * c.bytesPerFrame;
		std::string cut = whole.substr(0, header + 11025 * c.bytesPerFrame);
		WriteFile(dir / "cut.wav", cut);

		GogoResult result = RunGogo({ "-delete", dir / "cut.wav" });
		EXPECT_EQ(result.status, 1);
		EXPECT_EQ(result.err, "gogo: " + dir / "cut.wav"
			+ ": finisce prima di quanto dice la sua intestazione: contiene solo il 25% del suono"
			" annunciato, e questo è stato codificato\n");
		EXPECT_TRUE(ReadFile(dir / "cut.wav") == cut) << "the input is gone or changed";
		Mp3Facts mp3 = InspectMp3(dir / "cut.mp3");
		ASSERT_EQ(mp3.problem, "");
		EXPECT_NEAR(double(mp3.decodedFrames), 11025.0, mp3.samplesPerFrame);
	}

	// The length left for a writer that streamed the file to fill in.
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100));
	std::string streamed = ReadFile(dir / "a.wav");
	size_t data = streamed.find("data");
	ASSERT_NE(data, std::string::npos);
	streamed.replace(data + 4, 4, "\xff\xff\xff\xff");
	WriteFile(dir / "a.wav", streamed);
	GogoResult result = RunGogo({ "-delete", dir / "a.wav" });
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{ "a.mp3" });
}


// Float files can hold what no integer file can: NaN, infinities and
// peaks far past full scale. The MP3 library aborts on some of those, so
// gogo must tame them and still encode the rest of the sound.
TEST(EncodeLengths, FloatFileWithNanAndHugePeaksEncodes)
{
	TempDir dir;
	const int rate = 44100;
	std::vector<float> samples(static_cast<size_t>(rate) * 2);
	for (size_t i = 0; i < samples.size(); i += 2)
		samples[i] = 0.5f * std::sin(2 * M_PI * 440.0 * double(i / 2) / rate);
	const float wild[] = { NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 40.0f };
	for (size_t i = 0; i < samples.size(); i += 997)
		samples[i] = wild[(i / 997) % 6];
	ASSERT_TRUE(WriteSamples(dir / "wild.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, samples));

	GogoResult result = RunGogo({ dir / "wild.wav" });
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{ "wild.mp3", "wild.wav" }));
	Mp3Facts mp3 = InspectMp3(dir / "wild.mp3");
	ASSERT_EQ(mp3.problem, "");
	EXPECT_NEAR(double(mp3.decodedFrames), double(rate), mp3.samplesPerFrame);
	for (float value : mp3.first)
		ASSERT_TRUE(std::isfinite(value));
}


// A header may give any sample rate up to INT_MAX; working out the room
// that the resampled sound needs must not overflow on the way (which the
// undefined-behaviour sanitizer reports, and ends gogo for).
TEST(EncodeLengths, SampleRateNearTheLargestIntEncodes)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, INT_MAX, 1000));
	GogoResult result = RunGogo({ dir / "fast.wav" });
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(InspectMp3(dir / "fast.mp3").problem, "");
}


TEST(EncodeHelp, HelpAndVersionDescribeTheProgramAndEncodeNothing)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));
	GogoResult help = RunGogo({ "--help", dir / "a.wav" });
	EXPECT_EQ(help.status, 0);
	for (const char* option : { "-b", "-v", "-m", "-o", "-nopsy", "-replaygain", "-delete", "--version" })
		EXPECT_NE(help.out.find(option), std::string::npos) << option;
	GogoResult version = RunGogo({ "--version" });
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out.rfind("gogo ", 0), 0u) << version.out;
	EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{ "a.wav" }));
}


// Past "--" every word is a file name, the words that would ask for the
// help, the version or an option included: the file is encoded (or, when
// missing, reported), and nothing is printed in place of it. The names
// are given bare, as a person in the file's folder types them, so that
// they begin with the dash.
TEST(EncodeHelp, WordsAfterTheEndOfOptionsAreFileNames)
{
	struct EndCase {
		const char* file;
		bool exists;
		std::vector<std::string> options;	// before "--", which still count
		int kbps;
		std::vector<std::string> listing;	// the folder afterwards
	};
	const EndCase cases[] = {
		{ "--help", true, {}, 128, { "--help", "--help.mp3" } },
		{ "--version", true, { "-b", "64" }, 64, { "--version", "--version.mp3" } },
		{ "-delete", true, { "-delete" }, 128, { "-delete.mp3" } },
		{ "--help", false, {}, 0, {} },
	};
	for (const EndCase& c : cases) {
		SCOPED_TRACE(std::string(c.file) + (c.exists ? "" : " (missing)"));
		TempDir dir;
		if (c.exists) {
			ASSERT_TRUE(WriteTone(dir / c.file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
		}
		std::vector<std::string> arguments = c.options;
		arguments.push_back("--");
		arguments.push_back(c.file);
		GogoOptions options;
		options.folder = dir.Path();
		GogoResult result = RunGogo(arguments, options);
		EXPECT_EQ(result.out, "");
		if (c.exists) {
			EXPECT_EQ(result.status, 0) << result.err;
			EXPECT_EQ(result.err, "");
			Mp3Facts mp3 = InspectMp3(dir / (std::string(c.file) + ".mp3"));
			EXPECT_EQ(mp3.problem, "");
			EXPECT_EQ(mp3.kbps, c.kbps);
			EXPECT_NEAR(double(mp3.decodedFrames), 4410.0, mp3.samplesPerFrame);
		} else {
			EXPECT_EQ(result.status, 1);
			EXPECT_EQ(result.err, std::string("gogo: ") + c.file + ": file inesistente\n");
		}
		EXPECT_EQ(Listing(dir.Path()), c.listing);
	}
}

}	// namespace
