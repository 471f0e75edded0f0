#pragma once

// Limits of names and paths that the storage kit and its callers share.
// Every length counts the terminating NUL, so a buffer of that many bytes
// always holds the longest value.

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH 256
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)

// Kinds of nodes, as flags: what a file panel lets a person choose, what
// BDirectory::Contains looks for. A FIFO, a device or a socket counts as a
// file.
enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07
};
