/*
 * Builds and takes apart absolute path strings. Text given to SetTo or Append ends in _Set, which
 * stores a clean path directly and sends any other through a BEntry, whose GetPath fills this
 * object. While fStatus is B_OK, fPath starts with a slash and, except for the root, does not end
 * in one; Leaf and GetParent rely on that.
 */
#include <Path.h>

#include <Entry.h>

#include <cstring>
#include <string_view>

namespace {

// True when a path cannot be stored as given: it is relative, or it holds a
// component that only a look-up in the file system can take away.
bool
NeedsNormalizing(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return true;
	// The size test spares the root, whose only slash is also its last.
	if (path.size() > 1 && path.back() == '/')
		return true;
	if (path.find("//") != std::string::npos)
		return true;
	size_t start = 0;
	while (start < path.size()) {
		size_t slash = path.find('/', start);
		if (slash == std::string::npos)
			slash = path.size();
		// Whole components are compared, so "/a/../b" is caught while "/a/..b" passes. The leading
		// slash just yields an empty first component.
		std::string_view component(path.data() + start, slash - start);
		if (component == "." || component == "..")
			return true;
		start = slash + 1;
	}
	return false;
}

} // namespace


BPath::BPath()
	:
	fStatus(B_NO_INIT)
{
}


// The status is copied with the text, so a copy of a failed BPath reports the same error.
BPath::BPath(const BPath& other) = default;
BPath& BPath::operator=(const BPath& other) = default;


BPath::BPath(const entry_ref* ref)
	:
	BPath()
{
	SetTo(ref);
}


BPath::BPath(const BEntry* entry)
	:
	BPath()
{
	SetTo(entry);
}


BPath::BPath(const char* directory, const char* leaf, bool normalize)
	:
	BPath()
{
	SetTo(directory, leaf, normalize);
}


BPath::~BPath()
{
}


BPath&
BPath::operator=(const char* path)
{
	SetTo(path);
	return *this;
}


status_t
BPath::InitCheck() const
{
	return fStatus;
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	BEntry entry(ref);
	status_t status = entry.InitCheck();
	if (status != B_OK)
		return fStatus = status;
	return entry.GetPath(this);
}


status_t
BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	return entry->GetPath(this);
}


status_t
BPath::SetTo(const char* directory, const char* leaf, bool normalize)
{
	Unset();
	if (directory == nullptr || directory[0] == '\0')
		return fStatus = B_BAD_VALUE;
	if (leaf != nullptr && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;

	// Bounded before anything is copied, so a huge argument costs nothing.
	size_t directoryLength = strnlen(directory, B_PATH_NAME_LENGTH);
	// strnlen stops at the limit, so a result equal to B_PATH_NAME_LENGTH means too long. The
	// joined string may still exceed the limit; _Set checks the length of what it stores.
	size_t leafLength = leaf != nullptr ? strnlen(leaf, B_PATH_NAME_LENGTH) : 0;
	if (directoryLength + 1 + leafLength >= 2 * B_PATH_NAME_LENGTH
		|| directoryLength >= B_PATH_NAME_LENGTH || leafLength >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;

	std::string path(directory, directoryLength);
	// An empty leaf adds no slash. Directory "/" with leaf "tmp" gives "//tmp", which _Set then
	// normalizes.
	if (leafLength > 0) {
		path += '/';
		path.append(leaf, leafLength);
	}
	return _Set(std::move(path), normalize);
}


void
BPath::Unset()
{
	fStatus = B_NO_INIT;
	fPath.clear();
}


status_t
BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	// SetTo would take null as no leaf and succeed, so it is refused here. Argument errors leave
	// fStatus alone.
	if (path == nullptr)
		return B_BAD_VALUE;
	if (path[0] == '/')
		return B_BAD_VALUE;
	std::string base = fPath;
	// Built in a separate object, so path may point into this one's own string, as Leaf() does.
	BPath result;
	status_t status = result.SetTo(base.c_str(), path, normalize);
	// A failed append leaves the path as it was.
	if (status == B_OK)
		*this = result;
	return status;
}


const char*
BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}


const char*
BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// For "/boot/home" the last slash is at 5 and the leaf starts at 6. For "/" this lands on the
	// terminator, giving "".
	return fPath.c_str() + fPath.rfind('/') + 1;
}


status_t
BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = fPath.rfind('/');
	// "/boot/home" is cut at 5 to "/boot"; "/boot" has its slash at 0, where the cut would leave
	// nothing, so the root is named outright.
	std::string directory = slash == 0 ? std::string("/") : fPath.substr(0, slash);
	// The directory is already copied, so parent may be this same object.
	parent->Unset();
	return parent->_Set(std::move(directory), false);
}


bool
BPath::operator==(const BPath& other) const
{
	// Two unset paths are equal whatever their error codes; an unset one never equals a set one.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}


bool
BPath::operator==(const char* path) const
{
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	// The argument is compared as plain text without normalizing: "/boot/" does not equal a stored
	// "/boot".
	return fPath == path;
}


bool
BPath::operator!=(const BPath& other) const
{
	return !(*this == other);
}


bool
BPath::operator!=(const char* path) const
{
	return !(*this == path);
}


status_t
BPath::_Set(std::string path, bool normalize)
{
	if (normalize || NeedsNormalizing(path)) {
		// The entry resolves the folders; its path is canonical, so the
		// second round through here stores it as it is.
		BEntry entry(path.c_str(), false);
		// On failure only the status is set; fPath stays empty because the callers unset the
		// object first.
		status_t status = entry.InitCheck();
		if (status != B_OK)
			return fStatus = status;
		return entry.GetPath(this);
	}
	if (path.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = std::move(path);
	return fStatus = B_OK;
}
