#pragma once

// SafeReplacement: a file's new contents, made so that its name holds at
// every moment either what it held before (an older file, or nothing) or
// the whole new contents, and so that a process ended at any moment leaves
// nothing that the next replacement in the folder does not clear. The
// kit's BReplacementFile and gogo's output file are both made this way;
// each says what its own callers see. It needs nothing but the C library,
// so that gogo links it without the kit.
//
// The new file is made in the target's folder without a name (O_TMPFILE)
// and named at Commit: straight under the target's name where nothing has
// that name, by a link, which never replaces a file that appeared
// meanwhile; else first under a hidden name, which is then renamed over
// the old file. Where the file system makes no unnamed files, or this
// process could not name one later through /proc, the new file has the
// hidden name from the start.
//
// A hidden name is "." + the target's name + a mark + six letters or
// digits, and each user has a mark of its own (and may leave an ending of
// the target's name out): files that older and other running instances
// made are known by that pattern, and no other program's files take it.
// Its owner holds an flock lock on the file from before it has the name
// for as long as it lives; the system drops the lock with the process, so
// a file of the pattern whose lock can be taken has no owner any more, and
// RemoveAbandoned() removes those. A process id could be reused; a lock
// cannot outlive its owner.
//
// The new file is made as any new file is (0666 less the umask), or
// private (0600) while it is written where it is to replace a file. At
// Commit it takes the access of the file it replaces, the one there then
// (else the one there at Create): its permission bits, its owner where
// this process may give it away (as root), its group where it may set it
// (one of the user's groups); where it may not, the group's rights become
// the others', so that the group the file now has gains nothing.
//
// Any thread may use a SafeReplacement; one object must not be used by two
// threads at once.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class SafeReplacement {
public:
	// How one user of the scheme names its hidden files, and what of the
	// replaced file's mode its replacements keep.
	struct Policy {
		const char* hiddenMark;		// between the name and the six letters
		const char* droppedEnding;	// left out of the name before the mark, where it ends so
		mode_t keptModeBits;		// 07777 keeps the set-ID and sticky bits, 0777 not
	};

	// Told of each step that makes, renames or removes the hidden name, so
	// that a signal handler may remove the file: Hold() comes right before
	// the step, Release() right after it, with the hidden name the file has
	// now (nullptr for none).
	class Watcher {
	public:
		virtual ~Watcher() = default;
		virtual void Hold() = 0;
		virtual void Release(int folder, const char* hidden) = 0;
	};

	explicit SafeReplacement(const Policy& policy, Watcher* watcher = nullptr);
	// Discards the new file unless Commit() succeeded.
	~SafeReplacement();
	SafeReplacement(const SafeReplacement&) = delete;
	SafeReplacement& operator=(const SafeReplacement&) = delete;

	// Opens folder ("" or "." for the current one) as a path only, so that a
	// folder that may be written to but not read serves, and takes name (a
	// name alone, no folder) in it. 0 or the system's error; when the
	// folder opened but name is longer than its file system takes,
	// ENAMETOOLONG with Folder() open.
	int SetTo(const std::string& folder, const std::string& name);
	// Discards the new file and closes the folder.
	void Unset();

	int Folder() const { return fFolder; }
	const std::string& Name() const { return fName; }

	// Removes every hidden file of this user in the folder whose owner is
	// gone, but never spared (by device and inode), where it is given. Only
	// regular files are looked at, and never read. A folder that may not be
	// read cannot be searched: nothing is removed.
	void RemoveAbandoned(const struct stat* spared = nullptr) const;

	// Makes the new file. 0 or the system's error; EEXIST when no hidden
	// name could be had.
	int Create();
	// The new file, open for writing; -1 when there is none.
	int Descriptor() const { return fFile; }

	// Syncs the new file, gives it the replaced file's access and its name,
	// and syncs the folder. 0 only when the new contents are complete on
	// the disk under the name. Releases the new file either way: a failure
	// leaves the old file as it was and no hidden file, but for the folder's
	// sync, which comes after the rename and leaves the new file in place
	// (*placed says which; placed may be nullptr).
	int Commit(bool* placed = nullptr);

	// Lets go of the new file: its hidden name goes (while its lock still
	// keeps others from it), an unnamed file goes with its descriptor.
	void Discard();

	// False makes every replacement created afterwards in this process take
	// a hidden name from the start, as on a file system that makes no
	// unnamed files; true, the default, lets it make unnamed ones where the
	// file system can. For tests.
	static void SetUnnamedFiles(bool unnamed);

private:
	struct Access {
		mode_t mode;
		uid_t owner;
		gid_t group;
	};

	int _Commit(bool* placed);
	// Tries hidden names until make(name) makes one that was free; make
	// returns 0 or the system's error, EEXIST for a name to pass over.
	template<typename Make> int _PlaceHidden(const Make& make);
	// Locks a file just made under a hidden name; false when the name was
	// lost to one who took the file for abandoned.
	bool _LockNamed(int fd, const char* name) const;
	// Gives the new file the access of the file it replaces; *taken tells
	// whether anything at all, a link to nothing included, has the name.
	int _TakeReplacedAccess(bool* taken);
	std::string _HiddenName() const;
	bool _IsHiddenName(const char* name) const;
	void _Hold() const;
	void _Release() const;

	const Policy fPolicy;
	Watcher* const fWatcher;
	int fFolder = -1;
	int fFile = -1;
	bool fUnnamed = false;		// fFile has no name in the folder yet
	bool fReplacing = false;	// a file to replace was there at Create
	Access fReplaced = {};		// its access then
	std::string fName;
	std::string fHiddenPrefix;	// up to the six letters
	std::string fHidden;		// the hidden name, while the file has it
};
