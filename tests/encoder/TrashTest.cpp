// -delete and the user's trash: the input goes where the desktop's file
// managers look for it and put it back from (the home trash, or the trash
// at the top of its own disk), with the record of where it was and when it
// went; it is deleted for good only where no trash takes it, and then the
// user is told; a failed encoding leaves the input where it was and the
// trash as it was.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "GogoProcess.h"
#include "SoundFiles.h"
#include "TempDir.h"

namespace {

const uid_t kNobody = 65534;

// A blank and a letter beyond ASCII, which the record must escape.
const std::string kName = "un brano è.wav";
const std::string kMp3Name = "un brano è.mp3";
const std::string kEscapedName = "un%20brano%20%C3%A8.wav";

// gogo's zone, half an hour off from whole hours, so that a date written
// in UTC or in the test's own zone shows.
const char kZone[] = "TZ=IST-5:30";
const time_t kZoneOffset = 5 * 3600 + 30 * 60;	// seconds east of UTC


bool
Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}


// The time as the record gives it, in gogo's zone.
std::string
ZoneTime(time_t when)
{
	when += kZoneOffset;
	struct tm parts;
	gmtime_r(&when, &parts);
	char text[32];
	strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
	return text;
}


// Every file below the folders (not the folders), by full path.
std::vector<std::string>
FilesBelow(const std::vector<std::string>& folders)
{
	std::vector<std::string> files;
	for (const std::string& folder : folders) {
		for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
			if (!entry.is_directory())
				files.push_back(entry.path().string());
		}
	}
	return files;
}


// The record of a trashed file, key by key, and whether its first line
// is the group's header.
struct TrashInfo {
	bool header = false;
	std::string path;
	std::string date;
};

TrashInfo
ReadTrashInfo(const std::string& file)
{
	TrashInfo info;
	std::ifstream in(file);
	std::string line;
	if (std::getline(in, line))
		info.header = line == "[Trash Info]";
	while (std::getline(in, line)) {
		if (line.rfind("Path=", 0) == 0)
			info.path = line.substr(5);
		else if (line.rfind("DeletionDate=", 0) == 0)
			info.date = line.substr(13);
	}
	return info;
}


// A disk of the input's own: a file system mounted on a folder, in a mount
// namespace of the test's, which ends with the test's process; unmounted
// at the end too, for a run of every test in one process.
class PrivateDisk {
public:
	PrivateDisk(const std::string& folder, const char* type)
		:
		fFolder(folder)
	{
		if (unshare(CLONE_NEWNS) != 0
			|| mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
			|| mount(type, folder.c_str(), type, 0, "mode=0755") != 0) {
			fError = strerror(errno);
			return;
		}
		fMounted = true;
	}

	~PrivateDisk()
	{
		if (fMounted)
			umount2(fFolder.c_str(), MNT_DETACH);
	}

	bool Mounted() const { return fMounted; }
	const std::string& Error() const { return fError; }

private:
	std::string fFolder;
	bool fMounted = false;
	std::string fError;
};


enum prepare {
	AS_IT_IS,
	HOME_TRASH_READ_ONLY,	// the home trash there, but its user may not write it
	SHARED_TRASH			// a .Trash at the disk's top, open to all and sticky
};

struct TrashCase {
	const char* name;
	// The file system of the input's own disk; nullptr for the home's.
	const char* disk;
	bool asNobody;			// without root rights, so that permissions apply
	bool bareName;			// named from its folder, not by its full path
	prepare setUp;
	// Where the input goes, below the top of its own disk (the home, for
	// the home's disk); nullptr where it is to be deleted, with this note.
	const char* trash;
	const char* note;
};

void PrintTo(const TrashCase& c, std::ostream* out) { *out << c.name; }

class TrashTest : public testing::TestWithParam<TrashCase> {};


