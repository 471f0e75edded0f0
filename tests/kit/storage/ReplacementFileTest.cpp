// BReplacementFile on real files: a replacement keeps the old file whole
// until Commit and carries its permissions, owner and group over, a link
// stays a link, a user is refused what a plain save would refuse, a
// process killed at any moment leaves nothing behind, and a full disk
// fails the save and keeps the old file. Each runs with unnamed files and with hidden names from the
// start, as on a file system without unnamed files.

#include <NodeInfo.h>
#include <ReplacementFile.h>

#include <private/storage/ReplacementFiles.h>

#include <TempDir.h>

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum NewFiles { kUnnamed, kHiddenNames };

std::vector<std::string>
entries_of(const std::string& folder)
{
	std::vector<std::string> names;
	if (DIR* listing = opendir(folder.c_str())) {
		while (struct dirent* entry = readdir(listing)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				names.push_back(entry->d_name);
		}
		closedir(listing);
	}
	std::sort(names.begin(), names.end());
	return names;
}

ino_t
inode_of(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Writes contents as a save does; the status of the first step that failed.
status_t
save(const std::string& path, const std::string& contents, const char* type = nullptr)
{
	BReplacementFile file(path.c_str());
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	ssize_t written = file.Write(contents.data(), contents.size());
	if (written < 0)
		return status_t(written);
	if (type != nullptr) {
		BNodeInfo info(&file);
		status_t status = info.SetType(type);
		if (status != B_OK)
			return status;
	}
	return file.Commit();
}

class ReplacementFileTest : public testing::TestWithParam<NewFiles> {
protected:
	void SetUp() override
	{
		BPrivate::set_replacement_files_unnamed(GetParam() == kUnnamed);
		folder = fTemp.Path();
	}
	void TearDown() override { BPrivate::set_replacement_files_unnamed(true); }

	TempDir fTemp;
	std::string folder;
};

}	// namespace

