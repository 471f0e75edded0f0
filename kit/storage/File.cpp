#include <File.h>

#include <Entry.h>
#include <Path.h>
#include <private/storage/OpenFile.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewFileMode = 0666;	// less the umask, as every program creates files

// Moves size bytes with one system call after another, each given the count
// done so far, until all are through or the file ends. Interrupted calls are
// made again; when a later call fails, what went through already counts and
// the caller sees the short count.
template<typename Call>
ssize_t
transfer(size_t size, Call call)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = call(done);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return done > 0 ? ssize_t(done) : status_from_errno(errno);
		}
		if (n == 0)
			break;
		done += size_t(n);
	}
	return ssize_t(done);
}

}	// namespace

BFile::BFile()
	:
	fMode(0),
	fDataWritable(false)
{
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	:
	BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
	:
	BFile()
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
	:
	BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const BFile& file)
	:
	BNode(file),
	BPositionIO(),
	fMode(file.fMode),
	fDataWritable(file.fDataWritable)
{
}

BFile::~BFile()
{
}

BFile&
BFile::operator=(const BFile& file)
{
	if (this != &file) {
		BNode::operator=(file);
		fMode = file.fMode;
		fDataWritable = file.fDataWritable;
	}
	return *this;
}

status_t
BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	if (ref == nullptr) {
		Unset();
		return B_BAD_VALUE;
	}
	// The ref is resolved the way every entry is, so a ref whose folder has
	// been replaced meanwhile names nothing rather than another file.
	BPath path(ref);
	if (path.InitCheck() != B_OK) {
		Unset();
		return path.InitCheck();
	}
	return _OpenFile(path.Path(), openMode);
}

status_t
BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	entry_ref ref;
	if (entry == nullptr || entry->GetRef(&ref) != B_OK) {
		Unset();
		return entry == nullptr ? status_t(B_BAD_VALUE) : status_t(B_ENTRY_NOT_FOUND);
	}
	return SetTo(&ref, openMode);
}

status_t
BFile::SetTo(const char* path, uint32 openMode)
{
	return _OpenFile(path, openMode);
}

void
BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
	fDataWritable = false;
}

status_t
BFile::_OpenFile(const char* path, uint32 openMode)
{
	Unset();
	const uint32 known = B_OPEN_MODE_MASK | B_CREATE_FILE | B_ERASE_FILE | B_FAIL_IF_EXISTS
		| B_OPEN_AT_END;
	uint32 access = openMode & B_OPEN_MODE_MASK;
	if (path == nullptr || path[0] == '\0' || (openMode & ~known) != 0 || access == O_ACCMODE) {
		_Fail(B_BAD_VALUE);
		return B_BAD_VALUE;
	}

	// Never waits in the open (see File.h): a FIFO handed to the program
	// opens at once, and IsFile() on the descriptor tells it what it has.
	bool dataWritable = access != B_READ_ONLY;
	int fd = BPrivate::open_without_blocking(AT_FDCWD, path, int(openMode), kNewFileMode);
	if (fd < 0 && errno == ETXTBSY && (openMode & B_ERASE_FILE) == 0) {
		// A running program: keep its node for the attributes (see File.h).
		fd = BPrivate::open_without_blocking(AT_FDCWD, path, O_RDONLY);
		dataWritable = false;
	}
	if (fd < 0) {
		status_t status = status_from_errno(errno);
		_Fail(status);
		return status;
	}
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
		close(fd);
		_Fail(B_IS_A_DIRECTORY);
		return B_IS_A_DIRECTORY;
	}
	_Adopt(fd);
	fMode = openMode;
	fDataWritable = dataWritable;
	return B_OK;
}

status_t
BFile::_NotWritable() const
{
	// A descriptor opened for reading refuses writes as write(2) does; a
	// busy program opened in its place (see File.h) is not allowed to.
	return (fMode & B_OPEN_MODE_MASK) == B_READ_ONLY ? status_t(B_FILE_ERROR) : status_t(B_NOT_ALLOWED);
}

bool
BFile::IsReadable() const
{
	uint32 access = fMode & B_OPEN_MODE_MASK;
	return InitCheck() == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool
BFile::IsWritable() const
{
	return InitCheck() == B_OK && fDataWritable;
}

ssize_t
BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	return transfer(size, [&](size_t done) {
		return read(_Descriptor(), static_cast<uint8*>(buffer) + done, size - done);
	});
}

ssize_t
BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (!fDataWritable)
		return _NotWritable();
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	return transfer(size, [&](size_t done) {
		return write(_Descriptor(), static_cast<const uint8*>(buffer) + done, size - done);
	});
}

ssize_t
BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	return transfer(size, [&](size_t done) {
		return pread(_Descriptor(), static_cast<uint8*>(buffer) + done, size - done,
			position + off_t(done));
	});
}

ssize_t
BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (!fDataWritable)
		return _NotWritable();
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	return transfer(size, [&](size_t done) {
		return pwrite(_Descriptor(), static_cast<const uint8*>(buffer) + done, size - done,
			position + off_t(done));
	});
}

off_t
BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(_Descriptor(), position, int(seekMode));
	return result < 0 ? off_t(status_from_errno(errno)) : result;
}

off_t
BFile::Position() const
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	off_t result = lseek(_Descriptor(), 0, SEEK_CUR);
	return result < 0 ? off_t(status_from_errno(errno)) : result;
}

status_t
BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return B_FILE_ERROR;
	if (size < 0)
		return B_BAD_VALUE;
	if (!fDataWritable)
		return _NotWritable();
	return ftruncate(_Descriptor(), size) == 0 ? B_OK : status_from_errno(errno);
}

status_t
BFile::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK)
		*size = st.st_size;
	return status;
}
