// What gogo does with input it cannot use: one line on stderr naming the
// file and the cause, a non-zero status, and every file as it was, the
// input included, even when -delete was asked for.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"

namespace {

// Every file below a folder with its content, to show that nothing
// changed, appeared or went away.
std::map<std::string, std::string>
Snapshot(const std::string& folder)
{
	std::map<std::string, std::string> files;
	for (const std::string& name : Listing(folder)) {
		std::string path = folder + "/" + name;
		struct stat st;
		// lstat describes a link itself instead of what it points to. One case below puts a link
		// named "same" to the folder inside that same folder, and following it would send this
		// recursion round in circles.
		if (lstat(path.c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode)) {
			// Entries of a subfolder are keyed by their path from the top folder, so a file x in
			// locked becomes "locked/x" and can't be mistaken for an x beside it.
			for (auto& [inner, content] : Snapshot(path))
				files[name + "/" + inner] = content;
			// The folder gets an entry of its own, with a trailing slash, so that an empty one
			// still shows and can't be confused with a file of the same name.
			files[name + "/"] = "";
		} else if (S_ISLNK(st.st_mode)) {
			files[name] = "-> link";
		} else {
			// The owner's read bit decides, not whether this process could open the file, so a
			// file of mode 0 is recorded the same way whether the tests run as root or not. Its
			// content is then not compared.
			files[name] = (st.st_mode & S_IRUSR) ? ReadFile(path) : "(unreadable)";
		}
	}
	return files;
}


// Returns nothing because ASSERT_TRUE leaves the function with a bare return; callers go on after
// a failure. The sound data takes 4410 frames * 2 channels * 2 bytes = 17640 bytes, a size that
// the HeaderAlone case counts on.
void
MakeTone(const std::string& path)
{
	ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
}


struct FailureCase {
	const char* name;
	// Makes the files in the folder and returns gogo's arguments; the
	// file the message must name is put into *named.
	std::function<std::vector<std::string>(const TempDir&, std::string* named)> setUp;
	// Text looked for anywhere in the message, so a case can give just the part that matters. The
	// status that follows it is 2 for a wrong command line and 1 for a file or folder that can't
	// be used.
	const char* cause;
	int status;
	bool asNobody = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailureTest : public testing::TestWithParam<FailureCase> {};


TEST_P(FailureTest, ReportsOneLineAndChangesNothing)
{
	const FailureCase& c = GetParam();
	if (c.asNobody && !CanDropRights())
		GTEST_SKIP() << "cannot run gogo without root rights here";
	TempDir dir;
	// A process without root rights must reach the files.
	chmod(dir.Path().c_str(), 0777);
	std::string named;
	std::vector<std::string> arguments = c.setUp(dir, &named);
	// Taken after setUp, which makes the files and in some cases runs gogo itself, so only the run
	// under test can make a difference.
	std::map<std::string, std::string> before = Snapshot(dir.Path());

	GogoOptions options;
	options.asNobody = c.asNobody;
	GogoResult result = RunGogo(arguments, options);
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, c.status) << result.err;

