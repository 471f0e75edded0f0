#include <ReplacementFile.h>

#include <private/storage/OpenFile.h>
#include <private/storage/ReplacementFiles.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What follows the target's name in a hidden replacement file's name,
// before the six characters that make it unique.
constexpr char kHiddenMarker[] = ".kit-replacing-";
constexpr size_t kMarkerLength = sizeof(kHiddenMarker) - 1;
constexpr size_t kUniqueLength = 6;
// Linux gives up after 40 links in one lookup.
constexpr int kMaxLinkDepth = 40;

constexpr mode_t kNewFileMode = 0666;		// less the umask, as every program creates files
constexpr mode_t kReplacementMode = 0600;	// until Commit gives it the old file's bits

std::atomic<bool> sUnnamedFiles(true);

status_t
last_error()
{
	return status_from_errno(errno);
}

bool
is_hidden_name(const char* name)
{
	size_t length = strlen(name);
	return name[0] == '.' && length >= 2 + kMarkerLength + kUniqueLength
		&& memcmp(name + length - kUniqueLength - kMarkerLength, kHiddenMarker,
			kMarkerLength) == 0;
}

// The system's "no file of that kind may be made here" answers, which leave
// a save in place to the file that is there.
bool
refuses_new_files(int error)
{
	return error == EACCES || error == EPERM || error == EROFS;
}

// Where open(2) knows no O_TMPFILE, or the file system makes no unnamed
// files: older kernels take the flag for a folder opened for writing.
bool
has_no_unnamed_files(int error)
{
	return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOTSUP;
}

}	// namespace

namespace BPrivate {

void
set_replacement_files_unnamed(bool unnamed)
{
	sUnnamedFiles = unnamed;
}

}	// namespace BPrivate

BReplacementFile::BReplacementFile()
	:
	fReplacing(kNotReplacing),
	fFolder(-1),
	fReplacesOld(false),
	fOldPermissions(0),
	fOldGroup(gid_t(-1)),
	fWriteStatus(B_OK)
{
}

BReplacementFile::BReplacementFile(const char* path)
	:
	BReplacementFile()
{
	SetTo(path);
}

BReplacementFile::~BReplacementFile()
{
	_Discard();
}

status_t
BReplacementFile::SetTo(const char* path)
{
	_Discard();
	status_t status = _Prepare(path);
	return status == B_OK ? status : _Refuse(status);
}

ssize_t
BReplacementFile::Write(const void* buffer, size_t size)
{
	ssize_t written = BFile::Write(buffer, size);
	_NoteWrite(written, size);
	return written;
}

ssize_t
BReplacementFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	ssize_t written = BFile::WriteAt(position, buffer, size);
	_NoteWrite(written, size);
	return written;
}

status_t
BReplacementFile::Commit()
{
	if (fReplacing == kNotReplacing)
		return InitCheck() != B_OK ? InitCheck() : status_t(B_NO_INIT);

	status_t status = fWriteStatus;
	int fd = _Descriptor();
	if (status == B_OK && fd < 0)
		status = B_FILE_ERROR;
	if (status == B_OK && fReplacesOld && fReplacing != kInPlace) {
		// The group first: changing it may clear the set-ID bits. Either
		// may be refused (a group the user is not in); the file is then
		// the user's as any new file is.
		fchown(fd, uid_t(-1), fOldGroup);
		fchmod(fd, fOldPermissions);
	}
	if (status == B_OK && fsync(fd) != 0)
		status = last_error();

	if (status == B_OK && fReplacing == kUnnamed)
		status = _NameUnnamed();
	if (status == B_OK && fReplacing == kHidden) {
		if (renameat(fFolder, fHidden.c_str(), fFolder, fLeaf.c_str()) == 0)
			fHidden.clear();
		else
			status = last_error();
	}
	// The new name is on the disk only once the folder is.
	if (status == B_OK && fReplacing != kInPlace && fsync(fFolder) != 0)
		status = last_error();

	_Discard();
	return status;
}

