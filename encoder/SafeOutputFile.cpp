#include "SafeOutputFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include "ErrorText.h"
#include "FolderSync.h"

// The slot the signal handler reads: the folder and the name of the
// temporary file while one exists. Written only with the signals below
// blocked, so the handler never sees it half changed.
static volatile sig_atomic_t sTemporaryActive = 0;
static int sTemporaryFolder = -1;
static char sTemporaryName[NAME_MAX + 1];

// What marks a hidden temporary file as gogo's: ".NAME.mp3.gogo-XXXXXX",
// where XXXXXX are six random letters or digits. The mark keeps gogo's
// hands off the temporary files of other programs that name theirs
// ".NAME.XXXXXX" (rsync does), which look alike but are not its to remove.
static const char kTemporaryMark[] = ".mp3.gogo-";
static const size_t kTemporaryMarkLength = sizeof(kTemporaryMark) - 1;
static const size_t kRandomLength = 6;
static const char kLetters[]
	= "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// SIGABRT too: the MP3 library stops the program with an assertion when
// it meets a state it cannot handle.
static const int kStopSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT };


static void
RemoveTemporaryAndDie(int signal)
{
	if (sTemporaryActive)
		unlinkat(sTemporaryFolder, sTemporaryName, 0);
	// The handler was installed to run once; raising the signal again ends
	// the process with it, so the parent sees what stopped gogo.
	raise(signal);
}


static void
BlockStopSignals(sigset_t* previous)
{
	sigset_t set;
	sigemptyset(&set);
	for (int signal : kStopSignals)
		sigaddset(&set, signal);
	sigprocmask(SIG_BLOCK, &set, previous);
}


static void
RestoreSignals(const sigset_t* previous)
{
	sigprocmask(SIG_SETMASK, previous, nullptr);
}


// The name under which this process reaches an open file, the only way
// to give a file without a name one (linking the descriptor itself needs
// rights that gogo does not have).
static std::string
ProcessLinkFor(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}


static bool
SameFile(const struct stat& one, const struct stat& other)
{
	return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}


// Whether name is one that gogo gives its hidden temporary files.
static bool
IsTemporaryName(const char* name)
{
	size_t length = strlen(name);
	if (name[0] != '.' || length < 1 + kTemporaryMarkLength + kRandomLength)
		return false;
	const char* random = name + length - kRandomLength;
	if (memcmp(random - kTemporaryMarkLength, kTemporaryMark, kTemporaryMarkLength) != 0)
		return false;
	for (size_t i = 0; i < kRandomLength; i++) {
		if (random[i] == '\0' || strchr(kLetters, random[i]) == nullptr)
			return false;
	}
	return true;
}


// Removes the temporary file name in folder if no living gogo owns it,
// and if it is not the input, which a person may encode whatever its name.
// Its owner holds a lock on it from before it has a name for as long as
// it lives, and the system drops the lock with the process, however it
// ends: a lock that can be taken means an owner that is gone. (Where the
// file system has no locks, nothing is taken for a leftover.)
static void
RemoveIfOwnerIsGone(int folder, const char* name, const struct stat& input)
{
	struct stat named;
	if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
		|| SameFile(named, input))
		return;
	// A lock needs a descriptor that may read or write, and on NFS, where
	// locks become locks of byte ranges, an exclusive one needs one that
	// may write. A leftover that took the permissions of the file it was
	// to replace may allow only reading.
	const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
	int fd = openat(folder, name, O_WRONLY | flags);
	if (fd < 0 && errno == EACCES)
		fd = openat(folder, name, O_RDONLY | flags);
	if (fd < 0)
		return;
	struct stat opened;
	if (fstat(fd, &opened) == 0 && SameFile(opened, named)
		&& flock(fd, LOCK_EX | LOCK_NB) == 0) {
		struct stat now;
		if (fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened))
			unlinkat(folder, name, 0);
	}
	close(fd);
}


