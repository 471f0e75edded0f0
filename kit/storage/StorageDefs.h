#pragma once

// Limits of names and paths that the storage kit and its callers share.
// Every length counts the terminating NUL, so a buffer of that many bytes
// always holds the longest value.

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH 256
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)
