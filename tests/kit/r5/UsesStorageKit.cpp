/*
 * Checks that StorageKit.h alone brings entries, paths, files and MIME types.
 */
#include <StorageKit.h>

#include "Check.h"

int
UsesStorageKit()
{
	int failures = 0;
	// The true follows the link, so the entry is the executable itself.
	BEntry entry("/proc/self/exe", true);
	R5_CHECK(failures, entry.Exists());
	BPath path;
	R5_CHECK(failures, entry.GetPath(&path) == B_OK && path.Path() != NULL);
	BFile file(&entry, B_READ_ONLY);
	R5_CHECK(failures, file.InitCheck() == B_OK);
	char elf[4];
	// An ELF file has these letters after its first byte.
	R5_CHECK(failures, file.Read(elf, 4) == 4 && elf[1] == 'E' && elf[2] == 'L' && elf[3] == 'F');
	R5_CHECK(failures, BMimeType("text/plain").IsValid());
	R5_CHECK(failures, sizeof(BFilePanel) > 0 && sizeof(BResources) > 0
		&& sizeof(BAppFileInfo) > 0 && sizeof(BNodeInfo) > 0);
	return failures;
}
