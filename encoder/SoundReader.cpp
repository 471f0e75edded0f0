#include "SoundReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "DeclaredSound.h"
#include "ErrorText.h"
#include "TagText.h"
#include "WaveInfo.h"


SoundReader::~SoundReader()
{
	if (fFile != nullptr)
		sf_close(fFile);
}


bool
SoundReader::Open(const char* path, Failure* failure)
{
	fPath = path;
	failure->file = path;

	struct stat st;
	if (stat(path, &st) != 0) {
		failure->cause = CauseOf(errno);
		return false;
	}
	if (S_ISDIR(st.st_mode)) {
		failure->cause = CauseOf(EISDIR);
		return false;
	}
	// The output is named after the input and placed beside it, and
	// -delete removes it: neither makes sense for a pipe or a device,
	// and opening a pipe could block for ever.
	if (!S_ISREG(st.st_mode)) {
		failure->cause = "non è un file normale";
		return false;
	}

	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		failure->cause = CauseOf(errno);
		return false;
	}
	// The identity comes from the open descriptor, so that it describes
	// the file actually read even if the name changed in between.
	if (fstat(fd, &fIdentity) != 0) {
		failure->cause = CauseOf(errno);
		close(fd);
		return false;
	}

	DeclaredSound declared;
	bool knowsItsLength = FindDeclaredSound(fd, &declared);
	ReadWaveInfo(fd, &fWaveInfo);

	fFile = sf_open_fd(fd, SFM_READ, &fInfo, SF_TRUE);
	if (fFile == nullptr) {
		int error = sf_error(nullptr);
		if (error == SF_ERR_UNRECOGNISED_FORMAT)
			failure->cause = "non è un file audio";
		else if (error == SF_ERR_UNSUPPORTED_ENCODING)
			failure->cause = "codifica audio non supportata";
		else
			failure->cause = "file audio danneggiato";
		// libsndfile closes the descriptor itself when it fails.
		return false;
	}
	if (fInfo.channels < 1 || fInfo.samplerate <= 0) {
		failure->cause = "file audio danneggiato (senza canali o senza frequenza di campionamento)";
		return false;
	}
	if (fInfo.channels > 2) {
		// Where the file says which channel is which, that counts; else
		// the order that files of its kind use.
		std::vector<int> positions(static_cast<size_t>(fInfo.channels));
		if (sf_command(fFile, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
				static_cast<int>(positions.size() * sizeof(int))) != SF_TRUE
			|| !fMix.SetPositions(positions)) {
			positions = StereoMix::UsualPositions(fInfo.format, fInfo.channels);
			if (positions.empty() || !fMix.SetPositions(positions)) {
				failure->cause = std::to_string(fInfo.channels)
					+ " canali, senza l'indicazione di quale sia quale: non si sanno mixare in stereo";
				return false;
			}
		}
		fMixed = true;
	}
	if (knowsItsLength && declared.end > fIdentity.st_size) {
		off_t held = fIdentity.st_size > declared.begin ? fIdentity.st_size - declared.begin : 0;
		fHeldPercent = static_cast<int>(held * 100 / (declared.end - declared.begin));
		// With nothing to encode, an MP3 of silence would look like the
		// sound that is missing.
		if (fInfo.frames == 0) {
			failure->cause = "finisce prima di quanto dice la sua intestazione e non contiene"
				" nulla del suono annunciato; non è stato codificato niente";
			return false;
		}
	}
	fEmbedded = ReadEmbeddedTags(fd, fInfo.format);
	switch (fInfo.format & SF_FORMAT_SUBMASK) {
		case SF_FORMAT_PCM_S8:
		case SF_FORMAT_PCM_U8:
		case SF_FORMAT_PCM_16:
			fShortSamples = !fMixed;
			fInRange = true;
			break;
		case SF_FORMAT_PCM_24:
		case SF_FORMAT_PCM_32:
			fInRange = true;
			break;
	}
	return true;
}


bool
SoundReader::_ReadWell(sf_count_t count, sf_count_t frames, Failure* failure) const
{
	if (count < frames && sf_error(fFile) != SF_ERR_NO_ERROR) {
		failure->file = fPath;
		failure->cause = "non si può leggere fino in fondo";
		return false;
	}
	return true;
}


sf_count_t
SoundReader::Read(short* buffer, sf_count_t frames, Failure* failure)
{
	sf_count_t count = sf_readf_short(fFile, buffer, frames);
	return _ReadWell(count, frames, failure) ? count : -1;
}


sf_count_t
SoundReader::Read(float* buffer, sf_count_t frames, Failure* failure)
{
	float* samples = buffer;
	if (fMixed) {
		size_t wanted = static_cast<size_t>(frames) * static_cast<size_t>(fInfo.channels);
		if (fFileBlock.size() < wanted)
			fFileBlock.resize(wanted);
		samples = fFileBlock.data();
	}
	sf_count_t count = sf_readf_float(fFile, samples, frames);
	if (!_ReadWell(count, frames, failure))
		return -1;
	// Float files, and what lossy decoders give, may hold anything, NaN,
	// infinities and peaks far past full scale included; the MP3
	// library's float input is defined for -1 to 1 only and aborts on
	// values well outside. Integer samples are always in range.
	if (!fInRange) {
		sf_count_t values = count * fInfo.channels;
		for (sf_count_t i = 0; i < values; i++) {
			float value = samples[i];
			if (value != value)
				value = 0.0f;
			else if (value > 1.0f)
				value = 1.0f;
			else if (value < -1.0f)
				value = -1.0f;
			samples[i] = value;
		}
	}
	if (fMixed)
		fMix.Mix(samples, static_cast<long>(count), buffer);
	return count;
}


