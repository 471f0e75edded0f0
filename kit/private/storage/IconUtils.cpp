/*
 * Converts icons between B_CMAP8 pixels, bitmaps and PNG files. The icon side is a block of size *
 * size bytes without padding, while bitmaps and cairo surfaces have row lengths of their own, so
 * the loops step through the two sides separately. Colours become indexes through index_for_color
 * and return through system_palette. read_png_surface does the decoding for icon_from_png and for
 * callers that want the picture itself. The functions share no state.
 */
#include <private/storage/IconUtils.h>

#include <Bitmap.h>
#include <private/interface/SystemPalette.h>
#include <private/storage/OpenFile.h>

#include <cairo.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

bool
is_icon_size(int32 size)
{
	return size == B_LARGE_ICON || size == B_MINI_ICON;
}

namespace {

// Bounds are inclusive, hence the 1 added: a 16 by 16 bitmap reports a width of 15.
bool
bitmap_fits(const BBitmap* bitmap, int32 size)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return false;
	BRect bounds = bitmap->Bounds();
	return bounds.IntegerWidth() + 1 == size && bounds.IntegerHeight() + 1 == size;
}

}	// namespace

// The status tells which side is wrong: B_BAD_DATA for the icon (its size, its length or no
// pixels), B_BAD_VALUE for the bitmap.
status_t
icon_to_bitmap(const uint8* pixels, size_t length, icon_size size, BBitmap* bitmap)
{
	if (!is_icon_size(size) || pixels == nullptr || length != size_t(size) * size_t(size))
		return B_BAD_DATA;
	if (!bitmap_fits(bitmap, size))
		return B_BAD_VALUE;
	switch (bitmap->ColorSpace()) {
		case B_CMAP8: {
			uint8* bits = static_cast<uint8*>(bitmap->Bits());
			// Copied row by row because the bitmap's rows may be longer than the icon's.
			for (int32 y = 0; y < size; y++)
				memcpy(bits + y * bitmap->BytesPerRow(), pixels + y * size, size_t(size));
			return B_OK;
		}
		case B_RGB32:
		case B_RGBA32:
			// Icon rows are as long as a B_CMAP8 bitmap's of the same width.
			bitmap->SetBits(pixels, int32(length), 0, B_CMAP8);
			return B_OK;
		default:
			return B_BAD_VALUE;
	}
}

status_t
icon_from_bitmap(const BBitmap* bitmap, icon_size size, std::vector<uint8>& pixels)
{
	if (!is_icon_size(size) || !bitmap_fits(bitmap, size))
		return B_BAD_VALUE;
	// Done before the colour space is looked at, so pixels has changed even when the switch ends
	// in B_BAD_VALUE.
	pixels.resize(size_t(size) * size_t(size));
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	switch (bitmap->ColorSpace()) {
		case B_CMAP8:
			for (int32 y = 0; y < size; y++)
				memcpy(pixels.data() + y * size, bits + y * bitmap->BytesPerRow(), size_t(size));
			return B_OK;
		case B_RGB32:
		case B_RGBA32:
			for (int32 y = 0; y < size; y++) {
				const uint8* row = bits + y * bitmap->BytesPerRow();
				for (int32 x = 0; x < size; x++) {
					// The fourth byte of B_RGB32 is not alpha, so such pixels count as opaque. The
					// bytes of a pixel run blue, green, red.
					uint8 alpha = bitmap->ColorSpace() == B_RGBA32 ? row[x * 4 + 3] : 255;
					pixels[size_t(y * size + x)] = index_for_color(
						make_color(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], alpha));
				}
			}
			return B_OK;
		default:
			return B_BAD_VALUE;
	}
}

