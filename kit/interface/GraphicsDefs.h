#pragma once

// Colours and colour spaces.

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r; green = g; blue = b; alpha = a;
		return *this;
	}
	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
	}
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// The index of the colour map that stands for a transparent pixel.
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
// R4's names of the same, which R5 programs still use.
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
constexpr uint8 B_TRANSPARENT_8_BIT = B_TRANSPARENT_MAGIC_CMAP8;

// The system colour map, as BScreen::ColorMap() and system_colors() give
// it: its 256 colours, the index of each colour's inverse, and the index
// nearest to each colour of 5 bits a component (index_map[(red >> 3) << 10
// | (green >> 3) << 5 | blue >> 3]).
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
};

// The system colour map; valid for the life of the process.
const color_map* system_colors();

enum color_space {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,   // B G R - in memory, one byte each
	B_RGBA32 = 0x2008,  // B G R A in memory
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,   // one byte per pixel, an index into the system colour map
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,

	// The big-endian layouts. BBitmap holds them but draws none.
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	// The names of BeOS's first releases, which programs still use.
	B_MONOCHROME_1_BIT = B_GRAY1,
	B_GRAYSCALE_8_BIT = B_GRAY8,
	B_COLOR_8_BIT = B_CMAP8,
	B_RGB_32_BIT = B_RGB32,
	B_RGB_16_BIT = B_RGB15,
	B_BIG_RGB_32_BIT = B_RGB32_BIG,
	B_BIG_RGB_16_BIT = B_RGB15_BIG
};

// An 8×8 one-bit pattern: a set bit draws the high colour, a clear bit the
// low colour. Drawing calls take B_SOLID_HIGH unless told otherwise.
struct pattern {
	uint8 data[8];
};

constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

inline bool operator==(const pattern& a, const pattern& b)
{
	for (int i = 0; i < 8; i++) {
		if (a.data[i] != b.data[i])
			return false;
	}
	return true;
}

// How a drawing call combines what it draws with what is already there.
// The kit draws B_OP_COPY, B_OP_OVER (the low colour and transparent
// pixels leave the background alone) and B_OP_ALPHA (blend by the source's
// alpha); the others are drawn as B_OP_COPY.
enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
};

enum source_alpha {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA
};

enum alpha_function {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE
};
