#pragma once

// BShape: an outline of straight lines and cubic Bézier curves, in
// subpaths, for BView::StrokeShape() and FillShape().
//
// Each MoveTo() starts a subpath; LineTo() and BezierTo() extend it from
// its last point, Close() joins its last point to its first. The shape
// keeps the calls as given (a run of LineTo()s as one step of several
// points, a run of BezierTo()s as one step of several curves), and a
// BShapeIterator reads them back in that order. A MoveTo() right after
// another one moves the subpath that has no lines yet.
//
// Threads: a shape belongs to one thread at a time.

#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

class BShape;

// Reads a shape step by step: Iterate() calls the hook of each step with
// the step's points, which the hook may change. Each hook's B_OK goes on
// to the next step; anything else stops the walk and Iterate() returns it.
class BShapeIterator {
public:
	BShapeIterator();
	virtual ~BShapeIterator();

	virtual status_t IterateMoveTo(BPoint* point);
	// lineCount points, one per line.
	virtual status_t IterateLineTo(int32 lineCount, BPoint* linePoints);
	// bezierCount curves of three points each: two control points and
	// the end.
	virtual status_t IterateBezierTo(int32 bezierCount, BPoint* bezierPoints);
	virtual status_t IterateClose();

	status_t Iterate(BShape* shape);
};

class BShape {
public:
	BShape();
	BShape(const BShape& copyFrom);
	virtual ~BShape();

	BShape& operator=(const BShape& other);

	void Clear();
	// The smallest rectangle that holds every point of the shape, control
	// points included (the curves lie within them); an invalid one for an
	// empty shape.
	BRect Bounds() const;

	// Appends the other shape's steps.
	status_t AddShape(const BShape* other);

	status_t MoveTo(BPoint point);
	status_t LineTo(BPoint linePoint);
	status_t BezierTo(BPoint controlPoints[3]);
	status_t BezierTo(const BPoint& control1, const BPoint& control2, const BPoint& endPoint);
	status_t Close();

private:
	friend class BShapeIterator;

	enum class Step { MoveTo, LineTo, BezierTo, Close };
	struct Op {
		Step step;
		int32 points; // how many of fPoints the step holds
	};

	void _Add(Step step, const BPoint* points, int32 count);

	std::vector<Op> fOps;
	std::vector<BPoint> fPoints;
};