status_t
read_png_surface(const std::string& path, cairo_surface_t** result)
{
	*result = nullptr;
	// Read through a descriptor of a regular file: cairo's own opening
	// would wait on a FIFO put in the icon's place, and read a device.
	int fd = BPrivate::open_regular_for_reading(path.c_str());
	if (fd < 0)
		return errno == ENOENT ? status_t(B_ENTRY_NOT_FOUND) : status_from_errno(errno);
	// cairo expects the whole length or an error, while read may return less, so the callback
	// loops. The file's end before that is an error, and a truncated PNG comes out as B_BAD_DATA
	// below.
	cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
		[](void* closure, unsigned char* data, unsigned int length) {
			int source = *static_cast<int*>(closure);
			while (length > 0) {
				ssize_t n = read(source, data, length);
				if (n < 0 && errno == EINTR)
					continue;
				if (n <= 0)
					return CAIRO_STATUS_READ_ERROR;
				data += n;
				length -= unsigned(n);
			}
			return CAIRO_STATUS_SUCCESS;
		},
		&fd);
	close(fd);
	// cairo reports failure through the status of the surface it returns, not through a null
	// pointer, and a failed surface is still handed to destroy.
	cairo_status_t cairoStatus = cairo_surface_status(surface);
	if (cairoStatus != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(surface);
		if (cairoStatus == CAIRO_STATUS_FILE_NOT_FOUND)
			return B_ENTRY_NOT_FOUND;
		return cairoStatus == CAIRO_STATUS_NO_MEMORY ? status_t(B_NO_MEMORY) : status_t(B_BAD_DATA);
	}
	*result = surface;
	return B_OK;
}

// Does not scale: a picture of another size gives B_MISMATCHED_VALUES. On failure pixels stays as
// it was.
status_t
icon_from_png(const std::string& path, int32 size, std::vector<uint8>& pixels)
{
	cairo_surface_t* surface;
	status_t status = read_png_surface(path, &surface);
	if (status != B_OK)
		return status;
	if (cairo_image_surface_get_width(surface) != size
		|| cairo_image_surface_get_height(surface) != size)
		status = B_MISMATCHED_VALUES;

	if (status == B_OK) {
		cairo_surface_flush(surface);
		cairo_format_t format = cairo_image_surface_get_format(surface);
		const uint8* data = cairo_image_surface_get_data(surface);
		int stride = cairo_image_surface_get_stride(surface);
		pixels.resize(size_t(size) * size_t(size));
		for (int32 y = 0; y < size; y++) {
			const uint32* row = reinterpret_cast<const uint32*>(data + y * stride);
			for (int32 x = 0; x < size; x++) {
				uint32 argb = row[x];
				// Without an alpha channel cairo leaves the top byte of a pixel undefined, so it
				// must not be read as alpha.
				uint32 alpha = format == CAIRO_FORMAT_ARGB32 ? argb >> 24 : 255;
				// cairo premultiplies; undo it to compare colours.
				auto channel = [&](int shift) {
					uint32 value = (argb >> shift) & 0xff;
					if (alpha == 0)
						return uint8(0);
					// For example, 50 at alpha 100 becomes (50 * 255 + 50) / 100 = 128.
					return uint8(min_c(255u, (value * 255 + alpha / 2) / alpha));
				};
				pixels[size_t(y * size + x)] = index_for_color(
					make_color(channel(16), channel(8), channel(0), uint8(alpha)));
			}
		}
	}
	cairo_surface_destroy(surface);
	return status;
}

// Writes straight to path. A failure to write gives B_IO_ERROR, whatever its cause.
status_t
icon_to_png(const uint8* pixels, int32 size, const std::string& path)
{
	if (pixels == nullptr || !is_icon_size(size))
		return B_BAD_VALUE;
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
	if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(surface);
		return B_NO_MEMORY;
	}
	cairo_surface_flush(surface);
	uint8* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	const rgb_color* palette = system_palette();
	for (int32 y = 0; y < size; y++) {
		uint32* row = reinterpret_cast<uint32*>(data + y * stride);
		for (int32 x = 0; x < size; x++) {
			uint8 index = pixels[y * size + x];
			// Opaque colours need no premultiplying; the transparent one is
			// all zero.
			row[x] = index == B_TRANSPARENT_MAGIC_CMAP8 ? 0
				: 0xff000000u | (uint32(palette[index].red) << 16)
					| (uint32(palette[index].green) << 8) | palette[index].blue;
		}
	}
	// Tells cairo that the pixels were changed behind its back; needed before it uses the surface
	// again.
	cairo_surface_mark_dirty(surface);
	cairo_status_t written = cairo_surface_write_to_png(surface, path.c_str());
	cairo_surface_destroy(surface);
	return written == CAIRO_STATUS_SUCCESS ? status_t(B_OK) : status_t(B_IO_ERROR);
}
