#include "Mp3Encoder.h"

#include <cstdarg>
#include <cstdint>

#include "TagText.h"

// The library prints its own warnings on stderr; gogo's stderr carries
// only its progress line and its one error line.
static void
Quiet(const char*, va_list)
{
}


static const int kMpegRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };

// Below this the library would resample more than eightfold up to MP3's
// lowest rate: slow, and needing more room on flushing than it can say.
static const int kLowestInputRate = 1000;	// Hz


Mp3Encoder::~Mp3Encoder()
{
	if (fLame != nullptr)
		lame_close(fLame);
}


int
Mp3Encoder::OutputRateFor(int inputRate)
{
	for (int rate : kMpegRates) {
		if (rate == inputRate)
			return rate;
	}
	// Above the highest rate, keep to the family the input belongs to
	// (88.2 and 176.4 kHz halve and quarter cleanly to 44.1 kHz).
	if (inputRate > 48000)
		return inputRate % 11025 == 0 ? 44100 : 48000;
	// Else the next rate up, so that nothing of the sound is cut off.
	for (int rate : kMpegRates) {
		if (rate > inputRate)
			return rate;
	}
	return 48000;
}


bool
Mp3Encoder::Init(int channels, int inputRate, const CommandLine& settings, int maxFrames,
	std::string* cause)
{
	fChannels = channels;
	if (inputRate < kLowestInputRate) {
		*cause = "frequenza di campionamento di " + std::to_string(inputRate)
			+ " Hz troppo bassa per la codifica (la minima è " + std::to_string(kLowestInputRate) + " Hz)";
		return false;
	}
	fLame = lame_init();
	if (fLame == nullptr) {
		*cause = "memoria esaurita";
		return false;
	}
	lame_set_errorf(fLame, Quiet);
	lame_set_debugf(fLame, Quiet);
	lame_set_msgf(fLame, Quiet);

	lame_set_num_channels(fLame, channels);
	lame_set_in_samplerate(fLame, inputRate);
	bool variable = settings.VbrQuality() != CommandLine::kConstantBitRate;
	if (variable) {
		// The lame program's -V: its default variable-rate method, and the
		// output rate of the library's choosing, which goes down at the
		// lowest qualities, where the higher frequencies are cut anyway.
		lame_set_VBR(fLame, vbr_default);
		lame_set_VBR_quality(fLame, static_cast<float>(settings.VbrQuality()));
	} else {
		lame_set_out_samplerate(fLame, OutputRateFor(inputRate));
		lame_set_brate(fLame, settings.BitRate());
		lame_set_VBR(fLame, vbr_off);
	}

	MPEG_mode lameMode;
	switch (settings.Mode()) {
		case CommandLine::MODE_MONO:
			lameMode = MONO;
			break;
		case CommandLine::MODE_STEREO:
			lameMode = STEREO;
			break;
		case CommandLine::MODE_JOINT_STEREO:
			lameMode = JOINT_STEREO;
			break;
		default:
			lameMode = channels == 2 ? JOINT_STEREO : MONO;
			break;
	}
	// The library makes a mono input mono whatever is asked; a stereo
	// input asked for mono is mixed down.
	lame_set_mode(fLame, lameMode);

	// Quality 9 is the library's fastest: no psychoacoustic model and no
	// noise shaping. Otherwise its default, the same as the lame program's.
	// At a variable rate the library keeps the model, which decides each
	// frame's size, and takes 9 as 7, as it does for that program's -q 9.
	if (settings.NoPsychoacoustics())
		lame_set_quality(fLame, 9);
	// The track's gain, measured as it is encoded, goes into the info tag
	// (the lame program's --replaygain-fast, its default).
	lame_set_findReplayGain(fLame, settings.ReplayGain() ? 1 : 0);

	lame_set_bWriteVbrTag(fLame, 1);
	lame_set_write_id3tag_automatic(fLame, 0);

	if (lame_init_params(fLame) < 0) {
		*cause = "la frequenza di campionamento di " + std::to_string(inputRate)
			+ " Hz non si può codificare";
		return false;
	}

	// The library's bound for one call is 1.25 bytes per input sample plus
	// 7200; where it resamples upwards, more frames come out than go in.
	// Rounded up in 64 bits: the input rate can be anything up to INT_MAX.
	int64_t outputRate = lame_get_out_samplerate(fLame);
	int64_t scale = (outputRate + inputRate - 1) / inputRate;
	if (scale < 1)
		scale = 1;
	fOutput.resize(static_cast<size_t>(maxFrames * scale * 5 / 4 + 7200 + 16384));
	return true;
}


