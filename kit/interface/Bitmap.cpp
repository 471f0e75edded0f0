/*
 * Holds pixels in one zeroed block that callers read and write directly and, when the bitmap
 * accepts views, that cairo draws into without a copy. The two uses disagree about B_RGBA32:
 * callers see straight alpha, cairo needs premultiplied. _Context() converts the block before
 * drawing and _Finish() converts it back, with fPremultiplied recording which form it is in.
 * Bits(), SetBits() and the outermost Unlock() all go through _Finish(), so drawing has to ask
 * _Context() again after any of them.
 */
#include <Bitmap.h>

#include <Locker.h>
#include <View.h>
#include <private/interface/SystemPalette.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// 0 marks a space this class cannot store; the constructor turns that into B_BAD_VALUE.
int32
bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			return 0;
	}
}

// Rounds each row up to a multiple of 4 bytes: a B_CMAP8 row 5 pixels wide takes (5 + 3) & ~3 = 8
// bytes.
int32
row_bytes(color_space space, int32 width)
{
	return (width * bytes_per_pixel(space) + 3) & ~int32(3);
}

// Bitmaps past this size are refused rather than risk overflowing sizes.
constexpr int32 kMaxDimension = 1 << 14;

}	// namespace

// On failure fBits stays null and fLength 0, which the other methods rely on. The tests are
// written as !(x <= limit) so that a NaN size is refused too. The largest bitmap accepted, 16384
// by 16384 at 4 bytes, is 2^30 bytes and still fits an int32.
BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
	:
	fBounds(bounds),
	fSpace(space),
	fBytesPerRow(0),
	fLength(0),
	fBits(nullptr),
	fStatus(B_NO_INIT),
	fTopView(nullptr),
	fLocker(nullptr),
	fSurface(nullptr),
	fContext(nullptr),
	fPremultiplied(false)
{
	// Measured before rounding to an integer, which a huge size would
	// overflow.
	if (!bounds.IsValid() || bytes_per_pixel(space) == 0
		|| !(bounds.Width() + 1 <= kMaxDimension) || !(bounds.Height() + 1 <= kMaxDimension)) {
		fStatus = B_BAD_VALUE;
		return;
	}
	int32 width = int32(std::lround(bounds.Width())) + 1;
	int32 height = int32(std::lround(bounds.Height())) + 1;
	fBytesPerRow = row_bytes(space, width);
	fLength = fBytesPerRow * height;
	fBits = new(std::nothrow) uint8[size_t(fLength)]();
	fStatus = fBits != nullptr ? status_t(B_OK) : status_t(B_NO_MEMORY);
	if (fBits == nullptr) {
		fLength = 0;
		return;
	}
	if (acceptsViews) {
		fLocker = new BLocker("bitmap views");
		fTopView = new BView(BRect(0, 0, float(width - 1), float(height - 1)), "bitmap",
			B_FOLLOW_NONE, 0);
		fTopView->fBitmap = this;
	}
}

BBitmap::~BBitmap()
{
	// The views go while the surface, locker and bits still exist; the bits go last because the
	// surface points into them.
	delete fTopView;
	if (fContext != nullptr)
		cairo_destroy(fContext);
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
	delete fLocker;
	delete[] fBits;
}

status_t
BBitmap::InitCheck() const
{
	return fStatus;
}

bool
BBitmap::IsValid() const
{
	return fStatus == B_OK;
}

BRect
BBitmap::Bounds() const
{
	return fBounds;
}

color_space
BBitmap::ColorSpace() const
{
	return fSpace;
}

void*
BBitmap::Bits() const
{
	_Finish();
	return fBits;
}

int32
BBitmap::BitsLength() const
{
	return fLength;
}

int32
BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

void
BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (fBits == nullptr || data == nullptr || length <= 0 || offset < 0 || offset >= fLength)
		return;
	_Finish();
	const uint8* source = static_cast<const uint8*>(data);

	if (space == fSpace) {
		// A plain byte copy, cut off at the end of the bitmap; the source must already have this
		// bitmap's row padding.
		memcpy(fBits + offset, source, size_t(min_c(length, fLength - offset)));
		return;
	}
	// The one conversion done is B_CMAP8 to 32 bits from offset 0; other combinations leave the
	// pixels unchanged.
	if (space != B_CMAP8 || (fSpace != B_RGB32 && fSpace != B_RGBA32) || offset != 0)
		return;

	const rgb_color* palette = system_palette();
	int32 width = fBytesPerRow / 4;
	int32 height = fLength / fBytesPerRow;
	// Source rows are padded as well: at width 5, row 1 starts at byte 8. A short source ends the
	// loop early and leaves the remaining pixels as they were.
	int32 sourceRow = row_bytes(B_CMAP8, width);
	for (int32 y = 0; y < height; y++) {
		uint8* row = fBits + y * fBytesPerRow;
		for (int32 x = 0; x < width; x++) {
			int32 at = y * sourceRow + x;
			if (at >= length)
				return;
			rgb_color color = palette[source[at]];
			row[x * 4 + 0] = color.blue;
			row[x * 4 + 1] = color.green;
			row[x * 4 + 2] = color.red;
			row[x * 4 + 3] = color.alpha;
		}
	}
}

