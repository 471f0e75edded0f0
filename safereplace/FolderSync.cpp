/*
 * Opens a descriptor of its own when made, and keeps a failure to do so for Sync() to return.
 */
#include "FolderSync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>


FolderSync::FolderSync(int folder, int fileInIt)
{
	// fsync() fails with EBADF on an O_PATH descriptor, hence a second one.
	fFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fFd >= 0)
		return;
	fError = errno;
	if (fError == EACCES && fileInIt >= 0) {
		// The duplicate stays usable after the caller closes fileInIt.
		fFd = fcntl(fileInIt, F_DUPFD_CLOEXEC, 0);
		fWholeFileSystem = fFd >= 0;
		if (fFd < 0)
			fError = errno;
	}
}


FolderSync::~FolderSync()
{
	if (fFd >= 0)
		close(fFd);
}


int
FolderSync::Sync()
{
	if (fFd < 0)
		return fError;
	int result = fWholeFileSystem ? syncfs(fFd) : fsync(fFd);
	return result == 0 ? 0 : errno;
}
