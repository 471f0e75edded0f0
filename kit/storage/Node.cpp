#include <Node.h>

#include <Entry.h>
#include <Path.h>

#include <private/storage/AttributeNames.h>
#include <private/storage/AttributeValues.h>
#include <private/storage/KnownNodes.h>
#include <private/storage/OpenFile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/limits.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kTypeCodeSize = BPrivate::kAttributeTypeSize;
constexpr size_t kMaxValueSize = BPrivate::kAttributeValueMax;

status_t
last_error()
{
	return status_from_errno(errno);
}

status_t
read_xattr(int fd, const char* name, std::vector<uint8>& value)
{
	return BPrivate::read_xattr_value(fd, name, value);
}

void
put_type(uint8* bytes, type_code type)
{
	BPrivate::put_attribute_type(bytes, type);
}

type_code
get_type(const uint8* bytes)
{
	return BPrivate::get_attribute_type(bytes);
}

// What every call on an attribute checks before it reaches the value, in
// this order, which decides the error when more than one thing is wrong:
// a node (fd), a name that Linux can take (spelled into xattrName), the
// caller's own arguments (argumentStatus), and a node that holds
// attributes at all (pathOnlyStatus: what a node held by its name only
// answers, B_OK for any other).
status_t
check_attribute(int fd, const char* name, status_t argumentStatus, status_t pathOnlyStatus,
	std::string& xattrName)
{
	if (fd < 0)
		return B_FILE_ERROR;
	status_t status = attribute_xattr_name(name, xattrName);
	if (status != B_OK)
		return status;
	if (argumentStatus != B_OK)
		return argumentStatus;
	return pathOnlyStatus;
}

enum attribute_form {
	kRawValue,		// the bytes as Linux holds them
	kTypedValue		// the kit's own: a type code, then the data
};

// Reads the whole value of an attribute after the checks above; a typed
// value too short for its type code is B_BAD_DATA.
status_t
read_attribute(int fd, const char* name, status_t argumentStatus, status_t pathOnlyStatus,
	attribute_form form, std::vector<uint8>& value)
{
	std::string xattrName;
	status_t status = check_attribute(fd, name, argumentStatus, pathOnlyStatus, xattrName);
	if (status != B_OK)
		return status;
	status = read_xattr(fd, xattrName.c_str(), value);
	if (status != B_OK)
		return status;
	if (form == kTypedValue && value.size() < kTypeCodeSize)
		return B_BAD_DATA;
	return B_OK;
}

}	// namespace

namespace BPrivate {

// Values may change between asking for the size and reading, so a value
// that grew is read again.
status_t
read_xattr_value(int fd, const char* name, std::vector<uint8>& value)
{
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = fgetxattr(fd, name, nullptr, 0);
		if (size < 0)
			return last_error();
		// Never ask with a size of zero: that only measures again, and a
		// value written meanwhile would read as that many zeros.
		value.resize(size_t(size) + 1);
		ssize_t read = fgetxattr(fd, name, value.data(), value.size());
		if (read >= 0) {
			value.resize(size_t(read));
			return B_OK;
		}
		if (errno != ERANGE)
			return last_error();
	}
	return B_BUSY;
}

}  // namespace BPrivate

BNode::BNode()
	:
	fFd(-1),
	fPathOnly(false),
	fCStatus(B_NO_INIT),
	fAttrNames(nullptr),
	fAttrNamesSize(0),
	fAttrCursor(0)
{
}

BNode::BNode(const entry_ref* ref)
	:
	BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
	:
	BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path)
	:
	BNode()
{
	SetTo(path);
}

BNode::BNode(const BNode& node)
	:
	BNode()
{
	*this = node;
}

BNode::~BNode()
{
	Unset();
}

BNode&
BNode::operator=(const BNode& node)
{
	if (this == &node)
		return *this;
	Unset();
	if (node.fFd >= 0) {
		int fd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
		if (fd < 0) {
			fCStatus = last_error();
		} else {
			_Adopt(fd);
			fPathOnly = node.fPathOnly;
		}
	} else
		fCStatus = node.fCStatus;
	return *this;
}

status_t
BNode::InitCheck() const
{
	return fCStatus;
}

status_t
BNode::SetTo(const entry_ref* ref)
{
	if (ref == nullptr) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	BPath path(ref);
	if (path.InitCheck() != B_OK) {
		Unset();
		return fCStatus = path.InitCheck();
	}
	return SetTo(path.Path());
}

status_t
BNode::SetTo(const BEntry* entry)
{
	entry_ref ref;
	if (entry == nullptr || entry->GetRef(&ref) != B_OK) {
		_Fail(entry == nullptr ? status_t(B_BAD_VALUE) : status_t(B_ENTRY_NOT_FOUND));
		return fCStatus;
	}
	return SetTo(&ref);
}

