#include <Directory.h>

#include <private/storage/KnownNodes.h>

#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <SymLink.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One read of a folder's records: a few hundred entries of ordinary names
// per system call, so that a folder of 100,000 files is read in a few
// hundred calls.
constexpr size_t kBlockSize = 32 * 1024;

constexpr mode_t kNewFolderMode = 0777;	// less the umask, as mkdir(1) makes them

bool
is_dot_or_dot_dot(const char* name)
{
	return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int
open_folder(int folder, const char* path)
{
	int fd;
	// O_DIRECTORY refuses anything but a folder at the look-up, before
	// anything is opened: a FIFO is never waited on.
	do
		fd = openat(folder, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	while (fd < 0 && errno == EINTR);
	return fd;
}

ssize_t
read_block(int fd, char* block, size_t size)
{
	ssize_t got;
	do
		got = getdents64(fd, block, size);
	while (got < 0 && errno == EINTR);
	return got;
}

std::string
join(const std::string& folder, const char* leaf)
{
	if (folder == "/")
		return std::string("/") + leaf;
	return folder + "/" + leaf;
}

bool
names_node(const std::string& path, dev_t device, ino_t inode)
{
	struct stat st;
	return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0
		&& S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
}

uint32
flavor_of(mode_t mode)
{
	if (S_ISDIR(mode))
		return B_DIRECTORY_NODE;
	if (S_ISLNK(mode))
		return B_SYMLINK_NODE;
	return B_FILE_NODE;
}

}	// namespace

// The walk in progress: a descriptor of its own (so that copies of a
// BDirectory, which share the node's descriptor, walk apart) and the block
// of records last read. The folder's path is looked up again with each
// block, so that the entries handed out follow a folder that moves.
struct BDirectory::Walk {
	~Walk()
	{
		if (fd >= 0)
			close(fd);
	}

	// The next record, "." and ".." skipped when asked; it stays the next
	// one until Consume(). B_ENTRY_NOT_FOUND at the end.
	status_t Peek(const struct dirent64** record, bool skipDots)
	{
		for (;;) {
			if (cursor >= filled) {
				if (ended)
					return B_ENTRY_NOT_FOUND;
				ssize_t got = read_block(fd, block.get(), kBlockSize);
				if (got < 0)
					return status_from_errno(errno);
				cursor = 0;
				filled = size_t(got);
				pathKnown = false;
				if (got == 0) {
					ended = true;
					return B_ENTRY_NOT_FOUND;
				}
			}
			const auto* next = reinterpret_cast<const struct dirent64*>(block.get() + cursor);
			if (skipDots && is_dot_or_dot_dot(next->d_name)) {
				cursor += next->d_reclen;
				continue;
			}
			*record = next;
			return B_OK;
		}
	}

	void Consume(const struct dirent64* record) { cursor += record->d_reclen; }

	status_t Rewind()
	{
		cursor = filled = 0;
		ended = false;
		pathKnown = false;
		return lseek(fd, 0, SEEK_SET) == 0 ? B_OK : status_from_errno(errno);
	}

	int fd = -1;
	std::unique_ptr<char[]> block{new char[kBlockSize]};
	size_t filled = 0;	// bytes of records in block
	size_t cursor = 0;	// offset of the next record
	bool ended = false;
	// The folder's path for the records of this block.
	bool pathKnown = false;
	status_t pathStatus = B_OK;
	std::string path;
};

BDirectory::BDirectory()
	:
	fDevice(0),
	fInode(0)
{
}

BDirectory::BDirectory(const BDirectory& directory)
	:
	BDirectory()
{
	*this = directory;
}

BDirectory::BDirectory(const entry_ref* ref)
	:
	BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
	:
	BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const node_ref* ref)
	:
	BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const char* path)
	:
	BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* directory, const char* path)
	:
	BDirectory()
{
	SetTo(directory, path);
}

BDirectory::~BDirectory() = default;

BDirectory&
BDirectory::operator=(const BDirectory& directory)
{
	if (this == &directory)
		return *this;
	Unset();
	BNode::operator=(directory);
	if (InitCheck() == B_OK) {
		fPath = directory.fPath;
		fDevice = directory.fDevice;
		fInode = directory.fInode;
	}
	return *this;
}

status_t
BDirectory::SetTo(const node_ref* ref)
{
	if (ref == nullptr)
		return _Refuse(B_BAD_VALUE);
	std::string path;
	if (!BPrivate::known_node_path(*ref, &path))
		return _Refuse(B_ENTRY_NOT_FOUND);
	status_t status = _OpenDirectory(AT_FDCWD, path.c_str());
	// The path was checked a moment ago; another folder may have taken
	// its place since.
	if (status == B_OK && (fDevice != ref->device || fInode != ref->node))
		return _Refuse(B_ENTRY_NOT_FOUND);
	return status;
}

