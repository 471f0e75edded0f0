// The algebra of regions: each case builds a region by a few steps and
// reads back its rectangles, which are banded and as few as cover it; a
// random walk of steps is checked pixel by pixel against a plain grid.

#include <Region.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Builds a whole-number rectangle with inclusive edges: R(0, 0, 9, 9) covers 10 by 10 pixels.
// Expected results are written with it, RectsOf() reads the actual ones from a region, and
// Describe() turns both into text to compare.
clipping_rect
R(int32 left, int32 top, int32 right, int32 bottom)
{
	return clipping_rect{left, top, right, bottom};
}

// Keeps the region's own order, so a comparison checks how the rectangles are sorted as well as
// which there are.
std::vector<clipping_rect>
RectsOf(BRegion& region)
{
	std::vector<clipping_rect> rects;
	for (int32 i = 0; i < region.CountRects(); i++)
		rects.push_back(region.RectAtInt(i));
	return rects;
}

// As text, two lists are equal only with the same rectangles in the same order, and a failure
// prints both readably. No rectangles give an empty string.
std::string
Describe(const std::vector<clipping_rect>& rects)
{
	std::string text;
	for (const clipping_rect& r : rects) {
		text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ","
			+ std::to_string(r.right) + "," + std::to_string(r.bottom) + ") ";
	}
	return text;
}

}  // namespace

TEST(Region, StepsGiveBandedRectanglesAsFewAsCoverThem)
{
	struct Case {
		const char* name;
		// Gets a fresh, empty region each time, so no case depends on another.
		std::function<void(BRegion&)> build;
		std::vector<clipping_rect> expected;
	};
	const BRegion other(BRect(5, 5, 14, 14));
	const Case cases[] = {
		{"set", [](BRegion& r) { r.Set(BRect(1, 2, 3, 4)); }, {R(1, 2, 3, 4)}},
		{"overlapping union in three bands",
			[](BRegion& r) {
				// Rows 0 to 4 belong to the first square alone, rows 5 to 9 to both, joined into
				// columns 0 to 14, and rows 10 to 14 to the second alone.
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(5, 5, 14, 14));
			},
			{R(0, 0, 9, 4), R(0, 5, 14, 9), R(5, 10, 14, 14)}},
		{"side by side join into one",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				// Column 10 follows directly on the inclusive edge 9, so no pixel lies between the
				// two and one rectangle is enough.
				r.Include(BRect(10, 0, 19, 9));
			},
			{R(0, 0, 19, 9)}},
		{"one above the other join into one",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(0, 10, 9, 19));
			},
			{R(0, 0, 9, 19)}},
		{"a gap of a pixel stays",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Include(BRect(11, 0, 19, 9));
			},
			{R(0, 0, 9, 9), R(11, 0, 19, 9)}},
		{"a hole cut out",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				// Only rows 3 to 6 are split, into columns 0 to 2 and 7 to 9; the rows above and
				// below keep their full width.
				r.Exclude(BRect(3, 3, 6, 6));
			},
			{R(0, 0, 9, 2), R(0, 3, 2, 6), R(7, 3, 9, 6), R(0, 7, 9, 9)}},
		{"the hole filled again",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Exclude(BRect(3, 3, 6, 6));
				// Has to undo both splits: the pieces join within the middle band first, then the
				// three equal bands join into one.
				r.Include(BRect(3, 3, 6, 6));
			},
			{R(0, 0, 9, 9)}},
		{"intersection",
			[&other](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.IntersectWith(&other);
			},
			{R(5, 5, 9, 9)}},
		{"disjoint intersection is empty",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 3, 3));
				BRegion far(BRect(10, 10, 12, 12));
				r.IntersectWith(&far);
			},
			{}},
		{"a region excluded from itself is empty",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 3, 3));
				// Source and target are the same object, so the operation must not overwrite what
				// it is still reading.
				r.Exclude(&r);
			},
			{}},
		{"a region included in itself and cut by itself is itself",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 3, 3));
				r.Include(&r);
				r.IntersectWith(&r);
			},
			{R(0, 0, 3, 3)}},
		{"an invalid rectangle adds nothing and cuts nothing",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 3, 3));
				r.Include(BRect(10, 10, 5, 5));
				// With its edges swapped this would be the whole square and leave nothing, so the
				// case would show an invalid rectangle being put in order instead of ignored.
				r.Exclude(BRect(3, 3, 0, 0));
			},
			{R(0, 0, 3, 3)}},
		{"fractions start in the pixel they fall in",
			[](BRegion& r) { r.Set(BRect(0.5f, 1.9f, 3.2f, -0.5f + 5)); }, {R(0, 1, 3, 4)}},
		{"offset",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.Exclude(BRect(0, 0, 4, 4));
				// The cut leaves (5, 0, 9, 4) and (0, 5, 9, 9); adding 10 across and -5 down gives
				// the two expected rectangles.
				r.OffsetBy(10, -5);
			},
			{R(15, -5, 19, -1), R(10, 0, 19, 4)}},
		{"made empty",
			[](BRegion& r) {
				r.Set(BRect(0, 0, 9, 9));
				r.MakeEmpty();
			},
			{}},
		{"rectangles at the edge of the plane do not wrap",
			[](BRegion& r) {
				// One past the right edge does not fit an int32. If it wrapped to INT32_MIN, the
				// two rectangles would look adjacent although they lie at opposite ends.
				r.Set(R(INT32_MAX - 3, 0, INT32_MAX, 3));
				r.Include(R(INT32_MIN, 0, INT32_MIN + 3, 3));
			},
			{R(INT32_MIN, 0, INT32_MIN + 3, 3), R(INT32_MAX - 3, 0, INT32_MAX, 3)}},
	};
	for (const Case& c : cases) {
		BRegion region;
		c.build(region);
		EXPECT_EQ(Describe(RectsOf(region)), Describe(c.expected)) << c.name;
	}
}

