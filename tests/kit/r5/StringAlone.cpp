/*
 * Checks that String.h alone brings the C string functions along with BString.
 */
#include <String.h>

#include "Check.h"

int
StringBringsStringFunctions()
{
	int failures = 0;
	BString name("leggimi");
	char copy[16];
	strcpy(copy, name.String());
	R5_CHECK(failures, strlen(copy) == 7 && strcmp(copy, "leggimi") == 0);
	// The 'm' of "leggimi" is at offset 5.
	R5_CHECK(failures, strchr(name.String(), 'm') == name.String() + 5);
	R5_CHECK(failures, memcmp(copy, "legg", 4) == 0);
	return failures;
}
