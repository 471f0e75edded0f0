#include <fs_attr.h>

#include <private/storage/AttributeNames.h>
#include <private/storage/AttributeValues.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Sets errno and gives what the calls return on failure.
int
fail(int error)
{
	errno = error;
	return -1;
}

// The errno of a failed extended attribute call, as R5 named it: a
// missing attribute was an entry not found.
int
attribute_errno()
{
	return errno == ENODATA ? ENOENT : errno;
}

// The checks every call makes, in BNode's order: the descriptor, then the
// name. 0, or the errno to fail with.
int
check(int fd, const char* attribute, std::string& xattrName)
{
	if (fd < 0 || fcntl(fd, F_GETFD) < 0)
		return EBADF;
	switch (attribute_xattr_name(attribute, xattrName)) {
		case B_OK:
			return 0;
		case B_NAME_TOO_LONG:
			return ENAMETOOLONG;
		default:
			return EINVAL;
	}
}

// The whole typed value; 0 or an errno.
int
read_typed(int fd, const std::string& xattrName, std::vector<uint8>& value)
{
	if (BPrivate::read_xattr_value(fd, xattrName.c_str(), value) != B_OK)
		return attribute_errno();
	if (value.size() < BPrivate::kAttributeTypeSize)
		return EIO;
	return 0;
}

// An open list of attribute names; handed out as a DIR* that only these
// calls take back.
struct AttributeFolder {
	std::vector<std::string> names;
	size_t next = 0;
	int fd = -1;			// what to list again at a rewind; -1 for a path
	std::string path;
	struct dirent entry;
};

// The user attribute names of the node, through the descriptor or the
// path; 0 or an errno.
int
list_names(int fd, const std::string& path, std::vector<std::string>& names)
{
	names.clear();
	std::vector<char> list;
	for (int attempt = 0;; attempt++) {
		ssize_t size = fd >= 0 ? flistxattr(fd, nullptr, 0) : listxattr(path.c_str(), nullptr, 0);
		if (size < 0)
			return errno;
		list.resize(size_t(size) + 1);
		ssize_t listed = fd >= 0 ? flistxattr(fd, list.data(), list.size())
			: listxattr(path.c_str(), list.data(), list.size());
		if (listed >= 0) {
			list.resize(size_t(listed));
			break;
		}
		if (errno != ERANGE || attempt >= 8)
			return errno;
	}
	for (size_t at = 0; at < list.size();) {
		size_t length = strnlen(list.data() + at, list.size() - at);
		std::string xattrName(list.data() + at, length);
		at += length + 1;
		const char* name = attribute_name_of_xattr(xattrName.c_str());
		if (name != nullptr && name[0] != '\0' && strlen(name) < kAttributeNameLength)
			names.emplace_back(name);
	}
	return 0;
}

DIR*
open_folder(int fd, const char* path)
{
	AttributeFolder* folder = new (std::nothrow) AttributeFolder();
	if (folder == nullptr) {
		errno = ENOMEM;
		return nullptr;
	}
	folder->fd = fd;
	if (path != nullptr)
		folder->path = path;
	int error = list_names(fd, folder->path, folder->names);
	if (error != 0) {
		if (fd >= 0)
			close(fd);
		delete folder;
		errno = error;
		return nullptr;
	}
	return reinterpret_cast<DIR*>(folder);
}

}  // namespace

ssize_t
fs_read_attr(int fd, const char* attribute, uint32, off_t pos, void* buffer, size_t readBytes)
{
	std::string xattrName;
	int error = check(fd, attribute, xattrName);
	if (error == 0 && (pos < 0 || (buffer == nullptr && readBytes > 0)))
		error = EINVAL;
	std::vector<uint8> value;
	if (error == 0)
		error = read_typed(fd, xattrName, value);
	if (error != 0)
		return fail(error);
	size_t dataSize = value.size() - BPrivate::kAttributeTypeSize;
	if (uint64(pos) >= dataSize)
		return 0;
	size_t count = std::min(std::min(readBytes, dataSize - size_t(pos)), size_t(SSIZE_MAX));
	if (count > 0)
		memcpy(buffer, value.data() + BPrivate::kAttributeTypeSize + pos, count);
	return ssize_t(count);
}