// #pragma mark - Views

void
BBitmap::AddChild(BView* view)
{
	if (fTopView != nullptr)
		fTopView->AddChild(view);
}

bool
BBitmap::RemoveChild(BView* view)
{
	return fTopView != nullptr && fTopView->RemoveChild(view);
}

int32
BBitmap::CountChildren() const
{
	return fTopView != nullptr ? fTopView->CountChildren() : 0;
}

BView*
BBitmap::ChildAt(int32 index) const
{
	return fTopView != nullptr ? fTopView->ChildAt(index) : nullptr;
}

BView*
BBitmap::FindView(const char* viewName) const
{
	return fTopView != nullptr ? fTopView->FindView(viewName) : nullptr;
}

// Descends to the deepest visible child under the point, trying later children first. The top view
// itself is never returned, so a point outside its children gives null.
BView*
BBitmap::FindView(BPoint point) const
{
	if (fTopView == nullptr)
		return nullptr;
	BView* found = nullptr;
	BView* view = fTopView;
	// point is in the coordinates of view's parent at each step.
	while (view != nullptr) {
		BView* deeper = nullptr;
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			BView* child = view->ChildAt(i);
			if (!child->IsHidden() && child->Frame().Contains(point)) {
				deeper = child;
				break;
			}
		}
		if (deeper == nullptr)
			break;
		point = deeper->ConvertFromParent(point);
		found = deeper;
		view = deeper;
	}
	return found;
}

bool
BBitmap::Lock()
{
	return fLocker != nullptr && fLocker->Lock();
}

void
BBitmap::Unlock()
{
	if (fLocker == nullptr || !fLocker->IsLocked())
		return;
	// Only the outermost unlock converts the pixels back, and it does so while the lock is still
	// held.
	if (fLocker->CountLocks() == 1)
		_Finish();
	fLocker->Unlock();
}

bool
BBitmap::IsLocked() const
{
	return fLocker != nullptr && fLocker->IsLocked();
}

// Null unless the bitmap has views and 32-bit pixels. The surface is made on first use; if that
// fails both pointers are reset, so the next call tries again.
cairo_t*
BBitmap::_Context()
{
	if (fTopView == nullptr || (fSpace != B_RGB32 && fSpace != B_RGBA32))
		return nullptr;
	if (fSurface == nullptr) {
		int32 width = fBytesPerRow / 4;
		int32 height = fLength / fBytesPerRow;
		fSurface = cairo_image_surface_create_for_data(fBits,
			fSpace == B_RGBA32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height,
			fBytesPerRow);
		fContext = cairo_create(fSurface);
		if (cairo_status(fContext) != CAIRO_STATUS_SUCCESS) {
			cairo_destroy(fContext);
			cairo_surface_destroy(fSurface);
			fContext = nullptr;
			fSurface = nullptr;
			return nullptr;
		}
	}
	if (fSpace == B_RGBA32 && !fPremultiplied) {
		// cairo draws on premultiplied pixels: the bits turn so until the
		// drawing is finished.
		for (int32 i = 0; i + 3 < fLength; i += 4) {
			uint8* p = fBits + i;
			uint32 a = p[3];
			if (a == 255)
				continue;
			// With alpha 128, a value of 200 becomes (200 * 128 + 127) / 255 = 100.
			p[0] = uint8((p[0] * a + 127) / 255);
			p[1] = uint8((p[1] * a + 127) / 255);
			p[2] = uint8((p[2] * a + 127) / 255);
		}
		fPremultiplied = true;
		cairo_surface_mark_dirty(fSurface);
	}
	return fContext;
}

// Does nothing before the first drawing. For B_RGB32 the flag is never set, so only the flush
// happens.
void
BBitmap::_Finish() const
{
	if (fSurface == nullptr)
		return;
	cairo_surface_flush(fSurface);
	if (!fPremultiplied)
		return;
	for (int32 i = 0; i + 3 < fLength; i += 4) {
		uint8* p = fBits + i;
		uint32 a = p[3];
		if (a == 255)
			continue;
		if (a == 0) {
			p[0] = p[1] = p[2] = 0;
			continue;
		}
		// Alpha 128 turns 100 into (100 * 255 + 64) / 128 = 199, not the original 200: the round
		// trip can lose a step. The cap keeps a colour larger than its alpha from wrapping in
		// uint8.
		p[0] = uint8(std::min<uint32>(255, (p[0] * 255 + a / 2) / a));
		p[1] = uint8(std::min<uint32>(255, (p[1] * 255 + a / 2) / a));
		p[2] = uint8(std::min<uint32>(255, (p[2] * 255 + a / 2) / a));
	}
	fPremultiplied = false;
	cairo_surface_mark_dirty(fSurface);
}