TEST(Region, FrameContainsAndIntersectsReadTheCoveredPixels)
{
	// A square with a hole, and a separate 2 by 2 piece: the frame spans both, with the empty
	// space between them.
	BRegion region(BRect(0, 0, 9, 9));
	region.Exclude(BRect(3, 3, 6, 6));
	region.Include(BRect(20, 20, 21, 21));
	EXPECT_EQ(region.Frame(), BRect(0, 0, 21, 21));

	struct Point {
		float x, y;
		bool inside;
	};
	// Fractions are rounded down: 9.9 is still pixel 9, 2.9 is pixel 2 just left of the hole, and
	// -0.1 is pixel -1, where cutting off the fraction would give 0 and a wrong hit.
	const Point points[] = {
		{0, 0, true}, {9, 9, true}, {9.9f, 9.9f, true}, {10, 9, false}, {4, 4, false},
		{2.9f, 4, true}, {21, 21, true}, {-0.1f, 0, false}, {15, 15, false},
	};
	for (const Point& p : points)
		EXPECT_EQ(region.Contains(BPoint(p.x, p.y)), p.inside) << p.x << ", " << p.y;

	struct Probe {
		BRect rect;
		bool meets;
	};
	// The frame alone would answer yes for the hole and for the space between the parts, so the
	// rectangles themselves have to be tested.
	const Probe probes[] = {
		{BRect(4, 4, 5, 5), false},       // inside the hole
		{BRect(4, 4, 7, 5), true},        // reaches out of it
		{BRect(10, 0, 19, 19), false},    // between the two parts
		{BRect(21, 21, 30, 30), true},    // a corner pixel
		{BRect(30, 30, 20, 20), false},   // invalid
	};
	for (const Probe& p : probes)
		EXPECT_EQ(region.Intersects(p.rect), p.meets) << p.rect.left << ", " << p.rect.top;

	// Whole coordinates past a float's precision are told apart.
	BRegion far;
	// 16777217 is 2^24 + 1, which a float rounds to 16777216. Both the setting and the asking must
	// therefore stay in whole numbers.
	far.Set(clipping_rect{16777217, 0, 16777217, 0});
	EXPECT_TRUE(far.Contains(16777217, 0));
	EXPECT_FALSE(far.Contains(16777216, 0));
	EXPECT_FALSE(far.Contains(16777218, 0));

	BRegion empty;
	EXPECT_FALSE(empty.Frame().IsValid());
	EXPECT_EQ(empty.CountRects(), 0);
	// An index outside 0 to CountRects() - 1 gives an invalid rectangle: any index of an empty
	// region, -1, and the count itself.
	EXPECT_FALSE(empty.RectAt(0).IsValid());
	EXPECT_FALSE(region.RectAt(-1).IsValid());
	EXPECT_FALSE(region.RectAt(region.CountRects()).IsValid());
}