TEST_P(ReplacementFileTest, ReplacesKeepingTheOldFileWholeUntilCommitAndCreatesNewOnes)
{
	const std::string list = folder + "/list";
	write_text(list, "old list");
	ASSERT_EQ(chmod(list.c_str(), 0640), 0);
	if (geteuid() == 0) {
		ASSERT_EQ(chown(list.c_str(), uid_t(-1), 65534), 0);
	}
	struct stat before;
	ASSERT_EQ(stat(list.c_str(), &before), 0);
	{
		BReplacementFile file(list.c_str());
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(file.Write("new list", 8), 8);
		BNodeInfo info(&file);
		ASSERT_EQ(info.SetType("text/x-pendrel-list"), B_OK);
		EXPECT_EQ(read_text(list), "old list") << "replaced before Commit";
		ASSERT_EQ(file.Commit(), B_OK);
	}
	EXPECT_EQ(read_text(list), "new list");
	struct stat after;
	ASSERT_EQ(stat(list.c_str(), &after), 0);
	EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
	EXPECT_EQ(after.st_mode, before.st_mode);
	EXPECT_EQ(after.st_gid, before.st_gid);
	BNode node(list.c_str());
	char type[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(BNodeInfo(&node).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/x-pendrel-list");

	// Gone without Commit: nothing changes, nothing is left.
	{
		BReplacementFile file(list.c_str());
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(file.Write("discarded", 9), 9);
	}
	EXPECT_EQ(read_text(list), "new list");

	// A new file, with the permissions of any new file.
	mode_t mask = umask(022);
	const std::string fresh = folder + "/fresh";
	EXPECT_EQ(save(fresh, "fresh contents"), B_OK);
	umask(mask);
	EXPECT_EQ(read_text(fresh), "fresh contents");
	struct stat st;
	ASSERT_EQ(stat(fresh.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, mode_t(0644));

	// A link stays a link, and the file it names is replaced, however the
	// link spells it.
	ASSERT_EQ(mkdir((folder + "/real").c_str(), 0755), 0);
	write_text(folder + "/real/target", "old target");
	ASSERT_EQ(symlink("real/target", (folder + "/relative").c_str()), 0);
	ASSERT_EQ(symlink((folder + "/relative").c_str(), (folder + "/chain").c_str()), 0);
	EXPECT_EQ(save(folder + "/chain", "new target"), B_OK);
	ASSERT_EQ(lstat((folder + "/chain").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(lstat((folder + "/relative").c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_EQ(read_text(folder + "/real/target"), "new target");
	// A link to nothing yet makes the file it names.
	ASSERT_EQ(symlink("real/later", (folder + "/dangling").c_str()), 0);
	EXPECT_EQ(save(folder + "/dangling", "made"), B_OK);
	EXPECT_EQ(read_text(folder + "/real/later"), "made");

	EXPECT_EQ(entries_of(folder),
		(std::vector<std::string>{"chain", "dangling", "fresh", "list", "real", "relative"}));
	EXPECT_EQ(entries_of(folder + "/real"), (std::vector<std::string>{"later", "target"}));
}

TEST_P(ReplacementFileTest, WhatNoFileCanReplaceIsRefusedAtOnce)
{
	const std::string fifo = folder + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	struct Case {
		const char* what;
		std::string path;
		status_t status;
	};
	const Case cases[] = {
		{"folder", folder + "/", B_IS_A_DIRECTORY},
		{"folder without slash", folder, B_IS_A_DIRECTORY},
		{"missing folder", folder + "/missing/list", B_ENTRY_NOT_FOUND},
		{"FIFO", fifo, B_NOT_ALLOWED},
		{"device", "/dev/null", B_NOT_ALLOWED},
		{"nothing", "", B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		int code = in_child_within(20, [&]() {
			BReplacementFile file(c.path.c_str());
			if (file.InitCheck() != c.status)
				return 1;
			if (file.Write("x", 1) >= 0 || file.Commit() == B_OK)
				return 2;
			return 0;
		});
		EXPECT_EQ(code, 0) << c.what;
	}
	struct stat st;
	ASSERT_EQ(stat("/dev/null", &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));
	EXPECT_EQ(entries_of(folder), std::vector<std::string>{"fifo"});
}

// As a user that is not root: a read-only list is refused although its
// folder would allow a rename over it, and a list that may be written in
// a folder that takes no new file is written in place.
TEST_P(ReplacementFileTest, AUserIsRefusedWhatAPlainSaveWouldBeRefused)
{
	ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
	const std::string open = folder + "/open";
	const std::string closed = folder + "/closed";
	ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
	ASSERT_EQ(chmod(open.c_str(), 0777), 0);
	ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
	write_text(open + "/read-only", "kept");
	ASSERT_EQ(chmod((open + "/read-only").c_str(), 0444), 0);
	write_text(closed + "/writable", "old contents");
	ASSERT_EQ(chmod((closed + "/writable").c_str(), 0666), 0);
	// Closed to whoever runs the test, should it not be root.
	ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
	if (geteuid() == 0) {
		ASSERT_EQ(chown((open + "/read-only").c_str(), 65534, 65534), 0);
		ASSERT_EQ(chown(open.c_str(), 65534, 65534), 0);
	}
	ino_t writable = inode_of(closed + "/writable");

	int code = as_nobody([&]() {
		if (save(open + "/read-only", "lost") != B_PERMISSION_DENIED)
			return 1;
		if (save(closed + "/missing", "nowhere") != B_PERMISSION_DENIED)
			return 2;
		if (save(closed + "/writable", "new") != B_OK)
			return 3;
		return 0;
	});
	ASSERT_NE(code, 100) << "could not become nobody";
	EXPECT_EQ(code, 0);
	EXPECT_EQ(read_text(open + "/read-only"), "kept");
	EXPECT_EQ(read_text(closed + "/writable"), "new");
	EXPECT_EQ(inode_of(closed + "/writable"), writable);
	EXPECT_EQ(entries_of(open), std::vector<std::string>{"read-only"});
	EXPECT_EQ(entries_of(closed), std::vector<std::string>{"writable"});
}

// Root's save keeps the list its owner's and group's. A user who may not
// give the new list the old one's group keeps what the others may do and
// takes from the group what the others may not: the group the list now
// has must not gain by the save.
TEST_P(ReplacementFileTest, KeepsTheOwnerAndGivesAGroupThatCannotBeKeptNoMore)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root, to give the list an owner and a group of another";
	ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
	const std::string list = folder + "/list";
	write_text(list, "old list");
	ASSERT_EQ(chown(list.c_str(), 65534, 12345), 0);
	ASSERT_EQ(chmod(list.c_str(), 0640), 0);
	ASSERT_EQ(save(list, "root's list"), B_OK);
	struct stat st;
	ASSERT_EQ(stat(list.c_str(), &st), 0);
	EXPECT_EQ(st.st_uid, 65534u);
	EXPECT_EQ(st.st_gid, 12345u);
	EXPECT_EQ(st.st_mode & 07777, mode_t(0640));

	struct Case {
		mode_t old;
		mode_t want;
	};
	for (Case c : {Case{0660, 0600}, Case{0674, 0644}, Case{0750, 0700}}) {
		SCOPED_TRACE(testing::Message() << std::oct << c.old);
		ASSERT_EQ(chown(list.c_str(), 65534, 12345), 0);
		ASSERT_EQ(chmod(list.c_str(), c.old), 0);
		int code = as_nobody([&]() { return save(list, "nobody's list") == B_OK ? 0 : 1; });
		ASSERT_NE(code, 100) << "could not become nobody";
		EXPECT_EQ(code, 0);
		EXPECT_EQ(read_text(list), "nobody's list");
		ASSERT_EQ(stat(list.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, c.want);
		EXPECT_EQ(st.st_uid, 65534u);
		EXPECT_NE(st.st_gid, 12345u);
	}
	EXPECT_EQ(entries_of(folder), std::vector<std::string>{"list"});
}

// A folder that may be written to but not read (a drop box, mode 0333)
// takes new lists and replacements alike.
TEST_P(ReplacementFileTest, SavesIntoAFolderThatMayBeWrittenButNotRead)
{
	ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
	const std::string drop = folder + "/drop";
	ASSERT_EQ(mkdir(drop.c_str(), 0755), 0);
	write_text(drop + "/list", "old list");
	if (geteuid() == 0) {
		ASSERT_EQ(chown((drop + "/list").c_str(), 65534, 65534), 0);
	}
	ASSERT_EQ(chmod(drop.c_str(), 0333), 0);

	int code = as_nobody([&]() {
		if (save(drop + "/list", "new list") != B_OK)
			return 1;
		if (save(drop + "/fresh", "fresh list") != B_OK)
			return 2;
		return 0;
	});
	ASSERT_NE(code, 100) << "could not become nobody";
	EXPECT_EQ(code, 0);
	ASSERT_EQ(chmod(drop.c_str(), 0755), 0);
	EXPECT_EQ(read_text(drop + "/list"), "new list");
	EXPECT_EQ(read_text(drop + "/fresh"), "fresh list");
	EXPECT_EQ(entries_of(drop), (std::vector<std::string>{"fresh", "list"}));
}

// A saving process killed at random moments, many times over: the list is
// always one whole version, and after one more save in the folder nothing
// else is there. A live saver's file is left alone meanwhile.
TEST_P(ReplacementFileTest, AProcessKilledAtAnyMomentLeavesNothingBehind)
{
	const std::string list = folder + "/list";
	const size_t size = 256 * 1024;
	ASSERT_EQ(save(list, std::string(size, 'a')), B_OK);

	std::mt19937 random(20261225);
	for (int round = 0; round < 100; round++) {
		pid_t pid = fork();
		if (pid == 0) {
			for (char version = 'b';; version = version == 'z' ? 'b' : char(version + 1))
				save(list, std::string(size, version), "text/x-pendrel-list");
		}
		ASSERT_GT(pid, 0);
		usleep(useconds_t(random() % 4000));
		kill(pid, SIGKILL);
		int status;
		waitpid(pid, &status, 0);
		std::string contents = read_text(list);
		ASSERT_EQ(contents.size(), size) << "round " << round;
		ASSERT_EQ(contents.find_first_not_of(contents[0]), std::string::npos) << "round " << round;
	}

	// A saver that lives on, stopped before its Commit.
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t live = fork();
	if (live == 0) {
		BReplacementFile file(list.c_str());
		if (file.Write("unfinished", 10) != 10 || write(ready[1], "r", 1) != 1)
			_exit(1);
		pause();
		_exit(0);
	}
	char byte;
	ASSERT_EQ(read(ready[0], &byte, 1), 1);
	close(ready[0]);
	close(ready[1]);
	ASSERT_EQ(save(list, "after the kills"), B_OK);
	std::vector<std::string> left = entries_of(folder);
	if (GetParam() == kHiddenNames) {
		EXPECT_EQ(left.size(), 2u) << "the live saver's file went";
	} else {
		EXPECT_EQ(left, std::vector<std::string>{"list"});
	}
	kill(live, SIGKILL);
	waitpid(live, nullptr, 0);

	ASSERT_EQ(save(list, "at last"), B_OK);
	EXPECT_EQ(read_text(list), "at last");
	EXPECT_EQ(entries_of(folder), std::vector<std::string>{"list"});
}

// A disk with no room left: the save fails, at the write or at Commit,
// and the old list is whole with nothing beside it.
TEST_P(ReplacementFileTest, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a file system needs root";
	const std::string disk = folder + "/disk";
	ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
	int code = in_child_within(60, [&]() {
		if (unshare(CLONE_NEWNS) != 0
			|| mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
			|| mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
			return 100;
		const std::string old(5000, 'o');
		write_text(disk + "/list", old);
		{
			// Fill what is left, page by page, until the disk refuses.
			int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
			std::string page(4096, 'f');
			while (write(filler, page.data(), page.size()) > 0) {
			}
			close(filler);
		}
		BReplacementFile file((disk + "/list").c_str());
		if (file.InitCheck() != B_OK)
			return 1;
		std::string contents(64 * 1024, 'n');
		bool written = file.Write(contents.data(), contents.size()) == ssize_t(contents.size());
		// Even a caller that does not look at the write is not given B_OK.
		if (file.Commit() == B_OK)
			return written ? 2 : 3;
		if (read_text(disk + "/list") != old)
			return 4;
		if (entries_of(disk) != std::vector<std::string>{"filler", "list"})
			return 5;
		return 0;
	});
	ASSERT_NE(code, 100) << "cannot mount a small disk here";
	EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(NewFiles, ReplacementFileTest, testing::Values(kUnnamed, kHiddenNames),
	[](const testing::TestParamInfo<NewFiles>& info) {
		return info.param == kUnnamed ? "Unnamed" : "HiddenNames";
	});
