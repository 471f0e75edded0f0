// gogo and the user's files: an output appears under its final name only
// when complete, an older file of that name survives anything short of
// that, and -delete removes the input only after a complete output.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"

namespace {

bool
Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}


// The hidden temporary files of an output called name.
std::vector<std::string>
TemporaryFiles(const std::string& folder, const std::string& name)
{
	std::vector<std::string> found;
	for (const std::string& entry : Listing(folder)) {
		if (entry.rfind("." + name + ".", 0) == 0)
			found.push_back(entry);
	}
	return found;
}


// True when the hidden file is locked by its owner: a gogo makes its
// hidden name first and locks it a moment after.
bool
LockedByItsOwner(const std::string& path)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
	close(fd);
	return locked;
}


// True once the process holds open a file in folder other than input:
// the output it is writing, whether that file has a name yet or not.
bool
WritesInto(pid_t pid, const std::string& folder, const std::string& input)
{
	std::string fds = "/proc/" + std::to_string(pid) + "/fd";
	for (const std::string& entry : Listing(fds)) {
		char target[PATH_MAX];
		ssize_t length = readlink((fds + "/" + entry).c_str(), target, sizeof(target) - 1);
		if (length <= 0)
			continue;
		std::string path(target, static_cast<size_t>(length));
		if (path.rfind(folder + "/", 0) == 0 && path != input)
			return true;
	}
	return false;
}


// Whether the folder's file system makes files without a name; where it
// does not, gogo names its temporary file at once, and SIGKILL leaves it.
bool
MakesUnnamedFiles(const std::string& folder)
{
	int fd = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	close(fd);
	return true;
}


struct StopCase {
	const char* name;
	int signal;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopTest : public testing::TestWithParam<StopCase> {};


TEST_P(StopTest, StoppedEncoderLeavesNothingUnderTheFinalName)
{
	const StopCase& c = GetParam();
	TempDir dir;
	// Long enough that the encoder is surely still at work when it is
	// caught; it is frozen the moment its temporary file shows.
	ASSERT_TRUE(WriteTone(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 60));
	std::string input = ReadFile(dir / "song.wav");
	WriteFile(dir / "song.mp3", "the older song.mp3");

	GogoProcess gogo;
	ASSERT_TRUE(gogo.Start({ "-delete", dir / "song.wav" }));
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!WritesInto(gogo.Pid(), dir.Path(), dir / "song.wav")) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gogo never opened its output";
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	ASSERT_EQ(kill(gogo.Pid(), SIGSTOP), 0);
	ASSERT_EQ(ReadFile(dir / "song.mp3"), "the older song.mp3")
		<< "gogo finished before it could be stopped; the test needs a longer input";

	ASSERT_EQ(kill(gogo.Pid(), c.signal), 0);
	kill(gogo.Pid(), SIGCONT);
	GogoResult result = gogo.Wait();
	EXPECT_FALSE(result.exited);
	EXPECT_EQ(result.signal, c.signal);

	EXPECT_EQ(ReadFile(dir / "song.mp3"), "the older song.mp3");
	EXPECT_EQ(ReadFile(dir / "song.wav"), input);
	bool leftBehind = c.signal == SIGKILL && !MakesUnnamedFiles(dir.Path());
	EXPECT_EQ(TemporaryFiles(dir.Path(), "song.mp3").size(), leftBehind ? 1u : 0u);
	EXPECT_EQ(Listing(dir.Path()).size(), leftBehind ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, testing::Values(
	StopCase{ "Kill", SIGKILL },
	StopCase{ "Terminate", SIGTERM },
	StopCase{ "Interrupt", SIGINT },
	StopCase{ "HangUp", SIGHUP }),
	[](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });


// The program skips a file or stops a run by killing gogo with SIGKILL,
// at whatever moment the user asks. Whatever a kill leaves, the next
// encode into the folder clears; and the final name holds, at every
// moment, either what it held before (an older MP3, or nothing) or the
// whole new MP3. Both roads are taken: the file without a name, and the
// hidden name from the start, as on a file system that has no unnamed
// files.
struct KillCase {
	const char* name;
	bool withoutUnnamedFiles;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KillTest : public testing::TestWithParam<KillCase> {};


TEST_P(KillTest, KillsAtRandomMomentsLeaveNothingOnceTheNextEncodeRan)
{
	const KillCase& c = GetParam();
	if (c.withoutUnnamedFiles && !CanFilterSystemCalls())
		GTEST_SKIP() << "cannot take unnamed files away from gogo here";
	GogoOptions options;
	options.withoutUnnamedFiles = c.withoutUnnamedFiles;
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 / 4));

