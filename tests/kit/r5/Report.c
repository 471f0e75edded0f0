/*
 * Prints one failed check; as C, it links with both languages.
 */
#include "Check.h"

#include <stdio.h>

void
r5_report(const char* file, int line, const char* what)
{
	fprintf(stderr, "%s:%d: failed: %s\n", file, line, what);
}
