/*
 * Opens a link as a node of its own and reads what it holds. The SetTo overloads turn a ref, an
 * entry or a folder and path into arguments for _OpenLink, which leaves an open descriptor in
 * BNode or records the failure there. ReadLink, MakeLinkedPath and IsAbsolute go through
 * _Contents, which reads the link anew from that descriptor each time, so a SetTo must have
 * succeeded first. The constructors drop SetTo's result; InitCheck gives it.
 */
#include <SymLink.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

BSymLink::BSymLink() = default;

BSymLink::BSymLink(const BSymLink& link)
	:
	BNode(link)
{
}

BSymLink::BSymLink(const entry_ref* ref)
{
	SetTo(ref);
}

BSymLink::BSymLink(const BEntry* entry)
{
	SetTo(entry);
}

BSymLink::BSymLink(const char* path)
{
	SetTo(path);
}

BSymLink::BSymLink(const BDirectory* directory, const char* path)
{
	SetTo(directory, path);
}

BSymLink::~BSymLink() = default;

BSymLink&
BSymLink::operator=(const BSymLink& link)
{
	BNode::operator=(link);
	return *this;
}

status_t
BSymLink::SetTo(const entry_ref* ref)
{
	if (ref == nullptr) {
		_Fail(B_BAD_VALUE);
		return B_BAD_VALUE;
	}
	BPath path(ref);
	if (path.InitCheck() != B_OK) {
		_Fail(path.InitCheck());
		return path.InitCheck();
	}
	return _OpenLink(AT_FDCWD, path.Path());
}

status_t
BSymLink::SetTo(const BEntry* entry)
{
	entry_ref ref;
	// The null test comes first so that GetRef is not called through a null entry. Whatever status
	// GetRef fails with, the caller sees B_ENTRY_NOT_FOUND.
	if (entry == nullptr || entry->GetRef(&ref) != B_OK) {
		_Fail(entry == nullptr ? status_t(B_BAD_VALUE) : status_t(B_ENTRY_NOT_FOUND));
		return InitCheck();
	}
	return SetTo(&ref);
}

status_t
BSymLink::SetTo(const char* path)
{
	return _OpenLink(AT_FDCWD, path);
}

status_t
BSymLink::SetTo(const BDirectory* directory, const char* path)
{
	status_t status = B_OK;
	// openat ignores its folder when the path is absolute, so such a path would silently open
	// something outside directory.
	if (directory == nullptr || path == nullptr || path[0] == '/')
		status = B_BAD_VALUE;
	else if (directory->InitCheck() != B_OK)
		status = directory->InitCheck();
	if (status != B_OK) {
		_Fail(status);
		return status;
	}
	return _OpenLink(directory->_Descriptor(), path);
}

void
BSymLink::Unset()
{
	BNode::Unset();
}

status_t
BSymLink::_OpenLink(int folder, const char* path)
{
	if (path == nullptr || path[0] == '\0') {
		_Fail(B_BAD_VALUE);
		return B_BAD_VALUE;
	}
	int fd;
	// A signal may interrupt the open before it has done anything; EINTR is tried again, not
	// reported.
	do
		fd = openat(folder, path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
	while (fd < 0 && errno == EINTR);
	if (fd < 0) {
		status_t status = status_from_errno(errno);
		_Fail(status);
		return status;
	}
	_Adopt(fd);
	fPathOnly = true;
	return B_OK;
}

status_t
BSymLink::_Contents(std::string* contents)
{
	if (_Descriptor() < 0)
		return B_FILE_ERROR;
	char target[PATH_MAX];
	// An empty path reads the link that the descriptor itself names.
	ssize_t length = readlinkat(_Descriptor(), "", target, sizeof(target));
	// For an empty path Linux answers ENOENT when the descriptor names something other than a
	// link, hence B_BAD_VALUE and not "entry not found".
	if (length < 0)
		return errno == ENOENT ? status_t(B_BAD_VALUE) : status_from_errno(errno);
	// readlinkat adds no NUL, so the copy goes by the returned length.
	contents->assign(target, size_t(length));
	return B_OK;
}

ssize_t
BSymLink::ReadLink(char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return B_BAD_VALUE;
	std::string contents;
	status_t status = _Contents(&contents);
	if (status != B_OK) {
		buffer[0] = '\0';
		return status;
	}
	// One byte is held back for the NUL: "docs/a" read into a buffer of 4 gives "doc" and returns
	// 3, and a buffer of 1 gets the NUL alone and returns 0.
	size_t count = min_c(contents.size(), size - 1);
	memcpy(buffer, contents.data(), count);
	buffer[count] = '\0';
	return ssize_t(count);
}

ssize_t
BSymLink::MakeLinkedPath(const char* directoryPath, BPath* path)
{
	if (directoryPath == nullptr || path == nullptr)
		return B_BAD_VALUE;
	std::string contents;
	status_t status = _Contents(&contents);
	if (status == B_OK) {
		// An absolute link ignores directoryPath. Indexing is valid even for an empty string,
		// where contents[0] is NUL and the relative branch is taken.
		status = contents[0] == '/' ? path->SetTo(contents.c_str())
			: path->SetTo(directoryPath, contents.c_str());
	}
	if (status != B_OK)
		return status;
	return ssize_t(strlen(path->Path()));
}

ssize_t
BSymLink::MakeLinkedPath(const BDirectory* directory, BPath* path)
{
	if (directory == nullptr || path == nullptr)
		return B_BAD_VALUE;
	// The folder's path is looked up through its entry at the time of the call, then the overload
	// above does the joining.
	BEntry entry;
	status_t status = directory->GetEntry(&entry);
	BPath folder;
	if (status == B_OK)
		status = entry.GetPath(&folder);
	if (status != B_OK)
		return status;
	return MakeLinkedPath(folder.Path(), path);
}

bool
BSymLink::IsAbsolute()
{
	std::string contents;
	// False also when the link cannot be read, so it does not prove a relative link.
	return _Contents(&contents) == B_OK && contents[0] == '/';
}
