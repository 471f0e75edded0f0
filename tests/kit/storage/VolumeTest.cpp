// BVolume and BVolumeRoster on this machine's mounts, checked against what
// stat(2), statvfs(3) and the attributes of a real file say; the reading
// of the mount table itself on a small table of the lines that matter.

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <private/storage/Mounts.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

namespace {

dev_t
DeviceOf(const std::string& path)
{
	struct stat st;
	EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
	return st.st_dev;
}

std::string
RootPathOf(const BVolume& volume)
{
	BDirectory root;
	BEntry entry;
	BPath path;
	if (volume.GetRootDirectory(&root) != B_OK || root.GetEntry(&entry) != B_OK
		|| entry.GetPath(&path) != B_OK)
		return "";
	return path.Path();
}

}  // namespace

TEST(Volume, TheBootVolumeIsTheRootsDeviceWithItsSizes)
{
	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
	EXPECT_EQ(boot.Device(), DeviceOf("/"));
	EXPECT_EQ(RootPathOf(boot), "/");

	struct statvfs sizes;
	ASSERT_EQ(statvfs("/", &sizes), 0);
	EXPECT_EQ(boot.Capacity(), off_t(sizes.f_blocks) * off_t(sizes.f_frsize));
	EXPECT_GT(boot.FreeBytes(), 0);
	EXPECT_LE(boot.FreeBytes(), boot.Capacity());
	EXPECT_TRUE(boot.IsPersistent());
	EXPECT_FALSE(boot.KnowsQuery());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(boot.GetName(name), B_OK);
	EXPECT_NE(name[0], '\0');
	EXPECT_EQ(boot.SetName("altro"), B_NOT_SUPPORTED);
}

TEST(Volume, AFilesDeviceIsItsVolumeAndTellsWhatItKnows)
{
	TempDir folder;
	const std::string file = folder.Path() + "/prova.wav";
	std::ofstream(file) << "x";
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);

	BVolume volume(ref.device);
	ASSERT_EQ(volume.InitCheck(), B_OK);
	EXPECT_EQ(volume.Device(), DeviceOf(file));
	// The folder it is mounted on holds the file.
	const std::string root = RootPathOf(volume);
	ASSERT_FALSE(root.empty());
	EXPECT_EQ(DeviceOf(root), ref.device);
	EXPECT_EQ(file.rfind(root == "/" ? "/" : root + "/", 0), 0u) << root;

	// Attributes as the file itself takes them.
	errno = 0;
	bool takes = setxattr(file.c_str(), "user.prova", "1", 1, 0) == 0;
	EXPECT_EQ(volume.KnowsAttr(), takes) << strerror(errno);
	EXPECT_EQ(volume.KnowsMime(), takes);

	// The kernel's own state is neither kept nor shared, and takes no
	// attributes of the user.
	BVolume proc(DeviceOf("/proc"));
	ASSERT_EQ(proc.InitCheck(), B_OK);
	EXPECT_FALSE(proc.IsPersistent());
	EXPECT_FALSE(proc.IsShared());
	EXPECT_FALSE(proc.IsRemovable());
	EXPECT_FALSE(proc.KnowsAttr());
	EXPECT_EQ(RootPathOf(proc), "/proc");
	EXPECT_NE(proc, volume);
	EXPECT_EQ(proc, BVolume(DeviceOf("/proc/self")));
}

TEST(Volume, AnUnsetOrUnmountedVolumeAnswersWithErrors)
{
	BVolume unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset, BVolume());
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(unset.GetName(name), B_NO_INIT);
	EXPECT_EQ(unset.Capacity(), B_NO_INIT);

	BVolume nowhere(makedev(4095, 1048575));
	EXPECT_EQ(nowhere.InitCheck(), B_BAD_VALUE);
	BDirectory root;
	EXPECT_NE(nowhere.GetRootDirectory(&root), B_OK);
	EXPECT_FALSE(nowhere.IsReadOnly());
	EXPECT_FALSE(nowhere.IsPersistent());

	BVolume boot;
	ASSERT_EQ(BVolumeRoster().GetBootVolume(&boot), B_OK);
	BVolume copy(boot);
	EXPECT_EQ(copy, boot);
	copy.Unset();
	EXPECT_EQ(copy.InitCheck(), B_NO_INIT);
	EXPECT_NE(copy, boot);
	EXPECT_EQ(boot.GetName(nullptr), B_BAD_VALUE);
}