status_t
BDirectory::SetTo(const entry_ref* ref)
{
	if (ref == nullptr)
		return _Refuse(B_BAD_VALUE);
	// Resolved the way every ref is, so that a ref whose folder has been
	// replaced meanwhile names nothing rather than another folder.
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return _Refuse(path.InitCheck());
	return _OpenDirectory(AT_FDCWD, path.Path());
}

status_t
BDirectory::SetTo(const BEntry* entry)
{
	entry_ref ref;
	if (entry == nullptr || entry->GetRef(&ref) != B_OK)
		return _Refuse(entry == nullptr ? status_t(B_BAD_VALUE) : status_t(B_ENTRY_NOT_FOUND));
	return SetTo(&ref);
}

status_t
BDirectory::SetTo(const char* path)
{
	return _OpenDirectory(AT_FDCWD, path);
}

status_t
BDirectory::SetTo(const BDirectory* directory, const char* path)
{
	status_t status = B_OK;
	if (directory == nullptr || path == nullptr || path[0] == '/')
		status = B_BAD_VALUE;
	else if (directory->InitCheck() != B_OK)
		status = directory->InitCheck();
	if (status != B_OK)
		return _Refuse(status);
	return _OpenDirectory(directory->_Descriptor(), path);
}

void
BDirectory::Unset()
{
	fWalk.reset();
	fPath.clear();
	fDevice = 0;
	fInode = 0;
	BNode::Unset();
}

status_t
BDirectory::_Refuse(status_t status)
{
	Unset();
	_Fail(status);
	return status;
}

status_t
BDirectory::_OpenDirectory(int folder, const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return _Refuse(B_BAD_VALUE);
	// Opened before anything is let go: folder may be this very
	// BDirectory's own descriptor.
	int fd = open_folder(folder, path);
	struct stat st;
	status_t status = B_OK;
	if (fd < 0)
		status = status_from_errno(errno);
	else if (fstat(fd, &st) != 0) {
		status = status_from_errno(errno);
		close(fd);
	}
	if (status != B_OK)
		return _Refuse(status);
	Unset();
	_Adopt(fd);
	fDevice = st.st_dev;
	fInode = st.st_ino;
	// What paths relative to the folder start from, while it names this
	// folder; should the folder move, the descriptor tells the new one.
	if (folder == AT_FDCWD) {
		if (char* resolved = realpath(path, nullptr)) {
			fPath = resolved;
			free(resolved);
		}
	}
	return B_OK;
}

status_t
BDirectory::_CurrentPath(std::string* path) const
{
	if (_Descriptor() < 0)
		return B_FILE_ERROR;
	if (names_node(fPath, fDevice, fInode)) {
		*path = fPath;
		return B_OK;
	}
	char proc[64];
	snprintf(proc, sizeof(proc), "/proc/self/fd/%d", _Descriptor());
	char target[PATH_MAX];
	ssize_t length = readlink(proc, target, sizeof(target) - 1);
	if (length > 0) {
		target[length] = '\0';
		// A folder that was removed reads as "<path> (deleted)", which
		// names nothing or something else: the check refuses it.
		if (names_node(target, fDevice, fInode)) {
			fPath = target;
			*path = fPath;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

status_t
BDirectory::_Resolve(const char* path, std::string* full) const
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/') {
		*full = path;
		return B_OK;
	}
	std::string folder;
	status_t status = _CurrentPath(&folder);
	if (status != B_OK)
		return status;
	*full = join(folder, path);
	return B_OK;
}

// #pragma mark - the folder itself

status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string path;
	status_t status = _CurrentPath(&path);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	return entry->SetTo(path.c_str());
}

bool
BDirectory::IsRootDirectory() const
{
	int fd = _Descriptor();
	if (fd < 0)
		return false;
	struct statx info;
	if (statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0
		&& (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
		return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
	// Kernels before 5.8 do not tell: a mount point is where the device
	// changes, the root is its own parent.
	struct stat own;
	struct stat parent;
	if (fstat(fd, &own) != 0 || fstatat(fd, "..", &parent, 0) != 0)
		return false;
	return own.st_dev != parent.st_dev || own.st_ino == parent.st_ino;
}

status_t
BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string full;
	status_t status = _Resolve(path, &full);
	if (status == B_OK)
		status = entry->SetTo(full.c_str(), traverse);
	if (status == B_OK && !entry->Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status != B_OK)
		entry->Unset();
	return status;
}

bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == nullptr || _Descriptor() < 0)
		return false;
	std::string full;
	if (_Resolve(path, &full) != B_OK)
		return false;
	BEntry entry(full.c_str());
	return Contains(&entry, nodeFlags);
}

