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

}	// namespace whole_image
