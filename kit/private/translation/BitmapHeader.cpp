/*
 * Turns the bitmap header into 32 stream bytes and back, and judges whether it describes readable
 * pixels. store() and load() share the byte helpers, so both keep the same offsets. load() accepts
 * any 32 bytes without judging them; valid() has to pass before the sizes are used to reach
 * pixels.
 */
#include <private/translation/BitmapHeader.h>

#include <cmath>
#include <cstring>

namespace bitmap_header {

namespace {

// The largest side BBitmap accepts.
constexpr float kMaxSide = 1 << 14;

void
put32(uint8* out, uint32 value)
{
	out[0] = uint8(value >> 24);
	out[1] = uint8(value >> 16);
	out[2] = uint8(value >> 8);
	out[3] = uint8(value);
}

uint32
get32(const uint8* in)
{
	return (uint32(in[0]) << 24) | (uint32(in[1]) << 16) | (uint32(in[2]) << 8) | in[3];
}

void
putFloat(uint8* out, float value)
{
	uint32 bits;
	// The bits are copied as they are, since a pointer cast would break the aliasing rules: 1.0f
	// becomes 0x3f800000 and is stored as 3f 80 00 00.
	memcpy(&bits, &value, sizeof(bits));
	put32(out, bits);
}

float
getFloat(const uint8* in)
{
	uint32 bits = get32(in);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

}	// namespace

void
store(const TranslatorBitmap& header, uint8* out)
{
	put32(out, header.magic);
	putFloat(out + 4, header.bounds.left);
	putFloat(out + 8, header.bounds.top);
	putFloat(out + 12, header.bounds.right);
	putFloat(out + 16, header.bounds.bottom);
	put32(out + 20, header.rowBytes);
	put32(out + 24, uint32(header.colors));
	put32(out + 28, header.dataSize);
}

TranslatorBitmap
load(const uint8* in)
{
	TranslatorBitmap header;
	header.magic = get32(in);
	header.bounds.Set(getFloat(in + 4), getFloat(in + 8), getFloat(in + 12), getFloat(in + 16));
	header.rowBytes = get32(in + 20);
	// Only the spaces a stream may hold are named; any other value, which
	// need not be a color_space at all, reads as none.
	uint32 space = get32(in + 24);
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
		case B_RGB32:
		case B_RGBA32:
			header.colors = color_space(space);
			break;
		default:
			header.colors = B_NO_COLOR_SPACE;
			break;
	}
	header.dataSize = get32(in + 28);
	return header;
}

int32
bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			return 0;
	}
}

bool
valid(const TranslatorBitmap& header, int32* outWidth, int32* outHeight)
{
	if (header.magic != B_TRANSLATOR_BITMAP)
		return false;
	const BRect& bounds = header.bounds;
	// Written so that NaN fails each test.
	if (!(bounds.Width() >= 0) || !(bounds.Height() >= 0) || !(bounds.Width() + 1 <= kMaxSide)
		|| !(bounds.Height() + 1 <= kMaxSide)) {
		return false;
	}
	int32 bytes = bytes_per_pixel(header.colors);
	if (bytes == 0)
		return false;
	// Bounds include both edges, so 0 to 639 has a Width() of 639 and holds 640 pixels; in B_RGB32
	// its rows need at least 2560 bytes.
	int32 width = int32(std::lround(bounds.Width())) + 1;
	int32 height = int32(std::lround(bounds.Height())) + 1;
	if (header.rowBytes < uint32(width * bytes) || header.rowBytes > (1u << 20))
		return false;
	// Multiplied in 64 bits: rows of 1 << 20 bytes times 16384 lines would wrap to 0 in 32 bits
	// and match a dataSize of 0.
	if (uint64(header.rowBytes) * uint64(height) != header.dataSize)
		return false;
	if (outWidth != nullptr)
		*outWidth = width;
	if (outHeight != nullptr)
		*outHeight = height;
	return true;
}

}	// namespace bitmap_header
