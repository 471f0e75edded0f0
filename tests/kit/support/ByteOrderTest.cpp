// Byte order as files and the network see it: a value turned to big or
// little endian lands in memory in that order, and swap_data() swaps
// whole arrays of each type it knows and refuses the rest untouched.

#include <BeBuild.h>
#include <ByteOrder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Copies the value's object representation with memcpy, so the result shows the order in memory
// whatever the host. T is deduced, so the vector is as long as the macro's result type: a 16-bit
// macro that gave back an int would yield four bytes and fail the comparison.
template <typename T>
std::vector<uint8>
BytesOf(T value)
{
	std::vector<uint8> bytes(sizeof(value));
	memcpy(bytes.data(), &value, sizeof(value));
	return bytes;
}

}  // namespace

TEST(ByteOrder, TheHostIsOneOrTheOtherAndTheMacrosPutBytesInThatOrder)
{
	EXPECT_NE(B_HOST_IS_LENDIAN, B_HOST_IS_BENDIAN);
	const uint32 probe = 1;
	// The byte at the lowest address of 1 is 1 on a little-endian host and 0 on a big-endian one.
	// The bool compares as 1 or 0, so the macro must have exactly that value.
	EXPECT_EQ(B_HOST_IS_LENDIAN, *reinterpret_cast<const uint8*>(&probe) == 1);

	// The expected bytes are the same on every host: on a little-endian one this line needs a swap
	// and the next needs none, on a big-endian one the reverse.
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_INT32(0x11223344)), (std::vector<uint8>{0x11, 0x22, 0x33, 0x44}));
	EXPECT_EQ(BytesOf(B_HOST_TO_LENDIAN_INT32(0x11223344)), (std::vector<uint8>{0x44, 0x33, 0x22, 0x11}));
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_INT16(0x1122)), (std::vector<uint8>{0x11, 0x22}));
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_INT64(0x1122334455667788ULL)),
		(std::vector<uint8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
	EXPECT_EQ(B_BENDIAN_TO_HOST_INT32(B_HOST_TO_BENDIAN_INT32(0xCAFEBABE)), 0xCAFEBABEu);
	// The literal is the int 48879, so a result of a signed 16-bit type would compare as -16657
	// and fail.
	EXPECT_EQ(B_LENDIAN_TO_HOST_INT16(B_HOST_TO_LENDIAN_INT16(0xBEEF)), 0xBEEF);
	EXPECT_EQ(B_SWAP_INT32(0x11223344), 0x44332211u);
	EXPECT_EQ(B_SWAP_INT16(0x1122), 0x2211);
	// A signed value keeps its bits: -2 as a big-endian int32.
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_INT32(int32(-2))), (std::vector<uint8>{0xff, 0xff, 0xff, 0xfe}));

	// Floating point goes through its bytes and comes back exactly.
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_FLOAT(1.0f)), (std::vector<uint8>{0x3f, 0x80, 0x00, 0x00}));
	EXPECT_EQ(B_BENDIAN_TO_HOST_FLOAT(B_HOST_TO_BENDIAN_FLOAT(-3.25f)), -3.25f);
	EXPECT_EQ(BytesOf(B_HOST_TO_BENDIAN_DOUBLE(1.0)),
		(std::vector<uint8>{0x3f, 0xf0, 0, 0, 0, 0, 0, 0}));
	// 0.1 has no exact binary form, but two swaps must restore its very bits, so exact equality
	// holds.
	EXPECT_EQ(B_SWAP_DOUBLE(B_SWAP_DOUBLE(0.1)), 0.1);

	// The macro must evaluate its argument once; an expansion that repeated it for each byte would
	// count higher.
	int calls = 0;
	auto next = [&calls]() { return uint32(++calls); };
	(void)B_HOST_TO_BENDIAN_INT32(next());
	EXPECT_EQ(calls, 1);
}