TEST(VolumeRoster, WalksEachMountedDeviceOnceAndAgainAfterRewind)
{
	TempDir folder;
	BVolumeRoster roster;
	std::vector<dev_t> walked;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		EXPECT_EQ(volume.InitCheck(), B_OK);
		walked.push_back(volume.Device());
	}
	EXPECT_EQ(roster.GetNextVolume(&volume), B_BAD_VALUE);
	EXPECT_EQ(roster.GetNextVolume(nullptr), B_BAD_VALUE);

	std::set<dev_t> unique(walked.begin(), walked.end());
	EXPECT_EQ(unique.size(), walked.size());
	for (const char* path : {"/", "/proc", folder.Path().c_str()})
		EXPECT_EQ(unique.count(DeviceOf(path)), 1u) << path;

	roster.Rewind();
	std::vector<dev_t> again;
	while (roster.GetNextVolume(&volume) == B_OK)
		again.push_back(volume.Device());
	EXPECT_EQ(again, walked);
}

TEST(VolumeRoster, TheMountTableIsReadAsTheKernelWritesIt)
{
	const std::string table =
		// A bind mount of a folder first, then its whole file system.
		"40 30 8:2 /music /srv/music rw,relatime shared:5 - ext4 /dev/sda2 rw\n"
		"41 30 8:2 / /home rw,relatime shared:5 master:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
		// A space and a backslash in the mount point, read-only.
		"42 30 8:17 / /media/Il\\040mio\\134disco ro,nosuid - vfat /dev/sdb1 rw,uid=1000\n"
		"43 30 0:50 / /net/archivio rw - nfs4 server:/export rw,vers=4.2\n"
		"broken line\n"
		"44 30 0:51 / /no/dash rw shared:1\n"
		// Mounted again on top: still one device.
		"45 30 8:2 /other /srv/other rw - ext4 /dev/sda2 rw\n";
	std::vector<BPrivate::Mount> mounts = BPrivate::parse_mountinfo(table);
	ASSERT_EQ(mounts.size(), 3u);

	struct Case {
		dev_t device;
		const char* mountPoint;
		const char* root;
		const char* type;
		const char* source;
		bool readOnly;
	};
	const Case cases[] = {
		{makedev(8, 2), "/home", "/", "ext4", "/dev/sda2", false},
		{makedev(8, 17), "/media/Il mio\\disco", "/", "vfat", "/dev/sdb1", true},
		{makedev(0, 50), "/net/archivio", "/", "nfs4", "server:/export", false},
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case& c = cases[i];
		const BPrivate::Mount& mount = mounts[i];
		SCOPED_TRACE(c.mountPoint);
		EXPECT_EQ(mount.device, c.device);
		EXPECT_EQ(mount.mountPoint, c.mountPoint);
		EXPECT_EQ(mount.root, c.root);
		EXPECT_EQ(mount.type, c.type);
		EXPECT_EQ(mount.source, c.source);
		EXPECT_EQ(mount.HasOption("ro"), c.readOnly);
	}
	EXPECT_TRUE(mounts[0].HasOption("errors=remount-ro"));
	EXPECT_FALSE(mounts[0].HasOption("remount-ro"));

	// Where the files show another device than the table's (btrfs), the
	// device they show is the volume's.
	std::vector<BPrivate::Mount> seen = BPrivate::parse_mountinfo(table,
		[](const BPrivate::Mount& mount) {
			return mount.mountPoint == "/srv/other" ? makedev(0, 99) : mount.device;
		});
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_EQ(seen[3].device, makedev(0, 99));
	EXPECT_EQ(seen[3].mountPoint, "/srv/other");
}
