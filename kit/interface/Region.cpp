/*
 * Keeps a set of pixels as a list of rectangles and unites, subtracts and intersects such sets.
 * Include(), Exclude() and IntersectWith() settle null, invalid and same-region arguments
 * themselves and hand the rest to _Combine(). That cuts both sides into bands of rows, has
 * RunsIn() and CombineRuns() work out the columns of each band, and swaps in a newly built list.
 * BRect arguments go through ToClipping() first, so the algebra sees whole pixels only.
 */
#include <Region.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// The algebra works on bands: the rows between consecutive top and bottom
// edges of the rectangles of both regions. In each row the covered columns
// of either side are runs; the runs are combined (united, intersected or
// subtracted), and rows that end up with the same runs one above the
// other are joined. Edges are half-open in 64 bits inside, so a rectangle
// that reaches INT32_MAX does not wrap.

namespace {

// Columns covered within one band: a rectangle from column 0 to 9 becomes from 0, to 10, so runs
// that touch share an edge value.
struct Run {
	int64 from; // first column
	int64 to;   // one past the last
	bool operator==(const Run& other) const { return from == other.from && to == other.to; }
};

// Rows that all have the same runs. A band is stored only with at least one run.
struct Band {
	int64 top;
	int64 bottom; // one past the last row
	std::vector<Run> runs;
};

// Edges are inclusive, so left == right is one column and still valid; {0, 0, -1, -1} is the empty
// rectangle used here.
bool
IsValid(const clipping_rect& rect)
{
	return rect.left <= rect.right && rect.top <= rect.bottom;
}

int32
Clamp(double value)
{
	// NaN fails both range checks below and would reach the cast, which is undefined for it.
	if (!(value == value))
		return 0;
	if (value <= double(std::numeric_limits<int32>::min()))
		return std::numeric_limits<int32>::min();
	if (value >= double(std::numeric_limits<int32>::max()))
		return std::numeric_limits<int32>::max();
	return int32(value);
}

clipping_rect
ToClipping(BRect rect)
{
	// Tested before rounding: left 0.8 with right 0.2 would round down to column 0 on both sides
	// and pass as one pixel.
	if (!rect.IsValid())
		return clipping_rect{0, 0, -1, -1};
	// floor() rather than a plain cast, which rounds towards zero: -0.5 belongs to pixel -1, not
	// 0.
	return clipping_rect{Clamp(std::floor(rect.left)), Clamp(std::floor(rect.top)),
		Clamp(std::floor(rect.right)), Clamp(std::floor(rect.bottom))};
}

BRect
ToRect(const clipping_rect& rect)
{
	return BRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
}

// The runs of the rectangles that cover the whole row band [top, bottom),
// sorted and merged.
std::vector<Run>
RunsIn(const std::vector<clipping_rect>& rects, int64 top, int64 bottom)
{
	std::vector<Run> runs;
	for (const clipping_rect& rect : rects) {
		// The bands are cut at every top and bottom edge, so a rectangle covers a band wholly or
		// not at all; one that covers it in part cannot occur.
		if (rect.top <= top && int64(rect.bottom) + 1 >= bottom)
			runs.push_back(Run{rect.left, int64(rect.right) + 1});
	}
	std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
	std::vector<Run> merged;
	for (const Run& run : runs) {
		// Joins touching runs as well as overlapping ones: [0, 5) and [5, 10) become [0, 10). The
		// max() keeps a long run from being shortened by one that lies inside it.
		if (!merged.empty() && run.from <= merged.back().to)
			merged.back().to = std::max(merged.back().to, run.to);
		else
			merged.push_back(run);
	}
	return merged;
}

// Both lists sorted and disjoint; the result is too.
std::vector<Run>
CombineRuns(const std::vector<Run>& a, const std::vector<Run>& b, bool (*keep)(bool, bool))
{
	// Between two neighbouring edges neither side changes, so testing the first column of each
	// piece decides all of it. Subtracting [3, 5) from [0, 10) gives edges 0, 3, 5, 10 and leaves
	// [0, 3) and [5, 10).
	std::vector<int64> edges;
	for (const Run& run : a) {
		edges.push_back(run.from);
		edges.push_back(run.to);
	}
	for (const Run& run : b) {
		edges.push_back(run.from);
		edges.push_back(run.to);
	}
	std::sort(edges.begin(), edges.end());
	edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
	auto covers = [](const std::vector<Run>& runs, int64 x) {
		for (const Run& run : runs) {
			if (run.from <= x && x < run.to)
				return true;
		}
		return false;
	};
	std::vector<Run> result;
	for (size_t i = 0; i + 1 < edges.size(); i++) {
		int64 from = edges[i], to = edges[i + 1];
		if (!keep(covers(a, from), covers(b, from)))
			continue;
		// Kept pieces that meet are joined, so the same columns give the same runs wherever the
		// inputs were cut; _Combine() relies on this when it compares bands.
		if (!result.empty() && result.back().to == from)
			result.back().to = to;
		else
			result.push_back(Run{from, to});
	}
	return result;
}

}  // namespace

