#pragma once

// The pictures the translation tests read, made by the tests themselves:
// with gdk-pixbuf for the formats it saves, by hand for GIF, which it
// only reads. Shared by the tests and by the program that builds the
// test program's resources.
//
// The picture is 32 by 32 pixels in four 16 by 16 quarters of one colour
// each, so that a swapped channel, a row read upside down or a column
// read backwards each show, and so that JPEG, which blurs edges, keeps
// each quarter's middle.

#include <SupportDefs.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixtures {

struct Color {
	uint8 red, green, blue, alpha;
};

constexpr int32 kSide = 32;

// Top left, top right, bottom left, bottom right.
constexpr Color kQuarters[4] = {
	{220, 30, 40, 255}, {30, 180, 60, 255}, {40, 60, 200, 255}, {200, 150, 100, 255}};

inline int32
quarter_of(int32 x, int32 y)
{
	return (y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0);
}

// The colour of a pixel; with translucent, the bottom right quarter is
// half transparent and the top right one transparent.
inline Color
pixel_of(int32 x, int32 y, bool translucent = false)
{
	Color color = kQuarters[quarter_of(x, y)];
	if (translucent && quarter_of(x, y) == 3)
		color.alpha = 128;
	if (translucent && quarter_of(x, y) == 1)
		color.alpha = 0;
	return color;
}

// The picture saved by gdk-pixbuf ("png", "jpeg", "bmp", "tiff").
inline std::vector<uint8>
saved(const char* format, bool translucent = false)
{
	GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, translucent, 8, kSide, kSide);
	int channels = gdk_pixbuf_get_n_channels(pixbuf);
	int stride = gdk_pixbuf_get_rowstride(pixbuf);
	guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
	for (int32 y = 0; y < kSide; y++) {
		for (int32 x = 0; x < kSide; x++) {
			Color c = pixel_of(x, y, translucent);
			guint8* p = pixels + y * stride + x * channels;
			p[0] = c.red;
			p[1] = c.green;
			p[2] = c.blue;
			if (channels == 4)
				p[3] = c.alpha;
		}
	}
	gchar* buffer = nullptr;
	gsize length = 0;
	std::vector<uint8> bytes;
	if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, format, nullptr, nullptr))
		bytes.assign(reinterpret_cast<uint8*>(buffer), reinterpret_cast<uint8*>(buffer) + length);
	g_free(buffer);
	g_object_unref(pixbuf);
	return bytes;
}

// The picture as a GIF of four colours, with the bottom right quarter's
// index transparent when asked. Its LZW data sends a clear code before
// every pixel, so that codes stay three bits wide and no table is built:
// valid GIF, if not a small one.
inline std::vector<uint8>
gif(bool transparentCorner = false)
{
	std::vector<uint8> out;
	auto put = [&](std::initializer_list<int> bytes) {
		for (int b : bytes)
			out.push_back(uint8(b));
	};
	auto put16 = [&](int value) { put({value & 0xff, value >> 8}); };
	const char* magic = "GIF89a";
	out.insert(out.end(), magic, magic + 6);
	put16(kSide);
	put16(kSide);
	put({0x91, 0, 0});  // a global table of four colours
	for (const Color& c : kQuarters)
		put({c.red, c.green, c.blue});
	if (transparentCorner)
		put({0x21, 0xf9, 4, 0x01, 0, 0, 3, 0});
	put({0x2c});
	put16(0);
	put16(0);
	put16(kSide);
	put16(kSide);
	put({0, 2});  // no local table; LZW codes start at two bits and a clear code's one more

	std::vector<uint8> packed;
	uint32 accumulator = 0;
	int bits = 0;
	auto code = [&](uint32 value) {
		accumulator |= value << bits;
		bits += 3;
		while (bits >= 8) {
			packed.push_back(uint8(accumulator));
			accumulator >>= 8;
			bits -= 8;
		}
	};
	for (int32 y = 0; y < kSide; y++) {
		for (int32 x = 0; x < kSide; x++) {
			code(4);
			code(uint32(quarter_of(x, y)));
		}
	}
	code(5);
	if (bits > 0)
		packed.push_back(uint8(accumulator));
	for (size_t at = 0; at < packed.size(); at += 255) {
		size_t length = std::min<size_t>(255, packed.size() - at);
		out.push_back(uint8(length));
		out.insert(out.end(), packed.begin() + long(at), packed.begin() + long(at + length));
	}
	put({0, 0x3b});
	return out;
}

}	// namespace fixtures
