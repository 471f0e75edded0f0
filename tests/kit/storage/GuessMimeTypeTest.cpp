// BMimeType::GuessMimeType on the desktop's MIME database: by name, by the
// first bytes and by file, on the system's own database for the types the
// program tells sound files by, and on small databases made here for the
// rules that the system's may or may not exercise.

#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>

#include <TempDir.h>

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The answer when nothing fits. It comes with B_OK, so a guess that finds no type is still a
// successful call.
constexpr char kUnknown[] = "application/octet-stream";
constexpr char kFolder[] = "application/x-vnd.Be-directory";

// The first page of an Ogg stream whose first packet starts at byte 28.
std::string
ogg_page(const std::string& packet)
{
	// Four letters and 24 zeros make the 28 bytes before the packet. The header's other fields
	// stay zero, since the tests need only the letters and the packet's place.
	std::string page = "OggS";
	page += std::string(24, '\0');
	return page + packet;
}

std::string
riff_wave()
{
	// The length 20 is given because the literal holds zero bytes; without it the string would end
	// after \x24.
	return std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + std::string(40, '\0');
}

const std::string kWave = riff_wave();
// The literal is split before AIFF because A is a hexadecimal digit and would otherwise be taken
// into the \x2e escape.
const std::string kAiff = std::string("FORM\x00\x00\x00\x2e" "AIFFCOMM", 16) + std::string(30, '\0');
const std::string kFlac = std::string("fLaC\x00\x00\x00\x22", 8) + std::string(34, '\0');
const std::string kVorbis = ogg_page(std::string("\x01vorbis", 7) + std::string(23, '\0'));
const std::string kOpus = ogg_page("OpusHead" + std::string(11, '\x01'));
// Sixteen bytes are the 8 of the signature, the 4 of the chunk's length and the 4 of IHDR. The
// length is \r, which is 13, and 13 zeros follow.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16) + std::string(13, '\0');

// A user whose own database is in a temporary folder, and whose system
// database is the machine's or one made by the test.
class GuessTest : public testing::Test {
protected:
	// Every variable goes through Set, so that TearDown can put it back. The user's folders are
	// temporary, which keeps types installed by a test out of the real user's database.
	void SetUp() override
	{
		fData = fDir / "data";
		mkdir(fData.c_str(), 0755);
		Set("XDG_DATA_HOME", fData);
		Set("XDG_CONFIG_HOME", fDir / "config");
		Set("XDG_DATA_DIRS", "/usr/share");
	}

	void TearDown() override
	{
		// Goes backwards because a variable may have been set twice. HandmadeDatabaseTest saves
		// XDG_DATA_DIRS first with the machine's value, then with "/usr/share"; undone in reverse,
		// the machine's value is written last and stays.
		for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
			if (it->had)
				setenv(it->name.c_str(), it->value.c_str(), 1);
			else
				unsetenv(it->name.c_str());
		}
	}

	void Set(const char* name, const std::string& value)
	{
		const char* old = getenv(name);
		// The old value is copied before setenv, which may invalidate the pointer from getenv. The
		// flag tells a variable that was unset from one that was empty, so that TearDown unsets
		// the former.
		fSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
		setenv(name, value.c_str(), 1);
	}

	// Returns a failure as text, so that one string comparison checks both status and type and a
	// failed test prints the code.
	static std::string ByName(const char* name)
	{
		BMimeType type;
		status_t status = BMimeType::GuessMimeType(name, &type);
		return status == B_OK ? type.Type() : "error " + std::to_string(status);
	}

	static std::string ByData(const std::string& bytes)
	{
		BMimeType type;
		status_t status = BMimeType::GuessMimeType(bytes.data(), int32(bytes.size()), &type);
		return status == B_OK ? type.Type() : "error " + std::to_string(status);
	}

	static std::string ByRef(const std::string& path)
	{
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) != B_OK)
			return "no ref";
		// Starts from a type that no guess gives. It is added to the error text, so a case can
		// check that a failed guess left the caller's type alone.
		BMimeType type("text/x-untouched");
		status_t status = BMimeType::GuessMimeType(&ref, &type);
		if (status != B_OK)
			return "error " + std::to_string(status) + " " + (type.Type() ? type.Type() : "-");
		return type.Type();
	}

	// Returns the path so that a file can be made inside a table of cases; all of a table's files
	// exist before its loop starts.
	std::string File(const std::string& name, const std::string& bytes)
	{
		std::string path = fDir / name;
		write_text(path, bytes);
		return path;
	}

	struct Saved {
		std::string name;
		bool had;
		std::string value;
	};
	TempDir fDir;
	std::string fData;
	std::vector<Saved> fSaved;
};

