#include <Entry.h>

#include <Node.h>
#include <Path.h>

#include <private/storage/KnownNodes.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Linux gives up after 40 links in one lookup; a chain longer than that is
// a loop for all practical purposes.
const int kMaxLinkDepth = 40;

char*
CopyString(const char* text)
{
	if (text == nullptr)
		return nullptr;
	return strdup(text);
}

int
CompareNames(const char* a, const char* b)
{
	if (a == nullptr || b == nullptr)
		return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
	return strcmp(a, b);
}

// The working directory joined with a relative path, or the path itself
// when it is absolute.
status_t
MakeAbsolute(const char* path, std::string* absolute)
{
	if (path[0] == '/') {
		*absolute = path;
		return B_OK;
	}
	char* cwd = getcwd(nullptr, 0);
	if (cwd == nullptr)
		return status_from_errno(errno);
	*absolute = cwd;
	free(cwd);
	if (absolute->back() != '/')
		*absolute += '/';
	*absolute += path;
	return B_OK;
}

status_t
CanonicalDirectory(const std::string& path, std::string* canonical, struct stat* info)
{
	char* resolved = realpath(path.c_str(), nullptr);
	if (resolved == nullptr)
		return status_from_errno(errno);
	*canonical = resolved;
	free(resolved);
	if (stat(canonical->c_str(), info) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(info->st_mode))
		return B_NOT_A_DIRECTORY;
	return B_OK;
}

} // namespace


// #pragma mark - entry_ref


entry_ref::entry_ref()
	:
	device(0),
	directory(0),
	name(nullptr),
	fDirectoryPath(nullptr)
{
}


entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(CopyString(name)),
	fDirectoryPath(nullptr)
{
}


entry_ref::entry_ref(const entry_ref& other)
	:
	device(other.device),
	directory(other.directory),
	name(CopyString(other.name)),
	fDirectoryPath(CopyString(other.fDirectoryPath))
{
}


entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}


entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	device = other.device;
	directory = other.directory;
	set_name(other.name);
	set_directory_path(other.fDirectoryPath);
	return *this;
}


bool
entry_ref::operator==(const entry_ref& other) const
{
	return device == other.device && directory == other.directory
		&& CompareNames(name, other.name) == 0;
}


bool
entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}


status_t
entry_ref::set_name(const char* newName)
{
	char* copy = CopyString(newName);
	if (newName != nullptr && copy == nullptr)
		return B_NO_MEMORY;
	free(name);
	name = copy;
	return B_OK;
}


status_t
entry_ref::set_directory_path(const char* path)
{
	char* copy = CopyString(path);
	if (path != nullptr && copy == nullptr)
		return B_NO_MEMORY;
	free(fDirectoryPath);
	fDirectoryPath = copy;
	return B_OK;
}


bool
operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	return CompareNames(a.name, b.name) < 0;
}


// #pragma mark - BEntry


BEntry::BEntry()
	:
	fStatus(B_NO_INIT),
	fDevice(0),
	fDirectory(0)
{
}


BEntry::BEntry(const char* path, bool traverse)
	:
	BEntry()
{
	SetTo(path, traverse);
}


BEntry::BEntry(const entry_ref* ref, bool traverse)
	:
	BEntry()
{
	SetTo(ref, traverse);
}


BEntry::BEntry(const BEntry& other) = default;
BEntry& BEntry::operator=(const BEntry& other) = default;


BEntry::~BEntry()
{
}


status_t
BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	if (strnlen(path, B_PATH_NAME_LENGTH) >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;

	std::string absolute;
	status_t status = MakeAbsolute(path, &absolute);
	if (status != B_OK)
		return fStatus = status;
	return _SetResolved(absolute, traverse);
}


status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0'
		|| strchr(ref->name, '/') != nullptr)
		return fStatus = B_BAD_VALUE;
	const char* directoryPath = ref->directory_path();
	std::string knownPath;
	if ((directoryPath == nullptr || directoryPath[0] != '/')
		&& BPrivate::known_node_path(node_ref(ref->device, ref->directory), &knownPath))
		directoryPath = knownPath.c_str();
	if (directoryPath == nullptr || directoryPath[0] != '/')
		return fStatus = B_ENTRY_NOT_FOUND;

	// The kept path is only a hint: if what lies there now is another
	// directory (the old one was moved or removed), the ref no longer
	// names anything we can reach, and guessing would hand out the wrong
	// file.
	struct stat info;
	if (stat(directoryPath, &info) != 0)
		return fStatus = status_from_errno(errno);
	if (!S_ISDIR(info.st_mode) || info.st_dev != ref->device || info.st_ino != ref->directory)
		return fStatus = B_ENTRY_NOT_FOUND;

	std::string path = directoryPath;
	if (path.back() != '/')
		path += '/';
	path += ref->name;
	return _SetResolved(path, traverse);
}


void
BEntry::Unset()
{
	fStatus = B_NO_INIT;
	fDirectoryPath.clear();
	fName.clear();
	fDevice = 0;
	fDirectory = 0;
}


status_t
BEntry::InitCheck() const
{
	return fStatus;
}


bool
BEntry::Exists() const
{
	struct stat info;
	return GetStat(&info) == B_OK;
}


status_t
BEntry::GetStat(struct stat* result) const
{
	if (result == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (lstat(_FullPath().c_str(), result) != 0)
		return status_from_errno(errno);
	return B_OK;
}


status_t
BEntry::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	ref->device = st.st_dev;
	ref->node = st.st_ino;
	BPrivate::remember_node_path(*ref, _FullPath());
	return B_OK;
}


bool
BEntry::IsFile() const
{
	struct stat info;
	return GetStat(&info) == B_OK && S_ISREG(info.st_mode);
}


