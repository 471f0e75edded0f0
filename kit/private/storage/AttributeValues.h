#pragma once

// How the kit stores an attribute's value in its extended attribute: the
// 4-byte type code, most significant byte first, then the data. BNode and
// the fs_attr calls share it, so that each reads what the other wrote.
// Private to the kit.

#include <SupportDefs.h>

#include <vector>

#include <linux/limits.h>

namespace BPrivate {

constexpr size_t kAttributeTypeSize = 4;
// The largest value of an extended attribute that Linux accepts on any
// file system; many take less, and say so when written.
constexpr size_t kAttributeValueMax = XATTR_SIZE_MAX;

inline void
put_attribute_type(uint8* bytes, type_code type)
{
	bytes[0] = uint8(type >> 24);
	bytes[1] = uint8(type >> 16);
	bytes[2] = uint8(type >> 8);
	bytes[3] = uint8(type);
}

inline type_code
get_attribute_type(const uint8* bytes)
{
	return (type_code(bytes[0]) << 24) | (type_code(bytes[1]) << 16)
		| (type_code(bytes[2]) << 8) | type_code(bytes[3]);
}

// Reads the whole value of the extended attribute xattrName of the open
// descriptor; a value that grew meanwhile is read again. B_OK, or the
// status of errno.
status_t read_xattr_value(int fd, const char* xattrName, std::vector<uint8>& value);

}  // namespace BPrivate
