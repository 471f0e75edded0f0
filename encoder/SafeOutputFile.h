#pragma once

// The output file, written so that the user's files are never left half
// done, by safereplace's scheme (SafeReplacement.h): the MP3 goes to a file
// in the output folder that has no name yet, which is synced and given the
// final name only when it is complete; the folder is synced after. Where
// no file has the final name, the file takes it straight away; where one
// has, the file first gets a hidden temporary name (".NAME.mp3.gogo-XXXXXX")
// and is renamed over the old one, which stays as it was until then, and
// whose permissions (not its set-ID and sticky bits, which no one means for
// new content), owner and group it takes. A new output is made like any
// new file, 0666 less the umask. Where the file system cannot make a file
// without a name, the hidden name is given at the start; whatever ends
// gogo early (a failure, SIGINT, SIGTERM, SIGHUP, SIGQUIT or an abort)
// then removes it.
//
// SIGKILL gives gogo no chance to remove anything, and may leave a hidden
// temporary file behind, locked by its owner for as long as the owner
// lived; Prepare() removes those in the output folder whose lock can be
// taken.
//
// A link under the final name is replaced by the MP3, the file it named
// left as it was; an older file is replaced whatever its permissions, as
// the folder allows.
//
// The program writes one output, so there is one SafeOutputFile at a
// time; the signal handlers know of it through a single slot.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "Failure.h"
#include "SafeReplacement.h"

class SafeOutputFile {
public:
	SafeOutputFile();
	// Removes the temporary file unless Commit() succeeded.
	~SafeOutputFile() = default;
	SafeOutputFile(const SafeOutputFile&) = delete;
	SafeOutputFile& operator=(const SafeOutputFile&) = delete;

	// Sets up the handlers that remove the temporary file when gogo is
	// asked to stop; call once, before Create().
	static void InstallSignalHandlers();

	// Checks that folder (the current one when empty) exists and can hold
	// name, and that name there is not the input file itself (by device
	// and inode, since the folder may reach the input's folder by another
	// path); then removes the leftovers of gogos that were killed there,
	// never the input, whatever it is called.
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
	bool _Fail(Failure* failure, int error);

	SafeReplacement fReplacement;
	off_t fEnd = 0;				// where Write() goes on, in bytes
	std::string fPath;
};
