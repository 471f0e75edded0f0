/*
 * Builds WAV, FLAC and other sound files for tests and measures what comes out of an encoder. The
 * tone and sample writers all end in one libsndfile routine, while the two tag editors work on a
 * finished file: they load it whole, rebuild its bytes and store it again. The MP3 check first
 * walks the raw frames and decodes only when that walk finds no fault, so the decoded fields stay
 * at their defaults otherwise. Failures come back as false, an empty result or a problem text, not
 * as exceptions thrown here.
 */
#include "SoundFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <sstream>

static bool
WriteTaggedSamples(const std::string& path, int format, int channels, int rate,
	const std::vector<float>& interleaved, const std::vector<std::pair<int, std::string>>& strings)
{
	SF_INFO info = {};
	info.channels = channels;
	info.samplerate = rate;
	info.format = format;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (file == nullptr)
		return false;
	// The strings go in before the first sample, while libsndfile can still place them in the
	// header.
	for (const auto& [key, text] : strings) {
		if (sf_set_string(file, key, text.c_str()) != 0) {
			sf_close(file);
			return false;
		}
	}
	// Float files keep what they are given; the integer ones must not
	// wrap a full-scale sample.
	sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
	// Whole frames only: 7 floats in 2 channels give 3 frames, and the odd float is dropped.
	sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
	bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
	// The close comes first in the condition so that it runs even after a short write; it also
	// finishes the file, so its result counts.
	return sf_close(file) == 0 && ok;
}


bool
WriteSamples(const std::string& path, int format, int channels, int rate,
	const std::vector<float>& interleaved)
{
	return WriteTaggedSamples(path, format, channels, rate, interleaved, {});
}


bool
WriteTaggedTone(const std::string& path, int format, int channels, int rate, sf_count_t frames,
	const std::vector<std::pair<int, std::string>>& strings)
{
	// All channels start as silence, and the loop then fills only the first sample of each frame.
	std::vector<float> samples(static_cast<size_t>(frames * channels), 0.0f);
	for (sf_count_t i = 0; i < frames; i++)
		samples[static_cast<size_t>(i * channels)] = 0.5f * std::sin(2 * M_PI * 440.0 * i / rate);
	return WriteTaggedSamples(path, format, channels, rate, samples, strings);
}


bool
WriteTone(const std::string& path, int format, int channels, int rate, sf_count_t frames)
{
	return WriteTaggedTone(path, format, channels, rate, frames, {});
}


// The lowest count bytes of value in the order asked for: 0x0102 in three bytes is 00 01 02
// big-endian and 02 01 00 little-endian. Higher bytes are dropped, so the value must fit.
static std::string
Bytes(uint32_t value, int count, bool bigEndian)
{
	std::string bytes;
	for (int i = 0; i < count; i++) {
		int shift = 8 * (bigEndian ? count - 1 - i : i);
		bytes += static_cast<char>(value >> shift & 0xFF);
	}
	return bytes;
}


bool
AppendWaveInfo(const std::string& path,
	const std::vector<std::pair<std::string, std::string>>& entries)
{
	std::string file = ReadFile(path);
	// A missing file reads as empty and fails here too. The size must be even because RIFF chunks
	// start on even offsets and the new one goes right at the end.
	if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.size() % 2 != 0)
		return false;
	std::string list = "INFO";
	for (const auto& [key, value] : entries) {
		std::string text = value + '\0';
		// The length counts the closing NUL but not the pad byte: "ab" is stored with length 3 and
		// padded to 4, "abc" has length 4 and no pad. The key goes in unchecked and must be four
		// characters.
		list += key + Bytes(static_cast<uint32_t>(text.size()), 4, false) + text;
		if (text.size() % 2 != 0)
			list += '\0';
	}
	file += "LIST" + Bytes(static_cast<uint32_t>(list.size()), 4, false) + list;
	// The RIFF size covers all but the first 8 bytes, so it can be set only once the list is
	// attached.
	file.replace(4, 4, Bytes(static_cast<uint32_t>(file.size() - 8), 4, false));
	WriteFile(path, file);
	// WriteFile reports nothing, so reading the file back is what shows a failed write.
	return ReadFile(path) == file;
}


