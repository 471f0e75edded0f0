/*
 * Pins the values callers compare against: errno codes translate to fixed statuses, failure codes
 * stay below zero and pairwise different, and four-character type codes put their first character
 * in the highest byte.
 */
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cerrno>

TEST(Errors, ErrnoMapsToTheStatusTheStorageCallersTestFor)
{
	struct Case { int error; status_t status; };
	const Case cases[] = {
		{0, B_OK},
		{ENOENT, B_ENTRY_NOT_FOUND},
		{ENODATA, B_ENTRY_NOT_FOUND},
		{EBADF, B_FILE_ERROR},
		{EACCES, B_PERMISSION_DENIED},
		{EPERM, B_PERMISSION_DENIED},
		{ENOTSUP, B_NOT_SUPPORTED},
		{ENOMEM, B_NO_MEMORY},
		{EINVAL, B_BAD_VALUE},
		{EISDIR, B_IS_A_DIRECTORY},
	};
	for (const Case& c : cases)
		EXPECT_EQ(status_from_errno(c.error), c.status) << "errno " << c.error;
}

TEST(Errors, EveryFailureIsNegativeAndDistinct)
{
	const status_t codes[] = {B_ERROR, B_NO_MEMORY, B_BAD_VALUE, B_BAD_INDEX,
		B_BAD_TYPE, B_NAME_NOT_FOUND, B_PERMISSION_DENIED, B_FILE_ERROR,
		B_ENTRY_NOT_FOUND, B_NOT_SUPPORTED, B_LAUNCH_FAILED};
	for (size_t i = 0; i < std::size(codes); i++) {
		EXPECT_LT(codes[i], 0);
		// Starting at i + 1 meets each pair once and never compares a code with itself; 11 codes
		// give 55 comparisons.
		for (size_t j = i + 1; j < std::size(codes); j++)
			EXPECT_NE(codes[i], codes[j]);
	}
}

TEST(TypeConstants, FourCharacterCodesAreBigEndian)
{
	EXPECT_EQ(uint32(B_STRING_TYPE), 0x43535452u);  // 'CSTR'
	EXPECT_EQ(uint32(B_BOOL_TYPE), 0x424F4F4Cu);    // 'BOOL'
	EXPECT_EQ(B_FOURCC("ENCD"), uint32('ENCD'));
}
