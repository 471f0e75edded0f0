#pragma once

// BPicture: drawing recorded from a view, to be drawn again later, in the
// same view or any other (BView::BeginPicture(), DrawPicture()).
//
// The picture holds every drawing call made while it recorded, each with
// the view's state at that call (colours, drawing mode, pen, line mode,
// font, clipping constraint), in the view's coordinates; state changes
// that drew nothing leave nothing in it. It is kept as a cairo recording,
// so it draws again as sharp as the first time at any scale. Drawing
// modes that read what lies beneath (B_OP_INVERT) read the picture's own
// transparent canvas, not the view it is later drawn in.
//
// Left out: flattening a picture to bytes and back (Flatten(),
// Unflatten(), archiving), which the kit has no format for.
//
// Threads: a picture belongs to one thread at a time; while a view records
// into it, to that view's window.

#include <SupportDefs.h>

class BView;
struct _cairo;
struct _cairo_surface;

class BPicture {
public:
	BPicture();
	// Holds what the other holds now; recording into either later changes
	// only that one.
	BPicture(const BPicture& original);
	// A picture deleted while a view records into it ends that recording.
	virtual ~BPicture();

	BPicture& operator=(const BPicture&) = delete;

private:
	friend class BView;

	void _Clear();
	bool _StartRecording(BView* view);
	void _StopRecording();

	_cairo_surface* fRecording; // null while nothing was recorded
	_cairo* fContext;           // while a view records
	BView* fRecorder;
};
