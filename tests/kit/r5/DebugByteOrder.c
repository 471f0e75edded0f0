/* Debug.h and ByteOrder.h from C, as an R5 C program debugged and read
 * big-endian data: PRINT and ASSERT compiled in, the swaps, swap_data. */

#define DEBUG 1
#include <BeBuild.h>
#include <ByteOrder.h>
#include <Debug.h>

#include <string.h>

#include "Check.h"

int
main(void)
{
	int failures = 0;
	uint8 bytes[4];
	uint32 value = B_HOST_TO_BENDIAN_INT32(0x01020304);
	int16 pair[2] = {0x0102, 0x0304};
	float number = B_BENDIAN_TO_HOST_FLOAT(B_HOST_TO_BENDIAN_FLOAT(2.5f));

	memcpy(bytes, &value, sizeof(bytes));
	R5_CHECK(failures, bytes[0] == 1 && bytes[3] == 4);
	R5_CHECK(failures, B_SWAP_INT16(0x0102) == 0x0201 && number == 2.5f);
	R5_CHECK(failures, swap_data(B_INT16_TYPE, pair, sizeof(pair), B_SWAP_ALWAYS) == B_OK);
	R5_CHECK(failures, pair[0] == 0x0201 && pair[1] == 0x0403);
	R5_CHECK(failures, !is_type_swapped(B_STRING_TYPE));
	R5_CHECK(failures, B_BEOS_VERSION == B_BEOS_VERSION_5);

	ASSERT(value != 0);
	R5_CHECK(failures, IS_DEBUG_ENABLED());
	R5_CHECK(failures, PRINT(("C: %d\n", 5)) > 0);
	SET_DEBUG_ENABLED(false);
	R5_CHECK(failures, PRINT(("C: %d\n", 6)) == 0);
	return failures == 0 ? 0 : 1;
}