status_t
BNode::SetTo(const char* path)
{
	return _OpenNode(path);
}

void
BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPathOnly = false;
	fCStatus = B_NO_INIT;
	RewindAttrs();
}

status_t
BNode::_OpenNode(const char* path)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fCStatus = B_BAD_VALUE;
	// First a descriptor that only names the node, which opens nothing,
	// to learn what the node is; then a real one for a file or a folder.
	// Should the path name something else by the second open (it was
	// replaced meanwhile), the round is made again.
	for (int attempt = 0; attempt < 8; attempt++) {
		int named;
		do
			named = open(path, O_PATH | O_CLOEXEC);
		while (named < 0 && errno == EINTR);
		if (named < 0)
			return fCStatus = last_error();
		struct stat st;
		if (fstat(named, &st) != 0) {
			status_t status = last_error();
			close(named);
			return fCStatus = status;
		}
		if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
			_Adopt(named);
			fPathOnly = true;
			return fCStatus;
		}
		close(named);

		int fd = BPrivate::open_without_blocking(AT_FDCWD, path, O_RDONLY);
		if (fd < 0)
			return fCStatus = last_error();
		if (fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
			_Adopt(fd);
			return fCStatus;
		}
		close(fd);
	}
	return fCStatus = B_BUSY;
}

void
BNode::_Adopt(int fd)
{
	Unset();
	fFd = fd;
	fCStatus = fd >= 0 ? B_OK : B_BAD_VALUE;
}

void
BNode::_Fail(status_t status)
{
	Unset();
	fCStatus = status;
}

status_t
BNode::_PathOnlyStatus(bool writing) const
{
	// What Linux answers for user attributes of such a node.
	return writing ? status_t(B_PERMISSION_DENIED) : status_t(B_ENTRY_NOT_FOUND);
}

status_t
BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fFd < 0)
		return B_FILE_ERROR;
	return fstat(fFd, st) == 0 ? B_OK : last_error();
}

status_t
BNode::_SetMode(mode_t mode)
{
	if (fFd < 0)
		return B_FILE_ERROR;
	if (fPathOnly) {
		// A descriptor that only names the node cannot change it; its
		// entry in /proc can, without opening the node.
		char proc[64];
		snprintf(proc, sizeof(proc), "/proc/self/fd/%d", fFd);
		return chmod(proc, mode) == 0 ? B_OK : last_error();
	}
	return fchmod(fFd, mode) == 0 ? B_OK : last_error();
}

status_t
BNode::_SetOwnership(uid_t owner, gid_t group)
{
	if (fFd < 0)
		return B_FILE_ERROR;
	int result = fPathOnly ? fchownat(fFd, "", owner, group, AT_EMPTY_PATH)
		: fchown(fFd, owner, group);
	return result == 0 ? B_OK : last_error();
}

status_t
BNode::Sync()
{
	if (fFd < 0)
		return B_FILE_ERROR;
	if (fPathOnly)
		return B_BAD_VALUE;	// as fsync(2) answers for a FIFO
	return fsync(fFd) == 0 ? B_OK : last_error();
}

ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	status_t argumentStatus = B_OK;
	if (offset < 0 || (buffer == nullptr && length > 0) || length > size_t(SSIZE_MAX))
		argumentStatus = B_BAD_VALUE;
	// Refused before anything is read or allocated: a value that ends past
	// the largest one Linux stores can never be written, and an offset far
	// out would otherwise cost the zeroed buffer up to it, or end the
	// process when that cannot be allocated.
	else if (uint64(offset) > kMaxValueSize - kTypeCodeSize
		|| length > kMaxValueSize - kTypeCodeSize - size_t(offset))
		argumentStatus = B_BUFFER_OVERFLOW;
	std::string xname;
	status_t status = check_attribute(fFd, name, argumentStatus,
		fPathOnly ? _PathOnlyStatus(true) : B_OK, xname);
	if (status != B_OK)
		return status;

	std::vector<uint8> value;
	if (offset > 0) {
		status = read_xattr(fFd, xname.c_str(), value);
		if (status == B_ENTRY_NOT_FOUND)
			value.clear();
		else if (status != B_OK)
			return status;
		if (value.size() < kTypeCodeSize)
			value.resize(kTypeCodeSize);
	}
	size_t end = kTypeCodeSize + size_t(offset) + length;
	if (value.size() < end)
		value.resize(end);
	put_type(value.data(), type);
	if (length > 0)
		memcpy(value.data() + kTypeCodeSize + offset, buffer, length);

	if (fsetxattr(fFd, xname.c_str(), value.data(), value.size(), 0) != 0)
		return last_error();
	return ssize_t(length);
}

