#include <ReplacementFile.h>

#include <private/storage/OpenFile.h>
#include <private/storage/ReplacementFiles.h>

#include <SafeReplacement.h>

#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What follows the target's name in a hidden replacement file's name,
// before the six letters that make it unique; kits of other running
// programs clear the folder by it. The set-ID bits are the replaced
// file's to keep.
constexpr SafeReplacement::Policy kReplacementPolicy = { ".kit-replacing-", "", 07777 };
// Linux gives up after 40 links in one lookup.
constexpr int kMaxLinkDepth = 40;

status_t
last_error()
{
	return status_from_errno(errno);
}

// The system's "no file of that kind may be made here" answers, which leave
// a save in place to the file that is there.
bool
refuses_new_files(int error)
{
	return error == EACCES || error == EPERM || error == EROFS;
}

}	// namespace

class BReplacementFile::Replacement : public SafeReplacement {
public:
	Replacement() : SafeReplacement(kReplacementPolicy) {}
};

namespace BPrivate {

void
set_replacement_files_unnamed(bool unnamed)
{
	SafeReplacement::SetUnnamedFiles(unnamed);
}

}	// namespace BPrivate

BReplacementFile::BReplacementFile()
	:
	fReplacing(kNotReplacing),
	fReplacement(new Replacement),
	fReplacesOld(false),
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
	delete fReplacement;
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
	if (status == B_OK && fReplacing == kInPlace && fsync(fd) != 0)
		status = last_error();
	if (status == B_OK && fReplacing == kReplacing)
		status = status_from_errno(fReplacement->Commit());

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
	std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);

	int error = fReplacement->SetTo(folder, leaf);
	if (error != 0)
		return status_from_errno(error);
	fReplacement->RemoveAbandoned();

	struct stat old;
	if (fstatat(fReplacement->Folder(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
		if (S_ISDIR(old.st_mode))
			return B_IS_A_DIRECTORY;
		if (!S_ISREG(old.st_mode))
			return B_NOT_ALLOWED;
		// Refused as a save that opens the file for writing is, although
		// the folder would allow a rename over it.
		if (faccessat(fReplacement->Folder(), leaf.c_str(), W_OK, AT_EACCESS) != 0)
			return last_error();
		fReplacesOld = true;
	} else if (errno != ENOENT) {
		return last_error();
	}
	return _OpenNew();
}

// The new file, which BFile writes through a descriptor of its own: the
// replacement keeps its own until Commit.
status_t
BReplacementFile::_OpenNew()
{
	int error = fReplacement->Create();
	if (error != 0 && refuses_new_files(error) && fReplacesOld)
		return _OpenInPlace();
	// Every hidden name tried was taken, or lost to another SetTo here.
	if (error == EEXIST)
		return B_BUSY;
	if (error != 0)
		return status_from_errno(error);
	int fd = fcntl(fReplacement->Descriptor(), F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		return last_error();
	_Adopt(fd);
	fMode = B_WRITE_ONLY;
	fDataWritable = true;
	fReplacing = kReplacing;
	return B_OK;
}

// The folder takes no new file, but the file there may be written: it is
// emptied and written as a plain save does.
status_t
BReplacementFile::_OpenInPlace()
{
	int fd = BPrivate::open_without_blocking(fReplacement->Folder(),
		fReplacement->Name().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW);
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
// others from it), an unnamed one goes with its descriptors.
void
BReplacementFile::_Discard()
{
	fReplacement->Unset();
	BFile::Unset();
	fReplacing = kNotReplacing;
	fReplacesOld = false;
	fWriteStatus = B_OK;
}
