#include <private/translation/WholeImage.h>

#include <cstring>

namespace whole_image {

namespace {

uint32
big32(const uint8* p)
{
	return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3];
}

uint32
little32(const uint8* p)
{
	return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
}

// Chunk after chunk (length, type, data, CRC) up to IEND.
bool
png_complete(const uint8* data, size_t size)
{
	size_t at = 8;
	while (at + 12 <= size) {
		uint64 length = big32(data + at);
		if (memcmp(data + at + 4, "IEND", 4) == 0)
			return true;
		uint64 next = uint64(at) + 12 + length;
		if (next > size)
			return false;
		at = size_t(next);
	}
	return false;
}

// Marker after marker up to the end of image (FF D9), stepping over the
// length of each segment and through the entropy-coded data that follows
// each start of scan, where FF is followed by 00 or a restart marker.
bool
jpeg_complete(const uint8* data, size_t size)
{
	size_t at = 2;
	while (at < size) {
		if (data[at] != 0xff)
			return false;
		while (at < size && data[at] == 0xff)
			at++;
		if (at >= size)
			return false;
		uint8 marker = data[at++];
		if (marker == 0xd9)
			return true;
		if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
			continue;
		if (at + 2 > size)
			return false;
		size_t length = (size_t(data[at]) << 8) | data[at + 1];
		if (length < 2 || at + length > size)
			return false;
		at += length;
		if (marker != 0xda)
			continue;
		while (at + 1 < size) {
			if (data[at] == 0xff && data[at + 1] != 0x00
				&& !(data[at + 1] >= 0xd0 && data[at + 1] <= 0xd7)) {
				break;
			}
			at++;
		}
		if (at + 1 >= size)
			return false;
	}
	return false;
}

// The pixels the headers promise, from where the file header puts them.
bool
bmp_complete(const uint8* data, size_t size)
{
	if (size < 18)
		return false;
	uint64 offset = little32(data + 10);
	uint32 infoSize = little32(data + 14);
	if (infoSize == 12) {
		if (size < 26)
			return false;
		uint64 width = uint32(data[18]) | (uint32(data[19]) << 8);
		uint64 height = uint32(data[20]) | (uint32(data[21]) << 8);
		uint64 bits = uint32(data[24]) | (uint32(data[25]) << 8);
		return offset + (width * bits + 31) / 32 * 4 * height <= size;
	}
	if (size < 38)
		return false;
	int32 width = int32(little32(data + 18));
	int32 height = int32(little32(data + 22));
	uint64 bits = uint32(data[28]) | (uint32(data[29]) << 8);
	uint32 compression = little32(data + 30);
	uint64 imageSize = little32(data + 34);
	uint64 absHeight = height < 0 ? uint64(-int64(height)) : uint64(height);
	if (width < 0)
		return false;
	// Plain rows, or rows whose masks follow the header (BI_BITFIELDS):
	// their size is known. Run-length data says its size, when it does.
	if (compression == 0 || compression == 3)
		return offset + (uint64(width) * bits + 31) / 32 * 4 * absHeight <= size;
	return offset + imageSize <= size;
}

}	// namespace

bool
complete(const char* format, const uint8* data, size_t size)
{
	if (strcmp(format, "png") == 0)
		return png_complete(data, size);
	if (strcmp(format, "jpeg") == 0)
		return jpeg_complete(data, size);
	if (strcmp(format, "bmp") == 0)
		return bmp_complete(data, size);
	return true;
}

}	// namespace whole_image
