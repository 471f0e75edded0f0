#pragma once

// The fixed-size integer names and the status type that every part of the
// kit and of the system speaks, as BeOS programs know them.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef volatile int32 vint32;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

// Four-character codes ('ENCD', 'CSTR') are big-endian 32-bit values: the
// first letter is the most significant byte. The compiler gives multi-char
// literals exactly that value; the check below keeps it honest.
static_assert('ABCD' == 0x41424344, "four-character codes must be big-endian");

constexpr uint32 B_FOURCC(const char (&code)[5])
{
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16)
		| (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

#ifndef B_EMPTY_STRING
#define B_EMPTY_STRING ""
#endif

template<typename T>
constexpr T min_c(T a, T b) { return a < b ? a : b; }
template<typename T>
constexpr T max_c(T a, T b) { return a > b ? a : b; }
