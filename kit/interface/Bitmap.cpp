/*
 * Allocates a zero-filled pixel buffer whose row stride and length are fixed at construction, and
 * copies pixel data into it. A refused or failed construction leaves the buffer null and the
 * length 0, which SetBits() checks before it writes or divides by the stride.
 */
#include <Bitmap.h>

#include <private/interface/SystemPalette.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

// 0 marks a space that cannot be held; the constructor refuses on it.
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

// Adding 3 and clearing the low two bits rounds up to a multiple of four: 33 one-byte pixels take
// 36 bytes.
int32
row_bytes(color_space space, int32 width)
{
	return (width * bytes_per_pixel(space) + 3) & ~int32(3);
}

// Bitmaps past this size are refused rather than risk overflowing sizes.
constexpr int32 kMaxDimension = 1 << 14;

}	// namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
	:
	fBounds(bounds),
	fSpace(space),
	fBytesPerRow(0),
	fLength(0),
	fBits(nullptr),
	fStatus(B_NO_INIT)
{
	// Measured before rounding to an integer, which a huge size would
	// overflow.
	if (!bounds.IsValid() || bytes_per_pixel(space) == 0
		|| !(bounds.Width() + 1 <= kMaxDimension) || !(bounds.Height() + 1 <= kMaxDimension)) {
		fStatus = B_BAD_VALUE;
		return;
	}
	// Bounds include both edges, so 0 to 31 is 32 pixels.
	int32 width = int32(std::lround(bounds.Width())) + 1;
	int32 height = int32(std::lround(bounds.Height())) + 1;
	fBytesPerRow = row_bytes(space, width);
	// Cannot overflow: at most 16384 * 4 * 16384 bytes, which is 2^30.
	fLength = fBytesPerRow * height;
	fBits = new(std::nothrow) uint8[size_t(fLength)]();
	fStatus = fBits != nullptr ? status_t(B_OK) : status_t(B_NO_MEMORY);
	if (fBits == nullptr)
		fLength = 0;
}

BBitmap::~BBitmap()
{
	delete[] fBits;
}

status_t
BBitmap::InitCheck() const
{
	return fStatus;
}

bool
BBitmap::IsValid() const
{
	return fStatus == B_OK;
}

BRect
BBitmap::Bounds() const
{
	return fBounds;
}

color_space
BBitmap::ColorSpace() const
{
	return fSpace;
}

void*
BBitmap::Bits() const
{
	return fBits;
}

int32
BBitmap::BitsLength() const
{
	return fLength;
}

int32
BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

void
BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (fBits == nullptr || data == nullptr || length <= 0 || offset < 0 || offset >= fLength)
		return;
	const uint8* source = static_cast<const uint8*>(data);

	if (space == fSpace) {
		memcpy(fBits + offset, source, size_t(min_c(length, fLength - offset)));
		return;
	}
	if (space != B_CMAP8 || (fSpace != B_RGB32 && fSpace != B_RGBA32) || offset != 0)
		return;

	const rgb_color* palette = system_palette();
	// Exact, since four-byte pixels never need row padding.
	int32 width = fBytesPerRow / 4;
	int32 height = fLength / fBytesPerRow;
	int32 sourceRow = row_bytes(B_CMAP8, width);
	for (int32 y = 0; y < height; y++) {
		uint8* row = fBits + y * fBytesPerRow;
		for (int32 x = 0; x < width; x++) {
			int32 at = y * sourceRow + x;
			// Short data ends the conversion here; the remaining pixels keep their old contents.
			if (at >= length)
				return;
			rgb_color color = palette[source[at]];
			row[x * 4 + 0] = color.blue;
			row[x * 4 + 1] = color.green;
			row[x * 4 + 2] = color.red;
			row[x * 4 + 3] = color.alpha;
		}
	}
}
