#pragma once

// BDirectory: a folder, opened as a node (for its attributes and its stat,
// as every BNode) and as a list of its entries.
//
// A BDirectory holds an open descriptor of the folder, so it keeps
// addressing the same folder when the folder is renamed or moved: paths
// relative to it are taken from wherever the folder is now, and once the
// folder is removed they fail with B_ENTRY_NOT_FOUND (never reaching a new
// folder made under the old name). An absolute path is taken as it is
// (FindEntry, GetStatFor and the Create calls then work even on an unset
// BDirectory).
//
// Walking: GetNextEntry, GetNextRef and GetNextDirents share one position
// (see EntryList.h). GetNextEntry and GetNextRef skip "." and "..", as on
// BeOS; GetNextDirents hands out every record the folder holds, those two
// included. The order is the file system's. Walking reads the folder in
// large blocks and asks nothing of each entry: GetNextEntry looks at a
// node only when traverse is set and the entry is a link (or a file system
// that does not tell the kinds of entries leaves it unknown). A followed
// link gives what BEntry's traversal gives (for a link to nothing, an
// entry that does not exist); one that cannot be followed at all (its
// target's folder is missing, a loop) is handed out as the link itself,
// so that it never ends the walk early. Entries made
// or removed during a walk may or may not show up; the others show up once
// each. CountEntries() counts on a descriptor of its own (without "." and
// ".."), so the walk in progress keeps its place.
//
// The dirents are Linux's own records (<dirent.h>): d_ino, d_off, d_type,
// d_reclen and d_name; BeOS's d_dev, d_pdev and d_pino have no place in
// them. Records are packed, each d_reclen bytes from the one before.
//
// Errors come from errno, as everywhere in the storage kit: a missing
// entry B_ENTRY_NOT_FOUND, a path through or onto something that is not a
// folder B_NOT_A_DIRECTORY, an entry that is there already B_FILE_EXISTS,
// no permission B_PERMISSION_DENIED, an unset BDirectory B_FILE_ERROR.
//
// Any thread may use a BDirectory; one object must not be used by two
// threads at once.

#include <EntryList.h>
#include <Node.h>
#include <StorageDefs.h>

#include <memory>
#include <string>

class BFile;
class BSymLink;

class BDirectory : public BNode, public BEntryList {
public:
	BDirectory();
	BDirectory(const BDirectory& directory);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	// The folder of a node_ref the kit handed out or reported (see
	// NodeMonitor.h); B_ENTRY_NOT_FOUND for one it does not know.
	explicit BDirectory(const node_ref* ref);
	explicit BDirectory(const char* path);
	// path is relative to directory (an absolute one is B_BAD_VALUE).
	BDirectory(const BDirectory* directory, const char* path);
	~BDirectory() override;

	BDirectory& operator=(const BDirectory& directory);

	// Each follows links to the folder they name; anything but a folder is
	// B_NOT_A_DIRECTORY. On failure the BDirectory is unset and InitCheck
	// answers the reason.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const node_ref* ref);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* directory, const char* path);
	void Unset();

	// The folder's own entry.
	status_t GetEntry(BEntry* entry) const;
	// True for the root of a file system: "/" and every mount point.
	bool IsRootDirectory() const;

	// The entry at path (relative to this folder, or absolute), which must
	// exist: B_ENTRY_NOT_FOUND otherwise, and *entry is unset. With
	// traverse, a link is followed (a link to nothing is then not found).
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	// True when the entry at path exists and lies inside this folder, at
	// any depth (the folder itself is not inside itself), and is of one of
	// the node flavours of nodeFlags (node_flavor): a link is
	// B_SYMLINK_NODE, never what it points to. A relative path is taken
	// from this folder.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	// The stat of the entry at path itself (a link is not followed).
	status_t GetStatFor(const char* path, struct stat* st) const;

	status_t GetNextEntry(BEntry* entry, bool traverse = false) override;
	status_t GetNextRef(entry_ref* ref) override;
	// Copies as many whole records as fit in length bytes, at most count;
	// returns how many, 0 at the end, B_BAD_VALUE when not even the next
	// one fits (it is kept for the next call).
	int32 GetNextDirents(struct dirent* buffer, size_t length,
		int32 count = INT_MAX) override;
	status_t Rewind() override;
	int32 CountEntries() override;

	// Each makes a new entry at path (relative to this folder, or absolute)
	// and, when given one, sets the object to it; the object is unset on
	// failure. A folder gets the mode 0777, a file 0666, less the umask.
	// CreateFile opens the file for reading and writing and empties a file
	// that is there already, unless failIfExists (then B_FILE_EXISTS).
	// CreateDirectory and CreateSymLink fail with B_FILE_EXISTS on any
	// existing entry; a link's target (linkToPath) is stored as given.
	status_t CreateDirectory(const char* path, BDirectory* directory);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

private:
	// Opens the folder at path relative to folder (AT_FDCWD: the working
	// directory) and takes it; returns and keeps the status.
	status_t _OpenDirectory(int folder, const char* path);
	// The folder's absolute path as it is now: the one known last while it
	// still names this very folder, else the one the system gives for the
	// descriptor. B_ENTRY_NOT_FOUND when the folder has no name any more.
	status_t _CurrentPath(std::string* path) const;
	// path taken from this folder (or as it is, when absolute).
	status_t _Resolve(const char* path, std::string* full) const;
	// The walk, made at the first walking call, its descriptor opened.
	status_t _StartWalk();
	// Takes the next entry of the walk but "." and "..": its name (valid
	// until the next walking call), its kind as the folder tells it (a
	// DT_* value), and the folder's path in the walk.
	status_t _NextNamed(const char** name, uint8* type);
	// Unsets the BDirectory and keeps status as the reason.
	status_t _Refuse(status_t status);

	struct Walk;

	mutable std::string fPath;	// as known last; checked before each use
	dev_t fDevice;
	ino_t fInode;
	std::unique_ptr<Walk> fWalk;	// made at the first walking call
};

// Makes the folder at path and every missing folder above it, each with
// mode (less the umask). B_OK when the folder is there already;
// B_NOT_A_DIRECTORY when path, or any folder on it, names something else.
status_t create_directory(const char* path, mode_t mode);
