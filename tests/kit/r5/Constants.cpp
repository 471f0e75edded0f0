// R5's constants and macros, as its programs used them.

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <SupportDefs.h>

#include <string.h>
#include <unistd.h>

#include "Check.h"

int ErrorsBringPosixNames();

int
main()
{
	int failures = 0;

	// A menu label with an ellipsis, an about box's quotes and marks.
	char label[32] = "Apri";
	strcat(label, B_UTF8_ELLIPSIS);
	R5_CHECK(failures, strcmp(label, "Apri\xE2\x80\xA6") == 0);
	const char* marks[] = {B_UTF8_OPEN_QUOTE, B_UTF8_CLOSE_QUOTE, B_UTF8_COPYRIGHT,
		B_UTF8_REGISTERED, B_UTF8_TRADEMARK, B_UTF8_SMILING_FACE, B_UTF8_HIROSHI};
	const char* expected[] = {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\xA9", "\xC2\xAE",
		"\xE2\x84\xA2", "\xE2\x98\xBB", "\xE5\xBC\x98"};
	for (int i = 0; i < 7; i++)
		R5_CHECK(failures, strcmp(marks[i], expected[i]) == 0);

	bool done = FALSE;
	R5_CHECK(failures, !done && TRUE == 1 && FALSE == 0);

	// Mixed types, as the macros allow: the wider type is the result's.
	R5_CHECK(failures, min_c(3, 2.5) == 2.5);
	R5_CHECK(failures, max_c(int8(-3), int64(1) << 40) == int64(1) << 40);
	R5_CHECK(failures, min_c(1.5f, 2) == 1.5f);
	float width = 120;
	R5_CHECK(failures, max_c(width, 100) == 120);
	R5_CHECK(failures, sizeof(min_c(int16(1), int64(2))) == sizeof(int64));

	R5_CHECK(failures, B_COLOR_8_BIT == B_CMAP8 && B_RGB_32_BIT == B_RGB32
		&& B_GRAYSCALE_8_BIT == B_GRAY8 && B_MONOCHROME_1_BIT == B_GRAY1
		&& B_RGB_16_BIT == B_RGB15 && B_BIG_RGB_32_BIT == B_RGB32_BIG
		&& B_BIG_RGB_16_BIT == B_RGB15_BIG);
	color_space space = B_RGB_32_BIT;
	R5_CHECK(failures, space == 0x0008);

	R5_CHECK(failures, B_PAGE_SIZE == sysconf(_SC_PAGESIZE));
	char page[B_PAGE_SIZE];
	R5_CHECK(failures, sizeof(page) == 4096);

	failures += ErrorsBringPosixNames();
	return failures == 0 ? 0 : 1;
}