bool
BEntry::IsDirectory() const
{
	struct stat info;
	return GetStat(&info) == B_OK && S_ISDIR(info.st_mode);
}


bool
BEntry::IsSymLink() const
{
	struct stat info;
	return GetStat(&info) == B_OK && S_ISLNK(info.st_mode);
}


status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	ref->device = fDevice;
	ref->directory = fDirectory;
	if (ref->set_name(fName.c_str()) != B_OK
		|| ref->set_directory_path(fDirectoryPath.c_str()) != B_OK)
		return B_NO_MEMORY;
	return B_OK;
}


status_t
BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		path->Unset();
		return fStatus;
	}
	return path->SetTo(_FullPath().c_str());
}


status_t
BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fName == ".")
		return B_ENTRY_NOT_FOUND;
	// Copied first: the parent may be this very entry.
	std::string directory = fDirectoryPath;
	parent->Unset();
	return parent->_SetResolved(directory, false);
}


status_t
BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		buffer[0] = '\0';
		return fStatus;
	}
	// _SetResolved refuses leaves that do not fit, so this always does.
	snprintf(buffer, B_FILE_NAME_LENGTH, "%s", fName.c_str());
	return B_OK;
}


status_t
BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fName == ".")
		return B_NOT_ALLOWED;
	std::string path = _FullPath();
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return status_from_errno(errno);
	int result = S_ISDIR(info.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
	if (result != 0)
		return status_from_errno(errno);
	return B_OK;
}


status_t
BEntry::Rename(const char* path, bool clobber)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fName == ".")
		return B_NOT_ALLOWED;

	std::string target;
	if (path[0] == '/')
		target = path;
	else
		target = (fDirectoryPath == "/" ? "" : fDirectoryPath) + "/" + path;
	BEntry destination;
	if (target.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	status_t status = destination._SetResolved(target, false);
	if (status != B_OK)
		return status;
	if (destination.fName == ".")
		return B_BAD_VALUE;

	std::string from = _FullPath();
	std::string to = destination._FullPath();
	int result;
	if (clobber) {
		result = rename(from.c_str(), to.c_str());
	} else {
		result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
		if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
			// File systems without an atomic no-replace rename: check,
			// then move. The gap between the two is unavoidable there.
			struct stat info;
			if (lstat(to.c_str(), &info) == 0) {
				errno = EEXIST;
				result = -1;
			} else {
				result = rename(from.c_str(), to.c_str());
			}
		}
	}
	if (result != 0)
		return status_from_errno(errno);
	*this = destination;
	return B_OK;
}


bool
BEntry::operator==(const BEntry& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fDevice == other.fDevice && fDirectory == other.fDirectory && fName == other.fName;
}


bool
BEntry::operator!=(const BEntry& other) const
{
	return !(*this == other);
}


std::string
BEntry::_FullPath() const
{
	if (fName == ".")
		return fDirectoryPath;
	if (fDirectoryPath == "/")
		return "/" + fName;
	return fDirectoryPath + "/" + fName;
}


// Sets the entry to an absolute path: the directory part is made canonical
// (it must exist), the leaf is kept as given, or followed when it is a link
// and traverse is set. Leaves this entry unset with the error on failure.
status_t
BEntry::_SetResolved(const std::string& absolute, bool traverse)
{
	std::string path = absolute;
	for (int depth = 0;; depth++) {
		if (depth > kMaxLinkDepth)
			return fStatus = B_LINK_LIMIT;

		size_t end = path.find_last_not_of('/');
		if (end == std::string::npos) {
			// Nothing but slashes: the root, which has no parent entry
			// and is named "." within itself.
			struct stat info;
			if (stat("/", &info) != 0)
				return fStatus = status_from_errno(errno);
			// (Assigned by count: GCC 12 warns falsely of an overlapping
			// copy for a string literal here when optimising.)
			fDirectoryPath.assign(1, '/');
			fName.assign(1, '.');
			fDevice = info.st_dev;
			fDirectory = info.st_ino;
			return fStatus = B_OK;
		}
		path.resize(end + 1);

		size_t slash = path.rfind('/');
		std::string leaf = path.substr(slash + 1);
		std::string directory = slash == 0 ? "/" : path.substr(0, slash);

		std::string canonical;
		struct stat info;
		if (leaf == "." || leaf == "..") {
			// A name for a directory rather than an entry in one: find
			// the directory it means and start over from its real name.
			status_t status = CanonicalDirectory(path, &canonical, &info);
			if (status != B_OK)
				return fStatus = status;
			path = canonical;
			continue;
		}
		if (leaf.size() >= B_FILE_NAME_LENGTH)
			return fStatus = B_NAME_TOO_LONG;

		status_t status = CanonicalDirectory(directory, &canonical, &info);
		if (status != B_OK)
			return fStatus = status;

		std::string full = (canonical == "/" ? "" : canonical) + "/" + leaf;
		struct stat leafInfo;
		if (traverse && lstat(full.c_str(), &leafInfo) == 0 && S_ISLNK(leafInfo.st_mode)) {
			char target[PATH_MAX];
			ssize_t length = readlink(full.c_str(), target, sizeof(target) - 1);
			if (length < 0)
				return fStatus = status_from_errno(errno);
			if (length == 0)
				return fStatus = B_ENTRY_NOT_FOUND;
			target[length] = '\0';
			if (target[0] == '/')
				path = target;
			else
				path = (canonical == "/" ? "" : canonical) + "/" + target;
			continue;
		}

		fDirectoryPath = canonical;
		fName = leaf;
		fDevice = info.st_dev;
		fDirectory = info.st_ino;
		return fStatus = B_OK;
	}
}


status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BEntry entry(path, false);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return status;
	return entry.GetRef(ref);
}
