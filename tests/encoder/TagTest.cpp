// The text tags a sound file carries, carried into the MP3: written into
// the sound by tools of their own (libsndfile's sf_set_string, metaflac,
// sox), read back from the MP3 by id3v2, and compared byte for byte with
// what the lame program makes when given the same text on its command
// line.

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}	// namespace
