#pragma once

// Makes the sound files the tests feed gogo, and takes apart what it
// writes: every MP3 frame header between the ID3 tags, if any, is walked
// (so a truncated or damaged stream shows), the info tag looked for, and
// the sound decoded back through libsndfile.

#include <sndfile.h>
#include <string>
#include <utility>
#include <vector>

// A 440 Hz tone at half of full scale on the first channel; a second
// channel, if any, is silent, so that a swapped or mixed channel shows.
bool WriteTone(const std::string& path, int format, int channels, int rate, sf_count_t frames);

// The same with text tags, set through libsndfile's own sf_set_string (the
// key is an SF_STR_ constant), which writes them as the format keeps them.
bool WriteTaggedTone(const std::string& path, int format, int channels, int rate,
	sf_count_t frames, const std::vector<std::pair<int, std::string>>& strings);

bool WriteSamples(const std::string& path, int format, int channels, int rate,
	const std::vector<float>& interleaved);

// Text tags as bytes that libsndfile's writer cannot make: the entries,
// (key, bytes), of a LIST INFO chunk appended to a WAV (each value given
// a NUL after it, as writers end them), or the comments ("KEY=bytes") of
// a FLAC file, which take the place of the ones it has. Each value is
// written as it is, of whatever length, NULs and bytes that are not
// UTF-8 included.
bool AppendWaveInfo(const std::string& path,
	const std::vector<std::pair<std::string, std::string>>& entries);
bool SetFlacComments(const std::string& path,
	const std::vector<std::pair<std::string, std::string>>& comments);

struct Mp3Facts {
	// Empty when the file is a sound MP3: at a constant bit rate, or at a
	// variable one where its first frame holds a Xing tag.
	std::string problem;
	int channels = 0;			// from the headers
	int rate = 0;				// Hz
	int kbps = 0;				// of the first frame
	bool variable = false;		// a Xing tag, not an Info one
	int leastKbps = 0;			// of the audio frames
	int mostKbps = 0;
	int mode = -1;				// 0 stereo, 1 joint stereo, 3 mono
	int samplesPerFrame = 0;
	int frameCount = 0;			// audio frames after the tag frame
	bool infoTag = false;
	int decodedChannels = 0;	// from decoding it back
	int decodedRate = 0;
	sf_count_t decodedFrames = 0;
	std::vector<float> first;	// decoded first channel
	std::vector<float> second;	// decoded second channel, if any
};

Mp3Facts InspectMp3(const std::string& path);

// The frequency of a tone, from its zero crossings away from the edges.
double ToneFrequency(const std::vector<float>& samples, int rate);
double Rms(const std::vector<float>& samples);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> Listing(const std::string& folder);
