#include "SafeReplacement.h"

#include "FolderSync.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr size_t kUniqueLength = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAttempts = 100;

constexpr mode_t kNewFileMode = 0666;		// less the umask, as every program creates files
constexpr mode_t kPrivateMode = 0600;		// until Commit gives it the replaced file's bits

std::atomic<bool> sUnnamedFiles(true);

bool
same_file(const struct stat& one, const struct stat& other)
{
	return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// "This file system has no use for fsync here", which is no reason to fail.
bool
sync_unsupported(int error)
{
	return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}

int
sync_file(int fd)
{
	return fsync(fd) == 0 || sync_unsupported(errno) ? 0 : errno;
}

// The name under which this process reaches an open file: the way to give
// a file without a name one that any user may take (linking the
// descriptor itself, AT_EMPTY_PATH, needs a privilege).
std::string
process_link(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

int
link_descriptor(int fd, int folder, const char* name)
{
	return linkat(AT_FDCWD, process_link(fd).c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0
		? 0 : errno;
}

void
random_bytes(uint8_t* bytes, size_t count)
{
	if (getrandom(bytes, count, GRND_NONBLOCK) == ssize_t(count))
		return;
	// Early in the system's start the pool may not be ready: the process
	// and the clocks make names that other processes do not take at once,
	// and a taken one is passed over anyway.
	uint64_t seed = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(clock());
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	seed ^= uint64_t(now.tv_nsec) << 20;
	for (size_t i = 0; i < count; i++) {
		seed = seed * 6364136223846793005ull + 1442695040888963407ull;
		bytes[i] = uint8_t(seed >> 56);
	}
}

}	// namespace

void
SafeReplacement::SetUnnamedFiles(bool unnamed)
{
	sUnnamedFiles = unnamed;
}

SafeReplacement::SafeReplacement(const Policy& policy, Watcher* watcher)
	:
	fPolicy(policy),
	fWatcher(watcher)
{
}

SafeReplacement::~SafeReplacement()
{
	Unset();
}

int
SafeReplacement::SetTo(const std::string& folder, const std::string& name)
{
	Unset();
	do
		fFolder = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	while (fFolder < 0 && errno == EINTR);
	if (fFolder < 0)
		return errno;
	fName = name;

	long nameMax = fpathconf(fFolder, _PC_NAME_MAX);
	if (nameMax <= 0 || nameMax > NAME_MAX)
		nameMax = NAME_MAX;
	if (name.size() > size_t(nameMax))
		return ENAMETOOLONG;

	// The hidden name must fit the folder too: where the whole would not,
	// the target's name is cut, at a character of UTF-8, and the mark
	// stays whole.
	std::string stem = name;
	size_t ending = strlen(fPolicy.droppedEnding);
	if (ending > 0 && stem.size() >= ending
		&& stem.compare(stem.size() - ending, ending, fPolicy.droppedEnding) == 0)
		stem.resize(stem.size() - ending);
	size_t fixed = 1 + strlen(fPolicy.hiddenMark) + kUniqueLength;
	size_t room = size_t(nameMax) > fixed ? size_t(nameMax) - fixed : 0;
	if (stem.size() > room) {
		size_t cut = room;
		while (cut > 0 && (uint8_t(stem[cut]) & 0xC0) == 0x80)
			cut--;
		stem.resize(cut);
	}
	fHiddenPrefix = "." + stem + fPolicy.hiddenMark;
	return 0;
}

void
SafeReplacement::Unset()
{
	Discard();
	if (fFolder >= 0)
		close(fFolder);
	fFolder = -1;
	fName.clear();
	fHiddenPrefix.clear();
}

// Whoever ended the owner of a hidden file (as the program does to skip a
// file or stop a run) may have left it behind; the next replacement in
// the folder removes it. Its owner holds the lock as long as it lives.
void
SafeReplacement::RemoveAbandoned(const struct stat* spared) const
{
	if (fFolder < 0)
		return;
	int listed = openat(fFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
	if (listing == nullptr) {
		if (listed >= 0)
			close(listed);
		return;
	}
	std::vector<std::string> found;
	while (struct dirent* entry = readdir(listing)) {
		if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
			&& _IsHiddenName(entry->d_name))
			found.push_back(entry->d_name);
	}
	closedir(listing);

	for (const std::string& name : found) {
		struct stat named;
		if (fstatat(fFolder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
			|| !S_ISREG(named.st_mode) || (spared != nullptr && same_file(named, *spared)))
			continue;
		// A lock needs a descriptor that may read or write, and on NFS, where
		// locks become locks of byte ranges, an exclusive one needs one that
		// may write. A file that took the permissions of the file it was to
		// replace may allow only reading.
		const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
		int fd = openat(fFolder, name.c_str(), O_WRONLY | flags);
		if (fd < 0 && errno == EACCES)
			fd = openat(fFolder, name.c_str(), O_RDONLY | flags);
		if (fd < 0)
			continue;
		// The name is removed only while it still names the file whose lock
		// was taken. (Where the file system has no locks, nothing is taken
		// for abandoned.)
		struct stat opened, now;
		if (fstat(fd, &opened) == 0 && same_file(opened, named)
			&& flock(fd, LOCK_EX | LOCK_NB) == 0
			&& fstatat(fFolder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
			&& same_file(now, opened))
			unlinkat(fFolder, name.c_str(), 0);
		close(fd);
	}
}

int
SafeReplacement::Create()
{
	Discard();
	if (fFolder < 0)
		return EBADF;
	struct stat old;
	fReplacing = fstatat(fFolder, fName.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
	if (fReplacing)
		fReplaced = { old.st_mode, old.st_uid, old.st_gid };
	mode_t mode = fReplacing ? kPrivateMode : kNewFileMode;

	// A file without a name leaves nothing at all behind when its owner is
	// killed; where one cannot be made, or could not be named later, a
	// hidden name serves.
	if (sUnnamedFiles) {
		int fd;
		do
			fd = openat(fFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
		while (fd < 0 && errno == EINTR);
		if (fd >= 0 && faccessat(AT_FDCWD, process_link(fd).c_str(), F_OK, 0) == 0) {
			// Locked before it has any name, so that its hidden name is never
			// without its owner's lock. No one else can reach the file yet:
			// the lock is granted at once.
			while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
			}
			fFile = fd;
			fUnnamed = true;
			return 0;
		}
		if (fd >= 0)
			close(fd);
	}
	return _PlaceHidden([this, mode](const char* name) {
		int fd;
		do
			fd = openat(fFolder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		while (fd < 0 && errno == EINTR);
		if (fd < 0)
			return errno;
		if (!_LockNamed(fd, name)) {
			close(fd);
			return EEXIST;
		}
		fFile = fd;
		return 0;
	});
}

// A file made with a name is, for the moment before its lock, like one
// whose owner is gone, and another process clearing the folder may remove
// it. Locked, the file is kept only if the name is still its own.
bool
SafeReplacement::_LockNamed(int fd, const char* name) const
{
	while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		// Held by the one who is removing it.
		if (errno == EWOULDBLOCK)
			return false;
		// A file system without locks: none to take, and none that another
		// could take to remove the file either.
		if (errno != EINTR)
			break;
	}
	struct stat opened, named;
	return fstat(fd, &opened) == 0
		&& fstatat(fFolder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
		&& same_file(opened, named);
}

template<typename Make>
int
SafeReplacement::_PlaceHidden(const Make& make)
{
	for (int attempt = 0; attempt < kAttempts; attempt++) {
		std::string name = _HiddenName();
		_Hold();
		int error = make(name.c_str());
		if (error == 0)
			fHidden = name;
		_Release();
		if (error != EEXIST)
			return error;
	}
	return EEXIST;
}

int
SafeReplacement::Commit(bool* placed)
{
	bool named = false;
	int error = _Commit(&named);
	if (placed != nullptr)
		*placed = named;
	Discard();
	return error;
}

int
SafeReplacement::_Commit(bool* placed)
{
	if (fFile < 0)
		return EBADF;
	bool taken = false;
	int error = _TakeReplacedAccess(&taken);
	if (error == 0)
		error = sync_file(fFile);
	// A failing close can be the first report of a failed write on some
	// file systems; the data is then not to be trusted, and must not take
	// the name. A second descriptor asks as the first would, and the first
	// keeps the file, and with it the lock, until it has the name.
	if (error == 0) {
		int probe = fcntl(fFile, F_DUPFD_CLOEXEC, 0);
		if (probe < 0 || (close(probe) != 0 && errno != EINTR))
			error = errno;
	}
	if (error != 0)
		return error;

	// With nothing under the name, the unnamed file takes it at once, and
	// at no moment has another. A link never replaces a file: one that
	// appeared since is replaced instead as any older file is, by the
	// rename below, and stays whole until then.
	if (fUnnamed && !taken) {
		error = link_descriptor(fFile, fFolder, fName.c_str());
		if (error == 0) {
			fUnnamed = false;
		} else if (error == EEXIST) {
			error = _TakeReplacedAccess(&taken);
			if (error == 0)
				error = sync_file(fFile);
		}
		if (error != 0)
			return error;
	}
	// A link cannot replace a file, so the unnamed file first gets a hidden
	// name, which the rename then moves into place; its lock marks it as a
	// living owner's meanwhile.
	if (fUnnamed) {
		error = _PlaceHidden([this](const char* name) {
			return link_descriptor(fFile, fFolder, name);
		});
		if (error != 0)
			return error;
		fUnnamed = false;
	}
	if (!fHidden.empty()) {
		_Hold();
		bool renamed = renameat(fFolder, fHidden.c_str(), fFolder, fName.c_str()) == 0;
		error = errno;
		if (renamed)
			fHidden.clear();
		_Release();
		if (!renamed)
			return error;
	}
	*placed = true;

	// The new name is on the disk only once the folder is.
	error = FolderSync(fFolder, fFile).Sync();
	return sync_unsupported(error) ? 0 : error;
}

// A file is replaced the way a careful editor saves: see the header.
int
SafeReplacement::_TakeReplacedAccess(bool* taken)
{
	struct stat replaced;
	*taken = fstatat(fFolder, fName.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
	Access access;
	if (fstatat(fFolder, fName.c_str(), &replaced, 0) == 0 && S_ISREG(replaced.st_mode))
		access = { replaced.st_mode, replaced.st_uid, replaced.st_gid };
	else if (fReplacing)
		access = fReplaced;
	else
		return 0;

	// The owner and group first: changing them may clear the set-ID bits,
	// which the mode then gives back where they are kept.
	mode_t mode = access.mode & fPolicy.keptModeBits;
	if (fchown(fFile, access.owner, access.group) != 0
		&& fchown(fFile, uid_t(-1), access.group) != 0)
		mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
	if (fchmod(fFile, mode) != 0) {
		// A file system that keeps no such bits may refuse: the file serves
		// as it was made where it grants no more than that.
		int error = errno;
		struct stat made;
		if (fstat(fFile, &made) != 0 || (made.st_mode & 07777 & ~mode) != 0)
			return error;
	}
	return 0;
}

void
SafeReplacement::Discard()
{
	if (!fHidden.empty() && fFolder >= 0) {
		_Hold();
		unlinkat(fFolder, fHidden.c_str(), 0);
		fHidden.clear();
		_Release();
	}
	fHidden.clear();
	if (fFile >= 0)
		close(fFile);
	fFile = -1;
	fUnnamed = false;
	fReplacing = false;
	fReplaced = {};
}

std::string
SafeReplacement::_HiddenName() const
{
	uint8_t random[kUniqueLength];
	random_bytes(random, sizeof(random));
	std::string name = fHiddenPrefix;
	for (uint8_t byte : random)
		name += kLetters[byte % (sizeof(kLetters) - 1)];
	return name;
}

// ".NAME" + the mark + six letters or digits; the six tell it from the
// temporary files of programs that name theirs alike.
bool
SafeReplacement::_IsHiddenName(const char* name) const
{
	size_t length = strlen(name);
	size_t markLength = strlen(fPolicy.hiddenMark);
	if (name[0] != '.' || length < 1 + markLength + kUniqueLength)
		return false;
	const char* unique = name + length - kUniqueLength;
	if (memcmp(unique - markLength, fPolicy.hiddenMark, markLength) != 0)
		return false;
	for (size_t i = 0; i < kUniqueLength; i++) {
		if (strchr(kLetters, unique[i]) == nullptr)
			return false;
	}
	return true;
}

void
SafeReplacement::_Hold() const
{
	if (fWatcher != nullptr)
		fWatcher->Hold();
}

void
SafeReplacement::_Release() const
{
	if (fWatcher != nullptr)
		fWatcher->Release(fFolder, fHidden.empty() ? nullptr : fHidden.c_str());
}
