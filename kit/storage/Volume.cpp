/*
 * Describes a mounted file system known only by its device number. SetTo checks that the device is
 * mounted and keeps the number and a status; the queries test that status and then look the mount
 * up again, so a volume unmounted since SetTo gives an error or false and not old data. From the
 * mount record they go on to the system: statvfs for sizes, /dev/disk/by-label for the name, sysfs
 * for removability and an attribute probe for attribute support.
 */
#include <Volume.h>

#include <Directory.h>
#include <private/storage/Mounts.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using BPrivate::Mount;

namespace {

// File systems that a network holds; "fuse.sshfs" and the like are
// FUSE's spelling of theirs.
bool
is_network_type(const std::string& type)
{
	static const char* const kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs",
		"afs", "ceph", "glusterfs", "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2"};
	// The whole type must match: "fuse.sshfs" is found, while another "fuse." type outside the
	// list is not taken for a network's.
	return std::any_of(std::begin(kNetworkTypes), std::end(kNetworkTypes),
		[&](const char* network) { return type == network; });
}

// File systems that live in memory or show the kernel's own state: what
// they hold is gone at the next start.
bool
is_memory_type(const std::string& type)
{
	static const char* const kMemoryTypes[] = {"tmpfs", "ramfs", "rootfs", "proc", "sysfs",
		"devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs", "tracefs", "bpf",
		"mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc", "autofs", "nsfs",
		"rpc_pipefs", "selinuxfs", "pstore"};
	return std::any_of(std::begin(kMemoryTypes), std::end(kMemoryTypes),
		[&](const char* memory) { return type == memory; });
}

// Resolves all links in the path; an empty string stands for failure, which callers must test
// before they compare or extend the result.
std::string
real_path(const std::string& path)
{
	char resolved[PATH_MAX];
	return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// /dev/disk/by-label names a label's \x20 as the four characters.
std::string
unescape_label(const std::string& name)
{
	std::string label;
	for (size_t i = 0; i < name.size(); i++) {
		// In "My\x20Disk" the backslash is at 2 and the digits at 4 and 5: strtol turns "20" into
		// 32, a space, and i moves on to the D at 6. The length test comes before the digits are
		// indexed, and an incomplete or non-hex sequence is copied as it stands.
		if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && isxdigit(uchar(name[i + 2]))
			&& isxdigit(uchar(name[i + 3]))) {
			label += char(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
			i += 3;
		} else {
			label += name[i];
		}
	}
	return label;
}

std::string
label_of(const Mount& mount)
{
	// Sources such as "tmpfs" or a server's name are no device path and can have no label here.
	if (mount.source.empty() || mount.source[0] != '/')
		return std::string();
	std::string device = real_path(mount.source);
	if (device.empty())
		return std::string();
	DIR* labels = opendir("/dev/disk/by-label");
	if (labels == nullptr)
		return std::string();
	std::string found;
	while (dirent* entry = readdir(labels)) {
		if (entry->d_name[0] == '.')
			continue;
		// The entries are links to device nodes, and the mount's source may be a link too, so both
		// sides are resolved before they are compared.
		if (real_path(std::string("/dev/disk/by-label/") + entry->d_name) == device) {
			found = unescape_label(entry->d_name);
			break;
		}
	}
	closedir(labels);
	return found;
}

}  // namespace

BVolume::BVolume()
	:
	fDevice(0),
	fStatus(B_NO_INIT)
{
}

BVolume::BVolume(dev_t device)
	:
	BVolume()
{
	SetTo(device);
}

BVolume::BVolume(const BVolume& volume) = default;

BVolume::~BVolume()
{
}

BVolume& BVolume::operator=(const BVolume& volume) = default;

bool
BVolume::operator==(const BVolume& volume) const
{
	// Two volumes that are not set are equal even when their statuses differ, as B_NO_INIT and
	// B_BAD_VALUE do; a set one never equals an unset one.
	if (fStatus != B_OK || volume.fStatus != B_OK)
		return fStatus != B_OK && volume.fStatus != B_OK;
	return fDevice == volume.fDevice;
}

bool
BVolume::operator!=(const BVolume& volume) const
{
	return !(*this == volume);
}

status_t
BVolume::InitCheck() const
{
	return fStatus;
}

status_t
BVolume::SetTo(dev_t device)
{
	Mount mount;
	fDevice = device;
	fStatus = BPrivate::find_mount(device, &mount) ? B_OK : B_BAD_VALUE;
	// A failed SetTo also forgets the earlier volume, so Device() gives 0 and not a device that
	// was refused.
	if (fStatus != B_OK)
		fDevice = 0;
	return fStatus;
}

void
BVolume::Unset()
{
	fDevice = 0;
	fStatus = B_NO_INIT;
}

dev_t
BVolume::Device() const
{
	return fDevice;
}

status_t
BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	Mount mount;
	if (fStatus != B_OK)
		return fStatus;
	if (!BPrivate::find_mount(fDevice, &mount))
		return B_BAD_VALUE;
	return directory->SetTo(mount.mountPoint.c_str());
}