	// The MP3 that a whole run makes, and how long the run takes: the
	// kills land anywhere from gogo's start to a little past that.
	TempDir whole;
	auto start = std::chrono::steady_clock::now();
	GogoResult first = RunGogo({ "-o", whole.Path(), dir / "song.wav" }, options);
	auto took = std::chrono::steady_clock::now() - start;
	ASSERT_EQ(first.status, 0) << first.err;
	const std::string mp3 = ReadFile(whole / "song.mp3");
	const std::string older = "the older song.mp3";

	std::random_device seeds;
	const unsigned seed = seeds();
	SCOPED_TRACE(testing::Message() << "seed " << seed);
	std::mt19937 random(seed);
	std::uniform_int_distribution<long long> moment(0,
		std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 11 / 10);
	for (int kill = 0; kill < 150; kill++) {
		// Half of the runs replace an older file, half make a new one.
		bool replacing = kill % 2 == 0;
		if (replacing)
			WriteFile(dir / "song.mp3", older);
		else
			unlink((dir / "song.mp3").c_str());
		GogoProcess gogo;
		ASSERT_TRUE(gogo.Start({ dir / "song.wav" }, options));
		std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
		::kill(gogo.Pid(), SIGKILL);
		gogo.Wait();
		if (!Exists(dir / "song.mp3")) {
			ASSERT_FALSE(replacing) << "kill " << kill << " lost the older file";
		} else {
			std::string now = ReadFile(dir / "song.mp3");
			ASSERT_TRUE(now == mp3 || (replacing && now == older))
				<< "kill " << kill << " left " << now.size() << " bytes under the final name";
		}
	}

	GogoResult last = RunGogo({ dir / "song.wav" }, options);
	ASSERT_EQ(last.status, 0) << last.err;
	EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{ "song.mp3", "song.wav" }));
	EXPECT_TRUE(ReadFile(dir / "song.mp3") == mp3);
}

INSTANTIATE_TEST_SUITE_P(Roads, KillTest, testing::Values(
	KillCase{ "UnnamedFile", false },
	KillCase{ "HiddenNameFromTheStart", true }),
	[](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });


// The worst moment for a kill, which random ones seldom meet: gogo is
// about to rename its output over the final name. Ended there, it leaves
// its hidden file, which the next encode removes. With no file of the
// final name to replace, gogo never renames: its output takes the final
// name straight away, and has no other at any moment.
TEST(KillAtTheLastMoment, LeavesNothingOnceTheNextEncodeRan)
{
	if (!CanFilterSystemCalls())
		GTEST_SKIP() << "cannot end gogo at its rename here";
	struct LastMomentCase {
		const char* name;
		bool withoutUnnamedFiles;
		bool replacing;
		bool ended;			// whether gogo reaches a rename
	};
	const LastMomentCase cases[] = {
		{ "unnamed file over an older one", false, true, true },
		{ "unnamed file, nothing to replace", false, false, false },
		{ "hidden name over an older one", true, true, true },
		{ "hidden name, nothing to replace", true, false, true },
	};
	for (const LastMomentCase& c : cases) {
		SCOPED_TRACE(c.name);
		TempDir dir;
		ASSERT_TRUE(WriteTone(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
		if (c.replacing)
			WriteFile(dir / "song.mp3", "the older song.mp3");
		GogoOptions options;
		options.withoutUnnamedFiles = c.withoutUnnamedFiles;
		options.dieAtRename = true;
		GogoResult killed = RunGogo({ dir / "song.wav" }, options);
		if (c.ended) {
			EXPECT_FALSE(killed.exited) << killed.err;
			EXPECT_EQ(TemporaryFiles(dir.Path(), "song.mp3").size(), 1u);
			if (c.replacing)
				EXPECT_EQ(ReadFile(dir / "song.mp3"), "the older song.mp3");
			else
				EXPECT_FALSE(Exists(dir / "song.mp3"));
		} else {
			EXPECT_EQ(killed.status, 0) << killed.err;
			EXPECT_EQ(InspectMp3(dir / "song.mp3").problem, "");
		}

		options.dieAtRename = false;
		GogoResult next = RunGogo({ dir / "song.wav" }, options);
		EXPECT_EQ(next.status, 0) << next.err;
		EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{ "song.mp3", "song.wav" }));
		EXPECT_EQ(InspectMp3(dir / "song.mp3").problem, "");
	}
}


