#pragma once

// BPath: an absolute path name held as a string.
//
// A BPath is text, not a file-system object: it may name something that
// does not exist. It is always absolute. A path is normalized (made
// absolute, ".", ".." and repeated slashes resolved, links in its folders
// followed) when asked, and also whenever it could not be used as given:
// when it is relative or holds ".", "..", "//" or a trailing slash.
// Normalizing needs the folder part to exist; the leaf need not.
//
// Paths hold at most B_PATH_NAME_LENGTH - 1 characters; a longer one is
// refused with B_NAME_TOO_LONG and leaves the BPath unset.
//
// A BPath is a value for one thread at a time; any thread may use its own.

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <string>

class BEntry;
struct entry_ref;

class BPath {
public:
	BPath();
	BPath(const BPath& other);
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);
	BPath(const char* directory, const char* leaf = nullptr, bool normalize = false);
	~BPath();

	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	// The directory, followed by the leaf when one is given (a relative
	// path below the directory; an absolute leaf is B_BAD_VALUE).
	status_t SetTo(const char* directory, const char* leaf = nullptr, bool normalize = false);
	void Unset();

	// Appends a relative path, with the same rules as SetTo.
	status_t Append(const char* path, bool normalize = false);

	// The path, or null when the BPath is not initialised.
	const char* Path() const;
	// The last component; "" for the root, null when not initialised.
	const char* Leaf() const;
	// The path without its last component; B_ENTRY_NOT_FOUND for the root.
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const;
	bool operator!=(const char* path) const;

private:
	status_t _Set(std::string path, bool normalize);

	status_t fStatus;
	std::string fPath;
};
