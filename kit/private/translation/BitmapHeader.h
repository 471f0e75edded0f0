#pragma once

// The header of a B_TRANSLATOR_BITMAP stream in its stored form: 32 bytes,
// every field big-endian. Shared by BBitmapStream and the translators.

#include <TranslatorFormats.h>

#include <cstddef>

namespace bitmap_header {

constexpr size_t kSize = 32;

void store(const TranslatorBitmap& header, uint8* out);
// A space other than those BBitmap holds loads as B_NO_COLOR_SPACE.
TranslatorBitmap load(const uint8* in);

// Bytes one pixel takes in the spaces a stream may hold (those BBitmap
// holds), 0 for any other.
int32 bytes_per_pixel(color_space space);

// Whether the header describes pixels that can be read: the right magic,
// bounds BBitmap accepts, a space it holds, rows wide enough for a row's
// pixels and dataSize exactly the rows. Gives the size in pixels.
bool valid(const TranslatorBitmap& header, int32* width = nullptr, int32* height = nullptr);

}	// namespace bitmap_header
