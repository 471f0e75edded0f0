#include "filelist/SoundFolder.h"

#include <Entry.h>
#include <MimeType.h>
#include <Path.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool
is_digit(char c)
{
	return c >= '0' && c <= '9';
}

bool
is_audio(const BMimeType& type)
{
	BMimeType super;
	return type.GetSupertype(&super) == B_OK && strcmp(super.Type(), "audio") == 0;
}

// By its name first, which costs no reading; only a name that says
// nothing ("registrazione") has the file itself looked at.
bool
is_sound(const std::string& path)
{
	BMimeType type;
	if (BMimeType::GuessMimeType(path.c_str(), &type) != B_OK)
		return false;
	if (strcmp(type.Type(), "application/octet-stream") != 0)
		return is_audio(type);
	entry_ref ref;
	return get_ref_for_path(path.c_str(), &ref) == B_OK
		&& BMimeType::GuessMimeType(&ref, &type) == B_OK && is_audio(type);
}

// Adds what lies below folder to files. Folders are entered by their own
// descriptor, so that a folder renamed meanwhile cannot lead elsewhere.
void
collect(int folder, const std::string& path, std::vector<std::string>* files, int depth)
{
	// Deeper than any music library, shallower than a stack can bear.
	if (depth > 64)
		return;
	DIR* listing = fdopendir(folder);
	if (listing == nullptr) {
		close(folder);
		return;
	}
	struct Entry {
		std::string name;
		bool folder;
		bool link;
	};
	std::vector<Entry> entries;
	while (dirent* entry = readdir(listing)) {
		if (entry->d_name[0] == '.')
			continue;
		struct stat st;
		if (fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
			continue;
		if (S_ISDIR(st.st_mode)) {
			entries.push_back({entry->d_name, true, false});
		} else if (S_ISREG(st.st_mode)) {
			entries.push_back({entry->d_name, false, false});
		} else if (S_ISLNK(st.st_mode) && fstatat(dirfd(listing), entry->d_name, &st, 0) == 0
			&& S_ISREG(st.st_mode)) {
			entries.push_back({entry->d_name, false, true});
		}
	}
	std::sort(entries.begin(), entries.end(),
		[](const Entry& a, const Entry& b) { return reads_before(a.name, b.name); });
	for (const Entry& entry : entries) {
		std::string full = path + "/" + entry.name;
		if (entry.folder) {
			int below = openat(dirfd(listing), entry.name.c_str(),
				O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			if (below >= 0)
				collect(below, full, files, depth + 1);
			continue;
		}
		if (!is_sound(full))
			continue;
		// A link joins by the file it names, as a dropped link does.
		if (entry.link) {
			BEntry resolved(full.c_str(), true);
			BPath target;
			if (resolved.GetPath(&target) == B_OK)
				full = target.Path();
		}
		files->push_back(full);
	}
	closedir(listing);
}

}  // namespace

bool
reads_before(const std::string& a, const std::string& b)
{
	size_t i = 0, j = 0;
	while (i < a.size() && j < b.size()) {
		if (is_digit(a[i]) && is_digit(b[j])) {
			// The values of the two runs: without their leading zeros, the
			// longer run is the greater; of equal length, the first digit
			// that differs decides.
			size_t startA = i, startB = j;
			while (i < a.size() && is_digit(a[i]))
				i++;
			while (j < b.size() && is_digit(b[j]))
				j++;
			size_t skipA = startA, skipB = startB;
			while (skipA + 1 < i && a[skipA] == '0')
				skipA++;
			while (skipB + 1 < j && b[skipB] == '0')
				skipB++;
			if (i - skipA != j - skipB)
				return i - skipA < j - skipB;
			int order = a.compare(skipA, i - skipA, b, skipB, j - skipB);
			if (order != 0)
				return order < 0;
			continue;
		}
		int ca = std::tolower(uint8_t(a[i])), cb = std::tolower(uint8_t(b[j]));
		if (ca != cb)
			return ca < cb;
		i++;
		j++;
	}
	if (a.size() - i != b.size() - j)
		return a.size() - i < b.size() - j;
	// Alike but for case or leading zeros: a fixed order all the same.
	return a < b;
}

std::vector<std::string>
sound_files_in(const std::string& folder)
{
	std::vector<std::string> files;
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0)
		collect(fd, folder == "/" ? "" : folder, &files, 0);
	return files;
}