ssize_t
BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length) const
{
	std::vector<uint8> value;
	status_t status = read_attribute(fFd, name,
		offset < 0 || (buffer == nullptr && length > 0) ? B_BAD_VALUE : B_OK,
		fPathOnly ? _PathOnlyStatus(false) : B_OK, kTypedValue, value);
	if (status != B_OK)
		return status;
	size_t dataSize = value.size() - kTypeCodeSize;
	if (uint64(offset) >= dataSize)
		return 0;
	size_t count = min_c(min_c(length, dataSize - size_t(offset)), size_t(SSIZE_MAX));
	if (count > 0)
		memcpy(buffer, value.data() + kTypeCodeSize + offset, count);
	return ssize_t(count);
}

status_t
BNode::RemoveAttr(const char* name)
{
	std::string xname;
	status_t status = check_attribute(fFd, name, B_OK, fPathOnly ? _PathOnlyStatus(true) : B_OK,
		xname);
	if (status != B_OK)
		return status;
	return fremovexattr(fFd, xname.c_str()) == 0 ? B_OK : last_error();
}

status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	// Asked after the node and before the name.
	if (fFd >= 0 && info == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> value;
	status_t status = read_attribute(fFd, name, B_OK, fPathOnly ? _PathOnlyStatus(false) : B_OK,
		kTypedValue, value);
	if (status != B_OK)
		return status;
	info->type = get_type(value.data());
	info->size = off_t(value.size() - kTypeCodeSize);
	return B_OK;
}

status_t
BNode::GetNextAttrName(char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	buffer[0] = '\0';
	if (fFd < 0)
		return B_FILE_ERROR;
	if (fPathOnly)
		return B_ENTRY_NOT_FOUND;
	if (fAttrNames == nullptr) {
		for (int attempt = 0;; attempt++) {
			ssize_t size = flistxattr(fFd, nullptr, 0);
			if (size < 0)
				return last_error();
			// Room for one byte more than measured, and never a size of
			// zero, which would only measure again: a list that grew
			// meanwhile then fails with ERANGE instead of reporting a
			// length past the buffer.
			size_t capacity = size_t(size) + 1;
			char* names = static_cast<char*>(malloc(capacity + 1));
			if (names == nullptr)
				return B_NO_MEMORY;
			ssize_t listed = flistxattr(fFd, names, capacity);
			if (listed >= 0) {
				names[listed] = '\0';
				fAttrNames = names;
				fAttrNamesSize = size_t(listed);
				fAttrCursor = 0;
				break;
			}
			free(names);
			if (errno != ERANGE || attempt >= 8)
				return last_error();
		}
	}
	// The list holds NUL-terminated names of every namespace; only the
	// user namespace holds attributes.
	while (fAttrCursor < fAttrNamesSize) {
		const char* entry = fAttrNames + fAttrCursor;
		size_t entryLength = strnlen(entry, fAttrNamesSize - fAttrCursor);
		fAttrCursor += entryLength + 1;
		const char* name = attribute_name_of_xattr(entry);
		if (name != nullptr && name[0] != '\0' && strlen(name) < kAttributeNameLength) {
			strcpy(buffer, name);
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

status_t
BNode::RewindAttrs()
{
	free(fAttrNames);
	fAttrNames = nullptr;
	fAttrNamesSize = 0;
	fAttrCursor = 0;
	return fFd >= 0 ? status_t(B_OK) : status_t(B_FILE_ERROR);
}

ssize_t
BNode::_ReadRawAttr(const char* name, void* buffer, size_t length) const
{
	std::vector<uint8> value;
	status_t status = read_attribute(fFd, name, B_OK, fPathOnly ? _PathOnlyStatus(false) : B_OK,
		kRawValue, value);
	if (status != B_OK)
		return status;
	size_t count = min_c(length, value.size());
	if (count > 0)
		memcpy(buffer, value.data(), count);
	return ssize_t(count);
}

status_t
BNode::_WriteRawAttr(const char* name, const void* buffer, size_t length)
{
	std::string xname;
	status_t status = check_attribute(fFd, name, B_OK, fPathOnly ? _PathOnlyStatus(true) : B_OK,
		xname);
	if (status != B_OK)
		return status;
	if (buffer == nullptr)
		return fremovexattr(fFd, xname.c_str()) == 0 || errno == ENODATA ? B_OK : last_error();
	return fsetxattr(fFd, xname.c_str(), buffer, length, 0) == 0 ? B_OK : last_error();
}

bool
BNode::_NodePath(std::string* path) const
{
	return fFd >= 0 && BPrivate::descriptor_path(fFd, path);
}