// Each field goes first in Latin-1 to the call that sets it in both tags,
// then in UTF-16 to the one that replaces its version 2 frame: the order
// of the lame program, which decides the frames' order and so the bytes.
void
Mp3Encoder::SetTags(const SoundTags& tags, long long frames)
{
	if (tags.IsEmpty())
		return;
	id3tag_init(fLame);
	if (frames > 0 && frames < 0xFFFFFFFFll)
		lame_set_num_samples(fLame, static_cast<unsigned long>(frames));

	struct Field {
		const std::string& text;
		int (*set)(lame_t, const char*);
		const char* frame;		// the version 2 frame; the comment has its own call
	};
	// id3tag_set_* return void for the plain text fields.
	const Field fields[] = {
		{ tags.title, [](lame_t lame, const char* text) { id3tag_set_title(lame, text); return 0; },
			"TIT2" },
		{ tags.artist, [](lame_t lame, const char* text) { id3tag_set_artist(lame, text); return 0; },
			"TPE1" },
		{ tags.album, [](lame_t lame, const char* text) { id3tag_set_album(lame, text); return 0; },
			"TALB" },
		{ tags.year, [](lame_t lame, const char* text) { id3tag_set_year(lame, text); return 0; },
			"TYER" },
		// A track past version 1's 255 is refused there and still kept in
		// version 2, as the program does.
		{ tags.track, [](lame_t lame, const char* text) { id3tag_set_track(lame, text); return 0; },
			"TRCK" },
		{ tags.genre, id3tag_set_genre, "TCON" },
		{ tags.comment, [](lame_t lame, const char* text) { id3tag_set_comment(lame, text); return 0; },
			nullptr },
	};
	for (const Field& field : fields) {
		if (field.text.empty())
			continue;
		// A genre number that version 1 does not have is refused by the
		// library (and makes the program give up): it is left out.
		if (field.set(fLame, TagLatin1(field.text).c_str()) == -1)
			continue;
		std::vector<unsigned short> utf16 = TagUtf16(field.text);
		if (field.frame != nullptr)
			id3tag_set_textinfo_utf16(fLame, field.frame, utf16.data());
		else
			id3tag_set_comment_utf16(fLame, nullptr, nullptr, utf16.data());
	}

	// The frames that version 1 does not have, in UTF-16 only, each as
	// the program's --tv "ID=text" (or "TXXX=description=text") makes it.
	std::vector<std::string> versionTwoOnly;
	if (!tags.albumArtist.empty())
		versionTwoOnly.push_back("TPE2=" + tags.albumArtist);
	if (!tags.disc.empty())
		versionTwoOnly.push_back("TPOS=" + tags.disc);
	if (!tags.composer.empty())
		versionTwoOnly.push_back("TCOM=" + tags.composer);
	for (const auto& [key, value] : tags.replayGain) {
		if (!value.empty())
			versionTwoOnly.push_back("TXXX=" + key + "=" + value);
	}
	for (const std::string& frame : versionTwoOnly)
		id3tag_set_fieldvalue_utf16(fLame, TagUtf16(frame).data());

	// The library takes JPEG, PNG and GIF, which it tells by their first
	// bytes; it refuses any other picture, which is then left out.
	if (!tags.cover.empty())
		id3tag_set_albumart(fLame, tags.cover.data(), tags.cover.size());
}


std::vector<unsigned char>
Mp3Encoder::LeadingTag()
{
	std::vector<unsigned char> tag(lame_get_id3v2_tag(fLame, nullptr, 0));
	if (!tag.empty())
		tag.resize(lame_get_id3v2_tag(fLame, tag.data(), tag.size()));
	return tag;
}


std::vector<unsigned char>
Mp3Encoder::TrailingTag()
{
	std::vector<unsigned char> tag(lame_get_id3v1_tag(fLame, nullptr, 0));
	if (!tag.empty())
		tag.resize(lame_get_id3v1_tag(fLame, tag.data(), tag.size()));
	return tag;
}


int
Mp3Encoder::OutputRate() const
{
	return lame_get_out_samplerate(fLame);
}


int
Mp3Encoder::BitRate() const
{
	return lame_get_brate(fLame);
}


int
Mp3Encoder::OutputChannels() const
{
	return lame_get_mode(fLame) == MONO ? 1 : 2;
}


int
Mp3Encoder::Encode(const short* interleaved, int frames)
{
	int size = static_cast<int>(fOutput.size());
	int count;
	if (fChannels == 2) {
		// The interface asks for writable samples; the library does not
		// write them, and the caller fills the block anew anyway.
		count = lame_encode_buffer_interleaved(fLame, const_cast<short*>(interleaved), frames,
			fOutput.data(), size);
	} else {
		count = lame_encode_buffer(fLame, interleaved, interleaved, frames, fOutput.data(), size);
	}
	return count < 0 ? -1 : count;
}


int
Mp3Encoder::Encode(const float* interleaved, int frames)
{
	int size = static_cast<int>(fOutput.size());
	int count;
	if (fChannels == 2) {
		count = lame_encode_buffer_interleaved_ieee_float(fLame, interleaved, frames,
			fOutput.data(), size);
	} else {
		// For one channel the right-hand buffer is not read.
		count = lame_encode_buffer_ieee_float(fLame, interleaved, interleaved, frames,
			fOutput.data(), size);
	}
	return count < 0 ? -1 : count;
}


int
Mp3Encoder::Flush()
{
	int count = lame_encode_flush(fLame, fOutput.data(), static_cast<int>(fOutput.size()));
	return count < 0 ? -1 : count;
}


std::vector<unsigned char>
Mp3Encoder::InfoTag()
{
	std::vector<unsigned char> tag(2880);
	size_t size = lame_get_lametag_frame(fLame, tag.data(), tag.size());
	if (size > tag.size()) {
		tag.resize(size);
		size = lame_get_lametag_frame(fLame, tag.data(), tag.size());
	}
	tag.resize(size <= tag.size() ? size : 0);
	return tag;
}
