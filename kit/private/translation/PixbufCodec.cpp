#include <private/translation/PixbufCodec.h>

#include <private/interface/SystemPalette.h>
#include <private/translation/BitmapHeader.h>
#include <private/translation/WholeImage.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace pixbuf_codec {

namespace {

// Images with more pixels than this are refused before gdk-pixbuf makes
// room for them: 64 megapixels, 256 MB as B_RGBA32. Each side is bounded
// as BBitmap bounds it.
constexpr int64 kMaxPixels = int64(1) << 26;
constexpr int kMaxSide = 1 << 14;

GdkPixbufFormat*
find_format(const char* name)
{
	GSList* formats = gdk_pixbuf_get_formats();
	GdkPixbufFormat* found = nullptr;
	for (GSList* item = formats; item != nullptr && found == nullptr; item = item->next) {
		GdkPixbufFormat* format = static_cast<GdkPixbufFormat*>(item->data);
		gchar* formatName = gdk_pixbuf_format_get_name(format);
		if (formatName != nullptr && strcmp(formatName, name) == 0
			&& !gdk_pixbuf_format_is_disabled(format)) {
			found = format;
		}
		g_free(formatName);
	}
	// The formats themselves belong to gdk-pixbuf.
	g_slist_free(formats);
	return found;
}

struct LoadState {
	bool tooLarge = false;
};

// Called once the loader knows the image's size, before it makes room
// for the pixels. The headers were measured already (size_within); this
// catches a size they did not show, shrunk to one pixel, so that the
// loaders that scale make nothing large, and thrown away after.
void
size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data)
{
	LoadState* state = static_cast<LoadState*>(data);
	if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
		|| int64(width) * height > kMaxPixels) {
		state->tooLarge = true;
		gdk_pixbuf_loader_set_size(loader, 1, 1);
	}
}

}	// namespace

bool
readable(const char* format)
{
	return find_format(format) != nullptr;
}

bool
writable(const char* format)
{
	GdkPixbufFormat* found = find_format(format);
	return found != nullptr && gdk_pixbuf_format_is_writable(found);
}

status_t
decode(const char* format, const uint8* data, size_t size, std::vector<uint8>& bits)
{
	if (data == nullptr || size == 0 || !whole_image::complete(format, data, size))
		return B_ILLEGAL_DATA;
	if (!whole_image::size_within(format, data, size, kMaxSide, kMaxPixels))
		return B_NO_MEMORY;
	GError* error = nullptr;
	GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, &error);
	if (loader == nullptr) {
		g_clear_error(&error);
		return B_NO_TRANSLATOR;
	}
	LoadState state;
	g_signal_connect(loader, "size-prepared", G_CALLBACK(size_prepared), &state);

	bool written = gdk_pixbuf_loader_write(loader, data, size, &error);
	g_clear_error(&error);
	// Closed even after a failed write, as gdk-pixbuf asks; a loader that
	// did not get a whole image says so here.
	bool closed = gdk_pixbuf_loader_close(loader, &error);
	g_clear_error(&error);
	GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);

	status_t status = B_OK;
	if (state.tooLarge)
		status = B_NO_MEMORY;
	else if (!written || !closed || pixbuf == nullptr
		|| gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB
		|| gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
		status = B_ILLEGAL_DATA;
	int channels = pixbuf != nullptr ? gdk_pixbuf_get_n_channels(pixbuf) : 0;
	if (status == B_OK && channels != 3 && channels != 4)
		status = B_ILLEGAL_DATA;
	if (status != B_OK) {
		g_object_unref(loader);
		return status;
	}

	int32 width = gdk_pixbuf_get_width(pixbuf);
	int32 height = gdk_pixbuf_get_height(pixbuf);
	int stride = gdk_pixbuf_get_rowstride(pixbuf);
	const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

	// libtiff hands gdk-pixbuf a TIFF's pixels with alpha premultiplied,
	// and gdk-pixbuf passes them on so; a bitmap's alpha is straight.
	bool premultiplied = channels == 4 && strcmp(format, "tiff") == 0;

	bool translucent = false;
	if (channels == 4) {
		for (int32 y = 0; y < height && !translucent; y++) {
			const guint8* row = pixels + size_t(y) * stride;
			for (int32 x = 0; x < width; x++) {
				if (row[x * 4 + 3] != 255) {
					translucent = true;
					break;
				}
			}
		}
	}

	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds.Set(0, 0, width - 1, height - 1);
	header.rowBytes = uint32(width) * 4;
	header.colors = translucent ? B_RGBA32 : B_RGB32;
	header.dataSize = header.rowBytes * uint32(height);
	bits.assign(bitmap_header::kSize + header.dataSize, 0);
	bitmap_header::store(header, bits.data());
	uint8* out = bits.data() + bitmap_header::kSize;
	for (int32 y = 0; y < height; y++) {
		const guint8* in = pixels + size_t(y) * stride;
		uint8* row = out + size_t(y) * header.rowBytes;
		for (int32 x = 0; x < width; x++) {
			const guint8* p = in + x * channels;
			uint8 alpha = channels == 4 ? p[3] : 255;
			if (premultiplied && alpha != 255) {
				for (int i = 0; i < 3; i++) {
					uint32 value = alpha == 0 ? 0 : (uint32(p[2 - i]) * 255 + alpha / 2) / alpha;
					row[x * 4 + i] = uint8(value > 255 ? 255 : value);
				}
			} else {
				row[x * 4 + 0] = p[2];
				row[x * 4 + 1] = p[1];
				row[x * 4 + 2] = p[0];
			}
			row[x * 4 + 3] = alpha;
		}
	}
	g_object_unref(loader);
	return B_OK;
}