TEST_F(GuessTest, NamesGoByTheHeaviestLongestPatternInAnyCaseUnlessItSaysTheCase)
{
	// The types are those of the database in /usr/share. "archivio.tar.gz" fits both *.tar.gz and
	// *.gz, and the longer pattern wins. Only the last part of a path counts, and a pattern must
	// reach the end of the name, so "brano.wav.sconosciuta" is no wave.
	const struct {
		const char* name;
		const char* type;
	} cases[] = {
		{"song.wav", "audio/x-wav"},
		{"SONG.WAV", "audio/x-wav"},
		{"Traccia 1.Wav", "audio/x-wav"},
		{"/home/utente/Musica/a.b.c/brano.aiff", "audio/x-aiff"},
		{"BRANO.AIF", "audio/x-aiff"},
		{"brano.flac", "audio/flac"},
		{"brano.opus", "audio/ogg"},		// Ogg and Opus alike: the first listed
		{"archivio.tar.gz", "application/x-compressed-tar"},
		{"archivio.gz", "application/gzip"},
		{"main.C", "text/x-c++src"},
		{"main.c", "text/x-csrc"},
		{"Makefile", "text/x-makefile"},
		{"README", "text/x-readme"},
		{"README.md", "text/markdown"},	// readme* weighs less than *.md
		{"foto.PNG", "image/png"},
		{"senza-estensione", kUnknown},
		{"brano.wav.sconosciuta", kUnknown},
		{"", kUnknown},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByName(c.name), c.type) << c.name;

	BMimeType type("text/plain");
	EXPECT_EQ(BMimeType::GuessMimeType(static_cast<const char*>(nullptr), &type), B_BAD_VALUE);
	EXPECT_EQ(BMimeType::GuessMimeType("a.wav", nullptr), B_BAD_VALUE);
	// The refused calls above must not have touched the type.
	EXPECT_STREQ(type.Type(), "text/plain");
}

TEST_F(GuessTest, BytesGoByTheMagicRulesThenByWhetherTheyAreText)
{
	const struct {
		const char* what;
		// A std::string and not a pointer, because several samples hold zero bytes that would cut
		// them short.
		std::string bytes;
		const char* type;
	} cases[] = {
		{"RIFF/WAVE", kWave, "audio/x-wav"},
		{"FORM/AIFF", kAiff, "audio/x-aiff"},
		{"fLaC", kFlac, "audio/flac"},
		{"Ogg Vorbis", kVorbis, "audio/x-vorbis+ogg"},
		{"Ogg Opus", kOpus, "audio/x-opus+ogg"},
		{"PNG", kPng, "image/png"},
		{"text", "una riga di testo\n\tè tutto\n", "text/plain"},
		{"binary", std::string("\x01\x02\x03\x00\xff", 5), kUnknown},
		{"nothing", "", kUnknown},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByData(c.bytes), c.type) << c.what;

	BMimeType type;
	// A null pointer is accepted with length 0 and means no bytes, which gives the unknown type.
	// With length 4 it is an error, as is a negative length.
	EXPECT_EQ(BMimeType::GuessMimeType(nullptr, 0, &type), B_OK);
	EXPECT_STREQ(type.Type(), kUnknown);
	EXPECT_EQ(BMimeType::GuessMimeType("RIFF", -1, &type), B_BAD_VALUE);
	EXPECT_EQ(BMimeType::GuessMimeType(nullptr, 4, &type), B_BAD_VALUE);
	EXPECT_EQ(BMimeType::GuessMimeType(kWave.data(), int32(kWave.size()), nullptr), B_BAD_VALUE);
}

