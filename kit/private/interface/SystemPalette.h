#pragma once

// The BeOS system colour map: the 256 colours that a B_CMAP8 pixel indexes.
// Index 255 (B_TRANSPARENT_MAGIC_CMAP8) stands for a transparent pixel.

#include <GraphicsDefs.h>

// The 256 entries; the pointer stays valid for the life of the process.
// Any thread may call it.
const rgb_color* system_palette();

// The index of the opaque palette colour nearest to the given one (never
// 255); a colour whose alpha is below 128 gives B_TRANSPARENT_MAGIC_CMAP8.
uint8 index_for_color(rgb_color color);
