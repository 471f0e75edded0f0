#pragma once

// BRegion: a set of pixels made of rectangles, for clipping and for
// telling what needs drawing.
//
// A region is kept as a list of disjoint rectangles in bands: rows of
// rectangles that share their top and bottom, sorted top to bottom and
// left to right, each band as few rectangles as cover it, and bands that
// cover the same columns one above the other joined into one. So two
// regions that cover the same pixels have the same rectangles, and
// CountRects()/RectAt() read them in that order.
//
// Coordinates are whole pixels: a rectangle covers both of its edges, as
// a BRect does when drawn, so clipping_rect {0, 0, 9, 9} holds 100 pixels.
// A BRect given to a region is taken to the whole pixels it starts in
// (each edge rounded down); an invalid one adds nothing.
//
// Threads: a region belongs to one thread at a time.

#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

struct clipping_rect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

class BRegion {
public:
	BRegion();
	BRegion(const BRegion& region);
	explicit BRegion(BRect rect);
	virtual ~BRegion();

	BRegion& operator=(const BRegion& region);

	// The smallest rectangle that holds the region; an invalid one when it
	// is empty.
	BRect Frame() const;
	clipping_rect FrameInt() const;

	// The rectangle at the index; an invalid one past the end.
	BRect RectAt(int32 index);
	clipping_rect RectAtInt(int32 index);
	int32 CountRects();

	void Set(BRect newBounds);
	void Set(clipping_rect newBounds);

	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;
	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y);

	void PrintToStream() const;

	void OffsetBy(int32 horizontal, int32 vertical);
	void MakeEmpty();

	void Include(BRect rect);
	void Include(clipping_rect rect);
	void Include(const BRegion* region);
	void Exclude(BRect rect);
	void Exclude(clipping_rect rect);
	void Exclude(const BRegion* region);
	void IntersectWith(const BRegion* region);

private:
	enum class Op { Union, Intersection, Difference };

	void _Combine(const std::vector<clipping_rect>& other, Op op);

	std::vector<clipping_rect> fRects;
};
