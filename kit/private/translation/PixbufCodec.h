#pragma once

// The image translators' work, done by gdk-pixbuf: decoding a file's
// bytes into a B_TRANSLATOR_BITMAP stream, and encoding such a stream
// into a file format. Both work on whole buffers in memory, so that a
// broken or truncated image fails before anything is written anywhere.
//
// Formats are named as gdk-pixbuf names them ("png", "jpeg", "gif",
// "bmp", "tiff"). Safe to call from several threads at once.

#include <SupportDefs.h>

#include <vector>

namespace pixbuf_codec {

// Whether gdk-pixbuf on this machine reads the format, and saves it.
bool readable(const char* format);
bool writable(const char* format);

// The image's first frame as a B_TRANSLATOR_BITMAP stream: B_RGBA32 when
// any pixel is less than opaque, B_RGB32 (alpha 255) when none is.
// B_ILLEGAL_DATA for data that is not a whole image of the format,
// B_NO_MEMORY for one too large for a BBitmap.
status_t decode(const char* format, const uint8* data, size_t size, std::vector<uint8>& bits);

// A B_TRANSLATOR_BITMAP stream saved in the format. Alpha is kept where
// the format holds it (PNG, TIFF) and dropped elsewhere. B_ILLEGAL_DATA
// for a stream whose header or length is wrong, B_NO_TRANSLATOR for
// pixels in a space the translators do not read.
status_t encode(const char* format, const uint8* bits, size_t size, std::vector<uint8>& out);

}	// namespace pixbuf_codec
