/*
 * Translates the C library's positive errno values into the kit's negative status codes, and
 * status codes into fixed English text. Both functions are plain switches without shared state, so
 * they can be called from any thread.
 */
#include <Errors.h>

#include <cerrno>
#include <cstring>

// The caller passes the errno value in; errno itself is not read here, so it has to be saved
// before another call can overwrite it. Several values may share one status, which means the
// original errno can't be recovered from the result.
int32_t
status_from_errno(int error)
{
	switch (error) {
		case 0:
			return B_OK;
		case ENOMEM:
			return B_NO_MEMORY;
		case EIO:
			return B_IO_ERROR;
		case EACCES:
		case EPERM:
			return B_PERMISSION_DENIED;
		case EINVAL:
		case ERANGE:
			return B_BAD_VALUE;
		case ETIMEDOUT:
			return B_TIMED_OUT;
		case EINTR:
			return B_INTERRUPTED;
		case EAGAIN:
			return B_WOULD_BLOCK;
		case EBUSY:
			return B_BUSY;
		// A missing file and a missing extended attribute (ENODATA below) both end up as this
		// status.
		case ENOENT:
			return B_ENTRY_NOT_FOUND;
		case EEXIST:
			return B_FILE_EXISTS;
		case ENAMETOOLONG:
			return B_NAME_TOO_LONG;
		case ENOTDIR:
			return B_NOT_A_DIRECTORY;
		case ENOTEMPTY:
			return B_DIRECTORY_NOT_EMPTY;
		case ENOSPC:
		case EDQUOT:
			return B_DEVICE_FULL;
		case EROFS:
			return B_READ_ONLY_DEVICE;
		case EISDIR:
			return B_IS_A_DIRECTORY;
		case EMFILE:
		case ENFILE:
			return B_NO_MORE_FDS;
		case EXDEV:
			return B_CROSS_DEVICE_LINK;
		case ELOOP:
			return B_LINK_LIMIT;
		case EPIPE:
			return B_BUSTED_PIPE;
		case EBADF:
			return B_FILE_ERROR;
		case ENODATA:
			// A missing extended attribute: the attribute entry is not there.
			return B_ENTRY_NOT_FOUND;
		// Where the two names have the same value, as on Linux, a second case label would be a
		// duplicate and fail to compile, hence the preprocessor test.
		case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
		case EOPNOTSUPP:
#endif
		case ENOSYS:
			return B_NOT_SUPPORTED;
		case E2BIG:
			return B_BUFFER_OVERFLOW;
		case EFBIG:
			return B_FILE_TOO_LARGE;
		case ENODEV:
			return B_DEVICE_NOT_FOUND;
		case ESRCH:
			return B_BAD_TEAM_ID;
		case ENOEXEC:
			return B_LAUNCH_FAILED_EXECUTABLE;
		// An unlisted errno still becomes a negative status, so a failure can't turn into B_OK.
		default:
			return B_ERROR;
	}
}

// Returns string literals, never NULL, so the caller must not free or change them. Statuses
// without a case share the default text.
const char*
strerror_status(int32_t status)
{
	switch (status) {
		case B_OK: return "no error";
		case B_ERROR: return "general error";
		case B_NO_MEMORY: return "out of memory";
		case B_IO_ERROR: return "input/output error";
		case B_PERMISSION_DENIED: return "permission denied";
		case B_BAD_INDEX: return "index out of range";
		case B_BAD_TYPE: return "bad type";
		case B_BAD_VALUE: return "invalid argument";
		case B_NAME_NOT_FOUND: return "name not found";
		case B_TIMED_OUT: return "timed out";
		case B_BAD_DATA: return "bad data";
		case B_FILE_ERROR: return "file error";
		case B_FILE_EXISTS: return "file exists";
		case B_ENTRY_NOT_FOUND: return "no such file or directory";
		case B_NAME_TOO_LONG: return "name too long";
		case B_NOT_A_DIRECTORY: return "not a directory";
		case B_IS_A_DIRECTORY: return "is a directory";
		case B_DEVICE_FULL: return "no space left on device";
		case B_READ_ONLY_DEVICE: return "read-only file system";
		case B_NOT_SUPPORTED: return "operation not supported";
		case B_FILE_TOO_LARGE: return "file too large";
		case B_DEVICE_NOT_FOUND: return "no such device";
		case B_LAUNCH_FAILED: return "launch failed";
		case B_LAUNCH_FAILED_EXECUTABLE: return "not an executable";
		case B_BAD_TEAM_ID: return "no such team";
		default: return "unknown error";
	}
}
