/* SupportDefs.h from C, as an R5 C program included it. */

#include <SupportDefs.h>

#include "Check.h"

int
main(void)
{
	int failures = 0;
	int8 small = -1;
	uint16 wide = 0xffff;
	/* The cast comes before the shift, since a plain int has no bit 40. */
	int64 big = (int64)1 << 40;
	vint32 shared = 0;
	bool done = FALSE;
	uchar byte = 0xe8;
	status_t status = B_OK;
	bigtime_t later = 1000000;

	R5_CHECK(failures, sizeof(int8) == 1 && sizeof(int16) == 2 && sizeof(int32) == 4
		&& sizeof(int64) == 8 && sizeof(uint64) == 8 && sizeof(unichar) == 2);
	/* The unsigned types keep their high bit as value: 0xffff is 65535 and 0xe8 is 232, neither
	   negative. */
	R5_CHECK(failures, small < 0 && wide == 65535 && big > 0 && byte == 232);
	R5_CHECK(failures, shared == 0 && !done && TRUE);
	R5_CHECK(failures, status == B_NO_ERROR && B_ERROR < 0 && B_BAD_VALUE < 0);
	R5_CHECK(failures, later / 1000 == 1000);
	/* With mixed operands the int is compared as a double, so 3.5 is not cut to 3. */
	R5_CHECK(failures, min_c(2, 3) == 2 && max_c(2, 3.5) == 3.5);
	R5_CHECK(failures, min(-1, 1) == -1 && max(-1, 1) == 1);
	R5_CHECK(failures, B_EMPTY_STRING[0] == '\0');
	R5_CHECK(failures, strerror_status(B_ENTRY_NOT_FOUND) != NULL);
	/* ENOENT must come from SupportDefs.h, as no errno header is included here. */
	R5_CHECK(failures, status_from_errno(ENOENT) == B_ENTRY_NOT_FOUND);
	return failures == 0 ? 0 : 1;
}