	// A case that leaves named empty expects the message to go straight from the program's name to
	// the cause.
	std::string prefix = named.empty() ? "gogo: " : "gogo: " + named + ": ";
	EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
	EXPECT_NE(result.err.find(c.cause), std::string::npos) << result.err;
	// Exactly one newline, together with the check that the text ends in one, means a single
	// complete line.
	EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
	EXPECT_EQ(result.err.back(), '\n');
	EXPECT_EQ(Snapshot(dir.Path()), before);
}


// Puts -delete first, because gogo refuses an option that comes after the input.
std::vector<std::string>
WithDelete(const std::vector<std::string>& arguments)
{
	std::vector<std::string> all = { "-delete" };
	all.insert(all.end(), arguments.begin(), arguments.end());
	return all;
}


FailureCase
BadArguments(const char* name, std::vector<std::string> options, const char* cause,
	bool nameInput = true)
{
	// The lambda runs long after this function has returned, so it holds copies of the options and
	// the flag. The tone is made even when it isn't passed, which gives the snapshot a file to
	// compare.
	return { name,
		[options, nameInput](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			std::vector<std::string> arguments = WithDelete(options);
			if (nameInput) {
				arguments.push_back(dir / "a.wav");
				*named = dir / "a.wav";
			}
			return arguments;
		},
		cause, 2 };
}


FailureCase
BadInput(const char* name, std::function<void(const std::string& path)> make, const char* cause,
	bool asNobody = false)
{
	// The file is called in.wav whatever make puts there, a folder or nothing at all included.
	// Status 1 is fixed here, as the command line itself is valid.
	return { name,
		[make](const TempDir& dir, std::string* named) {
			*named = dir / "in.wav";
			make(*named);
			return WithDelete({ *named });
		},
		cause, 1, asNobody };
}


std::string
ToneBytes()
{
	TempDir scratch;
	MakeTone(scratch / "t.wav");
	return ReadFile(scratch / "t.wav");
}


INSTANTIATE_TEST_SUITE_P(Arguments, FailureTest, testing::Values(
	BadArguments("BitRateNotInTheList", { "-b", "33" }, "bitrate 33 non valido: si sceglie tra 32, 40,"),
	BadArguments("BitRateWithUnit", { "-b", "128k" }, "bitrate 128k non valido"),
	BadArguments("BitRateEmpty", { "-b", "" }, "non valido: si sceglie tra"),
	BadArguments("UnknownMode", { "-m", "x" }, "modalità x non valida"),
	BadArguments("VbrQualityPastNine", { "-v", "10" }, "qualità 10 non valida per -v: si sceglie tra 0"),
	BadArguments("VbrQualityNotADigit", { "-v", "x" }, "qualità x non valida per -v"),
	// Each asks for its own way of spending the bits; either one taken
	// over the other would give a file the user did not ask for.
	BadArguments("VbrAndBitRate", { "-v", "2", "-b", "192" }, "-b e -v non vanno insieme"),
	BadArguments("BitRateAndVbr", { "-b", "192", "-v", "2" }, "-b e -v non vanno insieme"),
	BadArguments("VbrQualityMissingAtTheEnd", { "-v" }, "-v richiede un valore", false),
	BadArguments("UnknownOption", { "-q" }, "opzione sconosciuta -q"),
	BadArguments("EmptyFolder", { "-o", "" }, "-o richiede una cartella"),
	BadArguments("ValueMissingAtTheEnd", { "-b" }, "-b richiede un valore", false),
	BadArguments("NoInput", {}, "nessun file da codificare", false),
	FailureCase{ "OptionAfterTheInput",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			*named = dir / "a.wav";
			return std::vector<std::string>{ *named, "-delete" };
		},
		"dopo il file da codificare", 2 },
	FailureCase{ "TwoInputs",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			MakeTone(dir / "b.wav");
			*named = dir / "a.wav";
			return WithDelete({ *named, dir / "b.wav" });
		},
		"il file è uno solo", 2 }),
	[](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });


INSTANTIATE_TEST_SUITE_P(Inputs, FailureTest, testing::Values(
	BadInput("EmptyFile", [](const std::string& path) { WriteFile(path, ""); }, "non è un file audio"),
	BadInput("TruncatedHeader",
		[](const std::string& path) { WriteFile(path, ToneBytes().substr(0, 30)); },
		"file audio"),
	// A copy that broke off before any of the sound: there is nothing to
	// encode, and an MP3 of nothing would pass for the sound.
	BadInput("HeaderAlone",
		[](const std::string& path) {
			std::string tone = ToneBytes();
			WriteFile(path, tone.substr(0, tone.size() - 4410 * 4));
		},
		"finisce prima di quanto dice la sua intestazione e non contiene nulla"),
	BadInput("RandomBytes",
		[](const std::string& path) {
			std::string noise;
			unsigned seed = 12345;
			for (int i = 0; i < 20000; i++) {
				seed = seed * 1103515245 + 12345;
				noise += static_cast<char>(seed >> 16);
			}
			WriteFile(path, noise);
		},
		"non è un file audio"),
	BadInput("MissingFile", [](const std::string&) {}, "file inesistente"),
	BadInput("Folder", [](const std::string& path) { mkdir(path.c_str(), 0755); }, "è una cartella"),
	// More than two channels are mixed down to stereo by their positions,
	// which past 7.1 no usual order gives where the file does not.
	BadInput("NineChannelsOfNoKnownPositions",
		[](const std::string& path) {
			ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 9, 44100, 4410));
		},
		"9 canali, senza l'indicazione di quale sia quale: non si sanno mixare in stereo"),
	BadInput("SampleRateTooLow",
		[](const std::string& path) {
			ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 500, 500));
		},
		"frequenza di campionamento di 500 Hz troppo bassa"),
	BadInput("Unreadable",
		[](const std::string& path) {
			MakeTone(path);
			chmod(path.c_str(), 0);
		},
		"permesso negato", true)),
	[](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });


