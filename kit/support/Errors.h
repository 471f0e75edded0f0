#pragma once

// Status codes. B_OK is zero, every failure negative; the values follow the
// BeOS layout (a base per kit, counting up from it) so that codes stay
// distinct across kits. C programs include this header too.
//
// The POSIX error names (ENOENT, EINTR, ...) come with this header, as on
// BeOS, but with Linux's values: the C library sets errno to those, so a
// program that compares errno with them must see the same numbers. They
// are positive here, where BeOS's were negative status codes; the kit
// itself turns errno into its own status codes (status_from_errno).

#ifdef __cplusplus
#include <cerrno>
#include <climits>
#include <cstdint>
#else
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#endif

#define B_GENERAL_ERROR_BASE INT32_MIN
#define B_OS_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x1000)
#define B_APP_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x2000)
#define B_INTERFACE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x3000)
#define B_TRANSLATION_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x4800)
#define B_STORAGE_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x6000)
#define B_POSIX_ERROR_BASE (B_GENERAL_ERROR_BASE + 0x7000)

enum {
	B_NO_MEMORY = B_GENERAL_ERROR_BASE,
	B_IO_ERROR,
	B_PERMISSION_DENIED,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_BAD_VALUE,
	B_MISMATCHED_VALUES,
	B_NAME_NOT_FOUND,
	B_NAME_IN_USE,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_CANCELED,
	B_NO_INIT,
	B_BUSY,
	B_NOT_ALLOWED,
	B_BAD_DATA,
	B_DONT_DO_THAT,

	B_ERROR = -1,
	B_OK = 0,
	B_NO_ERROR = 0
};

enum {
	B_BAD_SEM_ID = B_OS_ERROR_BASE,
	B_NO_MORE_SEMS,

	B_BAD_THREAD_ID = B_OS_ERROR_BASE + 0x100,
	B_NO_MORE_THREADS,
	B_BAD_THREAD_STATE,
	B_BAD_TEAM_ID,
	B_NO_MORE_TEAMS,

	B_BAD_PORT_ID = B_OS_ERROR_BASE + 0x200,
	B_NO_MORE_PORTS
};

enum {
	B_BAD_REPLY = B_APP_ERROR_BASE,
	B_DUPLICATE_REPLY,
	B_MESSAGE_TO_SELF,
	B_BAD_HANDLER,
	B_ALREADY_RUNNING,
	B_LAUNCH_FAILED,
	B_AMBIGUOUS_APP_LAUNCH,
	B_UNKNOWN_MIME_TYPE,
	B_BAD_SCRIPT_SYNTAX,
	B_LAUNCH_FAILED_NO_RESOLVE_LINK,
	B_LAUNCH_FAILED_EXECUTABLE,
	B_LAUNCH_FAILED_APP_NOT_FOUND,
	B_LAUNCH_FAILED_APP_IN_TRASH,
	B_LAUNCH_FAILED_NO_PREFERRED_APP,
	B_LAUNCH_FAILED_FILES_APP_NOT_FOUND,
	B_BAD_MIME_SNIFFER_RULE,
	B_NOT_A_MESSAGE,
	B_SHUTDOWN_CANCELLED,
	B_SHUTTING_DOWN
};

enum {
	B_FILE_ERROR = B_STORAGE_ERROR_BASE,
	B_FILE_NOT_FOUND,
	B_FILE_EXISTS,
	B_ENTRY_NOT_FOUND,
	B_NAME_TOO_LONG,
	B_NOT_A_DIRECTORY,
	B_DIRECTORY_NOT_EMPTY,
	B_DEVICE_FULL,
	B_READ_ONLY_DEVICE,
	B_IS_A_DIRECTORY,
	B_NO_MORE_FDS,
	B_CROSS_DEVICE_LINK,
	B_LINK_LIMIT,
	B_BUSTED_PIPE,
	B_UNSUPPORTED,
	B_PARTITION_TOO_SMALL
};

enum {
	B_NOT_SUPPORTED = B_POSIX_ERROR_BASE + 0x100,
	B_BUFFER_OVERFLOW,
	B_RESULT_NOT_REPRESENTABLE,
	B_TOO_MANY_ARGS,
	B_FILE_TOO_LARGE,
	B_DEVICE_NOT_FOUND
};

#ifdef __cplusplus
extern "C" {
#endif

// The one place where the C library's errno values become status codes;
// every wrapper of a system call in the kit goes through it.
int32_t status_from_errno(int error);

// A short English description of a status, for diagnostics.
const char* strerror_status(int32_t status);

#ifdef __cplusplus
}
#endif