TEST_F(GuessTest, FilesGoByTheirOwnTypeThenTheirNameThenTheirBytes)
{
	std::string typed = File("dichiarato.wav", kWave);
	{
		// The block ends the node's life before the file is guessed.
		BNode node(typed.c_str());
		ASSERT_EQ(BNodeInfo(&node).SetType("text/plain"), B_OK);
	}
	// Neither the name nor the single byte points to sound, so the answer can only come from the
	// stored audio/wav, which is given back under its main name.
	std::string aliased = File("alias.bin", "x");
	{
		BNode node(aliased.c_str());
		ASSERT_EQ(BNodeInfo(&node).SetType("audio/wav"), B_OK);
	}
	// A folder is told by what it is, so its .wav ending must not count.
	std::string folder = fDir / "Album.wav";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	std::string wave = File("registrazione", kWave);
	ASSERT_EQ(symlink(wave.c_str(), (fDir / "collegamento").c_str()), 0);
	// The link's own name fits *.wav, but its target does not exist. The guess must report that
	// rather than go by the name.
	ASSERT_EQ(symlink((fDir / "manca").c_str(), (fDir / "rotto.wav").c_str()), 0);

	const struct {
		std::string path;
		std::string type;
	} cases[] = {
		{typed, "text/plain"},							// its own type wins
		{aliased, "audio/x-wav"},						// told by an alias
		{File("SONG.WAV", "non un'onda"), "audio/x-wav"},	// the name decides alone
		{File("Brano.flac", kFlac), "audio/flac"},
		{File("Brano.aiff", kAiff), "audio/x-aiff"},
		{wave, "audio/x-wav"},							// no name: the bytes
		{fDir / "collegamento", "audio/x-wav"},			// through the link
		{File("vorbis.ogg", kVorbis), "audio/x-vorbis+ogg"},	// *.ogg fits many
		{File("opus.opus", kOpus), "audio/x-opus+ogg"},
		{File("immagine", kPng), "image/png"},
		{File("nota", "testo semplice\n"), "text/plain"},
		{File("dati", std::string("\x00\x01\x02\x03", 4)), kUnknown},
		{File("vuoto", ""), kUnknown},
		{folder, kFolder},
		{fDir / "rotto.wav", "error " + std::to_string(B_ENTRY_NOT_FOUND) + " text/x-untouched"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByRef(c.path), c.type) << c.path;

	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(wave.c_str(), &ref), B_OK);
	EXPECT_EQ(BMimeType::GuessMimeType(&ref, nullptr), B_BAD_VALUE);
	BMimeType type;
	EXPECT_EQ(BMimeType::GuessMimeType(static_cast<const entry_ref*>(nullptr), &type),
		B_BAD_VALUE);
}

TEST_F(GuessTest, FifosAndDevicesAreAnsweredWithoutWaitingOnThem)
{
	std::string fifo = fDir / "tubo.wav";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	// The FIFO has no writer: opening it to read its bytes would wait for
	// one, and its name would make a wave of it.
	const struct {
		std::string path;
		const char* type;
	} cases[] = {
		{fifo, "inode/fifo"},
		{"/dev/null", "inode/chardevice"},
		{"/dev/zero", "inode/chardevice"},
	};
	for (const auto& c : cases) {
		// A guess that waited on the FIFO would hang the whole run, so each one has a child
		// process with a time limit. The comparison is made in the child, as only its exit code
		// comes back.
		int code = in_child_within(20, [&]() { return ByRef(c.path) == c.type ? 0 : 1; });
		EXPECT_EQ(code, 0) << c.path << " (-1: it waited)";
	}
}

TEST_F(GuessTest, ATypeInstalledMeanwhileIsKnownAtOnceAndGoesWithItsDeletion)
{
	constexpr char kListType[] = "text/x-Pendrel-list";
	// First the state without the type: no pattern fits .prl, and the file's bytes make it plain
	// text. After Install the name decides for both, with no restart or reload asked for by the
	// test.
	EXPECT_EQ(ByName("lista.prl"), kUnknown);
	std::string list = File("musica.prl", "# lista\n");
	EXPECT_EQ(ByRef(list), "text/plain");

	BMimeType type(kListType);
	BMessage extensions;
	extensions.AddString("extensions", "prl");
	ASSERT_EQ(type.SetFileExtensions(&extensions), B_OK);
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_EQ(ByName("lista.prl"), kListType);
	EXPECT_EQ(ByRef(list), kListType);

	ASSERT_EQ(type.Delete(), B_OK);
	EXPECT_EQ(ByName("lista.prl"), kUnknown);
}

TEST_F(GuessTest, ThreadsGuessAtOnceWhileTheDatabaseIsReplaced)
{
	std::atomic<bool> stop{false};
	std::atomic<int32> wrong{0};
	std::vector<std::thread> threads;
	for (int32 t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			while (!stop.load()) {
				// Neither answer depends on the type being installed and deleted meanwhile, so
				// both must hold at every moment. A thread that read a half-replaced database
				// would be counted here.
				if (ByName("brano.flac") != "audio/flac" || ByData(kWave) != "audio/x-wav")
					wrong++;
			}
		});
	}
	BMimeType type("text/x-Pendrel-list");
	BMessage extensions;
	extensions.AddString("extensions", "prl");
	type.SetFileExtensions(&extensions);
	for (int32 round = 0; round < 2; round++) {
		// EXPECT and not ASSERT: returning early would destroy threads that are still joinable,
		// which ends the program.
		EXPECT_EQ(type.Install(), B_OK);
		EXPECT_EQ(type.Delete(), B_OK);
	}
	// Must come before the joins, since the threads loop until they see it.
	stop = true;
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong.load(), 0);
}

