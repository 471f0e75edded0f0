#pragma once

// BScrollBar: a bar that scrolls its target view, drawn as BeOS R5 drew it:
// an arrow button at each end, a sunken track and a raised thumb whose
// length shows how much of the target is visible (the proportion).
//
// The value is the target's scroll offset along the bar: setting it (from
// the program, the arrows, a click in the track, a drag of the thumb or
// the mouse wheel) clamps it to the range and calls ValueChanged(), which
// scrolls the target. An arrow moves by the small step and repeats while
// held; a click in the track moves a page (the large step) towards the
// pointer. A bar whose range is empty draws no thumb and takes no clicks. Files
// dropped on the bar go to its target.
//
// A BListView that a bar targets keeps the bar's range, proportion and
// steps in step with its items and its size, and moves the bar when it is
// scrolled by other means.
//
// Threads: with the window locked; hooks on the window's thread.

#include <View.h>

#include <atomic>
#include <memory>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void FrameResized(float newWidth, float newHeight) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	void SetValue(float value);
	float Value() const { return fValue; }
	// The part of the whole that the target shows, 0 to 1.
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	// Called with the new value whenever it changes; the default scrolls
	// the target.
	virtual void ValueChanged(float newValue);

	// A range whose max is below its min is taken as empty (min, min).
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

private:
	enum Part { kNone, kDecrement, kIncrement, kTrackBefore, kTrackAfter, kThumb };

	float _Along(BPoint point) const;
	float _Length() const;
	BRect _ArrowFrame(bool increment) const;
	void _TrackExtent(float* start, float* end) const;
	BRect _ThumbFrame() const;
	Part _PartAt(BPoint point) const;
	void _Step(Part part);
	void _StartRepeat();
	void _StopRepeat();
	void _DrawArrow(BRect frame, bool increment, bool pressed, bool enabled);
	bool _Enabled() const { return fMax > fMin; }

	BView* fTarget;
	orientation fOrientation;
	float fValue;
	float fMin;
	float fMax;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	Part fPressed;
	float fGrabOffset; // from the thumb's start to the pointer, while dragging
	BPoint fLastPointer;
	int32 fRepeatToken; // the running repeat, so a stale tick is ignored
	// Cleared on mouse-up; the thread that ticks the repeat holds it too.
	std::shared_ptr<std::atomic<bool>> fRepeating;
};
