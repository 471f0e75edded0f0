// The text tags a sound file carries, carried into the MP3: written into
// the sound by tools of their own (libsndfile's sf_set_string, metaflac,
// sox), read back from the MP3 by id3v2, and compared byte for byte with
// what the lame program makes when given the same text on its command
// line.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"

namespace {

// Runs a tool found on the PATH; the test fails when it is missing.
GogoResult
RunTool(const std::vector<std::string>& command)
{
	GogoOptions options;
	options.program = command.front();
	// The lame program reads its arguments in the locale's character set;
	// gogo's tags are UTF-8 whatever the locale.
	options.environment = { "LC_ALL=C.UTF-8" };
	GogoResult result = RunGogo(std::vector<std::string>(command.begin() + 1, command.end()),
		options);
	EXPECT_NE(result.status, 127) << command.front() << " is missing (tools/setup.sh installs it)";
	EXPECT_EQ(result.status, 0) << command.front() << ": " << result.err;
	return result;
}


// The ID3 version 2 tag at the start of an MP3, empty without one.
std::string
LeadingTag(const std::string& mp3)
{
	if (mp3.size() < 10 || mp3.compare(0, 3, "ID3") != 0)
		return std::string();
	size_t size = 0;
	for (int i = 6; i < 10; i++)
		size = size << 7 | (static_cast<unsigned char>(mp3[i]) & 0x7F);
	return mp3.substr(0, 10 + size);
}


// The ID3 version 1 tag at the end, empty without one.
std::string
TrailingTag(const std::string& mp3)
{
	if (mp3.size() < 128 || mp3.compare(mp3.size() - 128, 3, "TAG") != 0)
		return std::string();
	return mp3.substr(mp3.size() - 128);
}


// The frames of a version 2.3 tag, (ID, contents), in their order.
std::vector<std::pair<std::string, std::string>>
Frames(const std::string& tag)
{
	std::vector<std::pair<std::string, std::string>> frames;
	size_t offset = 10;
	while (offset + 10 <= tag.size() && tag[offset] != '\0') {
		size_t size = 0;
		for (size_t i = offset + 4; i < offset + 8; i++)
			size = size << 8 | static_cast<unsigned char>(tag[i]);
		frames.emplace_back(tag.substr(offset, 4), tag.substr(offset + 10, size));
		offset += 10 + size;
	}
	return frames;
}


const char kBeyondLatin1[] = "Заголовок € ł “x” 😀";

std::string
Repeated(const std::string& text, size_t times)
{
	std::string all;
	for (size_t i = 0; i < times; i++)
		all += text;
	return all;
}

// Far past the 2 KB at which libsndfile's reader gives up on an INFO
// list, and still short of the 128 KiB that one argument can hold.
const std::string kLongTitle = Repeated("Un titolo è lungo, ", 5000);
const std::string kLongComment = Repeated("Note di copertina. ", 300);

struct TagCase {
	const char* name;
	const char* file;
	int format;
	// Set in the file through libsndfile, then by the tool, if any, with
	// the file's path last.
	std::vector<std::pair<int, std::string>> strings;
	std::vector<std::string> tool;
	// The lame program's options for the same text, and the text that id3v2
	// reads back from the MP3's version 2 tag.
	std::vector<std::string> lame;
	std::vector<std::string> shown;
	// Lossy sound reaches gogo as floats and the lame program as 16-bit
	// samples, so only the tags are the same.
	bool wholeFile;
	// Entries written as bytes, for what libsndfile's writer cannot make:
	// a WAV's INFO entries, or a FLAC's comments in place of its own.
	std::vector<std::pair<std::string, std::string>> raw = {};
};

void PrintTo(const TagCase& c, std::ostream* out) { *out << c.name; }

class TagTest : public testing::TestWithParam<TagCase> {};


TEST_P(TagTest, TagsAreTheLamePrograms)
{
	const TagCase& c = GetParam();
	TempDir dir;
	std::string input = dir / c.file;
	const int rate = 44100;
	ASSERT_TRUE(WriteTaggedTone(input, c.format, 2, rate, rate * 3 / 2, c.strings));
	if (!c.tool.empty()) {
		std::vector<std::string> tool = c.tool;
		for (std::string& word : tool) {
			if (word == "FILE")
				word = input;
		}
		RunTool(tool);
	}
	if (!c.raw.empty()) {
		ASSERT_TRUE((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? SetFlacComments(input, c.raw)
			: AppendWaveInfo(input, c.raw));
	}
	ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
	GogoResult result = RunGogo({ "-o", dir / "out", input });
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");

	// The lame program cannot read FLAC or Ogg: it is given the sound as
	// a 16-bit WAV, which sox decodes.
	std::string lameInput = input;
	if (c.format != (SF_FORMAT_AIFF | SF_FORMAT_PCM_16) && c.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16)) {
		lameInput = dir / "decoded.wav";
		RunTool({ "sox", input, "-b", "16", lameInput });
	}
	std::vector<std::string> lame = { "lame", "--quiet", "--noreplaygain", "-b", "128" };
	lame.insert(lame.end(), c.lame.begin(), c.lame.end());
	lame.push_back(lameInput);
	lame.push_back(dir / "lame.mp3");
	RunTool(lame);

	std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
	std::string mp3Path = dir / ("out/" + stem + ".mp3");
	std::string ours = ReadFile(mp3Path);
	std::string theirs = ReadFile(dir / "lame.mp3");
	ASSERT_NE(LeadingTag(theirs), "");
	EXPECT_TRUE(LeadingTag(ours) == LeadingTag(theirs)) << "the ID3v2 tags differ";
	EXPECT_TRUE(TrailingTag(ours) == TrailingTag(theirs)) << "the ID3v1 tags differ";
	if (c.wholeFile) {
		EXPECT_TRUE(ours == theirs) << "the MP3s differ";
	}
	Mp3Facts mp3 = InspectMp3(mp3Path);
	EXPECT_EQ(mp3.problem, "");
	EXPECT_TRUE(mp3.infoTag);
	EXPECT_NEAR(double(mp3.decodedFrames), rate * 1.5, mp3.samplesPerFrame);

	if (c.shown.empty())
		return;
	std::string listed = RunTool({ "id3v2", "-l", mp3Path }).out;
	for (const std::string& text : c.shown)
		EXPECT_NE(listed.find(text), std::string::npos) << text << " is not in:\n" << listed;
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

INSTANTIATE_TEST_SUITE_P(Sources, TagTest, testing::Values(
	// Every field of an INFO chunk; a title in Latin-1 bytes, as old
	// programs wrote it, is read as Latin-1.
	TagCase{ "WavInfo", "a.wav", kWav16,
		{ { SF_STR_TITLE, "Perch\xe8 no" }, { SF_STR_ARTIST, "Ärtist" }, { SF_STR_ALBUM, "Album" },
			{ SF_STR_DATE, "2021-03-04" }, { SF_STR_TRACKNUMBER, "5" }, { SF_STR_GENRE, "Jazz" },
			{ SF_STR_COMMENT, "Registrato dal vivo" } },
		{},
		{ "--tt", "Perchè no", "--ta", "Ärtist", "--tl", "Album", "--ty", "2021", "--tn", "5",
			"--tg", "Jazz", "--tc", "Registrato dal vivo" },
		{ "TIT2 (Title/songname/content description): Perchè no", "TYER (Year): 2021",
			"TRCK (Track number/Position in set): 5", "COMM (Comments): ()[eng]: Registrato dal vivo" },
		true },
	// Text that Latin-1 cannot hold stays whole in version 2.
	TagCase{ "FlacComments", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {},
		{ "metaflac", std::string("--set-tag=TITLE=") + kBeyondLatin1, "--set-tag=ARTIST=Ärtist",
			"--set-tag=ALBUM=Un album", "--set-tag=DATE=1999", "--set-tag=TRACKNUMBER=3/12",
			"--set-tag=GENRE=Rock", "--set-tag=COMMENT=Nota", "FILE" },
		{ "--tt", kBeyondLatin1, "--ta", "Ärtist", "--tl", "Un album", "--ty", "1999", "--tn", "3/12",
			"--tg", "Rock", "--tc", "Nota" },
		{ std::string("TIT2 (Title/songname/content description): ") + kBeyondLatin1,
			"TRCK (Track number/Position in set): 3/12", "TCON (Content type): Rock (17)" },
		true },
	TagCase{ "OggVorbisComments", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
		{ { SF_STR_TITLE, "Titolo ogg" }, { SF_STR_ARTIST, "Artista" }, { SF_STR_DATE, "maggio 2004" },
			{ SF_STR_TRACKNUMBER, "12" } },
		{},
		{ "--tt", "Titolo ogg", "--ta", "Artista", "--ty", "2004", "--tn", "12" },
		{ "TIT2 (Title/songname/content description): Titolo ogg",
			"TPE1 (Lead performer(s)/Soloist(s)): Artista" },
		false },
	// An AIFF has a name, an author and annotations.
	TagCase{ "AiffNameAuthorAnnotation", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
		{ { SF_STR_TITLE, "Nome" }, { SF_STR_ARTIST, "Autore" }, { SF_STR_COMMENT, "Annotazione" } },
		{},
		{ "--tt", "Nome", "--ta", "Autore", "--tc", "Annotazione" },
		{ "TIT2 (Title/songname/content description): Nome",
			"TPE1 (Lead performer(s)/Soloist(s)): Autore" },
		true },
	// A genre by its number; a track that is no number and a date without
	// a year are left out, as is a genre number that ID3 does not have.
	TagCase{ "WavGenreNumberAndTextLeftOut", "a.wav", kWav16,
		{ { SF_STR_TITLE, "Solo titolo" }, { SF_STR_TRACKNUMBER, "lato B" }, { SF_STR_DATE, "ieri" },
			{ SF_STR_GENRE, "17" } },
		{},
		{ "--tt", "Solo titolo", "--tg", "17" },
		{ "TCON (Content type): Rock (17)" },
		true },
	TagCase{ "WavUnknownGenreNumber", "a.wav", kWav16,
		{ { SF_STR_ARTIST, "Qualcuno" }, { SF_STR_GENRE, "300" } },
		{},
		{ "--ta", "Qualcuno" },
		{ "TPE1 (Lead performer(s)/Soloist(s)): Qualcuno" },
		true },
	// Text that its format defines as UTF-8 but that is not is given on
	// as the bytes it is, as to the lame program, which ends it at the
	// first sequence that is not UTF-8 (an overlong NUL is one): a title
	// that starts with one is empty, in both tags.
	TagCase{ "FlacTextNotUtf8", "a.flac", kFlac16, {}, {},
		{ "--tt", "\xff\xfe\xc3\x28", "--ta", "Artista", "--tl", "a\xc0\x80" "b" },
		{ "TPE1 (Lead performer(s)/Soloist(s)): Artista", "TALB (Album/Movie/Show title): a\n" },
		true,
		{ { "TITLE", "\xff\xfe\xc3\x28" }, { "ARTIST", "Artista" }, { "ALBUM", "a\xc0\x80" "b" } } },
	// Ended midway: by a stray byte, after a transliterated character, by
	// a surrogate, by a sequence cut short at the end. A value past
	// U+10FFFF the C library's converter takes for a character of its
	// own, written "?", and goes on.
	TagCase{ "OggTextNotUtf8Midway", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
		{ { SF_STR_TITLE, "ab\xff" "cd" }, { SF_STR_ARTIST, "x€\xc3\x28y" },
			{ SF_STR_ALBUM, "a\xed\xa0\x80" "b" }, { SF_STR_GENRE, "Jazz\xc3" },
			{ SF_STR_COMMENT, "a\xf4\x90\x80\x80" "b" } },
		{},
		{ "--tt", "ab\xff" "cd", "--ta", "x€\xc3\x28y", "--tl", "a\xed\xa0\x80" "b", "--tg", "Jazz\xc3",
			"--tc", "a\xf4\x90\x80\x80" "b" },
		{ "TIT2 (Title/songname/content description): ab\n", "TPE1 (Lead performer(s)/Soloist(s)): x€\n",
			"COMM (Comments): ()[eng]: a?b" },
		false },
	// An INFO value ends at its first NUL, by that format's definition;
	// what writers leave behind it is no text. Nor can the lame program
	// be given a NUL: an argument reaches it cut at its first one, so the
	// title it is given is "ab". FLAC comments come through libsndfile,
	// which ends them there too.
	TagCase{ "WavInfoNul", "a.wav", kWav16, {}, {},
		{ "--tt", "ab", "--ta", "Artista", "--tc", "nota" },
		{ "TIT2 (Title/songname/content description): ab\n",
			"COMM (Comments): ()[eng]: nota\n" },
		true,
		{ { "INAM", std::string("ab\0cd", 5) }, { "IART", "Artista" },
			{ "ICMT", std::string("nota\0\0\0\x01resto", 13) } } },
	TagCase{ "FlacCommentNul", "a.flac", kFlac16, {}, {},
		{ "--tt", "ab", "--ta", "Artista" },
		{ "TIT2 (Title/songname/content description): ab\n" },
		true,
		{ { "TITLE", std::string("ab\0cd", 5) }, { "ARTIST", "Artista" } } },
	// Long values, and the ones after them, are all kept. (id3v2 cannot
	// read frames of that size back.)
	TagCase{ "WavInfoLongValues", "a.wav", kWav16, {}, {},
		{ "--tt", kLongTitle, "--ta", "Artista", "--tl", "Album", "--tc", kLongComment },
		{},
		true,
		{ { "ICMT", kLongComment }, { "INAM", kLongTitle }, { "IART", "Artista" }, { "IPRD", "Album" } } }),
	[](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });


// A title longer than the system passes in one argument (128 KiB) cannot
// be given to the lame program at all; gogo keeps it whole, as the
// library's tag calls take it. The MP3 is the one that program makes for
// the same tags with the title cut to what an argument holds, but for
// the title's frame, which holds all of it.
TEST(TagLength, TitleLongerThanAnArgumentIsKeptWhole)
{
	TempDir dir;
	const std::string piece = "Un titolo è lungo, ";
	const size_t pieces = 200000 / piece.size() + 1;
	const size_t piecesGiven = 100000 / piece.size();
	ASSERT_TRUE(WriteTone(dir / "a.wav", kWav16, 2, 44100, 44100));
	ASSERT_TRUE(AppendWaveInfo(dir / "a.wav",
		{ { "INAM", Repeated(piece, pieces) }, { "IART", "Artista" }, { "ICMT", "Nota" } }));
	ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
	GogoResult result = RunGogo({ "-o", dir / "out", dir / "a.wav" });
	ASSERT_EQ(result.status, 0) << result.err;
	RunTool({ "lame", "--quiet", "--noreplaygain", "-b", "128", "--tt", Repeated(piece, piecesGiven),
		"--ta", "Artista", "--tc", "Nota", dir / "a.wav", dir / "lame.mp3" });

	std::string ours = ReadFile(dir / "out/a.mp3");
	std::string theirs = ReadFile(dir / "lame.mp3");
	std::string ourTag = LeadingTag(ours);
	std::string theirTag = LeadingTag(theirs);
	ASSERT_NE(theirTag, "");
	EXPECT_TRUE(ours.substr(ourTag.size()) == theirs.substr(theirTag.size()))
		<< "the sound or the ID3v1 tags differ";
	EXPECT_EQ(ourTag.substr(0, 6), theirTag.substr(0, 6));

	// Each piece of the title takes the same bytes in UTF-16, after the
	// frame's encoding byte and byte order mark.
	auto want = Frames(theirTag);
	for (auto& [id, contents] : want) {
		if (id != "TIT2")
			continue;
		ASSERT_EQ((contents.size() - 3) % piecesGiven, 0u);
		contents = contents.substr(0, 3)
			+ Repeated(contents.substr(3, (contents.size() - 3) / piecesGiven), pieces);
	}
	auto got = Frames(ourTag);
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_EQ(got[i].first, want[i].first);
		EXPECT_TRUE(got[i].second == want[i].second) << "the " << want[i].first << " frames differ";
	}
}


// Every field and the front cover, from each kind of file that carries
// them, written there by a tool of that kind's own (metaflac, vorbiscomment,
// opusenc; TagLib for the ID3 chunk of a WAV or AIFF), and the MP3's tags
// byte for byte the lame program's given the same on its command line.

// A picture made by ImageMagick, of the size a cover has.
std::string
MakePicture(const std::string& path, const std::string& size = "240x240")
{
	RunTool({ "convert", "-size", size, "xc:gray", "+noise", "Random", "-quality", "90", path });
	return ReadFile(path);
}


std::string
Base64(const std::string& bytes)
{
	static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string text;
	for (size_t i = 0; i < bytes.size(); i += 3) {
		uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
		if (i + 1 < bytes.size())
			group |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
		if (i + 2 < bytes.size())
			group |= static_cast<unsigned char>(bytes[i + 2]);
		text += kDigits[group >> 18 & 63];
		text += kDigits[group >> 12 & 63];
		text += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
		text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
	}
	return text;
}


std::string
BigEndian32(uint32_t value)
{
	std::string bytes;
	for (int shift = 24; shift >= 0; shift -= 8)
		bytes += static_cast<char>(value >> shift & 0xFF);
	return bytes;
}


// A FLAC picture block's body, which Vorbis and Opus comments carry in
// base64 as METADATA_BLOCK_PICTURE.
std::string
PictureBlock(uint32_t type, const std::string& mime, const std::string& data)
{
	std::string description = "Copertina";
	return BigEndian32(type) + BigEndian32(static_cast<uint32_t>(mime.size())) + mime
		+ BigEndian32(static_cast<uint32_t>(description.size())) + description
		+ BigEndian32(240) + BigEndian32(240) + BigEndian32(24) + BigEndian32(0)
		+ BigEndian32(static_cast<uint32_t>(data.size())) + data;
}


// Writes an ID3 tag into a WAV's or AIFF's chunk with TagLib: the fields
// by their names, and the pictures, (type, bytes), as JPEG frames.
template<typename File>
bool
WriteId3Chunk(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
	const std::vector<std::pair<int, std::string>>& pictures)
{
	File file(path.c_str(), false);
	if (!file.isValid())
		return false;
	TagLib::ID3v2::Tag* tag = file.tag();
	TagLib::PropertyMap properties;
	for (const auto& [key, value] : fields)
		properties.insert(key, TagLib::String(value, TagLib::String::UTF8));
	if (!tag->setProperties(properties).isEmpty())
		return false;
	for (const auto& [type, bytes] : pictures) {
		auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
		frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(type));
		frame->setMimeType("image/jpeg");
		frame->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
		tag->addFrame(frame);
	}
	return file.save();
}


