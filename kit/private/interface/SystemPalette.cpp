#include <private/interface/SystemPalette.h>

#include <array>

namespace {

// The layout of the colour map:
//   0 - 31    a grey ramp from black in steps of 8 (0, 8, ... 248);
//   32 - 41   a blue ramp from full blue towards black;
//   42 - 51   the same ramp in red, 52 - 61 in green;
//   62        a dark green (0, 152, 51), 63 white;
//   64 - 254  the colour cube of the levels 255, 203, 152, 102, 51 and 0,
//             blue changing fastest, without the colours the ramps hold;
//   255       the transparent magic colour.
// The cube's levels are those of the BeOS icons: its folder yellow is
// (255, 203, 0), the cube's shadows 152 and 102.
constexpr uint8 kBlueRamp[10] = {255, 229, 204, 179, 154, 129, 105, 80, 55, 30};
constexpr uint8 kRedGreenRamp[10] = {255, 228, 203, 178, 153, 128, 105, 80, 55, 30};
constexpr uint8 kCubeLevels[6] = {255, 203, 152, 102, 51, 0};

std::array<rgb_color, 256>
make_palette()
{
	std::array<rgb_color, 256> palette{};
	int index = 0;
	for (int i = 0; i < 32; i++, index++)
		palette[index] = make_color(uint8(i * 8), uint8(i * 8), uint8(i * 8));
	for (uint8 level : kBlueRamp)
		palette[index++] = make_color(0, 0, level);
	for (uint8 level : kRedGreenRamp)
		palette[index++] = make_color(level, 0, 0);
	for (uint8 level : kRedGreenRamp)
		palette[index++] = make_color(0, level, 0);
	palette[index++] = make_color(0, 152, 51);
	palette[index++] = make_color(255, 255, 255);

	auto present = [&](rgb_color color) {
		for (int i = 0; i < index; i++) {
			if (palette[i] == color)
				return true;
		}
		return false;
	};
	for (uint8 red : kCubeLevels) {
		for (uint8 green : kCubeLevels) {
			for (uint8 blue : kCubeLevels) {
				rgb_color color = make_color(red, green, blue);
				if (index < 255 && !present(color))
					palette[index++] = color;
			}
		}
	}
	// The cube holds more colours than there is room for; the darkest ones
	// left out lie close to the ramps' dark ends.
	while (index < 255) {
		palette[index] = palette[index - 1];
		index++;
	}
	palette[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;
	return palette;
}

const std::array<rgb_color, 256> kPalette = make_palette();

}	// namespace

const rgb_color*
system_palette()
{
	return kPalette.data();
}

uint8
index_for_color(rgb_color color)
{
	if (color.alpha < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	int best = 0;
	int bestDistance = INT32_MAX;
	for (int i = 0; i < 255; i++) {
		int dr = int(kPalette[i].red) - color.red;
		int dg = int(kPalette[i].green) - color.green;
		int db = int(kPalette[i].blue) - color.blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
			if (distance == 0)
				break;
		}
	}
	return uint8(best);
}
