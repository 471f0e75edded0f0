#pragma once

// BBitmap: a block of pixels in one colour space, owned by the bitmap.
//
// Rows are BytesPerRow() apart and padded to a multiple of four bytes, as
// on BeOS, so a 32 by 32 B_CMAP8 icon is exactly 1024 bytes. B_CMAP8
// pixels index the system colour map (SystemPalette.h). The spaces held
// are B_CMAP8, B_GRAY8, B_RGB32 and B_RGBA32; any other leaves InitCheck
// at B_BAD_VALUE.
//
// A bitmap belongs to one thread at a time; the kit takes no lock of its
// own around it.

#include <GraphicsDefs.h>
#include <Rect.h>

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

private:
	BRect fBounds;
	color_space fSpace;
	int32 fBytesPerRow;
	int32 fLength;
	uint8* fBits;
	status_t fStatus;
};