const std::vector<std::pair<std::string, std::string>> kEveryField = {
	{ "TITLE", "Tìtolo € ł" }, { "ARTIST", "Artista" }, { "ALBUM", "L'album" },
	{ "ALBUMARTIST", "Artisti vari" }, { "DATE", "2021-05-04" }, { "GENRE", "Jazz" },
	{ "COMMENT", "Registrato dal vivo" }, { "COMPOSER", "Compositrice" },
	{ "REPLAYGAIN_TRACK_GAIN", "-6.50 dB" }, { "REPLAYGAIN_TRACK_PEAK", "0.980000" },
	{ "REPLAYGAIN_ALBUM_GAIN", "-7.00 dB" }, { "REPLAYGAIN_ALBUM_PEAK", "0.990000" },
};

// The same for the lame program: the ReplayGain values in the order of
// their names.
const std::vector<std::string> kEveryFieldForLame = { "--tt", "Tìtolo € ł", "--ta", "Artista",
	"--tl", "L'album", "--ty", "2021", "--tn", "3/12", "--tg", "Jazz", "--tc", "Registrato dal vivo",
	"--tv", "TPE2=Artisti vari", "--tv", "TPOS=1/2", "--tv", "TCOM=Compositrice",
	"--tv", "TXXX=REPLAYGAIN_ALBUM_GAIN=-7.00 dB", "--tv", "TXXX=REPLAYGAIN_ALBUM_PEAK=0.990000",
	"--tv", "TXXX=REPLAYGAIN_TRACK_GAIN=-6.50 dB", "--tv", "TXXX=REPLAYGAIN_TRACK_PEAK=0.980000" };


