#pragma once

// BBitmap: a block of pixels in one colour space, owned by the bitmap.
//
// Rows are BytesPerRow() apart and padded to a multiple of four bytes, as
// on BeOS, so a 32 by 32 B_CMAP8 icon is exactly 1024 bytes. B_CMAP8
// pixels index the system colour map (SystemPalette.h). The spaces held
// are B_CMAP8, B_GRAY8, B_RGB32 and B_RGBA32; any other leaves InitCheck
// at B_BAD_VALUE.
//
// A bitmap made to accept views holds a tree of views, as a window does,
// that draw into its bits: a program adds them with AddChild(), calls
// their drawing methods with the bitmap locked, and calls Sync() on one
// of them (or Unlock()s the bitmap) before it reads the bits or draws the
// bitmap. Nothing calls those views' Draw(): a bitmap has no updates.
// Their AttachedToWindow() and the other hooks of attaching are called,
// with Window() null. B_RGB32 and B_RGBA32 bitmaps take drawing (alpha
// stays straight in the bits, as BeOS kept it); views in a bitmap of
// another space draw nothing. The bitmap owns its views and deletes them.
//
// A bitmap belongs to one thread at a time; the kit takes no lock of its
// own around it. Lock() is for its views, as a window's is for its own.

#include <GraphicsDefs.h>
#include <Rect.h>

class BLocker;
class BView;
struct _cairo;
struct _cairo_surface;

class BBitmap {
public:
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguousMemory = false);
	virtual ~BBitmap();

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	status_t InitCheck() const;
	bool IsValid() const;

	BRect Bounds() const;
	color_space ColorSpace() const;
	// With views drawing into the bitmap, reading the bits finishes their
	// drawing first, as Sync() does.
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;

	// Copies length bytes of data in the given space into the bitmap,
	// starting offset bytes into its bits. Data in the bitmap's own space
	// is copied as it is; B_CMAP8 data (rows padded as a B_CMAP8 bitmap of
	// this width pads them) into a B_RGB32 or B_RGBA32 bitmap is converted
	// through the system colour map, from offset 0 only. Nothing is
	// written past the end of the bitmap.
	void SetBits(const void* data, int32 length, int32 offset, color_space space);

	// The views, for a bitmap that accepts them; the others refuse them.
	// Their coordinates put the bitmap's first pixel at 0, 0.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	// The deepest view under the point, in the bitmap's coordinates.
	BView* FindView(BPoint point) const;
	// False for a bitmap without views. Lock() nests.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

private:
	friend class BView;

	// The image the views draw into, made on first use; null when the
	// bitmap's space takes no drawing.
	_cairo* _Context();
	// Hands the drawing done into the bits.
	void _Finish() const;

	BRect fBounds;
	color_space fSpace;
	int32 fBytesPerRow;
	int32 fLength;
	uint8* fBits;
	status_t fStatus;
	BView* fTopView;          // holds the views; null without views
	BLocker* fLocker;
	_cairo_surface* fSurface; // over fBits
	_cairo* fContext;
	// B_RGBA32 bits hold cairo's premultiplied pixels between drawing and
	// _Finish().
	mutable bool fPremultiplied;
};