BRegion::BRegion() = default;

BRegion::BRegion(const BRegion& region) = default;

BRegion::BRegion(BRect rect)
{
	Set(rect);
}

BRegion::~BRegion() = default;

BRegion&
BRegion::operator=(const BRegion& region) = default;

BRect
BRegion::Frame() const
{
	if (fRects.empty())
		return BRect();
	return ToRect(FrameInt());
}

clipping_rect
BRegion::FrameInt() const
{
	if (fRects.empty())
		return clipping_rect{0, 0, -1, -1};
	clipping_rect frame = fRects.front();
	for (const clipping_rect& rect : fRects) {
		frame.left = std::min(frame.left, rect.left);
		frame.top = std::min(frame.top, rect.top);
		frame.right = std::max(frame.right, rect.right);
		frame.bottom = std::max(frame.bottom, rect.bottom);
	}
	return frame;
}

BRect
BRegion::RectAt(int32 index)
{
	if (index < 0 || index >= CountRects())
		return BRect();
	return ToRect(fRects[size_t(index)]);
}

clipping_rect
BRegion::RectAtInt(int32 index)
{
	if (index < 0 || index >= CountRects())
		return clipping_rect{0, 0, -1, -1};
	return fRects[size_t(index)];
}

int32
BRegion::CountRects()
{
	return int32(fRects.size());
}

void
BRegion::Set(BRect newBounds)
{
	Set(ToClipping(newBounds));
}

void
BRegion::Set(clipping_rect newBounds)
{
	// Cleared before the check, so an invalid rectangle leaves the region empty rather than
	// unchanged.
	fRects.clear();
	if (IsValid(newBounds))
		fRects.push_back(newBounds);
}

bool
BRegion::Intersects(BRect rect) const
{
	return Intersects(ToClipping(rect));
}

bool
BRegion::Intersects(clipping_rect rect) const
{
	if (!IsValid(rect))
		return false;
	for (const clipping_rect& mine : fRects) {
		// Both edges count, so {0, 0, 9, 9} meets {9, 9, 12, 12} in one pixel but misses one that
		// starts at column 10.
		if (mine.left <= rect.right && rect.left <= mine.right && mine.top <= rect.bottom
			&& rect.top <= mine.bottom)
			return true;
	}
	return false;
}

bool
BRegion::Contains(BPoint point) const
{
	// Clamp() turns NaN into 0, which would wrongly match a region that holds column or row 0.
	if (!(point.x == point.x) || !(point.y == point.y))
		return false;
	int32 x = Clamp(std::floor(point.x));
	int32 y = Clamp(std::floor(point.y));
	for (const clipping_rect& rect : fRects) {
		if (rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom)
			return true;
	}
	return false;
}

bool
BRegion::Contains(int32 x, int32 y)
{
	for (const clipping_rect& rect : fRects) {
		if (rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom)
			return true;
	}
	return false;
}

void
BRegion::PrintToStream() const
{
	BRect frame = Frame();
	printf("BRegion: %zu rectangles, frame (%g, %g, %g, %g)\n", fRects.size(), frame.left,
		frame.top, frame.right, frame.bottom);
	for (const clipping_rect& rect : fRects)
		printf("  (%d, %d, %d, %d)\n", int(rect.left), int(rect.top), int(rect.right), int(rect.bottom));
}

