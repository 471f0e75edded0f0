#pragma once

// The output file, written so that the user's files are never left half
// done: the MP3 goes to a file in the output folder that has no name yet
// (created like any new file, 0666 less the umask; one that replaces an
// older file takes that file's permissions, owner and group), which is
// synced and given the final name only when it is complete; the folder is
// synced after. Where no file has the final name, the file takes it
// straight away, by a link that cannot replace a file that appeared
// meanwhile. Where one has, the file first gets a hidden temporary name
// (".NAME.mp3.gogo-XXXXXX") and is renamed over the old one, which stays
// as it was until then. Where the file system cannot make a file without
// a name, the hidden name is given at the start; whatever ends gogo early
// (a failure, SIGINT, SIGTERM, SIGHUP, SIGQUIT or an abort) then removes
// it.
//
// SIGKILL gives gogo no chance to remove anything, and may leave a hidden
// temporary file behind. Its owner holds a lock on it (flock) from before
// it has that name for as long as the owner lives; the system drops the
// lock with the process, so a file of gogo's temporary pattern that can
// be locked is a leftover, and Prepare() removes those in the output
// folder. A process id could be reused; a lock cannot outlive its owner.
//
// The program writes one output, so there is one SafeOutputFile at a
// time; the signal handlers know of it through a single slot.

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "Failure.h"

class SafeOutputFile {
public:
	SafeOutputFile() = default;
	// Removes the temporary file unless Commit() succeeded.
	~SafeOutputFile();
	SafeOutputFile(const SafeOutputFile&) = delete;
	SafeOutputFile& operator=(const SafeOutputFile&) = delete;

	// Sets up the handlers that remove the temporary file when gogo is
	// asked to stop; call once, before Create().
	static void InstallSignalHandlers();

	// Checks that folder (the current one when empty) exists and can hold
	// name, and that name there is not the input file itself (by device
	// and inode, since the folder may reach the input's folder by another
	// path); then removes the leftovers of gogos that were killed there.
	bool Prepare(const std::string& folder, const std::string& name,
		const struct stat& input, Failure* failure);

	// The final path, for messages.
	const std::string& Path() const { return fPath; }

	bool Create(Failure* failure);
	// Write() appends; WriteAt() changes bytes already written.
	bool Write(const void* data, size_t size, Failure* failure);
	bool WriteAt(const void* data, size_t size, off_t offset, Failure* failure);

	// Syncs the file, gives it the final name and syncs the folder. After a
	// false return the output may or may not be in place; only a true
	// return says that it is complete and on disk.
	bool Commit(Failure* failure);

private:
	// Tries hidden names until make() creates one that did not exist;
	// make() returns false with errno set when it could not.
	bool _PlaceTemporary(const std::function<bool(const char* name)>& make, Failure* failure);
	// Locks a file just made under a hidden name; false when the name
	// was lost to a gogo that took the file for a leftover.
	bool _LockNamed(int fd, const char* name);
	void _RemoveLeftovers(const struct stat& input);
	// Gives the file the access rights of the file it is to replace.
	bool _KeepReplacedAccess(bool* replacing, Failure* failure);
	bool _Fail(Failure* failure, int error);
	void _Discard();

	int fFolder = -1;
	int fFile = -1;
	bool fUnnamed = false;		// fFile has no name in the folder yet
	off_t fEnd = 0;				// where Write() goes on, in bytes
	std::string fName;
	std::string fTemporaryPrefix;	// up to the random letters
	std::string fTemporaryName;	// set while the temporary file exists
	std::string fPath;
};