// Resolves the path, opens its folder, clears the folder of what killed
// owners left, checks the file that is there and opens the new one.
status_t
BReplacementFile::_Prepare(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;

	std::string target = path;
	if (target.size() >= PATH_MAX)
		return B_NAME_TOO_LONG;
	for (int depth = 0;; depth++) {
		struct stat st;
		if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			break;
		if (depth >= kMaxLinkDepth)
			return B_LINK_LIMIT;
		char link[PATH_MAX];
		ssize_t length = readlink(target.c_str(), link, sizeof(link) - 1);
		if (length < 0)
			return last_error();
		link[length] = '\0';
		if (link[0] == '/') {
			target = link;
		} else {
			size_t slash = target.rfind('/');
			target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1))
				+ link;
		}
	}

	// A path that ends in a slash names a folder, or nothing that a file
	// can replace.
	if (target.back() == '/') {
		struct stat st;
		if (stat(target.c_str(), &st) != 0)
			return last_error();
		return S_ISDIR(st.st_mode) ? status_t(B_IS_A_DIRECTORY) : status_t(B_NOT_A_DIRECTORY);
	}
	size_t slash = target.rfind('/');
	std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
	fLeaf = slash == std::string::npos ? target : target.substr(slash + 1);

	do
		fFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	while (fFolder < 0 && errno == EINTR);
	if (fFolder < 0)
		return last_error();

	_RemoveAbandoned();

	struct stat old;
	if (fstatat(fFolder, fLeaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
		if (S_ISDIR(old.st_mode))
			return B_IS_A_DIRECTORY;
		if (!S_ISREG(old.st_mode))
			return B_NOT_ALLOWED;
		// Refused as a save that opens the file for writing is, although
		// the folder would allow a rename over it.
		if (faccessat(fFolder, fLeaf.c_str(), W_OK, AT_EACCESS) != 0)
			return last_error();
		fReplacesOld = true;
		fOldPermissions = old.st_mode & 07777;
		fOldGroup = old.st_gid;
	} else if (errno != ENOENT) {
		return last_error();
	}
	return _OpenNew();
}

status_t
BReplacementFile::_OpenNew()
{
	mode_t mode = fReplacesOld ? kReplacementMode : kNewFileMode;
	int fd = -1;
	bool unnamed = sUnnamedFiles;
	if (unnamed) {
		do
			fd = openat(fFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
		while (fd < 0 && errno == EINTR);
		if (fd < 0 && refuses_new_files(errno) && fReplacesOld)
			return _OpenInPlace();
		if (fd < 0 && !has_no_unnamed_files(errno))
			return last_error();
		if (fd >= 0) {
			// Locked before it has any name, so that no other process ever
			// sees it unlocked once Commit names it.
			while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
			}
			fReplacing = kUnnamed;
		}
	}

	for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
		std::string name = _HiddenName();
		do
			fd = openat(fFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
				mode);
		while (fd < 0 && errno == EINTR);
		if (fd < 0 && errno == EEXIST)
			continue;
		if (fd < 0 && refuses_new_files(errno) && fReplacesOld)
			return _OpenInPlace();
		if (fd < 0)
			return last_error();
		// Between the creation and the lock another SetTo here may have
		// taken it for abandoned and removed it: the file is ours only
		// when it is locked and still under its name.
		struct stat own, named;
		if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &own) == 0
			&& fstatat(fFolder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
			&& own.st_dev == named.st_dev && own.st_ino == named.st_ino) {
			fHidden = name;
			fReplacing = kHidden;
			break;
		}
		close(fd);
		fd = -1;
	}
	if (fd < 0)
		return B_BUSY;

	_Adopt(fd);
	fMode = B_WRITE_ONLY;
	fDataWritable = true;
	return B_OK;
}

// The folder takes no new file, but the file there may be written: it is
// emptied and written as a plain save does.
status_t
BReplacementFile::_OpenInPlace()
{
	int fd = BPrivate::open_without_blocking(fFolder, fLeaf.c_str(),
		O_WRONLY | O_TRUNC | O_NOFOLLOW);
	if (fd < 0)
		return last_error();
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return B_NOT_ALLOWED;
	}
	_Adopt(fd);
	fMode = B_WRITE_ONLY;
	fDataWritable = true;
	fReplacing = kInPlace;
	return B_OK;
}

