/*
 * Records an outline as two lists that advance together: fOps holds the steps, fPoints the points
 * of all steps end to end. A step does not store where its points begin, so Iterate() finds them
 * by adding up the counts before it. Whatever changes one list must keep the other in step.
 */
#include <Shape.h>

#include <algorithm>

BShapeIterator::BShapeIterator() = default;
BShapeIterator::~BShapeIterator() = default;

// The default hooks let the walk go on, so a subclass overrides only the steps it cares about.
status_t BShapeIterator::IterateMoveTo(BPoint*) { return B_OK; }
status_t BShapeIterator::IterateLineTo(int32, BPoint*) { return B_OK; }
status_t BShapeIterator::IterateBezierTo(int32, BPoint*) { return B_OK; }
status_t BShapeIterator::IterateClose() { return B_OK; }

status_t
BShapeIterator::Iterate(BShape* shape)
{
	if (shape == nullptr)
		return B_BAD_VALUE;
	size_t at = 0;
	// A hook may not change the shape's steps, only their points; the
	// counts are read before each call all the same.
	for (size_t i = 0; i < shape->fOps.size(); i++) {
		BShape::Op op = shape->fOps[i];
		// Points into the shape itself, so what a hook writes stays there. A Close step has no
		// points and may come at the end of fPoints, where there is no element to refer to.
		BPoint* points = op.points > 0 ? &shape->fPoints[at] : nullptr;
		status_t status = B_OK;
		switch (op.step) {
			case BShape::Step::MoveTo:
				status = IterateMoveTo(points);
				break;
			case BShape::Step::LineTo:
				status = IterateLineTo(op.points, points);
				break;
			case BShape::Step::BezierTo:
				// The step counts points, the hook curves: two joined BezierTo() calls hold 6
				// points and arrive as 2.
				status = IterateBezierTo(op.points / 3, points);
				break;
			case BShape::Step::Close:
				status = IterateClose();
				break;
		}
		if (status != B_OK)
			return status;
		at += size_t(op.points);
	}
	return B_OK;
}

BShape::BShape() = default;
BShape::BShape(const BShape& copyFrom) = default;
BShape::~BShape() = default;
BShape& BShape::operator=(const BShape& other) = default;

void
BShape::Clear()
{
	fOps.clear();
	fPoints.clear();
}

BRect
BShape::Bounds() const
{
	if (fPoints.empty())
		return BRect();
	// Starts from a real point, so the origin is not drawn into the bounds of a shape that lies
	// away from it.
	BRect bounds(fPoints.front(), fPoints.front());
	for (const BPoint& point : fPoints) {
		bounds.left = std::min(bounds.left, point.x);
		bounds.top = std::min(bounds.top, point.y);
		bounds.right = std::max(bounds.right, point.x);
		bounds.bottom = std::max(bounds.bottom, point.y);
	}
	return bounds;
}

status_t
BShape::AddShape(const BShape* other)
{
	if (other == nullptr)
		return B_BAD_VALUE;
	// A vector cannot insert a range of its own elements, as growing may invalidate the iterators
	// being read; a copy is appended instead.
	if (other == this) {
		BShape copy(*other);
		return AddShape(&copy);
	}
	fOps.insert(fOps.end(), other->fOps.begin(), other->fOps.end());
	fPoints.insert(fPoints.end(), other->fPoints.begin(), other->fPoints.end());
	return B_OK;
}

// MoveTo, LineTo, LineTo is stored as two steps, with 1 and 2 points. Only the last step can grow,
// because its points are the ones at the end of fPoints.
void
BShape::_Add(Step step, const BPoint* points, int32 count)
{
	if (!fOps.empty() && fOps.back().step == step
		&& (step == Step::LineTo || step == Step::BezierTo || step == Step::MoveTo)) {
		// A MoveTo step always has one point, so the last point is its own and can be replaced.
		if (step == Step::MoveTo)
			fPoints.back() = points[0];
		else {
			fOps.back().points += count;
			fPoints.insert(fPoints.end(), points, points + count);
		}
		return;
	}
	fOps.push_back(Op{step, count});
	fPoints.insert(fPoints.end(), points, points + count);
}

status_t
BShape::MoveTo(BPoint point)
{
	_Add(Step::MoveTo, &point, 1);
	return B_OK;
}

status_t
BShape::LineTo(BPoint linePoint)
{
	_Add(Step::LineTo, &linePoint, 1);
	return B_OK;
}

status_t
BShape::BezierTo(BPoint controlPoints[3])
{
	if (controlPoints == nullptr)
		return B_BAD_VALUE;
	_Add(Step::BezierTo, controlPoints, 3);
	return B_OK;
}

status_t
BShape::BezierTo(const BPoint& control1, const BPoint& control2, const BPoint& endPoint)
{
	BPoint points[3] = {control1, control2, endPoint};
	return BezierTo(points);
}

status_t
BShape::Close()
{
	// Closing twice, or with nothing to close, adds nothing.
	if (fOps.empty() || fOps.back().step == Step::Close)
		return B_OK;
	// Holds no points, so Iterate() does not advance past any. It also ends the run: a LineTo()
	// after it begins a new step.
	fOps.push_back(Op{Step::Close, 0});
	return B_OK;
}