// Errors that mean "this file system has no use for fsync here", which is
// not a reason to fail.
static bool
SyncUnsupported(int error)
{
	return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}


void
SafeOutputFile::InstallSignalHandlers()
{
	struct sigaction action = {};
	action.sa_handler = RemoveTemporaryAndDie;
	action.sa_flags = SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	for (int signal : kStopSignals)
		sigaction(signal, &action, nullptr);
	// Past a file size limit, a write should fail with EFBIG and be
	// reported, rather than kill gogo with its temporary file in place.
	signal(SIGXFSZ, SIG_IGN);
}


SafeOutputFile::~SafeOutputFile()
{
	_Discard();
	if (fFolder >= 0)
		close(fFolder);
}


bool
SafeOutputFile::Prepare(const std::string& folder, const std::string& name,
	const struct stat& input, Failure* failure)
{
	fName = name;
	if (folder.empty())
		fPath = name;
	else if (folder.back() == '/')
		fPath = folder + name;
	else
		fPath = folder + "/" + name;

	// Only written to: a folder that may be written to but not read serves.
	fFolder = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fFolder < 0) {
		int error = errno;
		failure->file = folder;
		if (error == ENOENT)
			failure->cause = "la cartella di destinazione non esiste";
		else if (error == ENOTDIR)
			failure->cause = "la destinazione non è una cartella";
		else
			failure->cause = CauseOf(error);
		return false;
	}

	failure->file = fPath;
	long nameMax = fpathconf(fFolder, _PC_NAME_MAX);
	if (nameMax <= 0 || nameMax > NAME_MAX)
		nameMax = NAME_MAX;
	if (name.size() > static_cast<size_t>(nameMax)) {
		failure->cause = CauseOf(ENAMETOOLONG);
		return false;
	}

	struct stat existing;
	if (fstatat(fFolder, name.c_str(), &existing, 0) == 0) {
		if (existing.st_dev == input.st_dev && existing.st_ino == input.st_ino) {
			failure->cause = "sovrascriverebbe il file da codificare";
			return false;
		}
		if (S_ISDIR(existing.st_mode)) {
			failure->cause = CauseOf(EISDIR);
			return false;
		}
	}

	// The hidden temporary name is the final name's stem between a dot
	// and the mark; where that is too long, the stem is cut, at a
	// character boundary of UTF-8, and the mark stays whole.
	static const char kExtension[] = ".mp3";
	std::string stem = name;
	if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, kExtension) == 0)
		stem.resize(stem.size() - 4);
	size_t fixed = 1 + kTemporaryMarkLength + kRandomLength;
	size_t room = static_cast<size_t>(nameMax) > fixed ? static_cast<size_t>(nameMax) - fixed : 0;
	if (stem.size() > room) {
		size_t cut = room;
		while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
			cut--;
		stem.resize(cut);
	}
	fTemporaryPrefix = "." + stem + kTemporaryMark;

	_RemoveLeftovers(input);
	return true;
}