// Gives the unnamed file its name: straight the target's when there is no
// file to replace, else a hidden one first, since a link never replaces,
// and then the target's by a rename over it.
status_t
BReplacementFile::_NameUnnamed()
{
	int fd = _Descriptor();
	char proc[64];
	snprintf(proc, sizeof(proc), "/proc/self/fd/%d", fd);
	auto link = [&](const char* name) {
		// Through /proc, which any user may; AT_EMPTY_PATH needs a
		// privilege but no /proc.
		int result = linkat(AT_FDCWD, proc, fFolder, name, AT_SYMLINK_FOLLOW);
		if (result != 0 && errno == ENOENT && access("/proc/self/fd", X_OK) != 0)
			result = linkat(fd, "", fFolder, name, AT_EMPTY_PATH);
		return result;
	};

	if (!fReplacesOld) {
		if (link(fLeaf.c_str()) == 0)
			return B_OK;
		if (errno != EEXIST)
			return last_error();
		// Made meanwhile by someone else: replaced as any old file is.
	}
	for (int attempt = 0;; attempt++) {
		std::string name = _HiddenName();
		if (link(name.c_str()) == 0) {
			fHidden = name;
			break;
		}
		if (errno != EEXIST || attempt >= 100)
			return last_error();
	}
	if (renameat(fFolder, fHidden.c_str(), fFolder, fLeaf.c_str()) != 0)
		return last_error();
	fHidden.clear();
	return B_OK;
}

void
BReplacementFile::_NoteWrite(ssize_t written, size_t size)
{
	if (fWriteStatus != B_OK)
		return;
	if (written < 0)
		fWriteStatus = status_t(written);
	else if (size_t(written) < size)
		fWriteStatus = B_IO_ERROR;
}

status_t
BReplacementFile::_Refuse(status_t status)
{
	_Discard();
	BNode::_Fail(status);
	return status;
}

// Lets go of everything: a hidden file goes (while the lock still keeps
// others from it), an unnamed one goes with its descriptor.
void
BReplacementFile::_Discard()
{
	if (!fHidden.empty() && fFolder >= 0)
		unlinkat(fFolder, fHidden.c_str(), 0);
	fHidden.clear();
	BFile::Unset();
	if (fFolder >= 0)
		close(fFolder);
	fFolder = -1;
	fReplacing = kNotReplacing;
	fLeaf.clear();
	fReplacesOld = false;
	fOldPermissions = 0;
	fOldGroup = gid_t(-1);
	fWriteStatus = B_OK;
}

// ".NAME.kit-replacing-XXXXXX", the name cut (at a character) so that the
// whole fits in a folder entry.
std::string
BReplacementFile::_HiddenName() const
{
	static const char kCharacters[]
		= "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	uint8 random[kUniqueLength];
	if (getrandom(random, sizeof(random), GRND_NONBLOCK) != ssize_t(sizeof(random))) {
		uint64 seed = uint64(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64(clock());
		timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		seed ^= uint64(now.tv_nsec) << 20;
		for (uint8& byte : random) {
			seed = seed * 6364136223846793005ull + 1442695040888963407ull;
			byte = uint8(seed >> 56);
		}
	}
	size_t room = NAME_MAX - 1 - kMarkerLength - kUniqueLength;
	size_t length = fLeaf.size();
	if (length > room) {
		length = room;
		while (length > 0 && (uint8(fLeaf[length]) & 0xC0) == 0x80)
			length--;
	}
	std::string name = "." + fLeaf.substr(0, length) + kHiddenMarker;
	for (uint8 byte : random)
		name += kCharacters[byte % (sizeof(kCharacters) - 1)];
	return name;
}

// Removes every hidden replacement file of the folder whose owner is gone:
// a live owner holds its lock, so a lock that can be taken has none. Only
// regular files are looked at, opened without waiting and never read.
void
BReplacementFile::_RemoveAbandoned() const
{
	int listed = openat(fFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
	if (listing == nullptr) {
		if (listed >= 0)
			close(listed);
		return;
	}
	std::vector<std::string> found;
	while (struct dirent* entry = readdir(listing)) {
		if (is_hidden_name(entry->d_name)
			&& (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
			found.push_back(entry->d_name);
	}
	closedir(listing);

	for (const std::string& name : found) {
		int fd = BPrivate::open_without_blocking(fFolder, name.c_str(), O_RDONLY | O_NOFOLLOW);
		if (fd < 0 && errno == EACCES)
			fd = BPrivate::open_without_blocking(fFolder, name.c_str(), O_WRONLY | O_NOFOLLOW);
		if (fd < 0)
			continue;
		struct stat own, named;
		if (fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0
			&& fstatat(fFolder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
			&& own.st_dev == named.st_dev && own.st_ino == named.st_ino)
			unlinkat(fFolder, name.c_str(), 0);
		close(fd);
	}
}