bool
SoundReader::Whole(Failure* failure) const
{
	if (fHeldPercent < 0)
		return true;
	failure->file = fPath;
	std::string share = fHeldPercent > 0 ? "solo il " + std::to_string(fHeldPercent) + "%" : "meno dell'1%";
	failure->cause = "finisce prima di quanto dice la sua intestazione: contiene " + share
		+ " del suono annunciato, e questo è stato codificato";
	return false;
}


// Plain decimal digits, at most nine of them.
static bool
IsNumber(const std::string& text)
{
	if (text.empty() || text.size() > 9)
		return false;
	for (char c : text) {
		if (!isdigit(static_cast<unsigned char>(c)))
			return false;
	}
	return true;
}


// The year of a date in any of the usual orders: the first run of exactly
// four digits.
static std::string
YearOf(const std::string& date)
{
	size_t i = 0;
	while (i < date.size()) {
		size_t end = i;
		while (end < date.size() && isdigit(static_cast<unsigned char>(date[end])))
			end++;
		if (end - i == 4)
			return date.substr(i, 4);
		i = end > i ? end : i + 1;
	}
	return std::string();
}


// "3" or "3/12", blanks around it dropped; empty for anything else.
static std::string
TrackOf(const std::string& text)
{
	size_t begin = text.find_first_not_of(" \t");
	if (begin == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t") + 1;
	std::string track = text.substr(begin, end - begin);
	size_t slash = track.find('/');
	if (slash == std::string::npos ? IsNumber(track)
			: IsNumber(track.substr(0, slash)) && IsNumber(track.substr(slash + 1)))
		return track;
	return std::string();
}


// A number and its total, where the file keeps them apart.
static std::string
WithTotal(const std::string& number, const std::string& total)
{
	std::string whole = TrackOf(number);
	if (whole.empty() || whole.find('/') != std::string::npos)
		return whole;
	size_t begin = total.find_first_not_of(" \t");
	if (begin == std::string::npos)
		return whole;
	std::string trimmed = total.substr(begin, total.find_last_not_of(" \t") + 1 - begin);
	return IsNumber(trimmed) ? whole + "/" + trimmed : whole;
}


SoundTags
SoundReader::Tags() const
{
	// These formats define their text as UTF-8, so bytes that are not are
	// not Latin-1 either, and go on as they are; the others define no
	// character set, and what is not UTF-8 there is most likely Latin-1.
	// (An ID3 tag's text TagLib has made UTF-8 already.)
	int major = fInfo.format & SF_FORMAT_TYPEMASK;
	bool utf8 = major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG || major == SF_FORMAT_CAF
		|| major == SF_FORMAT_MPEG;
	// The first of the names that the file's own tag has, else, for the
	// fields libsndfile knows, a WAV's own reading of its INFO list, where
	// it has the value, else libsndfile's.
	auto text = [this, utf8](std::initializer_list<const char*> names, int which = -1) {
		for (const char* name : names) {
			for (const auto& [key, value] : fEmbedded.fields) {
				if (key == name)
					return value;
			}
		}
		if (which < 0)
			return std::string();
		for (const auto& [key, value] : fWaveInfo) {
			if (key == which)
				return utf8 ? value : TagUtf8(value);
		}
		const char* value = sf_get_string(fFile, which);
		std::string found = value != nullptr ? value : "";
		return utf8 ? found : TagUtf8(found);
	};
	SoundTags tags;
	tags.title = text({ "TITLE" }, SF_STR_TITLE);
	tags.artist = text({ "ARTIST" }, SF_STR_ARTIST);
	tags.album = text({ "ALBUM" }, SF_STR_ALBUM);
	tags.albumArtist = text({ "ALBUMARTIST", "ALBUM ARTIST" });
	tags.year = YearOf(text({ "DATE", "YEAR" }, SF_STR_DATE));
	tags.track = WithTotal(text({ "TRACKNUMBER" }, SF_STR_TRACKNUMBER),
		text({ "TRACKTOTAL", "TOTALTRACKS" }));
	tags.disc = WithTotal(text({ "DISCNUMBER" }), text({ "DISCTOTAL", "TOTALDISCS" }));
	tags.genre = text({ "GENRE" }, SF_STR_GENRE);
	tags.comment = text({ "COMMENT", "DESCRIPTION" }, SF_STR_COMMENT);
	tags.composer = text({ "COMPOSER" });
	for (const auto& [key, value] : fEmbedded.fields) {
		if (key.compare(0, 11, "REPLAYGAIN_") != 0 || key.size() == 11)
			continue;
		bool known = false;
		for (const auto& [had, unused] : tags.replayGain)
			known = known || had == key;
		if (!known)
			tags.replayGain.emplace_back(key, value);
	}
	std::stable_sort(tags.replayGain.begin(), tags.replayGain.end(),
		[](const auto& a, const auto& b) { return a.first < b.first; });
	tags.cover = fEmbedded.cover;
	return tags;
}