TEST(Region, ARandomWalkOfStepsCoversTheSamePixelsAsAGrid)
{
	constexpr int kSize = 24;
	// A fixed seed repeats the same walk on each run, so a reported step number can be looked at
	// again.
	std::mt19937 random(5);
	std::uniform_int_distribution<int> coordinate(-2, kSize + 1);
	std::uniform_int_distribution<int> step(0, 3);
	BRegion region;
	bool grid[kSize + 4][kSize + 4] = {};
	// Coordinates run from -2 to 25, which the shift by 2 maps to the indices 0 to 27 of the grid.
	auto cell = [&grid](int x, int y) -> bool& { return grid[x + 2][y + 2]; };
	for (int i = 0; i < 400; i++) {
		int a = coordinate(random), b = coordinate(random);
		int c = coordinate(random), d = coordinate(random);
		// Ordering each pair makes every rectangle valid, at least one pixel in size.
		clipping_rect rect = R(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d));
		int kind = step(random);
		BRegion piece;
		piece.Set(rect);
		for (int x = -2; x < kSize + 2; x++) {
			for (int y = -2; y < kSize + 2; y++) {
				bool in = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
				bool& pixel = cell(x, y);
				// Kinds 0 and 3 are both unions; they differ below, where one includes a plain
				// rectangle and the other a region.
				switch (kind) {
					case 0: pixel = pixel || in; break;
					case 1: pixel = pixel && !in; break;
					case 2: pixel = pixel && in; break;
					default: pixel = pixel || in; break;
				}
			}
		}
		switch (kind) {
			case 0: region.Include(rect); break;
			case 1: region.Exclude(rect); break;
			case 2: region.IntersectWith(&piece); break;
			default: region.Include(&piece); break;
		}

		std::vector<clipping_rect> rects = RectsOf(region);
		for (int x = -2; x < kSize + 2; x++) {
			for (int y = -2; y < kSize + 2; y++) {
				// Counts the rectangles over a pixel instead of noting whether there is one, so an
				// overlap shows up as 2 and fails too.
				int covering = 0;
				for (const clipping_rect& r : rects)
					covering += x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
				ASSERT_EQ(covering, cell(x, y) ? 1 : 0) << "step " << i << " at " << x << ", " << y;
			}
		}
		// Banded: sorted by top, then left; a band's rectangles share top
		// and bottom and neither touch nor overlap.
		for (size_t k = 1; k < rects.size(); k++) {
			const clipping_rect& p = rects[k - 1];
			const clipping_rect& q = rects[k];
			if (p.top == q.top) {
				ASSERT_EQ(p.bottom, q.bottom) << "step " << i;
				// At least one free column must lie between neighbours: 0 to 9 and 11 to 19 pass,
				// while 0 to 9 and 10 to 19 should have been joined.
				ASSERT_LT(p.right + 1, q.left) << "step " << i;
			} else {
				ASSERT_GT(q.top, p.bottom) << "step " << i;
			}
		}
		// And as few: two bands one right above the other cover different
		// columns, or they would be one.
		std::vector<std::vector<clipping_rect>> bands;
		for (const clipping_rect& r : rects) {
			// Comparing with the last band is enough, since the checks above have shown the
			// rectangles sorted by top. Each new band gets its first rectangle at once, so front()
			// has something to return.
			if (bands.empty() || bands.back().front().top != r.top)
				bands.emplace_back();
			bands.back().push_back(r);
		}
		for (size_t k = 1; k < bands.size(); k++) {
			const auto& above = bands[k - 1];
			const auto& below = bands[k];
			// Bands with a row between them, or with different numbers of rectangles, could not be
			// one anyway.
			if (above.front().bottom + 1 != below.front().top || above.size() != below.size())
				continue;
			bool same = true;
			for (size_t j = 0; j < above.size(); j++)
				same = same && above[j].left == below[j].left && above[j].right == below[j].right;
			// Rows 0 to 4 and 5 to 9 with the same columns, for example, should have come out as a
			// single band from 0 to 9.
			ASSERT_FALSE(same) << "step " << i << ": bands at " << above.front().top << " and "
				<< below.front().top;
		}
	}
}
