/*
 * Checks that Errors.h alone brings errno, the POSIX error names and status_from_errno.
 */
#include <Errors.h>

#include "Check.h"

int
ErrorsBringPosixNames()
{
	int failures = 0;
	// Linux's values, which errno holds; the kit's codes stay negative.
	int posix[] = {ENOENT, EINTR, EAGAIN, ENOMEM, EACCES, EEXIST, EINVAL, ENOSPC, EPIPE,
		ERANGE, ENOTDIR, EISDIR, EBADF, E2BIG, EFBIG, ENODEV};
	for (int error : posix)
		R5_CHECK(failures, error > 0);
	// Assigning errno compiles only if the header declared it too.
	errno = ENOENT;
	R5_CHECK(failures, errno == ENOENT);
	// The two numberings differ: ENOENT is positive, while B_ENTRY_NOT_FOUND is negative.
	R5_CHECK(failures, status_from_errno(ENOENT) == B_ENTRY_NOT_FOUND);
	R5_CHECK(failures, status_from_errno(EFBIG) == B_FILE_TOO_LARGE);
	R5_CHECK(failures, status_from_errno(ENODEV) == B_DEVICE_NOT_FOUND);
	R5_CHECK(failures, B_TOO_MANY_ARGS < 0 && B_FILE_TOO_LARGE < 0 && B_DEVICE_NOT_FOUND < 0);
	return failures;
}