bool
BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	struct stat st;
	if (entry == nullptr || entry->GetStat(&st) != B_OK
		|| (flavor_of(st.st_mode) & uint32(nodeFlags)) == 0)
		return false;
	std::string folder;
	BPath entryPath;
	if (_CurrentPath(&folder) != B_OK || entry->GetPath(&entryPath) != B_OK)
		return false;
	// Both are canonical, links in their folders resolved, so one lies
	// inside the other exactly when its path continues the other's.
	std::string inside = entryPath.Path();
	if (folder != "/")
		folder += '/';
	return inside.size() > folder.size() && inside.compare(0, folder.size(), folder) == 0;
}

status_t
BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (path == nullptr || path[0] == '\0' || st == nullptr)
		return B_BAD_VALUE;
	int folder = path[0] == '/' ? AT_FDCWD : _Descriptor();
	if (folder != AT_FDCWD && folder < 0)
		return B_FILE_ERROR;
	return fstatat(folder, path, st, AT_SYMLINK_NOFOLLOW) == 0 ? B_OK : status_from_errno(errno);
}

// #pragma mark - walking

status_t
BDirectory::_StartWalk()
{
	if (_Descriptor() < 0)
		return B_FILE_ERROR;
	if (fWalk != nullptr)
		return B_OK;
	// A descriptor of the walk's own, opened anew rather than duplicated:
	// a duplicate would share its position with the node's descriptor and
	// so with every copy of this BDirectory.
	int fd = open_folder(_Descriptor(), ".");
	if (fd < 0)
		return status_from_errno(errno);
	fWalk = std::make_unique<Walk>();
	fWalk->fd = fd;
	return B_OK;
}

status_t
BDirectory::_NextNamed(const char** name, uint8* type)
{
	const struct dirent64* record = nullptr;
	status_t status = _StartWalk();
	if (status == B_OK)
		status = fWalk->Peek(&record, true);
	if (status == B_OK && !fWalk->pathKnown) {
		fWalk->pathStatus = _CurrentPath(&fWalk->path);
		fWalk->pathKnown = true;
	}
	if (status == B_OK)
		status = fWalk->pathStatus;
	if (status != B_OK)
		return status;
	// The record stays in the block until the next read of one.
	fWalk->Consume(record);
	*name = record->d_name;
	*type = record->d_type;
	return B_OK;
}

status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	const char* name;
	uint8 type;
	status_t status = _NextNamed(&name, &type);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	if (traverse && (type == DT_LNK || type == DT_UNKNOWN)) {
		std::string full = join(fWalk->path, name);
		if (entry->SetTo(full.c_str(), true) == B_OK)
			return B_OK;
		// A link that leads nowhere reachable is handed out as itself
		// rather than as a failure, which a caller would take for the end
		// of the walk.
	}
	// Made from what the walk knows, without a look at the file system:
	// the folder is checked with each block, the leaf comes from it.
	entry->Unset();
	entry->fDirectoryPath = fWalk->path;
	entry->fName = name;
	entry->fDevice = fDevice;
	entry->fDirectory = fInode;
	entry->fStatus = B_OK;
	return B_OK;
}

status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const char* name;
	uint8 type;
	status_t status = _NextNamed(&name, &type);
	if (status != B_OK)
		return status;
	if (ref->set_name(name) != B_OK || ref->set_directory_path(fWalk->path.c_str()) != B_OK)
		return B_NO_MEMORY;
	ref->device = fDevice;
	ref->directory = fInode;
	return B_OK;
}

int32
BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count)
{
	if (buffer == nullptr || count < 0)
		return B_BAD_VALUE;
	status_t status = _StartWalk();
	if (status != B_OK)
		return status;
	const size_t nameOffset = offsetof(struct dirent, d_name);
	char* out = reinterpret_cast<char*>(buffer);
	size_t used = 0;
	int32 copied = 0;
	while (copied < count) {
		const struct dirent64* record = nullptr;
		status = fWalk->Peek(&record, false);
		if (status == B_ENTRY_NOT_FOUND)
			break;
		if (status != B_OK)
			return copied > 0 ? copied : status;
		size_t nameLength = strlen(record->d_name);
		size_t size = nameOffset + nameLength + 1;
		size = (size + alignof(struct dirent) - 1) & ~(alignof(struct dirent) - 1);
		if (size > length - used)
			return copied > 0 ? copied : int32(B_BAD_VALUE);
		auto* dirent = reinterpret_cast<struct dirent*>(out + used);
		dirent->d_ino = record->d_ino;
		dirent->d_off = record->d_off;
		dirent->d_type = record->d_type;
		dirent->d_reclen = static_cast<unsigned short>(size);
		memcpy(dirent->d_name, record->d_name, nameLength + 1);
		used += size;
		copied++;
		fWalk->Consume(record);
	}
	return copied;
}