status_t
encode(const char* format, const uint8* bits, size_t size, std::vector<uint8>& out)
{
	if (bits == nullptr || size < bitmap_header::kSize)
		return B_ILLEGAL_DATA;
	TranslatorBitmap header = bitmap_header::load(bits);
	int32 width;
	int32 height;
	if (header.magic == B_TRANSLATOR_BITMAP && bitmap_header::bytes_per_pixel(header.colors) == 0)
		return B_NO_TRANSLATOR;
	if (!bitmap_header::valid(header, &width, &height)
		|| size - bitmap_header::kSize < header.dataSize) {
		return B_ILLEGAL_DATA;
	}

	// Only PNG and TIFF keep alpha; JPEG has none, and gdk-pixbuf's BMP
	// is written without it.
	bool keepAlpha = header.colors == B_RGBA32
		&& (strcmp(format, "png") == 0 || strcmp(format, "tiff") == 0);
	GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, keepAlpha, 8, width, height);
	if (pixbuf == nullptr)
		return B_NO_MEMORY;
	int channels = gdk_pixbuf_get_n_channels(pixbuf);
	int stride = gdk_pixbuf_get_rowstride(pixbuf);
	guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
	const rgb_color* palette = system_palette();
	const uint8* data = bits + bitmap_header::kSize;
	for (int32 y = 0; y < height; y++) {
		const uint8* in = data + size_t(y) * header.rowBytes;
		guint8* row = pixels + size_t(y) * stride;
		for (int32 x = 0; x < width; x++) {
			uint8 red;
			uint8 green;
			uint8 blue;
			uint8 alpha = 255;
			switch (header.colors) {
				case B_CMAP8: {
					rgb_color color = palette[in[x]];
					red = color.red;
					green = color.green;
					blue = color.blue;
					alpha = in[x] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255;
					break;
				}
				case B_GRAY8:
					red = green = blue = in[x];
					break;
				default:
					blue = in[x * 4 + 0];
					green = in[x * 4 + 1];
					red = in[x * 4 + 2];
					if (header.colors == B_RGBA32)
						alpha = in[x * 4 + 3];
					break;
			}
			guint8* p = row + x * channels;
			p[0] = red;
			p[1] = green;
			p[2] = blue;
			if (channels == 4)
				p[3] = alpha;
		}
	}

	gchar* buffer = nullptr;
	gsize length = 0;
	GError* error = nullptr;
	char* keys[2] = {};
	char* values[2] = {};
	// Pictures a program saves are looked at again: a JPEG loses little.
	char qualityKey[] = "quality";
	char qualityValue[] = "90";
	if (strcmp(format, "jpeg") == 0) {
		keys[0] = qualityKey;
		values[0] = qualityValue;
	}
	bool saved = gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &length, format, keys, values, &error);
	g_clear_error(&error);
	g_object_unref(pixbuf);
	if (!saved) {
		g_free(buffer);
		return B_NO_TRANSLATOR;
	}
	out.assign(reinterpret_cast<uint8*>(buffer), reinterpret_cast<uint8*>(buffer) + length);
	g_free(buffer);
	return B_OK;
}

}	// namespace pixbuf_codec
