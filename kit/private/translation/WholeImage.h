#pragma once

// Whether a file's bytes hold the whole of their image, for the formats
// whose gdk-pixbuf loader gives a picture from a truncated file without a
// word: a PNG cut anywhere after its first rows, a JPEG cut before its
// end marker, a BMP cut short of its pixels. Each check walks the
// format's outer structure only (chunks, markers, the sizes in a header);
// the decoding is gdk-pixbuf's. Formats not named here are trusted to
// gdk-pixbuf, which reports their truncation itself.

#include <SupportDefs.h>

#include <cstddef>

namespace whole_image {

bool complete(const char* format, const uint8* data, size_t size);

// Whether every picture size that the file's headers declare (a GIF's
// screen and each of its frames, a PNG's, JPEG's, BMP's or the first TIFF
// page's size) is within maxSide each way and maxPixels in all. gdk-pixbuf
// makes room for a declared size before it reads a pixel, and for some
// formats (GIF) whatever it is told to scale to, so a file of a few bytes
// could have it ask for gigabytes. A size that cannot be found counts as
// too large.
bool size_within(const char* format, const uint8* data, size_t size, int64 maxSide,
	int64 maxPixels);

}	// namespace whole_image