namespace {

// The sizes of the file system of the volume mounted at that device, or
// why they cannot be had.
status_t
volume_sizes(dev_t device, struct statvfs* sizes)
{
	Mount mount;
	if (!BPrivate::find_mount(device, &mount))
		return B_BAD_VALUE;
	if (statvfs(mount.mountPoint.c_str(), sizes) != 0)
		return status_from_errno(errno);
	return B_OK;
}

}  // namespace

off_t
BVolume::Capacity() const
{
	struct statvfs sizes;
	status_t status = fStatus != B_OK ? fStatus : volume_sizes(fDevice, &sizes);
	// An error comes back in the same off_t as a size, so callers must check for one first.
	// f_blocks counts units of f_frsize, not f_bsize: 1000 blocks of 4096 give 4096000 bytes.
	return status != B_OK ? status : off_t(sizes.f_blocks) * off_t(sizes.f_frsize);
}

off_t
BVolume::FreeBytes() const
{
	struct statvfs sizes;
	status_t status = fStatus != B_OK ? fStatus : volume_sizes(fDevice, &sizes);
	// f_bavail is what an unprivileged user may still fill; blocks reserved for root are left out,
	// so used and free bytes need not add up to Capacity().
	return status != B_OK ? status : off_t(sizes.f_bavail) * off_t(sizes.f_frsize);
}

status_t
BVolume::GetName(char* name) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Mount mount;
	if (fStatus != B_OK)
		return fStatus;
	if (!BPrivate::find_mount(fDevice, &mount))
		return B_BAD_VALUE;
	std::string found = label_of(mount);
	// Without a label the last part of the mount point serves: "/media/usb" gives "usb", while "/"
	// leaves nothing after its slash and is named "/" itself.
	if (found.empty()) {
		size_t slash = mount.mountPoint.find_last_of('/');
		found = slash == std::string::npos ? mount.mountPoint : mount.mountPoint.substr(slash + 1);
		if (found.empty())
			found = "/";
	}
	// The caller's buffer must hold B_FILE_NAME_LENGTH bytes; a longer name is cut to 255 and
	// still terminated.
	snprintf(name, B_FILE_NAME_LENGTH, "%s", found.c_str());
	return B_OK;
}

status_t
BVolume::SetName(const char*)
{
	return fStatus != B_OK ? fStatus : B_NOT_SUPPORTED;
}

status_t
BVolume::GetIcon(BBitmap*, icon_size) const
{
	return fStatus != B_OK ? fStatus : B_NOT_SUPPORTED;
}

bool
BVolume::IsRemovable() const
{
	Mount mount;
	// Linux gives major number 0 to file systems without a block device of their own, such as
	// tmpfs, so sysfs has nothing to ask.
	if (fStatus != B_OK || !BPrivate::find_mount(fDevice, &mount) || major(fDevice) == 0)
		return false;
	// The block device's folder in sysfs says; a partition asks its disk.
	char link[64];
	// Two numbers of at most ten digits make this 37 bytes with the NUL, well within the 64.
	snprintf(link, sizeof(link), "/sys/dev/block/%u:%u", major(fDevice), minor(fDevice));
	std::string folder = real_path(link);
	if (folder.empty())
		return false;
	// The resolved folder of a partition lies inside its disk's, as sda1 does in sda, and has no
	// "removable" file; the second candidate then reads the disk's. The first file that yields a
	// number decides.
	for (const std::string& candidate : {folder + "/removable", folder + "/../removable"}) {
		std::ifstream file(candidate);
		int removable = 0;
		if (file >> removable)
			return removable == 1;
	}
	return false;
}

bool
BVolume::IsReadOnly() const
{
	Mount mount;
	return fStatus == B_OK && BPrivate::find_mount(fDevice, &mount) && mount.HasOption("ro");
}

bool
BVolume::IsPersistent() const
{
	Mount mount;
	if (fStatus != B_OK || !BPrivate::find_mount(fDevice, &mount))
		return false;
	// Anything outside the memory list counts as persistent, network file systems included.
	return !is_memory_type(mount.type);
}

bool
BVolume::IsShared() const
{
	Mount mount;
	return fStatus == B_OK && BPrivate::find_mount(fDevice, &mount) && is_network_type(mount.type);
}

bool
BVolume::KnowsMime() const
{
	return KnowsAttr();
}

bool
BVolume::KnowsAttr() const
{
	Mount mount;
	if (fStatus != B_OK || !BPrivate::find_mount(fDevice, &mount))
		return false;
	// Asking for an attribute that is not there tells whether there could
	// be one: ENODATA where the user's attributes are kept, ENOTSUP where not.
	errno = 0;
	// A size of 0 asks only for the attribute's length, so no buffer is needed, and an empty
	// attribute's 0 counts as present. The mount point's answer stands for the whole volume.
	if (lgetxattr(mount.mountPoint.c_str(), "user.kit:probe", nullptr, 0) >= 0)
		return true;
	return errno == ENODATA || errno == ERANGE;
}

bool
BVolume::KnowsQuery() const
{
	return false;
}
