/*
 * Holds four edges and computes on them directly; nothing reorders or checks them, so a caller
 * that may have an invalid rectangle asks IsValid(). InsetBy(), OffsetBy() and OffsetTo() change
 * the rectangle and return it for chaining, while the Copy forms apply the same change to a copy.
 */
#pragma once

// A rectangle (left, top, right, bottom) in pixel coordinates. As on BeOS,
// both edges belong to it: its width is right - left, and a rectangle one
// pixel wide has left == right. A rectangle whose right is left of its left
// (the default one) is invalid.

#include <Point.h>

#include <algorithm>
#include <cmath>

class BRect {
public:
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Rounds up, so a width of 9.2 gives 10. With whole coordinates the number of pixels covered
	// is one more than this: left 0 and right 9 give 9, but cover ten.
	int32 IntegerWidth() const { return int32(std::ceil(right - left)); }
	int32 IntegerHeight() const { return int32(std::ceil(bottom - top)); }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	// Negative amounts grow the rectangle. An inset of more than half the size makes it invalid: 0
	// to 10 inset by 6 becomes 6 to 4.
	BRect& InsetBy(float dx, float dy) { left += dx; top += dy; right -= dx; bottom -= dy; return *this; }
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect& OffsetBy(float dx, float dy) { left += dx; top += dy; right += dx; bottom += dy; return *this; }
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	// The far edges must move first, because they need the old left and top. Moving 10..30 to 0
	// sets right to 30 + 0 - 10 = 20, then left to 0.
	BRect& OffsetTo(float x, float y) { right += x - left; bottom += y - top; left = x; top = y; return *this; }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	constexpr bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	constexpr bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	constexpr bool Intersects(BRect r) const
	{
		// A shared edge counts as meeting: 0..10 and 10..20 intersect in the column at 10.
		return IsValid() && r.IsValid() && !(r.left > right || r.right < left || r.top > bottom || r.bottom < top);
	}

	// The intersection; invalid when the two do not meet.
	BRect operator&(BRect r) const
	{
		// No special case is needed when they lie apart: 0..10 and 20..30 give left 20 and right
		// 10, which IsValid() rejects.
		return BRect(std::max(left, r.left), std::max(top, r.top),
			std::min(right, r.right), std::min(bottom, r.bottom));
	}
	// The smallest rectangle holding both.
	BRect operator|(BRect r) const
	{
		return BRect(std::min(left, r.left), std::min(top, r.top),
			std::max(right, r.right), std::max(bottom, r.bottom));
	}
	constexpr bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	constexpr bool operator!=(BRect r) const { return !(*this == r); }

	float left;
	float top;
	float right;
	float bottom;
};

inline void
BPoint::ConstrainTo(BRect rect)
{
	// std::clamp() needs a low bound no greater than the high one. For an invalid rectangle the
	// high bound is raised to left, so the point lands on left.
	x = std::clamp(x, rect.left, std::max(rect.left, rect.right));
	y = std::clamp(y, rect.top, std::max(rect.top, rect.bottom));
}