enum source_kind { FLAC_FILE, OGG_VORBIS_FILE, OPUS_FILE, WAV_ID3, AIFF_ID3 };

struct EveryTagCase {
	const char* name;
	const char* file;
	source_kind kind;
};

void PrintTo(const EveryTagCase& c, std::ostream* out) { *out << c.name; }

class EveryTagTest : public testing::TestWithParam<EveryTagCase> {};


TEST_P(EveryTagTest, EveryTagAndTheCoverAreTheLamePrograms)
{
	const EveryTagCase& c = GetParam();
	TempDir dir;
	std::string input = dir / c.file;
	std::string cover = MakePicture(dir / "cover.jpg");
	ASSERT_GT(cover.size(), 10000u);
	// A back cover first: the front one is the one to carry.
	std::string back = MakePicture(dir / "back.jpg", "64x64");
	const int rate = c.kind == OPUS_FILE ? 48000 : 44100;
	const sf_count_t frames = rate * 3 / 2;

	// Numbers and totals each in a field of their own in comments, as a
	// number and its total in an ID3 tag.
	std::vector<std::pair<std::string, std::string>> comments = kEveryField;
	comments.insert(comments.end(), { { "TRACKNUMBER", "3" }, { "TRACKTOTAL", "12" },
		{ "DISCNUMBER", "1" }, { "DISCTOTAL", "2" } });
	std::string lameInput = input;
	switch (c.kind) {
		case FLAC_FILE: {
			ASSERT_TRUE(WriteTone(input, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, rate, frames));
			std::vector<std::string> metaflac = { "metaflac", "--remove-all-tags" };
			for (const auto& [key, value] : comments)
				metaflac.push_back("--set-tag=" + key + "=" + value);
			metaflac.push_back("--import-picture-from=4||Retro||" + dir / "back.jpg");
			metaflac.push_back("--import-picture-from=3||Copertina||" + dir / "cover.jpg");
			metaflac.push_back(input);
			RunTool(metaflac);
			break;
		}
		case OGG_VORBIS_FILE: {
			ASSERT_TRUE(WriteTone(input, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, rate, frames));
			// From a file: a picture in base64 is longer than an argument
			// can be.
			std::string lines;
			for (const auto& [key, value] : comments)
				lines += key + "=" + value + "\n";
			lines += "METADATA_BLOCK_PICTURE=" + Base64(PictureBlock(4, "image/jpeg", back)) + "\n";
			lines += "METADATA_BLOCK_PICTURE=" + Base64(PictureBlock(3, "image/jpeg", cover)) + "\n";
			WriteFile(dir / "comments.txt", lines);
			RunTool({ "vorbiscomment", "-w", "-R", "-c", dir / "comments.txt", input });
			break;
		}
		case OPUS_FILE: {
			ASSERT_TRUE(WriteTone(dir / "plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate, frames));
			std::vector<std::string> opusenc = { "opusenc", "--quiet" };
			for (const auto& [key, value] : comments)
				opusenc.insert(opusenc.end(), { "--comment", key + "=" + value });
			opusenc.insert(opusenc.end(), { "--picture", "4||Retro||" + dir / "back.jpg",
				"--picture", "3||Copertina||" + dir / "cover.jpg", dir / "plain.wav", input });
			RunTool(opusenc);
			break;
		}
		case WAV_ID3:
		case AIFF_ID3: {
			int format = c.kind == WAV_ID3 ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
			ASSERT_TRUE(WriteTone(input, format, 2, rate, frames));
			std::vector<std::pair<std::string, std::string>> fields = kEveryField;
			fields.insert(fields.end(), { { "TRACKNUMBER", "3/12" }, { "DISCNUMBER", "1/2" } });
			std::vector<std::pair<int, std::string>> pictures = { { 4, back }, { 3, cover } };
			ASSERT_TRUE(c.kind == WAV_ID3 ? WriteId3Chunk<TagLib::RIFF::WAV::File>(input, fields, pictures)
				: WriteId3Chunk<TagLib::RIFF::AIFF::File>(input, fields, pictures));
			break;
		}
	}
	// The lame program reads neither FLAC nor Ogg: the sound goes to it as
	// a 16-bit WAV, the same samples for FLAC.
	if (c.kind == FLAC_FILE || c.kind == OGG_VORBIS_FILE) {
		lameInput = dir / "decoded.wav";
		RunTool({ "sox", input, "-b", "16", lameInput });
	} else if (c.kind == OPUS_FILE) {
		lameInput = dir / "decoded.wav";
		RunTool({ "opusdec", "--quiet", "--rate", "48000", input, lameInput });
	}

	ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
	GogoResult result = RunGogo({ "-o", dir / "out", input });
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");

	std::vector<std::string> lame = { "lame", "--quiet", "--noreplaygain", "-b", "128" };
	lame.insert(lame.end(), kEveryFieldForLame.begin(), kEveryFieldForLame.end());
	lame.insert(lame.end(), { "--ti", dir / "cover.jpg", lameInput, dir / "lame.mp3" });
	RunTool(lame);

	std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
	std::string mp3Path = dir / ("out/" + stem + ".mp3");
	std::string ours = ReadFile(mp3Path);
	std::string theirs = ReadFile(dir / "lame.mp3");
	ASSERT_GT(LeadingTag(theirs).size(), cover.size());
	EXPECT_TRUE(LeadingTag(ours) == LeadingTag(theirs)) << "the ID3v2 tags differ";
	EXPECT_TRUE(TrailingTag(ours) == TrailingTag(theirs)) << "the ID3v1 tags differ";
	// Lossy sound reaches gogo as floats and the lame program as 16-bit
	// samples; lossless sound is the same MP3.
	if (c.kind != OGG_VORBIS_FILE && c.kind != OPUS_FILE) {
		EXPECT_TRUE(ours == theirs) << "the MP3s differ";
	}
	Mp3Facts mp3 = InspectMp3(mp3Path);
	EXPECT_EQ(mp3.problem, "");
	EXPECT_NEAR(double(mp3.decodedFrames), double(frames), mp3.samplesPerFrame);

	// Read back by two other readers.
	std::string listed = RunTool({ "id3v2", "-l", mp3Path }).out;
	for (const std::string& text : std::vector<std::string>{ "TIT2 (Title/songname/content description): Tìtolo € ł",
			"TPE2 (Band/orchestra/accompaniment): Artisti vari", "TPOS (Part of a set): 1/2",
			"TRCK (Track number/Position in set): 3/12", "TCOM (Composer): Compositrice",
			"TXXX (User defined text information): (REPLAYGAIN_TRACK_GAIN): -6.50 dB",
			"TXXX (User defined text information): (REPLAYGAIN_ALBUM_PEAK): 0.990000",
			"APIC (Attached picture): ()[, 0]: image/jpeg, " + std::to_string(cover.size()) + " bytes" })
		EXPECT_NE(listed.find(text), std::string::npos) << text << " is not in:\n" << listed;
	std::string probed = RunTool({ "ffprobe", "-v", "error", "-show_entries",
		"format_tags:stream=codec_type,codec_name", "-of", "default=noprint_wrappers=1", mp3Path }).out;
	for (const char* text : { "TAG:album_artist=Artisti vari", "TAG:disc=1/2", "TAG:composer=Compositrice",
			"TAG:date=2021", "TAG:REPLAYGAIN_ALBUM_GAIN=-7.00 dB", "codec_name=mjpeg" })
		EXPECT_NE(probed.find(text), std::string::npos) << text << " is not in:\n" << probed;
}

INSTANTIATE_TEST_SUITE_P(Sources, EveryTagTest, testing::Values(
	EveryTagCase{ "Flac", "a.flac", FLAC_FILE },
	EveryTagCase{ "OggVorbis", "a.ogg", OGG_VORBIS_FILE },
	EveryTagCase{ "Opus", "a.opus", OPUS_FILE },
	EveryTagCase{ "WavId3Chunk", "a.wav", WAV_ID3 },
	EveryTagCase{ "AiffId3Chunk", "a.aiff", AIFF_ID3 }),
	[](const testing::TestParamInfo<EveryTagCase>& info) { return std::string(info.param.name); });



// Of a file's pictures, the front cover goes into the MP3; without one, a
// picture of no stated kind (what a tool makes of the one picture it is
// given), never a back cover or an artist's photo; and only a kind that
// an ID3 tag written by LAME holds (JPEG, PNG, GIF). A cover alone makes a
// tag too.
TEST(TagCover, TheFrontCoverElseOneOfNoStatedKind)
{
	struct CoverCase {
		const char* name;
		std::vector<std::pair<int, std::string>> pictures;	// (type, file)
		const char* carried;		// the file, or none
		bool titled;
	};
	const CoverCase cases[] = {
		{ "back, then front", { { 4, "a.jpg" }, { 3, "b.png" } }, "b.png", true },
		{ "no stated kind", { { 0, "a.jpg" } }, "a.jpg", true },
		{ "no stated kind, then front", { { 0, "a.jpg" }, { 3, "b.png" } }, "b.png", true },
		{ "back alone", { { 4, "a.jpg" } }, nullptr, true },
		{ "front as a bitmap, then no stated kind", { { 3, "c.bmp" }, { 0, "a.jpg" } }, "a.jpg", true },
		{ "front as a bitmap alone", { { 3, "c.bmp" } }, nullptr, true },
		{ "a cover and no text", { { 3, "b.png" } }, "b.png", false },
	};
	for (const CoverCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		MakePicture(dir / "a.jpg", "100x100");
		MakePicture(dir / "b.png", "60x60");
		MakePicture(dir / "c.bmp", "40x40");
		ASSERT_TRUE(WriteTone(dir / "in.flac", kFlac16, 2, 44100, 44100));
		std::vector<std::string> metaflac = { "metaflac", "--remove-all-tags" };
		if (c.titled)
			metaflac.push_back("--set-tag=TITLE=Titolo");
		for (const auto& [type, file] : c.pictures) {
			std::string mime = file == "c.bmp" ? "image/bmp" : "";
			metaflac.push_back("--import-picture-from=" + std::to_string(type) + "|" + mime
				+ "||40x40x24|" + dir / file);
		}
		metaflac.push_back(dir / "in.flac");
		RunTool(metaflac);
		RunTool({ "sox", dir / "in.flac", "-b", "16", dir / "in.wav" });
		ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
		GogoResult result = RunGogo({ "-o", dir / "out", dir / "in.flac" });
		ASSERT_EQ(result.status, 0) << result.err;

		std::vector<std::string> lame = { "lame", "--quiet", "--noreplaygain" };
		if (c.titled)
			lame.insert(lame.end(), { "--tt", "Titolo" });
		if (c.carried != nullptr)
			lame.insert(lame.end(), { "--ti", dir / c.carried });
		lame.insert(lame.end(), { dir / "in.wav", dir / "lame.mp3" });
		RunTool(lame);
		std::string ours = ReadFile(dir / "out/in.mp3");
		ASSERT_NE(LeadingTag(ours), "");
		EXPECT_TRUE(ours == ReadFile(dir / "lame.mp3")) << "the MP3s differ";
		EXPECT_EQ(ours.find("APIC") != std::string::npos, c.carried != nullptr);
	}
}


// A WAV may carry both an ID3 chunk and an INFO list: the ID3 chunk, which
// says its character set, counts where it has a field, the INFO list
// fills in the others.
TEST(TagSources, AWavsId3ChunkComesBeforeItsInfoList)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", kWav16, 2, 44100, 44100));
	ASSERT_TRUE(WriteId3Chunk<TagLib::RIFF::WAV::File>(dir / "a.wav",
		{ { "TITLE", "Titolo nuovo" }, { "ALBUM", "Album ID3" } }, {}));
	ASSERT_TRUE(AppendWaveInfo(dir / "a.wav", { { "INAM", "Titolo vecchio" }, { "IART", "Artista" },
		{ "ICMT", "Nota" } }));
	ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
	GogoResult result = RunGogo({ "-o", dir / "out", dir / "a.wav" });
	ASSERT_EQ(result.status, 0) << result.err;
	RunTool({ "lame", "--quiet", "--noreplaygain", "--tt", "Titolo nuovo", "--ta", "Artista",
		"--tl", "Album ID3", "--tc", "Nota", dir / "a.wav", dir / "lame.mp3" });
	EXPECT_TRUE(ReadFile(dir / "out/a.mp3") == ReadFile(dir / "lame.mp3")) << "the MP3s differ";
}

}	// namespace
