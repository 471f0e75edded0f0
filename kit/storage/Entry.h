#pragma once

// entry_ref and BEntry: a reference to a file-system entry.
//
// On Linux an entry_ref is the device and inode of the entry's directory
// and the entry's leaf name, as on BeOS; it also keeps the directory's path
// as it was when the ref was made, because Linux cannot open a directory by
// its inode. Two refs are equal when device, directory and name are; the
// kept path does not take part.

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

class BPath;
class BDirectory;
struct node_ref;

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	entry_ref& operator=(const entry_ref& other);
	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;

	status_t set_name(const char* name);

	// The directory's path as it was when the ref was made; null when not
	// known. The kit uses it to resolve the ref; a flattened ref carries it.
	// A ref made from numbers alone (a node monitor's message) resolves
	// through the folders the kit knows by node_ref (KnownNodes).
	const char* directory_path() const { return fDirectoryPath; }
	status_t set_directory_path(const char* path);

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};

// BEntry names one entry of the file system: a directory that exists and a
// leaf name in it. The entry itself need not exist, so a BEntry can stand
// for a file that is about to be made; Exists() tells. The directory is
// kept as its canonical path (links in it resolved) together with its
// device and inode, which make the entry's ref.
//
// With traversal on, a leaf that is a symbolic link is replaced by what it
// points to, link after link; a link whose target is missing gives an
// entry that does not exist (or, when even the target's directory is
// missing, an entry whose InitCheck() fails; Exists() is false either way).
//
// A BEntry holds no file descriptor; it is a value for one operation and
// one thread at a time. Any thread may use its own BEntry objects.
class BEntry {
public:
	BEntry();
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BEntry& other);
	~BEntry();

	BEntry& operator=(const BEntry& other);

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	void Unset();

	// B_OK when the entry is usable; B_NO_INIT before any SetTo, else the
	// reason the last SetTo failed.
	status_t InitCheck() const;

	bool Exists() const;
	status_t GetStat(struct stat* result) const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetRef(entry_ref* ref) const;
	// The device and inode of the entry's node (links not followed); the
	// kit keeps where it is, as BStatable::GetNodeRef does.
	status_t GetNodeRef(node_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// The directory that holds this entry; B_ENTRY_NOT_FOUND for the root.
	status_t GetParent(BEntry* parent) const;
	// Copies the leaf name into a buffer of B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;

	// Removes the entry: a file or link is unlinked, an empty directory
	// removed. The BEntry keeps naming the now missing entry.
	status_t Remove();
	// Moves the entry to a new path; a relative path is taken from the
	// entry's directory. Without clobber an existing entry at the new path
	// gives B_FILE_EXISTS and nothing moves. On success the BEntry names
	// the new place.
	status_t Rename(const char* path, bool clobber = false);

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const;

private:
	// A folder's listing makes its entries from what it knows already.
	friend class BDirectory;

	// The entry's full path; the root is "/".
	std::string _FullPath() const;
	status_t _SetResolved(const std::string& absolute, bool traverse);

	status_t fStatus;
	std::string fDirectoryPath;	// canonical, no trailing slash except "/"
	std::string fName;			// "." only for the root
	dev_t fDevice;
	ino_t fDirectory;
};

// The ref of the entry at path, links not followed. The entry need not
// exist; its directory must.
status_t get_ref_for_path(const char* path, entry_ref* ref);

bool operator<(const entry_ref& a, const entry_ref& b);
