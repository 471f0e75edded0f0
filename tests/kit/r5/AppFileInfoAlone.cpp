/*
 * Checks that AppFileInfo.h alone brings BFile, by opening and querying one.
 */
#include <AppFileInfo.h>

#include "Check.h"

int
AppFileInfoBringsFile()
{
	int failures = 0;
	BFile file("/proc/self/exe", B_READ_ONLY);
	R5_CHECK(failures, file.InitCheck() == B_OK);
	BAppFileInfo info(&file);
	R5_CHECK(failures, file.IsReadable());
	return failures;
}
