#pragma once

// Attributes of open files, by descriptor: the C calls beneath BNode's
// attribute methods on BeOS, over the same store as BNode here (an
// extended attribute "user.<name>" holding the type code and the data),
// so that either reads what the other wrote.
//
// As on R5, each call returns -1 (or NULL) and sets errno on failure:
// EBADF for a descriptor that is not open (or only names its node),
// ENOENT for a missing attribute, EINVAL for a null name or buffer or a
// negative position, ENAMETOOLONG for a name too long to store, E2BIG for
// a value that would end past what Linux stores in one attribute, ENOTSUP
// where the file system keeps no user attributes, EIO for a value that
// some other tool wrote without a type code. Reading and writing at a
// position work as BNode::ReadAttr and WriteAttr do: a write at 0
// replaces the whole value, one further in keeps what is there; a read
// past the end returns 0.
//
// The attribute folder lists the user attributes of a node as dirents
// (d_name; d_ino is 0); it is a list taken when opened (or rewound), not
// a directory stream: only the fs_*_attr_dir calls take it.

#include <SupportDefs.h>

#include <dirent.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct attr_info {
	uint32 type;
	off_t size;
} attr_info;

ssize_t fs_read_attr(int fd, const char* attribute, uint32 type, off_t pos, void* buffer,
	size_t readBytes);
ssize_t fs_write_attr(int fd, const char* attribute, uint32 type, off_t pos,
	const void* buffer, size_t writeBytes);
int fs_remove_attr(int fd, const char* attribute);
int fs_stat_attr(int fd, const char* attribute, struct attr_info* attrInfo);

DIR* fs_open_attr_dir(const char* path);
DIR* fs_fopen_attr_dir(int fd);
struct dirent* fs_read_attr_dir(DIR* dir);
void fs_rewind_attr_dir(DIR* dir);
int fs_close_attr_dir(DIR* dir);

#ifdef __cplusplus
}
#endif
