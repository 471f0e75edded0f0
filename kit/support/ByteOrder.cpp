#include <ByteOrder.h>

#include <cstring>
#include <ctime>

namespace {

// The width of one value of a type that swap_data() swaps, else 0.
size_t
value_size(type_code type)
{
	switch (type) {
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_POINT_TYPE:
		case B_RECT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_OFF_T_TYPE:
			return 8;
		case B_SIZE_T_TYPE:
			return sizeof(size_t);
		case B_SSIZE_T_TYPE:
			return sizeof(ssize_t);
		case B_TIME_TYPE:
			return sizeof(time_t);
		case B_POINTER_TYPE:
			return sizeof(void*);
		default:
			return 0;
	}
}

bool
needs_swap(swap_action action)
{
	switch (action) {
		case B_SWAP_HOST_TO_LENDIAN:
		case B_SWAP_LENDIAN_TO_HOST:
			return B_HOST_IS_BENDIAN;
		case B_SWAP_HOST_TO_BENDIAN:
		case B_SWAP_BENDIAN_TO_HOST:
			return B_HOST_IS_LENDIAN;
		case B_SWAP_ALWAYS:
			return true;
	}
	return false;
}

// The value of type T at an address of any alignment, swapped in place.
template<typename T>
void
swap_at(uint8* at, T (*swap)(T))
{
	T value;
	memcpy(&value, at, sizeof(value));
	value = swap(value);
	memcpy(at, &value, sizeof(value));
}

}	// namespace

status_t
swap_data(type_code type, void* data, size_t length, swap_action action)
{
	const size_t size = value_size(type);
	if (size == 0 || length % size != 0 || (data == nullptr && length != 0))
		return B_BAD_VALUE;
	if (int(action) < int(B_SWAP_HOST_TO_LENDIAN) || int(action) > int(B_SWAP_ALWAYS))
		return B_BAD_VALUE;
	if (!needs_swap(action))
		return B_OK;

	// Through memcpy: the data need not be aligned for its type.
	uint8* bytes = static_cast<uint8*>(data);
	for (size_t offset = 0; offset < length; offset += size) {
		switch (size) {
			case 2:
				swap_at<uint16>(bytes + offset, __swap_int16);
				break;
			case 4:
				swap_at<uint32>(bytes + offset, __swap_int32);
				break;
			case 8:
				swap_at<uint64>(bytes + offset, __swap_int64);
				break;
		}
	}
	return B_OK;
}

bool
is_type_swapped(type_code type)
{
	return value_size(type) != 0;
}