INSTANTIATE_TEST_SUITE_P(Outputs, FailureTest, testing::Values(
	FailureCase{ "FolderMissing",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			*named = dir / "nowhere";
			return WithDelete({ "-o", *named, dir / "a.wav" });
		},
		"la cartella di destinazione non esiste", 1 },
	FailureCase{ "FolderIsAFile",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			WriteFile(dir / "file", "x");
			*named = dir / "file";
			return WithDelete({ "-o", *named, dir / "a.wav" });
		},
		"la destinazione non è una cartella", 1 },
	FailureCase{ "FolderNotWritable",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			// Without its write bits the folder refuses new files, though not from root, hence the
			// run as another user. The message must name the MP3 that couldn't be made, not the
			// folder.
			mkdir((dir / "locked").c_str(), 0555);
			*named = dir / "locked/a.mp3";
			return WithDelete({ "-o", dir / "locked", dir / "a.wav" });
		},
		"permesso negato", 1, true },
	FailureCase{ "OutputNameIsAFolder",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			mkdir((dir / "a.mp3").c_str(), 0755);
			*named = dir / "a.mp3";
			return WithDelete({ dir / "a.wav" });
		},
		"è una cartella", 1 },
	// The output must never replace the input, however the two names
	// come to mean the same file.
	FailureCase{ "OutputIsTheInputItself",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			// A first run without -delete gives a real MP3 as input, whose own output name is
			// again a.mp3. EXPECT is used because ASSERT can't return from a lambda that yields a
			// value.
			EXPECT_EQ(RunGogo({ dir / "a.wav" }).status, 0);
			unlink((dir / "a.wav").c_str());
			*named = dir / "a.mp3";
			return WithDelete({ *named });
		},
		"sovrascriverebbe il file da codificare", 1 },
	FailureCase{ "OutputIsTheInputThroughALinkedFolder",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			EXPECT_EQ(RunGogo({ dir / "a.wav" }).status, 0);
			unlink((dir / "a.wav").c_str());
			// The link leads back to its own folder, so same/a.mp3 and a.mp3 are one file under
			// two paths that differ as text.
			EXPECT_EQ(symlink(dir.Path().c_str(), (dir / "same").c_str()), 0);
			*named = dir / "same/a.mp3";
			return WithDelete({ "-o", dir / "same", dir / "a.mp3" });
		},
		"sovrascriverebbe il file da codificare", 1 },
	FailureCase{ "OutputIsAHardLinkOfTheInput",
		[](const TempDir& dir, std::string* named) {
			MakeTone(dir / "a.wav");
			// Both names are real entries for one inode, with no link to resolve, so comparing
			// even fully resolved paths would not reveal it.
			EXPECT_EQ(link((dir / "a.wav").c_str(), (dir / "a.mp3").c_str()), 0);
			*named = dir / "a.mp3";
			return WithDelete({ dir / "a.wav" });
		},
		"sovrascriverebbe il file da codificare", 1 }),
	[](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });


// File names and arguments may hold control characters; the message stays
// one line, with them written out, and sends the terminal nothing it would
// act on.
TEST(FailureMessage, ShowsControlCharactersEscaped)
{
	struct NameCase {
		const char* name;
		const char* shown;
	};
	// The third name is split into two literals because a hex escape takes in every hex digit that
	// follows, and the 2 would join \x9b. Its bytes c2 9b are the UTF-8 form of a control
	// character that starts terminal sequences. The last name shows that accented letters and an
	// existing backslash stay as they are.
	const NameCase names[] = {
		{ "two\nlines.wav", "two\\nlines.wav" },
		{ "red\x1b[31m\ttab\r.wav", "red\\x1b[31m\\ttab\\r.wav" },
		{ "csi\xc2\x9b" "2J del\x7f.wav", "csi\\xc2\\x9b2J del\\x7f.wav" },
		{ "plain àè \\n.wav", "plain àè \\n.wav" },
	};
	for (const NameCase& c : names) {
		SCOPED_TRACE(c.shown);
		TempDir dir;
		WriteFile(dir / c.name, "not a sound");
		GogoResult result = RunGogo({ "-delete", dir / c.name });
		EXPECT_EQ(result.status, 1);
		EXPECT_EQ(result.err, "gogo: " + dir / c.shown + ": non è un file audio\n");
		EXPECT_EQ(ReadFile(dir / c.name), "not a sound");
	}
	// No a.wav is made for this run: the bad bit rate must be reported, with status 2, before a
	// missing input is.
	GogoResult result = RunGogo({ "-b", "12\n8", "a.wav" });
	EXPECT_EQ(result.status, 2);
	EXPECT_EQ(result.err.rfind("gogo: a.wav: bitrate 12\\n8 non valido", 0), 0u) << result.err;
	EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}


// A write that fails half-way (here: past a file size limit) removes the
// partial output, keeps an older file of the output's name and the input.
TEST(FailureWhileWriting, LeavesTheOldOutputAndTheInputAsTheyWere)
{
	TempDir dir;
	// Ten seconds at the default 128 kbit/s come to about 160000 bytes of MP3, well past the limit
	// of 65536 set below, so the write fails with part of the output already made.
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 10));
	WriteFile(dir / "a.mp3", "an older a.mp3");
	std::map<std::string, std::string> before = Snapshot(dir.Path());

	GogoOptions options;
	options.fileSizeLimit = 64 * 1024;
	GogoResult result = RunGogo({ "-delete", dir / "a.wav" }, options);
	// Going past the limit raises SIGXFSZ, which ends a process by default; a normal exit shows
	// that gogo got the failed write as an error instead.
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.err, "gogo: " + dir / "a.mp3" + ": file troppo grande\n");
	// The snapshot covers every name in the folder, so a partial file left under some other name
	// would show too.
	EXPECT_EQ(Snapshot(dir.Path()), before);
}

}	// namespace