bool
SetFlacComments(const std::string& path,
	const std::vector<std::pair<std::string, std::string>>& comments)
{
	std::string file = ReadFile(path);
	if (file.compare(0, 4, "fLaC") != 0)
		return false;
	// The metadata blocks: a byte of "last" flag and type, three of
	// length, then the body; the stream information comes first.
	std::vector<std::string> blocks;
	size_t offset = 4;
	for (bool last = false; !last;) {
		if (offset + 4 > file.size())
			return false;
		unsigned char head = static_cast<unsigned char>(file[offset]);
		size_t length = static_cast<unsigned char>(file[offset + 1]) << 16
			| static_cast<unsigned char>(file[offset + 2]) << 8 | static_cast<unsigned char>(file[offset + 3]);
		last = (head & 0x80) != 0;
		// Type 4 is the comment block; leaving it out here is what makes the new comments replace
		// the old.
		if ((head & 0x7F) != 4)
			blocks.push_back(file.substr(offset, 4 + length));
		offset += 4 + length;
	}
	// A last block that claims more than the file holds pushes offset past the end, which would
	// make the substr of the audio below throw.
	if (blocks.empty() || offset > file.size())
		return false;

	std::string vendor = "gogo tests";
	// Lengths inside a comment block are little-endian, unlike the big-endian length in the
	// block's own header.
	std::string body = Bytes(static_cast<uint32_t>(vendor.size()), 4, false) + vendor
		+ Bytes(static_cast<uint32_t>(comments.size()), 4, false);
	for (const auto& [key, value] : comments) {
		std::string entry = key + "=" + value;
		body += Bytes(static_cast<uint32_t>(entry.size()), 4, false) + entry;
	}
	blocks.insert(blocks.begin() + 1, std::string(1, '\x04') + Bytes(static_cast<uint32_t>(body.size()), 3, true)
		+ body);

	std::string rewritten = "fLaC";
	for (size_t i = 0; i < blocks.size(); i++) {
		std::string block = blocks[i];
		// The "last" flag is set afresh on each block, since the order has changed: a lone stream
		// information block starting with 0x80 becomes 0x00, and the comments after it get 0x84.
		block[0] = static_cast<char>((block[0] & 0x7F) | (i + 1 == blocks.size() ? 0x80 : 0));
		rewritten += block;
	}
	rewritten += file.substr(offset);
	WriteFile(path, rewritten);
	return ReadFile(path) == rewritten;
}