// Two runs of the program may encode into one folder at once, and other
// programs keep hidden temporary files of their own there (rsync names
// its ".NAME.XXXXXX"): an encode clears the leftovers of gogos that are
// gone and nothing else, not even the hidden file of a gogo that is
// alive but stopped, nor its own input, whatever that is called.
TEST(KillAtTheLastMoment, NextEncodeRemovesOnlyTheLeftoversOfGogosThatAreGone)
{
	if (!CanFilterSystemCalls())
		GTEST_SKIP() << "cannot end gogo at its rename here";
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "gone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
	WriteFile(dir / "gone.mp3", "the older gone.mp3");
	GogoOptions dying;
	dying.dieAtRename = true;
	RunGogo({ dir / "gone.wav" }, dying);
	ASSERT_EQ(TemporaryFiles(dir.Path(), "gone.mp3").size(), 1u);
	WriteFile(dir / ".song.mp3.Ab12Cd", "rsync's");

	// A gogo that named its output at once, caught at work.
	ASSERT_TRUE(WriteTone(dir / "alive.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 60));
	GogoOptions named;
	named.withoutUnnamedFiles = true;
	GogoProcess alive;
	ASSERT_TRUE(alive.Start({ dir / "alive.wav" }, named));
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	// Caught once its hidden output is made and locked, as it stays.
	auto lockedOutput = [&] {
		for (const std::string& made : TemporaryFiles(dir.Path(), "alive.mp3")) {
			if (LockedByItsOwner(dir / made))
				return true;
		}
		return false;
	};
	while (!lockedOutput()) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gogo never made its output";
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	ASSERT_EQ(kill(alive.Pid(), SIGSTOP), 0);

	const std::string input = ".take.mp3.gogo-Ab12Cd";
	ASSERT_TRUE(WriteTone(dir / input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 800));
	GogoResult result = RunGogo({ dir / input });
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_TRUE(Exists(dir / input));
	EXPECT_EQ(TemporaryFiles(dir.Path(), "gone.mp3").size(), 0u);
	EXPECT_EQ(ReadFile(dir / "gone.mp3"), "the older gone.mp3");
	EXPECT_EQ(ReadFile(dir / ".song.mp3.Ab12Cd"), "rsync's");
	EXPECT_EQ(TemporaryFiles(dir.Path(), "alive.mp3").size(), 1u);

	kill(alive.Pid(), SIGCONT);
	GogoResult finished = alive.Wait();
	EXPECT_EQ(finished.status, 0) << finished.err;
	EXPECT_EQ(InspectMp3(dir / "alive.mp3").problem, "");
	EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{ ".song.mp3.Ab12Cd", input,
		".take.mp3.mp3", "alive.mp3", "alive.wav", "gone.mp3", "gone.wav" }));
}


// The whole road the program takes with -o and -delete: a folder whose
// name has blanks and both kinds of quotes, passed as one argument.
TEST(DeleteAfterEncoding, RemovesTheInputOnceTheOutputIsInPlace)
{
	TempDir dir;
	std::string folder = dir / "my \"best\" 'mp3s'";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	std::string input = dir / "a song.wav";
	ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100));

	GogoResult result = RunGogo({ "-o", folder, "-b", "192", "-delete", input });
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_FALSE(Exists(input));
	EXPECT_EQ(Listing(folder), std::vector<std::string>{ "a song.mp3" });
	Mp3Facts mp3 = InspectMp3(folder + "/a song.mp3");
	EXPECT_EQ(mp3.problem, "");
	EXPECT_EQ(mp3.kbps, 192);
	EXPECT_NEAR(double(mp3.decodedFrames), 44100.0, mp3.samplesPerFrame);
}


