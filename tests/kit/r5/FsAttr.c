/* fs_attr.h from C, as an R5 C program included it: an attribute written
 * on a file's descriptor, read back, listed and removed. */

#define _POSIX_C_SOURCE 200809L

#include <fs_attr.h>
#include <TypeConstants.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Check.h"

int
main(void)
{
	int failures = 0;
	/* A writable array, because mkstemp() replaces the X's in place; unlink() below needs the
	   resulting name. */
	char path[] = "/tmp/pendrel-r5-fs-attr-XXXXXX";
	int fd = mkstemp(path);
	char buffer[16];
	attr_info info;
	DIR* folder;
	struct dirent* entry;
	int listed = 0;
	R5_CHECK(failures, fd >= 0);
	if (fd < 0)
		return 1;
	/* Five bytes are the four letters of "ciao" and its terminating NUL, so the buffer read back
	   can go straight to strcmp(). */
	R5_CHECK(failures, fs_write_attr(fd, "nome", B_STRING_TYPE, 0, "ciao", 5) == 5);
	R5_CHECK(failures, fs_stat_attr(fd, "nome", &info) == 0 && info.type == B_STRING_TYPE
		&& info.size == 5);
	R5_CHECK(failures, fs_read_attr(fd, "nome", B_STRING_TYPE, 0, buffer, sizeof(buffer)) == 5
		&& strcmp(buffer, "ciao") == 0);
	folder = fs_fopen_attr_dir(fd);
	R5_CHECK(failures, folder != NULL);
	if (folder != NULL) {
		/* Counts only entries called "nome", so other attributes the file system may keep on the
		   file do not upset the check. */
		while ((entry = fs_read_attr_dir(folder)) != NULL)
			listed += strcmp(entry->d_name, "nome") == 0;
		R5_CHECK(failures, fs_close_attr_dir(folder) == 0);
	}
	R5_CHECK(failures, listed == 1);
	R5_CHECK(failures, fs_remove_attr(fd, "nome") == 0);
	/* The && reads errno only once the call has returned -1, when it holds that call's error. */
	R5_CHECK(failures, fs_read_attr(fd, "nome", B_STRING_TYPE, 0, buffer, 4) == -1
		&& errno == ENOENT);
	close(fd);
	unlink(path);
	return failures == 0 ? 0 : 1;
}