// A database made here, in two folders: the user's, which takes
// precedence, and a system one below it.
class HandmadeDatabaseTest : public GuessTest {
protected:
	void SetUp() override
	{
		// Comes first because it sets fData, used below. The XDG_DATA_DIRS it sets is then
		// replaced, so the machine's own database plays no part.
		GuessTest::SetUp();
		fSystem = fDir / "system";
		mkdir(fSystem.c_str(), 0755);
		mkdir((fSystem + "/mime").c_str(), 0755);
		mkdir((fData + "/mime").c_str(), 0755);
		Set("XDG_DATA_DIRS", fSystem);

		// Each line is weight, type and pattern, with cs for a pattern that minds the case. The
		// last two lines are malformed and must be skipped without losing the others.
		write_text(fSystem + "/mime/globs2",
			"# Made by the test\n"
			"50:text/x-ext:*.ext\n"
			"50:text/x-longer:*.long.ext\n"
			"10:text/x-readme:readme*\n"
			"50:text/x-upper:*.UP:cs\n"
			"50:text/x-literal:Literal\n"
			"50:text/x-section:*.[0-9]\n"
			"50:audio/x-one:*.tie\n"
			"50:audio/x-two:*.tie\n"
			"50:text/x-gone:*.gone\n"
			"50:text/x-kept:*.kept\n"
			"not a line\n"
			"50:text/x-nopattern:\n");
		// The user's file overrides the system's in two ways: __NOGLOBS__ drops the patterns that
		// folders below gave text/x-gone, and weight 60 beats the system's 50 for *.kept.
		write_text(fData + "/mime/globs2",
			"50:text/x-gone:__NOGLOBS__\n"
			"60:text/x-mine:*.kept\n");
		write_text(fSystem + "/mime/aliases", "audio/x-alias audio/x-one\n");
		// The subclass comes first, then its parent. The alias line above likewise puts the alias
		// before the real name.
		write_text(fSystem + "/mime/subclasses", "audio/x-two audio/x-parent\n");

		std::string magic = std::string("MIME-Magic\0\n", 12);
		magic += "[90:application/x-high]\n" + Line(0, 0, "PRIO");
		// NEST needs one of its two children at offset 8. OK is enough alone, but SI needs its own
		// child "!" at offset 10 as well.
		magic += "[80:application/x-nested]\n" + Line(0, 0, "NEST") + Line(1, 8, "OK")
			+ Line(1, 8, "SI") + Line(2, 10, "!");
		// Range 8 from offset 4 lets the value start at 4 to 11, so eleven bytes before RNG still
		// match and twelve do not.
		magic += "[70:application/x-range]\n" + Line(0, 4, "RNG", "", 1, 8);
		// The mask keeps the high half of the first byte: 4f becomes 40 and matches, 5f becomes 50
		// and does not.
		magic += "[60:application/x-mask]\n" + Line(0, 0, std::string("\x40\x00", 2),
			"\xf0\xff");
		// Word size 2 means the value is stored high byte first and compared in the host's order.
		// The test's bytes 34 12 therefore expect a little-endian machine.
		magic += "[55:application/x-word]\n" + Line(0, 0, "\x12\x34", "", 2);
		magic += "[50:audio/x-parent]\n" + Line(0, 0, "PARENT");
		// This section and the next have equal priority and the same value, so only their order in
		// the file can decide.
		magic += "[50:application/x-first]\n" + Line(0, 0, "SAME");
		magic += "[50:application/x-second]\n" + Line(0, 0, "SAME");
		magic += "[40:application/x-low]\n" + Line(0, 0, "PRIO");
		magic += "[40:application/x-dropped]\n" + Line(0, 0, "DROP");
		// A line that cannot be read spoils the rest of its section only.
		magic += "[40:application/x-damaged]\n" + Line(0, 0, "BAD") + "?garbage\n";
		magic += "[30:application/x-after]\n" + Line(0, 0, "AFTER");
		write_text(fSystem + "/mime/magic", magic);
		// __NOMAGIC__ in the user's file removes the DROP rule that the system's file gives this
		// type.
		write_text(fData + "/mime/magic", std::string("MIME-Magic\0\n", 12)
			+ "[40:application/x-dropped]\n__NOMAGIC__\n");
	}

