// What BScreen tells of the system colour map, and its wait for a frame.

#include <Screen.h>
#include <private/interface/SystemPalette.h>

#include <gtest/gtest.h>

#include <set>

TEST(ScreenColors, TheMapIsThePaletteAndIndexesFindTheirColoursBack)
{
	BScreen screen;
	const color_map* map = screen.ColorMap();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map, system_colors());
	const rgb_color* palette = system_palette();
	std::set<uint32> seen;
	for (int i = 0; i < 256; i++) {
		uint8 index = uint8(i);
		EXPECT_EQ(map->color_list[i], palette[i]) << i;
		EXPECT_EQ(screen.ColorForIndex(index), palette[i]) << i;
		rgb_color c = palette[i];
		// Alpha is left out of the key. Where the palette repeats a colour, a search can give back
		// only one of its indexes, so later copies are not asked for.
		uint32 key = (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue;
		// The first index of each colour is the one its colour finds.
		if (i != B_TRANSPARENT_MAGIC_CMAP8 && seen.insert(key).second) {
			EXPECT_EQ(screen.IndexForColor(c), index) << i;
		}
	}
	// The loop skips the transparent entry; its index is found through the transparent colours
	// instead.
	EXPECT_EQ(screen.IndexForColor(B_TRANSPARENT_COLOR), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(screen.IndexForColor(B_TRANSPARENT_32_BIT), B_TRANSPARENT_8_BIT);

	struct Nearest {
		rgb_color asked;
		rgb_color found;
	};
	// Colours a little off a palette entry must land on it: {3, 1, 2} is at most 3 away from black
	// in any channel.
	const Nearest nearest[] = {
		{{253, 254, 253, 255}, {255, 255, 255, 255}},
		{{245, 250, 247, 255}, {248, 248, 248, 255}},
		{{3, 1, 2, 255}, {0, 0, 0, 255}},
		{{250, 5, 5, 255}, {255, 0, 0, 255}},
		{{255, 200, 3, 255}, {255, 203, 0, 255}},
	};
	for (const Nearest& n : nearest) {
		// Compares colours rather than indexes, so the check holds whichever index stands for the
		// colour.
		EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(n.asked)), n.found)
			<< int(n.asked.red) << ", " << int(n.asked.green) << ", " << int(n.asked.blue);
		EXPECT_EQ(screen.IndexForColor(n.asked.red, n.asked.green, n.asked.blue),
			screen.IndexForColor(n.asked));
	}
}

TEST(ScreenColors, InversesAndTheFifteenBitTableAgreeWithTheNearestColours)
{
	BScreen screen;
	const color_map* map = screen.ColorMap();
	uint8 white = screen.IndexForColor(make_color(255, 255, 255));
	uint8 black = screen.IndexForColor(make_color(0, 0, 0));
	uint8 red = screen.IndexForColor(make_color(255, 0, 0));
	uint8 cyan = screen.IndexForColor(make_color(0, 255, 255));
	EXPECT_EQ(screen.InvertIndex(white), black);
	EXPECT_EQ(screen.InvertIndex(black), white);
	// Each channel is taken from 255: red (255, 0, 0) becomes (0, 255, 255), which is cyan.
	EXPECT_EQ(screen.InvertIndex(red), cyan);
	EXPECT_EQ(screen.InvertIndex(B_TRANSPARENT_MAGIC_CMAP8), B_TRANSPARENT_MAGIC_CMAP8);
	for (int i = 0; i < 256; i++)
		EXPECT_EQ(map->inversion_map[i], screen.InvertIndex(uint8(i)));

	auto index15 = [map](uint8 r, uint8 g, uint8 b) {
		// The table is indexed by the top five bits of each channel: white is 31 in all three,
		// entry 32767, and (255, 203, 0) gives 31, 25 and 0, entry 32544.
		return map->index_map[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
	};
	EXPECT_EQ(index15(255, 255, 255), white);
	EXPECT_EQ(index15(0, 0, 0), black);
	EXPECT_EQ(index15(255, 0, 0), red);
	EXPECT_EQ(index15(255, 203, 0), screen.IndexForColor(make_color(255, 203, 0)));
}

TEST(ScreenColors, WaitingForAFrameAnswersAndAnInvalidScreenRefuses)
{
	BScreen screen;
	EXPECT_EQ(screen.WaitForRetrace(), B_OK);
	EXPECT_EQ(screen.WaitForRetrace(1000000), B_OK);
	// With no time to wait, a frame may or may not come, so both answers pass.
	status_t brief = screen.WaitForRetrace(0);
	EXPECT_TRUE(brief == B_OK || brief == B_TIMED_OUT) << brief;
	BScreen other(screen_id{7});
	EXPECT_FALSE(other.IsValid());
	EXPECT_EQ(other.WaitForRetrace(), B_ERROR);
}
