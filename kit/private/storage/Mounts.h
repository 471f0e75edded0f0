#pragma once

// The mount table as the kit's volumes see it: one entry per device, read
// from /proc/self/mountinfo at each call, so that a volume answers for
// what is mounted now. Private to the kit.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace BPrivate {

struct Mount {
	dev_t device = 0;        // major:minor, what stat(2) says of the files on it
	std::string mountPoint;  // where it is seen, escapes decoded
	std::string root;        // the folder of the file system mounted there
	std::string type;        // "ext4", "tmpfs", "nfs4", ...
	std::string source;      // "/dev/sda1", "server:/export", "tmpfs", ...
	std::vector<std::string> options;  // the mount's and the file system's, "ro" among them

	bool HasOption(const char* option) const;
};

// Each device once, in the order it was first mounted: where one is
// mounted more than once (bind mounts), the mount of its whole file system
// (root "/") wins over a mount of a folder of it, the first over later
// ones. Lines that cannot be read are left out. `device`, when given, says
// which device the files of a mount show, where that is not the one the
// table names.
std::vector<Mount> parse_mountinfo(const std::string& text,
	const std::function<dev_t(const Mount&)>& device = {});
// The table of this process. btrfs gives each of its subvolumes a device
// of its own, which the table does not name: its mount points are asked
// (statx(2), without syncing or mounting anything).
std::vector<Mount> read_mounts();

// The mount of a device; false when it is not mounted.
bool find_mount(dev_t device, Mount* mount);

}  // namespace BPrivate