// Bit rates in kbps for Layer III, indexed by the header's rate index less one, as index 0 is
// refused before the lookup.
static const int kMpeg1Rates[] = { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
static const int kMpeg2Rates[] = { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
static const int kSampleRates[3][3] = {
	{ 44100, 48000, 32000 },	// MPEG-1
	{ 22050, 24000, 16000 },	// MPEG-2
	{ 11025, 12000, 8000 },		// MPEG-2.5
};


Mp3Facts
InspectMp3(const std::string& path)
{
	Mp3Facts facts;
	std::string bytes = ReadFile(path);
	const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
	size_t size = bytes.size();
	size_t offset = 0;
	// The ID3 tags around the frames, when the sound had text.
	if (size >= 10 && bytes.compare(0, 3, "ID3") == 0) {
		// An ID3 size has seven bits in each byte: 0, 0, 2, 1 means 257, so the frames start at
		// 267 with the 10-byte header. The cap at size keeps the unsigned subtractions below from
		// wrapping.
		size_t tag = 0;
		for (int i = 6; i < 10; i++)
			tag = tag << 7 | (data[i] & 0x7F);
		offset = std::min(size, 10 + tag);
	}
	if (size - offset >= 128 && bytes.compare(size - 128, 3, "TAG") == 0)
		size -= 128;
	int frames = 0;
	while (offset < size) {
		if (size - offset < 4) {
			facts.problem = "a broken frame at the end";
			return facts;
		}
		unsigned header = unsigned(data[offset]) << 24 | unsigned(data[offset + 1]) << 16
			| unsigned(data[offset + 2]) << 8 | data[offset + 3];
		int versionBits = (header >> 19) & 3;
		int layerBits = (header >> 17) & 3;
		int rateIndex = (header >> 12) & 15;
		int sampleIndex = (header >> 10) & 3;
		int padding = (header >> 9) & 1;
		int mode = (header >> 6) & 3;
		// Needs eleven sync bits, a version that is not the reserved one, and Layer III. The index
		// checks also keep the table lookups in bounds.
		if ((header >> 21) != 0x7FF || versionBits == 1 || layerBits != 1 || rateIndex == 0
			|| rateIndex == 15 || sampleIndex == 3) {
			facts.problem = "no frame header at byte " + std::to_string(offset);
			return facts;
		}
		int family = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
		int kbps = family == 0 ? kMpeg1Rates[rateIndex - 1] : kMpeg2Rates[rateIndex - 1];
		int rate = kSampleRates[family][sampleIndex];
		int spf = family == 0 ? 1152 : 576;
		// Integer division rounds down before the padding byte is added: 128 kbps at 44100 Hz
		// gives 144 * 128000 / 44100 = 417 bytes, or 418 with padding. It is never zero, so the
		// walk always advances.
		size_t length = static_cast<size_t>(spf / 8 * kbps * 1000 / rate + padding);
		if (frames == 0) {
			facts.kbps = kbps;
			facts.rate = rate;
			facts.mode = mode;
			facts.channels = mode == 3 ? 1 : 2;
			facts.samplesPerFrame = spf;
			std::string first = bytes.substr(offset, std::min(length, size - offset));
			facts.variable = first.find("Xing") != std::string::npos;
			facts.infoTag = facts.variable || first.find("Info") != std::string::npos;
		} else if ((kbps != facts.kbps && !facts.variable) || rate != facts.rate || mode != facts.mode) {
			facts.problem = "frame " + std::to_string(frames) + " differs from the first";
			return facts;
		} else {
			// Zero can stand for "none yet" because no accepted frame has a rate of 0. The first
			// frame is not counted in either bound.
			facts.leastKbps = facts.leastKbps == 0 ? kbps : std::min(facts.leastKbps, kbps);
			facts.mostKbps = std::max(facts.mostKbps, kbps);
		}
		if (offset + length > size) {
			facts.problem = "the last frame is cut short";
			return facts;
		}
		offset += length;
		frames++;
	}
	if (frames == 0) {
		facts.problem = "no frames at all";
		return facts;
	}
	facts.frameCount = facts.infoTag ? frames - 1 : frames;

	SF_INFO info = {};
	SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
	if (file == nullptr) {
		// With no handle to ask, a null argument gets the error of the failed open.
		facts.problem = std::string("libsndfile cannot decode it: ") + sf_strerror(nullptr);
		return facts;
	}
	facts.decodedChannels = info.channels;
	facts.decodedRate = info.samplerate;
	std::vector<float> block(4096 * static_cast<size_t>(info.channels));
	sf_count_t count;
	while ((count = sf_readf_float(file, block.data(), 4096)) > 0) {
		for (sf_count_t i = 0; i < count; i++) {
			facts.first.push_back(block[static_cast<size_t>(i * info.channels)]);
			if (info.channels > 1)
				facts.second.push_back(block[static_cast<size_t>(i * info.channels + 1)]);
		}
		facts.decodedFrames += count;
	}
	sf_close(file);
	return facts;
}


// Counts sign changes, with zero taken as positive. The margin is a quarter of the samples, at
// most 4096, at each end; an empty input gives 0.
double
ToneFrequency(const std::vector<float>& samples, int rate)
{
	size_t margin = std::min<size_t>(samples.size() / 4, 4096);
	size_t begin = margin;
	size_t end = samples.size() - margin;
	int crossings = 0;
	size_t firstCrossing = 0;
	size_t lastCrossing = 0;
	for (size_t i = begin + 1; i < end; i++) {
		if ((samples[i - 1] < 0) != (samples[i] < 0)) {
			if (crossings == 0)
				firstCrossing = i;
			lastCrossing = i;
			crossings++;
		}
	}
	if (crossings < 3)
		return 0;
	double seconds = double(lastCrossing - firstCrossing) / rate;
	// Crossings lie half a period apart, so 881 of them spanning one second make 880 halves, or
	// 440 Hz. Having at least three also keeps seconds above zero.
	return (crossings - 1) / 2.0 / seconds;
}


double
Rms(const std::vector<float>& samples)
{
	double sum = 0;
	for (float value : samples)
		sum += double(value) * value;
	return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}


// A file that cannot be opened gives an empty string, just like an empty file.
std::string
ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}


void
WriteFile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}


std::vector<std::string>
Listing(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return names;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(dir);
	// readdir promises no order, so sorting makes listings comparable. A folder that cannot be
	// opened looks like an empty one.
	std::sort(names.begin(), names.end());
	return names;
}
