#include <private/storage/OpenFile.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

int
open_without_blocking(int folder, const char* path, int flags, mode_t mode)
{
	int fd;
	do
		fd = openat(folder, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
	while (fd < 0 && errno == EINTR);
	if (fd < 0 && errno == EWOULDBLOCK) {
		// A lease that another process holds on a regular file: without
		// O_NONBLOCK the open waits until the lease is broken, which is
		// bounded, so a regular file is opened as it always was. Anything
		// else keeps the error rather than wait.
		struct stat st;
		if (fstatat(folder, path, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
			errno = EWOULDBLOCK;
			return -1;
		}
		do
			fd = openat(folder, path, flags | O_NOCTTY | O_CLOEXEC, mode);
		while (fd < 0 && errno == EINTR);
		return fd;
	}
	if (fd < 0)
		return -1;
	int status = fcntl(fd, F_GETFL);
	if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
		int error = errno;
		close(fd);
		errno = error;
		return -1;
	}
	return fd;
}

int
open_regular_for_reading(const char* path)
{
	int fd = open_without_blocking(AT_FDCWD, path, O_RDONLY);
	if (fd < 0)
		return -1;
	struct stat st;
	int error = 0;
	if (fstat(fd, &st) != 0)
		error = errno;
	else if (!S_ISREG(st.st_mode))
		error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
	if (error != 0) {
		close(fd);
		errno = error;
		return -1;
	}
	return fd;
}

}	// namespace BPrivate
