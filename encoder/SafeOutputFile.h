#pragma once

// The output file, written so that the user's files are never left half
// done: the MP3 goes to a hidden temporary file in the output folder
// (".NAME.mp3.XXXXXX", created like any new file, 0666 less the umask),
// which is synced and renamed over the final name only when it is
// complete, and the folder is synced after the rename. Until then an old
// file of the final name stays as it was. Whatever ends gogo early — a
// failure, SIGINT, SIGTERM, SIGHUP, SIGQUIT or an abort — removes the temporary file; only
// SIGKILL can leave it behind, and then under its hidden name.
//
// The program writes one output, so there is one SafeOutputFile at a
// time; the signal handlers know of it through a single slot.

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

	// Checks that folder (the current one when empty) exists and can hold name, and that name there is
	// not the input file itself (by device and inode, since the folder may
	// reach the input's folder by another path).
	bool Prepare(const std::string& folder, const std::string& name,
		const struct stat& input, Failure* failure);

	// The final path, for messages.
	const std::string& Path() const { return fPath; }

	bool Create(Failure* failure);
	bool Write(const void* data, size_t size, Failure* failure);
	bool WriteAt(const void* data, size_t size, off_t offset, Failure* failure);

	// Syncs the file, renames it into place and syncs the folder. After a
	// false return the output may or may not be in place; only a true
	// return says that it is complete and on disk.
	bool Commit(Failure* failure);

private:
	bool _Fail(Failure* failure, int error);
	void _Discard();

	int fFolder = -1;
	int fFile = -1;
	std::string fName;
	std::string fTemporaryPrefix;
	std::string fTemporaryName;	// set while the temporary file exists
	std::string fPath;
};
