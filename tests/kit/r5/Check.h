#ifndef R5_CHECK_H
#define R5_CHECK_H

/* What the small programs of this folder share, in C and C++ alike: a
 * check that reports a failure and counts it. It brings no header along,
 * so that a file testing what a kit header brings sees only that header.
 * Each source file counts its own failures; main adds them up. */

#ifdef __cplusplus
extern "C" {
#endif

/* Prints "file:line: what" to standard error; defined with main. */
void r5_report(const char* file, int line, const char* what);

#ifdef __cplusplus
}
#endif

#define R5_CHECK(failures, condition) \
	do { \
		if (!(condition)) { \
			r5_report(__FILE__, __LINE__, #condition); \
			(failures)++; \
		} \
	} while (0)

#endif