	// One line of a magic file, as update-mime-database writes it.
	static std::string Line(int indent, int offset, const std::string& value,
		const std::string& mask = "", int word = 1, int range = 1)
	{
		std::string line = indent > 0 ? std::to_string(indent) : "";
		line += ">" + std::to_string(offset) + "=";
		// The value's length goes first, in two bytes with the high one first, so a value may hold
		// zeros or newlines. "PRIO" is preceded by 00 04.
		line += char(value.size() >> 8);
		line += char(value.size() & 0xff);
		line += value;
		// No length is written for the mask: it must be as long as the value.
		if (!mask.empty())
			line += "&" + mask;
		// Word size and range are written only when they differ from 1. The range rule above thus
		// ends in "RNG+8", with no word size.
		if (word != 1)
			line += "~" + std::to_string(word);
		if (range != 1)
			line += "+" + std::to_string(range);
		return line + "\n";
	}

	std::string fSystem;
};

TEST_F(HandmadeDatabaseTest, GlobsFollowWeightLengthCaseAndPrecedence)
{
	// Of the two *.tie patterns, equal in weight and length, the first listed wins. "LITERAL" fits
	// Literal because that line lacks cs, while "a.up" fails against *.UP, which has it.
	const struct {
		const char* name;
		const char* type;
	} cases[] = {
		{"a.ext", "text/x-ext"},
		{"A.EXT", "text/x-ext"},
		{"a.long.ext", "text/x-longer"},
		{"readme.ext", "text/x-ext"},			// heavier beats longer
		{"readme.txt", "text/x-readme"},
		{"a.UP", "text/x-upper"},
		{"a.up", kUnknown},
		{"LITERAL", "text/x-literal"},
		{"pagina.3", "text/x-section"},
		{"a.tie", "audio/x-one"},
		{"a.gone", kUnknown},					// the user's folder removed it
		{"a.kept", "text/x-mine"},
		{"a.nopattern", kUnknown},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByName(c.name), c.type) << c.name;
}

TEST_F(HandmadeDatabaseTest, MagicFollowsPriorityNestingRangesMasksAndWords)
{
	// The \x01 at the end of failing samples keeps them from passing as text, so they show that no
	// rule matched. "NES" has none and falls back to text/plain.
	const struct {
		const char* what;
		std::string bytes;
		const char* type;
	} cases[] = {
		{"higher priority", "PRIO", "application/x-high"},
		{"nested", "NEST1234OK", "application/x-nested"},
		{"nested, other child", "NEST1234SI!", "application/x-nested"},
		{"nested, grandchild fails", "NEST1234SI?\x01", kUnknown},
		{"nested, no child", "NEST1234NO\x01", kUnknown},
		{"start of range", "xxxxRNG", "application/x-range"},
		{"end of range", "xxxxxxxxxxxRNG", "application/x-range"},
		{"past range", "xxxxxxxxxxxxRNG\x01", kUnknown},
		{"masked", std::string("\x4f\x00", 2), "application/x-mask"},
		{"masked out", std::string("\x5f\x00", 2), kUnknown},
		{"host word", std::string("\x34\x12", 2), "application/x-word"},
		{"first of equals", "SAME", "application/x-first"},
		{"removed by the user", "DROP\x01", kUnknown},
		{"damaged rule", "BAD\x01", kUnknown},
		{"after damage", "AFTER", "application/x-after"},
		{"too short", "NES", "text/plain"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByData(c.bytes), c.type) << c.what;
}

TEST_F(HandmadeDatabaseTest, BytesChooseAmongTheTypesThatANameFits)
{
	std::string aliased = File("alias", "");
	{
		BNode node(aliased.c_str());
		ASSERT_EQ(BNodeInfo(&node).SetType("audio/x-alias"), B_OK);
	}
	// Both audio/x-one and audio/x-two fit *.tie. The bytes PARENT say audio/x-parent, and
	// audio/x-two is its subclass, so it wins although it is listed second. Bytes that favour
	// neither leave the first.
	const struct {
		std::string path;
		const char* type;
	} cases[] = {
		{File("figlio.tie", "PARENT"), "audio/x-two"},	// a subclass of what the bytes say
		{File("altro.tie", "SAME"), "audio/x-one"},		// unrelated bytes: the first
		{File("testo.tie", "testo"), "audio/x-one"},
		{aliased, "audio/x-one"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ByRef(c.path), c.type) << c.path;
}

}	// namespace
