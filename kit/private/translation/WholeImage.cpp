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

uint32
little16(const uint8* p)
{
	return uint32(p[0]) | (uint32(p[1]) << 8);
}

struct Limits {
	int64 side;
	int64 pixels;

	bool Fit(int64 width, int64 height) const
	{
		return width > 0 && height > 0 && width <= side && height <= side
			&& width * height <= pixels;
	}
};

bool
png_fits(const uint8* data, size_t size, const Limits& limits)
{
	if (size < 24 || memcmp(data + 12, "IHDR", 4) != 0)
		return false;
	return limits.Fit(big32(data + 16), big32(data + 20));
}

// The screen and every frame, as far as the blocks go; gdk-pixbuf tells
// of a truncation after.
bool
gif_fits(const uint8* data, size_t size, const Limits& limits)
{
	if (size < 13 || !limits.Fit(little16(data + 6), little16(data + 8)))
		return false;
	size_t at = 13;
	if (data[10] & 0x80)
		at += size_t(3) << ((data[10] & 7) + 1);
	auto skipSubBlocks = [&]() {
		while (at < size && data[at] != 0)
			at += size_t(data[at]) + 1;
		at++;
	};
	while (at < size) {
		uint8 block = data[at];
		if (block == 0x3b)
			return true;
		if (block == 0x21) {
			at += 2;
			skipSubBlocks();
		} else if (block == 0x2c) {
			if (at + 10 > size)
				return true;
			if (!limits.Fit(little16(data + at + 5), little16(data + at + 7)))
				return false;
			uint8 flags = data[at + 9];
			at += 10;
			if (flags & 0x80)
				at += size_t(3) << ((flags & 7) + 1);
			at++;  // the LZW code size
			skipSubBlocks();
		} else {
			return true;
		}
	}
	return true;
}

// The first frame header (SOFn) before the first scan.
bool
jpeg_fits(const uint8* data, size_t size, const Limits& limits)
{
	size_t at = 2;
	while (at + 4 <= size) {
		if (data[at] != 0xff)
			return false;
		while (at < size && data[at] == 0xff)
			at++;
		if (at + 3 > size)
			return false;
		uint8 marker = data[at++];
		if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
			continue;
		size_t length = (size_t(data[at]) << 8) | data[at + 1];
		bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
			&& marker != 0xcc;
		if (frame) {
			if (length < 7 || at + 7 > size)
				return false;
			uint32 height = (uint32(data[at + 3]) << 8) | data[at + 4];
			uint32 width = (uint32(data[at + 5]) << 8) | data[at + 6];
			// A height of 0 is given later, in a DNL marker: at most the
			// largest a JPEG holds, which the side limit covers.
			return limits.Fit(width, height == 0 ? 65535 : height);
		}
		if (marker == 0xda || marker == 0xd9 || length < 2)
			return false;
		at += length;
	}
	return false;
}

bool
bmp_fits(const uint8* data, size_t size, const Limits& limits)
{
	if (size < 26)
		return false;
	if (little32(data + 14) == 12)
		return limits.Fit(little16(data + 18), little16(data + 20));
	int64 width = int32(little32(data + 18));
	int64 height = int32(little32(data + 22));
	return limits.Fit(width, height < 0 ? -height : height);
}

// ImageWidth (256) and ImageLength (257) of the first page.
bool
tiff_fits(const uint8* data, size_t size, const Limits& limits)
{
	if (size < 8)
		return false;
	bool big = data[0] == 'M';
	auto read16 = [&](size_t at) {
		return big ? (uint32(data[at]) << 8) | data[at + 1] : little16(data + at);
	};
	auto read32 = [&](size_t at) { return big ? big32(data + at) : little32(data + at); };
	uint64 directory = read32(4);
	if (directory + 2 > size)
		return false;
	uint32 count = read16(size_t(directory));
	int64 width = 0;
	int64 height = 0;
	for (uint32 i = 0; i < count; i++) {
		uint64 entry = directory + 2 + uint64(i) * 12;
		if (entry + 12 > size)
			return false;
		uint32 tag = read16(size_t(entry));
		uint32 type = read16(size_t(entry) + 2);
		uint32 value = type == 3 ? read16(size_t(entry) + 8) : read32(size_t(entry) + 8);
		if (tag == 256)
			width = value;
		else if (tag == 257)
			height = value;
	}
	return limits.Fit(width, height);
}

}	// namespace

bool
size_within(const char* format, const uint8* data, size_t size, int64 maxSide, int64 maxPixels)
{
	Limits limits = {maxSide, maxPixels};
	if (strcmp(format, "png") == 0)
		return png_fits(data, size, limits);
	if (strcmp(format, "gif") == 0)
		return gif_fits(data, size, limits);
	if (strcmp(format, "jpeg") == 0)
		return jpeg_fits(data, size, limits);
	if (strcmp(format, "bmp") == 0)
		return bmp_fits(data, size, limits);
	if (strcmp(format, "tiff") == 0)
		return tiff_fits(data, size, limits);
	return false;
}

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