TEST_P(TrashTest, InputGoesToItsTrashOrIsDeletedWithANote)
{
	const TrashCase& c = GetParam();
	if (c.asNobody && !CanDropRights())
		GTEST_SKIP() << "cannot run gogo without root rights here";
	if (c.disk != nullptr && geteuid() != 0)
		GTEST_SKIP() << "mounting a file system needs root";
	TempDir dir;
	chmod(dir.Path().c_str(), 0755);
	const uid_t user = c.asNobody ? kNobody : geteuid();
	const std::string home = dir / "casa";
	ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
	ASSERT_EQ(chown(home.c_str(), user, user), 0);

	std::unique_ptr<PrivateDisk> disk;
	std::string top = home;
	if (c.disk != nullptr) {
		top = dir / "disco";
		ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
		disk = std::make_unique<PrivateDisk>(top, c.disk);
		ASSERT_TRUE(disk->Mounted()) << "cannot mount a " << c.disk << ": " << disk->Error();
	}
	const std::string folder = top + "/Musica";
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	ASSERT_EQ(chown(folder.c_str(), user, user), 0);
	const std::string input = folder + "/" + kName;
	ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
	const std::string sound = ReadFile(input);

	if (c.setUp == HOME_TRASH_READ_ONLY) {
		const std::string trash = home + "/.local/share/Trash";
		for (const std::string& made : { home + "/.local", home + "/.local/share", trash,
				trash + "/files", trash + "/info" }) {
			ASSERT_EQ(mkdir(made.c_str(), 0700), 0) << made;
			ASSERT_EQ(chown(made.c_str(), user, user), 0);
		}
		for (const std::string& made : { trash, trash + "/files", trash + "/info" })
			ASSERT_EQ(chmod(made.c_str(), 0500), 0);
	} else if (c.setUp == SHARED_TRASH) {
		ASSERT_EQ(mkdir((top + "/.Trash").c_str(), 0777), 0);
		ASSERT_EQ(chmod((top + "/.Trash").c_str(), 01777), 0);
	}

	GogoOptions options;
	options.asNobody = c.asNobody;
	TempDir bin;
	if (c.asNobody) {
		chmod(bin.Path().c_str(), 0755);
		options.program = CopyGogoInto(bin.Path());
	}
	options.environment = { "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share", kZone };
	if (c.bareName)
		options.folder = folder;
	const time_t before = time(nullptr);
	GogoResult result = RunGogo({ "-delete", c.bareName ? kName : input }, options);
	const time_t after = time(nullptr);
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_FALSE(Exists(input));
	EXPECT_EQ(InspectMp3(folder + "/" + kMp3Name).problem, "");

	std::vector<std::string> searched = { home };
	if (top != home)
		searched.push_back(top);
	std::vector<std::string> left = FilesBelow(searched);
	std::vector<std::string> copies, records;
	for (const std::string& file : left) {
		std::string leaf = file.substr(file.rfind('/') + 1);
		if (leaf == kName)
			copies.push_back(file);
		if (leaf.size() > 10 && leaf.compare(leaf.size() - 10, 10, ".trashinfo") == 0)
			records.push_back(file);
	}
	if (c.trash == nullptr) {
		EXPECT_EQ(result.err, "gogo: " + input + ": eliminato definitivamente: " + c.note + "\n");
		EXPECT_EQ(copies, std::vector<std::string>{}) << "a trash holds it";
		EXPECT_EQ(records, std::vector<std::string>{}) << "a record of it is left";
		return;
	}
	EXPECT_EQ(result.err, "");
	const std::string trash = top + "/" + c.trash;
	ASSERT_EQ(copies, std::vector<std::string>{ trash + "/files/" + kName });
	EXPECT_TRUE(ReadFile(copies[0]) == sound) << "the trashed file is not the input";
	ASSERT_EQ(records, std::vector<std::string>{ trash + "/info/" + kName + ".trashinfo" });
	TrashInfo info = ReadTrashInfo(records[0]);
	EXPECT_TRUE(info.header);
	// In the home trash the whole path; in a disk's own, the path from the
	// disk's top, which stays right wherever the disk is mounted next.
	EXPECT_EQ(info.path, c.disk != nullptr ? "Musica/" + kEscapedName
		: std::filesystem::canonical(folder).string() + "/" + kEscapedName);
	EXPECT_LE(ZoneTime(before), info.date);
	EXPECT_GE(ZoneTime(after), info.date);
}


INSTANTIATE_TEST_SUITE_P(Places, TrashTest, testing::Values(
	TrashCase{ "HomeDisk", nullptr, false, false, AS_IT_IS, ".local/share/Trash", nullptr },
	TrashCase{ "HomeDiskNamedFromItsFolder", nullptr, false, true, AS_IT_IS,
		".local/share/Trash", nullptr },
	TrashCase{ "HomeTrashReadOnly", nullptr, true, false, HOME_TRASH_READ_ONLY, nullptr,
		"nessun cestino lo può accogliere (permesso negato)" },
	TrashCase{ "OtherDisk", "ramfs", false, false, AS_IT_IS, ".Trash-0", nullptr },
	TrashCase{ "OtherDiskWithASharedTrash", "ramfs", false, false, SHARED_TRASH, ".Trash/0",
		nullptr },
	// GIO keeps no trash on a disk that the system makes for itself (a
	// tmpfs is gone at the next start), as the desktop's file managers.
	TrashCase{ "Tmpfs", "tmpfs", false, false, AS_IT_IS, nullptr,
		"nessun cestino lo può accogliere" },
	// A disk whose top belongs to another user, as a system's does.
	TrashCase{ "OtherDiskWhoseTopIsClosed", "ramfs", true, false, AS_IT_IS, nullptr,
		"nessun cestino lo può accogliere" }),
	[](const testing::TestParamInfo<TrashCase>& info) { return std::string(info.param.name); });


