#pragma once

// Syncs a folder that is held open only as a path (O_PATH), which is all
// that making, renaming and removing files in it need, and which a folder
// that may be written to but not read (mode 0333) allows. Such a folder
// cannot be opened to be synced; then the whole file system is synced
// instead, through a file open on it, where there is one.
//
// Made before the work whose result is to be synced (the file may be
// closed by then), Sync() called after it.

class FolderSync {
public:
	// fileInIt: a file open on the folder's file system, or -1.
	FolderSync(int folder, int fileInIt);
	~FolderSync();
	FolderSync(const FolderSync&) = delete;
	FolderSync& operator=(const FolderSync&) = delete;

	// 0, or the error that kept the folder from being synced.
	int Sync();

private:
	int fFd = -1;
	bool fWholeFileSystem = false;
	int fError = 0;
};