TEST(ByteOrder, SwapDataSwapsEachValueOfTheTypesItKnows)
{
	struct Case {
		type_code type;
		// Bytes in one swapped unit, not in the whole type: points and rectangles are made of
		// floats, hence 4. Three units are then 12 bytes, not a whole number of points, and the
		// call still has to succeed.
		size_t size;
	};
	const Case cases[] = {
		{B_INT16_TYPE, 2}, {B_UINT16_TYPE, 2},
		{B_INT32_TYPE, 4}, {B_UINT32_TYPE, 4}, {B_FLOAT_TYPE, 4},
		{B_POINT_TYPE, 4}, {B_RECT_TYPE, 4},
		{B_INT64_TYPE, 8}, {B_UINT64_TYPE, 8}, {B_DOUBLE_TYPE, 8}, {B_OFF_T_TYPE, 8},
		{B_SIZE_T_TYPE, sizeof(size_t)}, {B_SSIZE_T_TYPE, sizeof(ssize_t)},
		{B_TIME_TYPE, sizeof(time_t)}, {B_POINTER_TYPE, sizeof(void*)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << std::hex << c.type);
		EXPECT_TRUE(is_type_swapped(c.type));
		// Three values, one byte off alignment: 1, 2, 3 ... in order.
		std::vector<uint8> storage(3 * c.size + 1);
		uint8* data = storage.data() + 1;
		for (size_t i = 0; i < 3 * c.size; i++)
			data[i] = uint8(i + 1);
		std::vector<uint8> expected(data, data + 3 * c.size);
		// Each unit is reversed within itself and units keep their places: for size 4 the result
		// is 4, 3, 2, 1, then 8, 7, 6, 5.
		for (size_t value = 0; value < 3; value++) {
			for (size_t i = 0; i < c.size; i++)
				expected[value * c.size + i] = uint8(value * c.size + c.size - i);
		}
		std::vector<uint8> original(data, data + 3 * c.size);

		// The three calls build on one another: this one swaps, the next must leave the swapped
		// bytes alone, and the last swaps them back to the original.
		ASSERT_EQ(swap_data(c.type, data, 3 * c.size, B_SWAP_ALWAYS), B_OK);
		EXPECT_EQ(std::vector<uint8>(data, data + 3 * c.size), expected);
		// To and from the host's own order there is nothing to do.
		const swap_action none = B_HOST_IS_LENDIAN ? B_SWAP_HOST_TO_LENDIAN : B_SWAP_HOST_TO_BENDIAN;
		const swap_action other = B_HOST_IS_LENDIAN ? B_SWAP_BENDIAN_TO_HOST : B_SWAP_LENDIAN_TO_HOST;
		ASSERT_EQ(swap_data(c.type, data, 3 * c.size, none), B_OK);
		EXPECT_EQ(std::vector<uint8>(data, data + 3 * c.size), expected);
		ASSERT_EQ(swap_data(c.type, data, 3 * c.size, other), B_OK);
		EXPECT_EQ(std::vector<uint8>(data, data + 3 * c.size), original);
	}
}

TEST(ByteOrder, SwapDataRefusesWhatItCannotSwapAndLeavesTheDataAlone)
{
	uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	const uint8 original[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	struct Case {
		const char* what;
		type_code type;
		void* data;
		size_t length;
		swap_action action;
	};
	const Case cases[] = {
		{"a string", B_STRING_TYPE, data, 8, B_SWAP_ALWAYS},
		{"bytes", B_INT8_TYPE, data, 8, B_SWAP_ALWAYS},
		{"raw data", B_RAW_TYPE, data, 8, B_SWAP_ALWAYS},
		{"half an int32", B_INT32_TYPE, data, 6, B_SWAP_ALWAYS},
		{"no data", B_INT32_TYPE, nullptr, 4, B_SWAP_ALWAYS},
		{"an unknown action", B_INT32_TYPE, data, 8, swap_action(7)},
	};
	for (const Case& c : cases) {
		// The cases share one buffer, so a partial swap, such as the first four of the six bytes,
		// would show here.
		EXPECT_EQ(swap_data(c.type, c.data, c.length, c.action), B_BAD_VALUE) << c.what;
		EXPECT_EQ(memcmp(data, original, sizeof(data)), 0) << c.what;
	}
	EXPECT_FALSE(is_type_swapped(B_STRING_TYPE));
	EXPECT_FALSE(is_type_swapped(B_BOOL_TYPE));
	// A null pointer is accepted when the length is zero, unlike the four-byte case above.
	EXPECT_EQ(swap_data(B_INT32_TYPE, nullptr, 0, B_SWAP_ALWAYS), B_OK);
}

TEST(BeBuild, TheReleaseIsR5AndTheLibraryMarksAreEmpty)
{
	EXPECT_EQ(B_BEOS_VERSION, B_BEOS_VERSION_5);
	EXPECT_EQ(B_BEOS_VERSION_5, 0x0500);
	EXPECT_LT(B_BEOS_VERSION_4, B_BEOS_VERSION_4_5);
	EXPECT_EQ(B_BEOS_VERSION_MAUI, B_BEOS_VERSION_5);
	// What R5 programs wrote around their exported classes and functions.
	struct _EXPORT Exported { int value; };
	// With the marks expanding to nothing, this is a plain function pointer declaration.
	_IMPORT _PACKAGE _IMPEXP_BE int (*declared)(void) = nullptr;
	EXPECT_EQ(declared, nullptr);
	// Normal alignment would put the uint32 at offset 4 and make 8 bytes; packed, it is 1 + 4 = 5.
	struct Packed { uint8 tag; uint32 value; } _PACKED;
	EXPECT_EQ(sizeof(Packed), 5u);
	EXPECT_EQ(sizeof(Exported), sizeof(int));
}
