/*
 * Turns the text of the kernel's mount table into a list of mounts with one entry per device, and
 * looks up single devices in it. read_mounts() feeds the text to parse_mountinfo() with a callback
 * that corrects btrfs device numbers, and find_mount() searches the result. Nothing is cached, so
 * each lookup parses the table again.
 */
#include "Mounts.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace BPrivate {

namespace {

// mountinfo writes a space, a tab, a newline and a backslash of a path as
// \040, \011, \012 and \134.
std::string
unescape(const std::string& text)
{
	std::string plain;
	for (size_t i = 0; i < text.size(); i++) {
		// Three octal digits must follow, the first at most 3 so that the value fits a byte; any
		// other backslash is copied as it stands.
		if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3'
			&& text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
			// For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
			plain += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
			i += 3;
		} else {
			plain += text[i];
		}
	}
	return plain;
}

void
add_options(std::vector<std::string>* options, const std::string& list)
{
	std::istringstream items(list);
	for (std::string item; std::getline(items, item, ',');) {
		if (!item.empty())
			options->push_back(item);
	}
}

}  // namespace

bool
Mount::HasOption(const char* option) const
{
	// Compares whole items: "ro" does not match "errors=remount-ro".
	return std::find(options.begin(), options.end(), option) != options.end();
}

std::vector<Mount>
parse_mountinfo(const std::string& text, const std::function<dev_t(const Mount&)>& device)
{
	// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
	// id, parent, major:minor, root, mount point, options, optional
	// fields up to "-", then type, source and the file system's options.
	std::vector<Mount> mounts;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);) {
		std::istringstream fields(line);
		std::string id, parent, numbers, root, point, options;
		if (!(fields >> id >> parent >> numbers >> root >> point >> options))
			continue;
		std::string word;
		// The number of optional fields varies, so only the "-" tells where the type begins.
		while (fields >> word && word != "-") {
		}
		if (word != "-")
			continue;
		std::string type, source, superOptions;
		if (!(fields >> type >> source))
			continue;
		fields >> superOptions;
		unsigned major = 0, minor = 0;
		char colon = 0;
		std::istringstream pair(numbers);
		if (!(pair >> major >> colon >> minor) || colon != ':')
			continue;

		Mount mount;
		mount.device = makedev(major, minor);
		mount.root = unescape(root);
		mount.mountPoint = unescape(point);
		mount.type = type;
		mount.source = unescape(source);
		add_options(&mount.options, options);
		// Duplicates stay: the example line gives rw, noatime, rw, errors=continue.
		add_options(&mount.options, superOptions);
		// Runs once the other fields are filled, as the callback may read them, and before the
		// search below, which compares the final device.
		if (device)
			mount.device = device(mount);

		auto same = std::find_if(mounts.begin(), mounts.end(),
			[&](const Mount& other) { return other.device == mount.device; });
		// A replacement keeps the place of the entry it replaces, and so the order.
		if (same == mounts.end())
			mounts.push_back(mount);
		else if (same->root != "/" && mount.root == "/")
			*same = mount;
	}
	return mounts;
}

std::vector<Mount>
read_mounts()
{
	std::ifstream file("/proc/self/mountinfo");
	std::ostringstream text;
	// If the table cannot be opened, the text stays empty and so does the list.
	text << file.rdbuf();
	return parse_mountinfo(text.str(), [](const Mount& mount) {
		if (mount.type != "btrfs")
			return mount.device;
		struct statx seen;
		if (statx(AT_FDCWD, mount.mountPoint.c_str(),
				AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC | AT_SYMLINK_NOFOLLOW, STATX_INO, &seen) != 0)
			return mount.device;
		return dev_t(makedev(seen.stx_dev_major, seen.stx_dev_minor));
	});
}

bool
find_mount(dev_t device, Mount* mount)
{
	// When nothing matches, *mount is left untouched.
	for (const Mount& candidate : read_mounts()) {
		if (candidate.device == device) {
			*mount = candidate;
			return true;
		}
	}
	return false;
}

}  // namespace BPrivate
