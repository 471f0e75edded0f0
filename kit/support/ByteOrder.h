#pragma once

// Byte order: which one the host has, macros that turn a value between
// the host's order and a fixed one (files, the network, flattened data),
// and swap_data() for whole arrays of typed values. C programs include
// this header too, as they could on BeOS.
//
// The macros that need no swap on this host only convert to the type's
// width, so B_HOST_TO_LENDIAN_INT32(x) costs nothing on a little-endian
// machine. Each argument is evaluated once.

#include <SupportDefs.h>
#include <TypeConstants.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define B_HOST_IS_LENDIAN 0
#define B_HOST_IS_BENDIAN 1
#else
#define B_HOST_IS_LENDIAN 1
#define B_HOST_IS_BENDIAN 0
#endif

typedef enum {
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS
} swap_action;

#ifdef __cplusplus
extern "C" {
#endif

// Swaps, in place, each value of an array of `length` bytes holding
// values of `type`, when `action` calls for a swap on this host (host to
// host is no work at all). The types are the integers of 16, 32 and 64
// bits, float and double, and the types made of them: B_POINT_TYPE and
// B_RECT_TYPE are floats, B_SIZE_T_TYPE, B_SSIZE_T_TYPE, B_TIME_TYPE,
// B_OFF_T_TYPE and B_POINTER_TYPE have this host's widths. B_BAD_VALUE,
// with the data untouched, for any other type, for a length that is not
// a whole number of values, and for NULL data with a length.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);

// True for the types that swap_data() swaps.
bool is_type_swapped(type_code type);

#ifdef __cplusplus
}
#endif

// The swaps themselves. Floating-point values are swapped as their bytes:
// a swapped float is no longer a meaningful number, only something to
// store or send.
static inline uint16
__swap_int16(uint16 value)
{
	return __builtin_bswap16(value);
}

static inline uint32
__swap_int32(uint32 value)
{
	return __builtin_bswap32(value);
}

static inline uint64
__swap_int64(uint64 value)
{
	return __builtin_bswap64(value);
}

static inline float
__swap_float(float value)
{
	uint32 bits;
	__builtin_memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap32(bits);
	__builtin_memcpy(&value, &bits, sizeof(value));
	return value;
}

static inline double
__swap_double(double value)
{
	uint64 bits;
	__builtin_memcpy(&bits, &value, sizeof(bits));
	bits = __builtin_bswap64(bits);
	__builtin_memcpy(&value, &bits, sizeof(value));
	return value;
}

#define B_SWAP_DOUBLE(arg) __swap_double((double)(arg))
#define B_SWAP_FLOAT(arg) __swap_float((float)(arg))
#define B_SWAP_INT64(arg) __swap_int64((uint64)(arg))
#define B_SWAP_INT32(arg) __swap_int32((uint32)(arg))
#define B_SWAP_INT16(arg) __swap_int16((uint16)(arg))

#if B_HOST_IS_LENDIAN
#define B_HOST_TO_LENDIAN_DOUBLE(arg) (double)(arg)
#define B_HOST_TO_LENDIAN_FLOAT(arg) (float)(arg)
#define B_HOST_TO_LENDIAN_INT64(arg) (uint64)(arg)
#define B_HOST_TO_LENDIAN_INT32(arg) (uint32)(arg)
#define B_HOST_TO_LENDIAN_INT16(arg) (uint16)(arg)

#define B_HOST_TO_BENDIAN_DOUBLE(arg) B_SWAP_DOUBLE(arg)
#define B_HOST_TO_BENDIAN_FLOAT(arg) B_SWAP_FLOAT(arg)
#define B_HOST_TO_BENDIAN_INT64(arg) B_SWAP_INT64(arg)
#define B_HOST_TO_BENDIAN_INT32(arg) B_SWAP_INT32(arg)
#define B_HOST_TO_BENDIAN_INT16(arg) B_SWAP_INT16(arg)

#define B_LENDIAN_TO_HOST_DOUBLE(arg) (double)(arg)
#define B_LENDIAN_TO_HOST_FLOAT(arg) (float)(arg)
#define B_LENDIAN_TO_HOST_INT64(arg) (uint64)(arg)
#define B_LENDIAN_TO_HOST_INT32(arg) (uint32)(arg)
#define B_LENDIAN_TO_HOST_INT16(arg) (uint16)(arg)

#define B_BENDIAN_TO_HOST_DOUBLE(arg) B_SWAP_DOUBLE(arg)
#define B_BENDIAN_TO_HOST_FLOAT(arg) B_SWAP_FLOAT(arg)
#define B_BENDIAN_TO_HOST_INT64(arg) B_SWAP_INT64(arg)
#define B_BENDIAN_TO_HOST_INT32(arg) B_SWAP_INT32(arg)
#define B_BENDIAN_TO_HOST_INT16(arg) B_SWAP_INT16(arg)
#else
#define B_HOST_TO_LENDIAN_DOUBLE(arg) B_SWAP_DOUBLE(arg)
#define B_HOST_TO_LENDIAN_FLOAT(arg) B_SWAP_FLOAT(arg)
#define B_HOST_TO_LENDIAN_INT64(arg) B_SWAP_INT64(arg)
#define B_HOST_TO_LENDIAN_INT32(arg) B_SWAP_INT32(arg)
#define B_HOST_TO_LENDIAN_INT16(arg) B_SWAP_INT16(arg)

#define B_HOST_TO_BENDIAN_DOUBLE(arg) (double)(arg)
#define B_HOST_TO_BENDIAN_FLOAT(arg) (float)(arg)
#define B_HOST_TO_BENDIAN_INT64(arg) (uint64)(arg)
#define B_HOST_TO_BENDIAN_INT32(arg) (uint32)(arg)
#define B_HOST_TO_BENDIAN_INT16(arg) (uint16)(arg)

#define B_LENDIAN_TO_HOST_DOUBLE(arg) B_SWAP_DOUBLE(arg)
#define B_LENDIAN_TO_HOST_FLOAT(arg) B_SWAP_FLOAT(arg)
#define B_LENDIAN_TO_HOST_INT64(arg) B_SWAP_INT64(arg)
#define B_LENDIAN_TO_HOST_INT32(arg) B_SWAP_INT32(arg)
#define B_LENDIAN_TO_HOST_INT16(arg) B_SWAP_INT16(arg)

#define B_BENDIAN_TO_HOST_DOUBLE(arg) (double)(arg)
#define B_BENDIAN_TO_HOST_FLOAT(arg) (float)(arg)
#define B_BENDIAN_TO_HOST_INT64(arg) (uint64)(arg)
#define B_BENDIAN_TO_HOST_INT32(arg) (uint32)(arg)
#define B_BENDIAN_TO_HOST_INT16(arg) (uint16)(arg)
#endif
