#pragma once

// Icons as the storage kit keeps them: B_CMAP8 pixels, size by size bytes
// (32 by 32 or 16 by 16, rows unpadded since both widths are multiples of
// four), moved in and out of bitmaps and PNG files. Private to the kit.

#include <Mime.h>

#include <string>
#include <vector>

class BBitmap;
typedef struct _cairo_surface cairo_surface_t;

bool is_icon_size(int32 size);

// Fills bitmap, which must be size by size pixels in B_CMAP8, B_RGB32 or
// B_RGBA32, from the icon's pixels (exactly size * size bytes).
status_t icon_to_bitmap(const uint8* pixels, size_t length, icon_size size, BBitmap* bitmap);

// The icon's pixels from a size by size bitmap; a B_RGB32 or B_RGBA32 one
// is mapped to the nearest colours of the system colour map.
status_t icon_from_bitmap(const BBitmap* bitmap, icon_size size, std::vector<uint8>& pixels);

// Reads the PNG at path as a cairo image surface, which the caller
// destroys; B_BAD_DATA for a file that is no PNG. A FIFO or a device in the
// file's place is neither waited on nor read.
status_t read_png_surface(const std::string& path, cairo_surface_t** surface);

// Maps a picture of any ARGB (not premultiplied) pixels to the colour map:
// alpha below 128 becomes the transparent index.
status_t icon_from_png(const std::string& path, int32 size, std::vector<uint8>& pixels);
// Writes the icon as an RGBA PNG, the transparent index with alpha 0.
status_t icon_to_png(const uint8* pixels, int32 size, const std::string& path);