// An input edited while it is encoded is not the sound the MP3 holds, and
// stays: even an edit of the same size that sets the modification time
// back as it was.
TEST(DeleteAfterEncoding, InputEditedInPlaceWithItsTimeSetBackIsKept)
{
	TempDir dir;
	std::string input = dir / "song.wav";
	ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 60));
	struct stat before;
	ASSERT_EQ(stat(input.c_str(), &before), 0);

	GogoProcess gogo;
	ASSERT_TRUE(gogo.Start({ "-delete", input }));
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (!WritesInto(gogo.Pid(), dir.Path(), input)) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gogo never opened its output";
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	ASSERT_EQ(kill(gogo.Pid(), SIGSTOP), 0);
	ASSERT_FALSE(Exists(dir / "song.mp3"))
		<< "gogo finished before it could be stopped; the test needs a longer input";

	// The clock that file times are taken from moves in steps of a few
	// milliseconds; past one, the edit surely gets a change time of its own.
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	int fd = open(input.c_str(), O_WRONLY);
	ASSERT_GE(fd, 0);
	const char edit[] = "an edit of the sound";
	ASSERT_EQ(pwrite(fd, edit, sizeof(edit), before.st_size / 2), ssize_t(sizeof(edit)));
	close(fd);
	const struct timespec times[2] = { before.st_atim, before.st_mtim };
	ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
	std::string edited = ReadFile(input);
	struct stat after;
	ASSERT_EQ(stat(input.c_str(), &after), 0);
	ASSERT_EQ(after.st_size, before.st_size);
	ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

	kill(gogo.Pid(), SIGCONT);
	GogoResult result = gogo.Wait();
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(result.err,
		"gogo: " + input + ": codificato, ma non rimosso: è cambiato durante la codifica\n");
	EXPECT_TRUE(ReadFile(input) == edited) << "the edited input is gone or changed";
	EXPECT_EQ(InspectMp3(dir / "song.mp3").problem, "");
}


// gogo only writes into the output folder and only removes from the
// input's: a folder that may be written to but not read (a drop box,
// mode 0333) does for both.
TEST(DeleteAfterEncoding, WorksInFoldersThatMayBeWrittenButNotRead)
{
	if (!CanDropRights())
		GTEST_SKIP() << "cannot run gogo without root rights here";
	TempDir bin;
	chmod(bin.Path().c_str(), 0755);
	GogoOptions options;
	options.asNobody = true;
	options.program = CopyGogoInto(bin.Path());
	for (bool besideTheInput : { true, false }) {
		SCOPED_TRACE(besideTheInput ? "output beside the input" : "output with -o");
		TempDir dir;
		chmod(dir.Path().c_str(), 0777);
		std::string drop = dir / "drop";
		std::string input = (besideTheInput ? drop : dir.Path()) + "/a.wav";
		ASSERT_EQ(mkdir(drop.c_str(), 0755), 0);
		ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
		ASSERT_EQ(chmod(drop.c_str(), 0333), 0);
		// With -o, the input's folder may not be read either.
		if (!besideTheInput) {
			ASSERT_EQ(chmod(dir.Path().c_str(), 0733), 0);
		}

		std::vector<std::string> arguments = { "-delete", input };
		if (!besideTheInput)
			arguments.insert(arguments.begin(), { "-o", drop });
		GogoResult result = RunGogo(arguments, options);
		ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		EXPECT_FALSE(Exists(input));
		EXPECT_EQ(InspectMp3(drop + "/a.mp3").problem, "");
	}
}


TEST(DeleteAfterEncoding, WithoutTheOptionTheInputStays)
{
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 22050));
	std::string before = ReadFile(dir / "a.wav");
	ASSERT_EQ(RunGogo({ dir / "a.wav" }).status, 0);
	EXPECT_EQ(ReadFile(dir / "a.wav"), before);
}