// A gogo that was killed (as the program does to skip a file or stop a
// run) may have left its hidden temporary file behind; the next one to
// write into the folder removes every such file whose owner is gone. A
// folder that may be written to but not read cannot be searched for them.
void
SafeOutputFile::_RemoveLeftovers(const struct stat& input)
{
	int fd = openat(fFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	DIR* folder = fdopendir(fd);
	if (folder == nullptr) {
		close(fd);
		return;
	}
	while (struct dirent* entry = readdir(folder)) {
		if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
			continue;
		if (IsTemporaryName(entry->d_name))
			RemoveIfOwnerIsGone(fd, entry->d_name, input);
	}
	closedir(folder);
}


bool
SafeOutputFile::Create(Failure* failure)
{
	// A file without a name leaves nothing at all behind when gogo is
	// killed; where the file system cannot make one, or this process
	// could not name it later through /proc, a hidden name serves.
	int fd = openat(fFolder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
	if (fd >= 0) {
		std::string link = ProcessLinkFor(fd);
		if (faccessat(AT_FDCWD, link.c_str(), F_OK, 0) == 0) {
			// Locked now, so that the hidden name it may get later is
			// never without its owner's lock. No one else can reach the
			// file yet: the lock is granted at once.
			flock(fd, LOCK_EX);
			fFile = fd;
			fUnnamed = true;
			return true;
		}
		close(fd);
	}
	return _PlaceTemporary([this](const char* name) {
		int made = openat(fFolder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (made < 0)
			return false;
		if (!_LockNamed(made, name)) {
			close(made);
			errno = EEXIST;
			return false;
		}
		fFile = made;
		return true;
	}, failure);
}


// A file made with a name is, for the moment before its lock, like the
// leftover of a gogo that is gone, and another gogo clearing the folder
// may remove it. Locked, the file is kept only if the name is still its
// own; false sends it off for another name.
bool
SafeOutputFile::_LockNamed(int fd, const char* name)
{
	while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		// Held by the gogo that is removing it.
		if (errno == EWOULDBLOCK)
			return false;
		// A file system without locks: none to take, and none that
		// another gogo could take to remove the file either.
		if (errno != EINTR)
			break;
	}
	struct stat opened, named;
	return fstat(fd, &opened) == 0
		&& fstatat(fFolder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
		&& SameFile(opened, named);
}


bool
SafeOutputFile::_PlaceTemporary(const std::function<bool(const char* name)>& make,
	Failure* failure)
{
	for (int attempt = 0; attempt < 100; attempt++) {
		unsigned char random[kRandomLength];
		if (getrandom(random, sizeof(random), 0) != static_cast<ssize_t>(sizeof(random))) {
			for (unsigned char& byte : random)
				byte = static_cast<unsigned char>(rand());
		}
		std::string candidate = fTemporaryPrefix;
		for (unsigned char byte : random)
			candidate += kLetters[byte % (sizeof(kLetters) - 1)];

		sigset_t previous;
		BlockStopSignals(&previous);
		bool made = make(candidate.c_str());
		int error = errno;
		if (made) {
			fTemporaryName = candidate;
			memcpy(sTemporaryName, candidate.c_str(), candidate.size() + 1);
			sTemporaryFolder = fFolder;
			sTemporaryActive = 1;
		}
		RestoreSignals(&previous);
		if (made)
			return true;
		if (error != EEXIST)
			return _Fail(failure, error);
	}
	return _Fail(failure, EEXIST);
}


bool
SafeOutputFile::Write(const void* data, size_t size, Failure* failure)
{
	if (!WriteAt(data, size, fEnd, failure))
		return false;
	fEnd += static_cast<off_t>(size);
	return true;
}


bool
SafeOutputFile::WriteAt(const void* data, size_t size, off_t offset, Failure* failure)
{
	const char* bytes = static_cast<const char*>(data);
	while (size > 0) {
		ssize_t written = pwrite(fFile, bytes, size, offset);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return _Fail(failure, errno);
		}
		bytes += written;
		size -= static_cast<size_t>(written);
		offset += written;
	}
	return true;
}


bool
SafeOutputFile::Commit(Failure* failure)
{
	bool replacing = false;
	if (!_KeepReplacedAccess(&replacing, failure))
		return false;
	if (fsync(fFile) != 0 && !SyncUnsupported(errno))
		return _Fail(failure, errno);

	// A failing close can be the first report of a failed write on some
	// file systems; the data is then not to be trusted, and must not take
	// the final name. A second descriptor keeps the file, and with it the
	// lock, until it has that name.
	int holder = fcntl(fFile, F_DUPFD_CLOEXEC, 0);
	if (holder < 0)
		return _Fail(failure, errno);
	int writer = fFile;
	fFile = holder;
	if (close(writer) != 0 && errno != EINTR)
		return _Fail(failure, errno);
	FolderSync folderSync(fFolder, fFile);

	// With no file of the final name, the unnamed file takes that name
	// at once, and at no moment has another. A link never replaces a
	// file: one that appeared since the check is replaced instead the way
	// any older file is, by the rename below, and stays whole until then.
	bool placed = false;
	if (fUnnamed && !replacing) {
		std::string link = ProcessLinkFor(fFile);
		if (linkat(AT_FDCWD, link.c_str(), fFolder, fName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
			placed = true;
			fUnnamed = false;
		} else if (errno != EEXIST) {
			return _Fail(failure, errno);
		} else {
			if (!_KeepReplacedAccess(&replacing, failure))
				return false;
			if (fsync(fFile) != 0 && !SyncUnsupported(errno))
				return _Fail(failure, errno);
		}
	}

	if (!placed) {
		// A link cannot replace an existing file, so the unnamed file
		// first gets a hidden name, which the rename below then moves
		// into place; the lock taken in Create() marks it as a living
		// gogo's meanwhile.
		if (fUnnamed) {
			std::string link = ProcessLinkFor(fFile);
			bool named = _PlaceTemporary([this, &link](const char* name) {
				return linkat(AT_FDCWD, link.c_str(), fFolder, name, AT_SYMLINK_FOLLOW) == 0;
			}, failure);
			if (!named)
				return false;
			fUnnamed = false;
		}
		sigset_t previous;
		BlockStopSignals(&previous);
		bool renamed = renameat(fFolder, fTemporaryName.c_str(), fFolder, fName.c_str()) == 0;
		int error = errno;
		if (renamed)
			sTemporaryActive = 0;
		RestoreSignals(&previous);
		if (!renamed)
			return _Fail(failure, error);
		fTemporaryName.clear();
	}
	close(fFile);
	fFile = -1;

	int syncError = folderSync.Sync();
	if (syncError != 0 && !SyncUnsupported(syncError)) {
		failure->file = fPath;
		failure->cause = "scritto, ma la sua cartella non si è potuta salvare sul disco ("
			+ CauseOf(syncError) + ")";
		return false;
	}
	return true;
}


// An older file of the final name is replaced the way a careful editor
// saves: the new file keeps its permissions (not the set-ID and sticky
// bits, which no one means for new content), its owner where this
// process may give it away (as root), and its group where this process
// may set it (one of the user's groups). Where the group cannot be kept,
// the group's rights become everyone else's, so that the group the file
// now has gains nothing by the change. *replacing tells whether anything
// at all, a link that leads nowhere included, has the final name.
bool
SafeOutputFile::_KeepReplacedAccess(bool* replacing, Failure* failure)
{
	struct stat replaced;
	*replacing = fstatat(fFolder, fName.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
	if (fstatat(fFolder, fName.c_str(), &replaced, 0) != 0 || !S_ISREG(replaced.st_mode))
		return true;
	mode_t mode = replaced.st_mode & 0777;
	if (fchown(fFile, replaced.st_uid, replaced.st_gid) != 0
		&& fchown(fFile, static_cast<uid_t>(-1), replaced.st_gid) != 0)
		mode = (mode & 0707) | ((mode & 07) << 3);
	if (fchmod(fFile, mode) != 0)
		return _Fail(failure, errno);
	return true;
}


bool
SafeOutputFile::_Fail(Failure* failure, int error)
{
	failure->file = fPath;
	failure->cause = CauseOf(error);
	return false;
}


void
SafeOutputFile::_Discard()
{
	// The name goes first, while the file is still locked, so that it is
	// never both named and without its owner's lock.
	if (!fTemporaryName.empty()) {
		sigset_t previous;
		BlockStopSignals(&previous);
		unlinkat(fFolder, fTemporaryName.c_str(), 0);
		sTemporaryActive = 0;
		RestoreSignals(&previous);
	}
	fTemporaryName.clear();
	if (fFile >= 0) {
		close(fFile);
		fFile = -1;
	}
}