ssize_t
fs_write_attr(int fd, const char* attribute, uint32 type, off_t pos, const void* buffer,
	size_t writeBytes)
{
	constexpr size_t kRoom = BPrivate::kAttributeValueMax - BPrivate::kAttributeTypeSize;
	std::string xattrName;
	int error = check(fd, attribute, xattrName);
	if (error == 0 && (pos < 0 || (buffer == nullptr && writeBytes > 0)))
		error = EINVAL;
	// Refused before anything is read or allocated, as BNode does.
	else if (error == 0 && (uint64(pos) > kRoom || writeBytes > kRoom - size_t(pos)))
		error = E2BIG;
	if (error != 0)
		return fail(error);

	std::vector<uint8> value;
	if (pos > 0 && BPrivate::read_xattr_value(fd, xattrName.c_str(), value) != B_OK) {
		if (errno != ENODATA)
			return fail(attribute_errno());
		value.clear();
	}
	if (value.size() < BPrivate::kAttributeTypeSize)
		value.resize(BPrivate::kAttributeTypeSize);
	size_t end = BPrivate::kAttributeTypeSize + size_t(pos) + writeBytes;
	if (pos == 0 || value.size() < end)
		value.resize(end);
	BPrivate::put_attribute_type(value.data(), type);
	if (writeBytes > 0)
		memcpy(value.data() + BPrivate::kAttributeTypeSize + pos, buffer, writeBytes);
	if (fsetxattr(fd, xattrName.c_str(), value.data(), value.size(), 0) != 0)
		return fail(errno);
	return ssize_t(writeBytes);
}

int
fs_remove_attr(int fd, const char* attribute)
{
	std::string xattrName;
	int error = check(fd, attribute, xattrName);
	if (error != 0)
		return fail(error);
	if (fremovexattr(fd, xattrName.c_str()) != 0)
		return fail(attribute_errno());
	return 0;
}

int
fs_stat_attr(int fd, const char* attribute, struct attr_info* attrInfo)
{
	std::string xattrName;
	int error = check(fd, attribute, xattrName);
	if (error == 0 && attrInfo == nullptr)
		error = EINVAL;
	std::vector<uint8> value;
	if (error == 0)
		error = read_typed(fd, xattrName, value);
	if (error != 0)
		return fail(error);
	attrInfo->type = BPrivate::get_attribute_type(value.data());
	attrInfo->size = off_t(value.size() - BPrivate::kAttributeTypeSize);
	return 0;
}

DIR*
fs_open_attr_dir(const char* path)
{
	if (path == nullptr || path[0] == '\0') {
		errno = path == nullptr ? EINVAL : ENOENT;
		return nullptr;
	}
	return open_folder(-1, path);
}

DIR*
fs_fopen_attr_dir(int fd)
{
	if (fd < 0 || fcntl(fd, F_GETFD) < 0) {
		errno = EBADF;
		return nullptr;
	}
	// A descriptor of its own, so that the list can be taken again at a
	// rewind whatever the caller does with fd.
	int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	if (own < 0)
		return nullptr;
	return open_folder(own, nullptr);
}

struct dirent*
fs_read_attr_dir(DIR* dir)
{
	AttributeFolder* folder = reinterpret_cast<AttributeFolder*>(dir);
	if (folder == nullptr) {
		errno = EBADF;
		return nullptr;
	}
	if (folder->next >= folder->names.size())
		return nullptr;
	const std::string& name = folder->names[folder->next++];
	memset(&folder->entry, 0, sizeof(folder->entry));
	folder->entry.d_reclen = sizeof(folder->entry);
	folder->entry.d_type = DT_UNKNOWN;
	strncpy(folder->entry.d_name, name.c_str(), sizeof(folder->entry.d_name) - 1);
	return &folder->entry;
}

void
fs_rewind_attr_dir(DIR* dir)
{
	AttributeFolder* folder = reinterpret_cast<AttributeFolder*>(dir);
	if (folder == nullptr)
		return;
	folder->next = 0;
	std::vector<std::string> names;
	if (list_names(folder->fd, folder->path, names) == 0)
		folder->names = std::move(names);
}

int
fs_close_attr_dir(DIR* dir)
{
	AttributeFolder* folder = reinterpret_cast<AttributeFolder*>(dir);
	if (folder == nullptr)
		return fail(EBADF);
	if (folder->fd >= 0)
		close(folder->fd);
	delete folder;
	return 0;
}
