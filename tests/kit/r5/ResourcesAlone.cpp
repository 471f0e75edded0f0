/*
 * Checks that Resources.h alone brings BFile, by opening and querying one.
 */
#include <Resources.h>

#include "Check.h"

int
ResourcesBringsFile()
{
	int failures = 0;
	BFile file("/proc/self/exe", B_READ_ONLY);
	R5_CHECK(failures, file.InitCheck() == B_OK);
	BResources info(&file);
	R5_CHECK(failures, file.IsReadable());
	return failures;
}