void
BRegion::OffsetBy(int32 horizontal, int32 vertical)
{
	// Rectangles moved past the edge of the plane stop at it rather than
	// wrap to the other side.
	auto shift = [](int32 value, int32 by) {
		// Added in 64 bits, since the int32 sum could overflow before the clamp sees it.
		int64 moved = int64(value) + by;
		return int32(std::clamp<int64>(moved, std::numeric_limits<int32>::min(),
			std::numeric_limits<int32>::max()));
	};
	for (clipping_rect& rect : fRects) {
		rect.left = shift(rect.left, horizontal);
		rect.right = shift(rect.right, horizontal);
		rect.top = shift(rect.top, vertical);
		rect.bottom = shift(rect.bottom, vertical);
	}
}

void
BRegion::MakeEmpty()
{
	fRects.clear();
}

void
BRegion::Include(BRect rect)
{
	Include(ToClipping(rect));
}

void
BRegion::Include(clipping_rect rect)
{
	if (IsValid(rect))
		_Combine({rect}, Op::Union);
}

void
BRegion::Include(const BRegion* region)
{
	// A region united with itself stays as it is, so that case needs no work.
	if (region != nullptr && region != this)
		_Combine(region->fRects, Op::Union);
}

void
BRegion::Exclude(BRect rect)
{
	Exclude(ToClipping(rect));
}

void
BRegion::Exclude(clipping_rect rect)
{
	if (IsValid(rect))
		_Combine({rect}, Op::Difference);
}

void
BRegion::Exclude(const BRegion* region)
{
	if (region == nullptr)
		return;
	if (region == this) {
		fRects.clear();
		return;
	}
	_Combine(region->fRects, Op::Difference);
}

void
BRegion::IntersectWith(const BRegion* region)
{
	// A null region counts as empty: intersecting with it leaves nothing, while Include() and
	// Exclude() leave the region alone.
	if (region == nullptr) {
		fRects.clear();
		return;
	}
	if (region != this)
		_Combine(region->fRects, Op::Intersection);
}

// Excluding {3, 3, 5, 5} from {0, 0, 9, 9} gives row edges 0, 3, 6, 10. The middle band keeps
// columns 0 to 2 and 6 to 9, the others all ten, so four rectangles result. Every band scans both
// lists in full, so the cost grows with the number of edges times the number of rectangles.
void
BRegion::_Combine(const std::vector<clipping_rect>& other, Op op)
{
	std::vector<int64> rows;
	const std::vector<clipping_rect>* lists[] = {&fRects, &other};
	for (const std::vector<clipping_rect>* list : lists) {
		for (const clipping_rect& rect : *list) {
			rows.push_back(rect.top);
			rows.push_back(int64(rect.bottom) + 1);
		}
	}
	std::sort(rows.begin(), rows.end());
	rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

	// Each rule is told whether this region and the other one cover a piece. All three are false
	// for (false, false), so gaps are never filled.
	bool (*keep)(bool, bool) = nullptr;
	switch (op) {
		case Op::Union:
			keep = [](bool a, bool b) { return a || b; };
			break;
		case Op::Intersection:
			keep = [](bool a, bool b) { return a && b; };
			break;
		case Op::Difference:
			keep = [](bool a, bool b) { return a && !b; };
			break;
	}

	std::vector<Band> bands;
	for (size_t i = 0; i + 1 < rows.size(); i++) {
		int64 top = rows[i], bottom = rows[i + 1];
		std::vector<Run> runs = CombineRuns(RunsIn(fRects, top, bottom),
			RunsIn(other, top, bottom), keep);
		if (runs.empty())
			continue;
		// The bottom == top test matters because empty bands are skipped: equal runs in rows 0 to
		// 4 and 10 to 14 must not be joined across the gap.
		if (!bands.empty() && bands.back().bottom == top && bands.back().runs == runs)
			bands.back().bottom = bottom;
		else
			bands.push_back(Band{top, bottom, std::move(runs)});
	}

	std::vector<clipping_rect> result;
	for (const Band& band : bands) {
		for (const Run& run : band.runs) {
			// Back to inclusive edges. Each edge is an int32 left or top, or an int32 right or
			// bottom plus one, so the values fit again.
			result.push_back(clipping_rect{int32(run.from), int32(band.top), int32(run.to - 1),
				int32(band.bottom - 1)});
		}
	}
	// Swapped in only now, as fRects is read for every band above.
	fRects.swap(result);
}