// An older output is replaced the way a careful editor saves: the new
// file keeps the old one's permissions, whatever the umask (a private MP3
// stays private), and its owner and group; a new output is made like any
// new file.
TEST(ReplaceOutput, KeepsTheReplacedFilesPermissionsOwnerAndGroup)
{
	const bool asRoot = getuid() == 0;
	for (mode_t mask : { mode_t(022), mode_t(027), mode_t(077) }) {
		for (mode_t old : { mode_t(0), mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0444) }) {
			SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask << ", older file "
				<< (old == 0 ? "none" : std::to_string(old & 0777)));
			TempDir dir;
			ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
			// Some owner and group other than this process's own.
			const uid_t owner = asRoot ? 65534 : getuid();
			const gid_t group = asRoot ? 12345 : getgid();
			if (old != 0) {
				WriteFile(dir / "a.mp3", "old");
				ASSERT_EQ(chown((dir / "a.mp3").c_str(), owner, group), 0);
				ASSERT_EQ(chmod((dir / "a.mp3").c_str(), old), 0);
			}
			GogoOptions options;
			options.umask = mask;
			GogoResult result = RunGogo({ dir / "a.wav" }, options);
			ASSERT_EQ(result.status, 0) << result.err;
			EXPECT_EQ(InspectMp3(dir / "a.mp3").problem, "");
			struct stat st;
			ASSERT_EQ(stat((dir / "a.mp3").c_str(), &st), 0);
			EXPECT_EQ(st.st_mode & 07777, old != 0 ? old : 0666 & ~mask);
			EXPECT_EQ(st.st_uid, old != 0 ? owner : getuid());
			EXPECT_EQ(st.st_gid, old != 0 ? group : getgid());
		}
	}
}


// Where the output has its hidden name from the start, anyone the folder
// lets in could open it while it is written: one that is to replace a
// private MP3 is private until it takes the old one's place.
TEST(ReplaceOutput, AHiddenReplacementOfAPrivateFileIsPrivateWhileItIsWritten)
{
	if (!CanFilterSystemCalls())
		GTEST_SKIP() << "cannot take unnamed files away from gogo here";
	TempDir dir;
	ASSERT_TRUE(WriteTone(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100 * 60));
	WriteFile(dir / "song.mp3", "the older song.mp3");
	ASSERT_EQ(chmod((dir / "song.mp3").c_str(), 0600), 0);
	GogoOptions named;
	named.withoutUnnamedFiles = true;
	GogoProcess gogo;
	ASSERT_TRUE(gogo.Start({ dir / "song.wav" }, named));
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	std::string hidden;
	while (hidden.empty()) {
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gogo never made its output";
		for (const std::string& made : TemporaryFiles(dir.Path(), "song.mp3")) {
			if (LockedByItsOwner(dir / made))
				hidden = made;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	struct stat st;
	ASSERT_EQ(stat((dir / hidden).c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
	ASSERT_EQ(ReadFile(dir / "song.mp3"), "the older song.mp3")
		<< "gogo finished before it could be looked at; the test needs a longer input";
	kill(gogo.Pid(), SIGKILL);
	gogo.Wait();
}


// A user who may not give the new file the old one's group keeps what
// the others may do and takes from the group what the others may not:
// the group the file now has must not gain by the replacement.
TEST(ReplaceOutput, GroupThatCannotBeKeptGetsNoMoreThanEveryone)
{
	if (getuid() != 0 || !CanDropRights())
		GTEST_SKIP() << "needs root, to give the older file a group its user is not in";
	TempDir bin;
	chmod(bin.Path().c_str(), 0755);
	TempDir dir;
	chmod(dir.Path().c_str(), 0777);
	ASSERT_TRUE(WriteTone(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
	struct Case {
		mode_t old;
		mode_t want;
	};
	GogoOptions options;
	options.asNobody = true;
	options.program = CopyGogoInto(bin.Path());
	for (Case c : { Case{ 0660, 0600 }, Case{ 0674, 0644 }, Case{ 0750, 0700 } }) {
		SCOPED_TRACE(testing::Message() << std::oct << c.old);
		WriteFile(dir / "a.mp3", "old");
		ASSERT_EQ(chown((dir / "a.mp3").c_str(), 65534, 12345), 0);
		ASSERT_EQ(chmod((dir / "a.mp3").c_str(), c.old), 0);
		GogoResult result = RunGogo({ dir / "a.wav" }, options);
		ASSERT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(InspectMp3(dir / "a.mp3").problem, "");
		struct stat st;
		ASSERT_EQ(stat((dir / "a.mp3").c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, c.want);
		EXPECT_EQ(st.st_uid, 65534u);
		EXPECT_NE(st.st_gid, 12345u);
	}
}

}	// namespace
