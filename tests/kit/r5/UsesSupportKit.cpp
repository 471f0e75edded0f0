/*
 * Checks that SupportKit.h alone brings strings, lists, memory streams and type codes.
 */
#include <SupportKit.h>

#include "Check.h"

int
UsesSupportKit()
{
	int failures = 0;
	BString name("pendrel");
	name << " " << int32(2);
	R5_CHECK(failures, name == "pendrel 2");
	BList list;
	list.AddItem(&name);
	// The list holds the pointer itself, not a copy of the string.
	R5_CHECK(failures, list.CountItems() == 1 && list.ItemAt(0) == &name);
	R5_CHECK(failures, B_INT32_TYPE == 'LONG');
	R5_CHECK(failures, B_ENTRY_NOT_FOUND < 0);
	BMemoryIO memory("abc", 3);
	char byte;
	R5_CHECK(failures, memory.ReadAt(2, &byte, 1) == 1 && byte == 'c');
	return failures;
}
