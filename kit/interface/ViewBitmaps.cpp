/*
 * Draws a bitmap by converting all its pixels to a temporary cairo image, then painting that image
 * through the view's context. The public overloads only choose source and destination rectangles;
 * _DrawBitmap() does the work for each of them. The drawing mode and low colour are read during
 * conversion, so transparency is settled pixel by pixel before cairo composes anything.
 */
#include <View.h>

#include <Window.h>

#include <Bitmap.h>
#include <private/interface/SystemPalette.h>

#include <cairo.h>

// Bitmaps: drawing a BBitmap, whole or in part and scaled to a
// rectangle, in any of the colour spaces the kit's bitmaps hold.

void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState.penLocation);
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destRect)
{
	DrawBitmap(bitmap, destRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	// Source and destination have the same size here, so the scale is 1.
	_DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect destRect)
{
	if (bitmap == nullptr)
		return;
	_DrawBitmap(bitmap, bitmap->Bounds(), destRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
	if (bitmap == nullptr)
		return;
	_DrawBitmap(bitmap, srcRect, destRect);
}

void
BView::_DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst)
{
	if (!src.IsValid() || !dst.IsValid() || bitmap->Bits() == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	if (width <= 0 || height <= 0)
		return;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 bytesPerRow = bitmap->BytesPerRow();
	color_space space = bitmap->ColorSpace();
	bool over = fState.drawingMode == B_OP_OVER || fState.drawingMode == B_OP_ALPHA;
	bool blend = fState.drawingMode == B_OP_ALPHA;

	// Converted to cairo's premultiplied ARGB; transparent pixels drawn in
	// B_OP_COPY show the view's low colour, as BeOS drew them.
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_surface_flush(image);
	uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	rgb_color low = fState.lowColor;
	uint32 lowPixel = 0xff000000u | (uint32(low.red) << 16) | (uint32(low.green) << 8) | low.blue;
	// What a transparent pixel, or one in a colour space not handled below, becomes: nothing in
	// the two modes that skip, else the opaque low colour.
	uint32 clear = over ? 0 : lowPixel;
	// Cairo wants colours already multiplied by alpha: red 200 at alpha 128 is stored as 200 * 128
	// / 255 = 100.
	auto pixel = [](uint32 r, uint32 g, uint32 b, uint32 a) {
		return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
	};
	const rgb_color* palette = system_palette();
	for (int32 y = 0; y < height; y++) {
		const uint8* in = bits + size_t(y) * bytesPerRow;
		uint32* out = reinterpret_cast<uint32*>(data + y * stride);
		for (int32 x = 0; x < width; x++) {
			uint32 value = clear;
			switch (space) {
				case B_RGB32: {
					const uint8* p = in + x * 4;
					bool transparent = p[2] == B_TRANSPARENT_COLOR.red
						&& p[1] == B_TRANSPARENT_COLOR.green && p[0] == B_TRANSPARENT_COLOR.blue;
					if (!transparent)
						value = pixel(p[2], p[1], p[0], 255);
					break;
				}
				case B_RGBA32: {
					const uint8* p = in + x * 4;
					// Only B_OP_ALPHA keeps partial alpha; in other modes any nonzero alpha counts
					// as opaque.
					uint32 a = blend ? p[3] : (p[3] == 0 ? 0 : 255);
					if (a != 0)
						value = pixel(p[2], p[1], p[0], a);
					break;
				}
				case B_RGB24: {
					const uint8* p = in + x * 3;
					value = pixel(p[2], p[1], p[0], 255);
					break;
				}
				case B_GRAY8:
					value = pixel(in[x], in[x], in[x], 255);
					break;
				case B_CMAP8: {
					uint8 index = in[x];
					if (index != B_TRANSPARENT_MAGIC_CMAP8) {
						rgb_color c = palette[index];
						value = pixel(c.red, c.green, c.blue, 255);
					}
					break;
				}
				default:
					break;
			}
			out[x] = value;
		}
	}
	cairo_surface_mark_dirty(image);

	// On failure no context state was saved, so only the image is released.
	if (!_BeginDrawing()) {
		cairo_surface_destroy(image);
		return;
	}
	cairo_t* cr = _DrawContext();
	// The paint below has no bounds of its own; this clip keeps bitmap pixels outside src from
	// showing around dst.
	cairo_rectangle(cr, dst.left, dst.top, dst.Width() + 1, dst.Height() + 1);
	cairo_clip(cr);
	// Rectangles include both edges, hence the + 1: a source 0 to 15 wide drawn into 0 to 31 gives
	// 32 / 16 = 2.
	double scaleX = (dst.Width() + 1) / (src.Width() + 1);
	double scaleY = (dst.Height() + 1) / (src.Height() + 1);
	cairo_translate(cr, dst.left, dst.top);
	cairo_scale(cr, scaleX, scaleY);
	// Shifts the image so that src's left-top lands on dst's; the image's own origin stands for
	// bounds' left-top.
	cairo_set_source_surface(cr, image, -(src.left - bounds.left), -(src.top - bounds.top));
	cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
	// Zero pixels leave the background alone, while opaque ones replace it, so one operator serves
	// every mode.
	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	cairo_paint(cr);
	cairo_restore(cr);
	cairo_surface_destroy(image);
}