status_t
BDirectory::Rewind()
{
	if (_Descriptor() < 0)
		return B_FILE_ERROR;
	if (fWalk == nullptr)
		return B_OK;
	return fWalk->Rewind();
}

int32
BDirectory::CountEntries()
{
	if (_Descriptor() < 0)
		return B_FILE_ERROR;
	int fd = open_folder(_Descriptor(), ".");
	if (fd < 0)
		return status_from_errno(errno);
	std::unique_ptr<char[]> block(new char[kBlockSize]);
	int32 count = 0;
	for (;;) {
		ssize_t got = read_block(fd, block.get(), kBlockSize);
		if (got < 0) {
			status_t status = status_from_errno(errno);
			close(fd);
			return status;
		}
		if (got == 0)
			break;
		for (size_t at = 0; at < size_t(got);) {
			const auto* record = reinterpret_cast<const struct dirent64*>(block.get() + at);
			if (!is_dot_or_dot_dot(record->d_name) && count < INT32_MAX)
				count++;
			at += record->d_reclen;
		}
	}
	close(fd);
	return count;
}

// #pragma mark - making entries

status_t
BDirectory::CreateDirectory(const char* path, BDirectory* directory)
{
	status_t status = B_OK;
	int folder = AT_FDCWD;
	if (path == nullptr || path[0] == '\0')
		status = B_BAD_VALUE;
	else if (path[0] != '/' && (folder = _Descriptor()) < 0)
		status = B_FILE_ERROR;
	else if (mkdirat(folder, path, kNewFolderMode) != 0)
		status = status_from_errno(errno);
	if (directory == nullptr)
		return status;
	if (status == B_OK)
		return directory->_OpenDirectory(folder, path);
	directory->Unset();
	return status;
}

status_t
BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	std::string full;
	status_t status = _Resolve(path, &full);
	if (status != B_OK) {
		if (file != nullptr)
			file->Unset();
		return status;
	}
	BFile own;
	BFile* target = file != nullptr ? file : &own;
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	return target->SetTo(full.c_str(), mode);
}

status_t
BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
	status_t status = B_OK;
	int folder = AT_FDCWD;
	if (path == nullptr || path[0] == '\0' || linkToPath == nullptr || linkToPath[0] == '\0')
		status = B_BAD_VALUE;
	else if (path[0] != '/' && (folder = _Descriptor()) < 0)
		status = B_FILE_ERROR;
	else if (symlinkat(linkToPath, folder, path) != 0)
		status = status_from_errno(errno);
	if (link == nullptr)
		return status;
	if (status == B_OK)
		return link->_OpenLink(folder, path);
	link->Unset();
	return status;
}

// #pragma mark - create_directory

status_t
create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (strnlen(path, B_PATH_NAME_LENGTH) >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	struct stat st;
	if (stat(path, &st) == 0)
		return S_ISDIR(st.st_mode) ? status_t(B_OK) : status_t(B_NOT_A_DIRECTORY);

	// Each folder from the top down: made when missing, and whatever is
	// there already must be a folder (or a link to one). Another thread or
	// program making the same folders meanwhile does no harm.
	std::string whole = path;
	size_t end = 0;
	while (end < whole.size()) {
		while (end < whole.size() && whole[end] == '/')
			end++;
		if (end >= whole.size())
			break;
		end = whole.find('/', end);
		if (end == std::string::npos)
			end = whole.size();
		std::string folder = whole.substr(0, end);
		if (mkdir(folder.c_str(), mode) == 0)
			continue;
		int error = errno;
		if (stat(folder.c_str(), &st) == 0) {
			if (S_ISDIR(st.st_mode))
				continue;
			return B_NOT_A_DIRECTORY;
		}
		// EEXIST with nothing to stat: a link that leads nowhere.
		return error == EEXIST ? status_t(B_NOT_A_DIRECTORY) : status_from_errno(error);
	}
	return B_OK;
}