// Where the desktop's file system service (gvfs) is installed, it is GIO's
// default, and would connect to the session bus, or start a bus where
// there is none, for each file that gogo trashes. A stand-in of it, which
// leaves a mark where GIO makes it, shows that gogo's trash does without.
TEST(TrashedInput, LeavesTheDesktopsFileServiceUnstarted)
{
	TempDir dir;
	ASSERT_EQ(mkdir((dir / "Musica").c_str(), 0755), 0);
	std::string input = dir / "Musica/a.wav";
	ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 2205));
	GogoOptions options;
	options.environment = { "HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir / ".local/share",
		std::string("GIO_EXTRA_MODULES=") + DESKTOP_VFS_FOLDER,
		"PENDREL_TEST_VFS_MARK=" + dir / "started" };
	GogoResult result = RunGogo({ "-delete", input }, options);
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_TRUE(Exists(dir / ".local/share/Trash/files/a.wav"));
	EXPECT_FALSE(Exists(dir / "started")) << "gogo started the desktop's file system service";
}


// "link/.." is the link's parent to the system, but the link's own folder
// to a reading of the name as text: the file that goes to the trash is
// the one that was encoded, and another file that the text names stays.
TEST(TrashedInput, IsTheFileThatWasEncodedWhenItsNameGoesThroughALinkAndBack)
{
	TempDir dir;
	for (const char* folder : { "Musica", "altrove", "altrove/sub", "altrove/Musica" })
		ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
	ASSERT_EQ(symlink("altrove/sub", (dir / "collegamento").c_str()), 0);
	ASSERT_TRUE(WriteTone(dir / "altrove/Musica/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
		22050, 2205));
	ASSERT_TRUE(WriteTone(dir / "Musica/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 441));
	const std::string encoded = ReadFile(dir / "altrove/Musica/a.wav");
	const std::string other = ReadFile(dir / "Musica/a.wav");

	GogoOptions options;
	options.environment = { "HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir / ".local/share" };
	GogoResult result = RunGogo({ "-delete", dir / "collegamento/../Musica/a.wav" }, options);
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(InspectMp3(dir / "altrove/Musica/a.mp3").problem, "");
	EXPECT_FALSE(Exists(dir / "altrove/Musica/a.wav"));
	EXPECT_TRUE(ReadFile(dir / "Musica/a.wav") == other) << "the file the text names is gone";
	EXPECT_TRUE(ReadFile(dir / ".local/share/Trash/files/a.wav") == encoded)
		<< "the encoded file is not in the trash";
	EXPECT_EQ(ReadTrashInfo(dir / ".local/share/Trash/info/a.wav.trashinfo").path,
		std::filesystem::canonical(dir / "altrove/Musica").string() + "/a.wav");
}


// A failed encoding, early or at its very end, leaves the input where it
// was and never reaches the trash: the home holds afterwards just what it
// held before.
struct FailedCase {
	const char* name;
	sf_count_t frames;		// of the tone written; the input is text when 0
	size_t cut;				// bytes taken off the end of the input
	rlim_t fileSizeLimit;	// bytes
	bool outputMade;		// the MP3 is in place, though the input is not whole
};

void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }

class FailedEncodingTest : public testing::TestWithParam<FailedCase> {};


TEST_P(FailedEncodingTest, LeavesTheInputAndTheTrashAlone)
{
	const FailedCase& c = GetParam();
	TempDir dir;
	ASSERT_EQ(mkdir((dir / "Musica").c_str(), 0755), 0);
	const std::string input = dir / "Musica/a.wav";
	if (c.frames == 0) {
		WriteFile(input, "not a sound\n");
	} else {
		ASSERT_TRUE(WriteTone(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, c.frames));
		std::string whole = ReadFile(input);
		WriteFile(input, whole.substr(0, whole.size() - c.cut));
	}
	const std::string sound = ReadFile(input);

	GogoOptions options;
	options.fileSizeLimit = c.fileSizeLimit;
	options.environment = { "HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir / ".local/share" };
	GogoResult result = RunGogo({ "-delete", input }, options);
	ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
	EXPECT_EQ(result.status, 1) << result.err;
	EXPECT_TRUE(ReadFile(input) == sound) << "the input is gone or changed";
	std::vector<std::string> expected = { "Musica" };
	EXPECT_EQ(Listing(dir.Path()), expected) << "the trash was reached";
	expected = { "a.wav" };
	if (c.outputMade)
		expected.insert(expected.begin(), "a.mp3");
	EXPECT_EQ(Listing(dir / "Musica"), expected);
}


INSTANTIATE_TEST_SUITE_P(Moments, FailedEncodingTest, testing::Values(
	FailedCase{ "NotASound", 0, 0, RLIM_INFINITY, false },
	FailedCase{ "DiskFullWhileWriting", 44100 * 20, 0, 16 * 1024, false },
	FailedCase{ "CutShortAfterTheMp3IsInPlace", 44100, 44100 * 2, RLIM_INFINITY, true }),
	[](const testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

}	// namespace
