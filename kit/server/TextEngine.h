#pragma once

// The kit's text engine: pango on cairo, with rendering options fixed by
// the kit so that a string measures and looks the same on any desktop and
// in the offscreen backend (grey antialiasing, slight hinting, unhinted
// metrics; sizes are absolute pixel sizes).
//
// Pango's objects are not safe to share between threads, and windows draw
// on threads of their own, so one lock guards the engine: every function
// here takes it for its whole duration. Measuring is cached, so layout
// code may ask for the same width again and again. Any thread.

#include <Font.h>
#include <GraphicsDefs.h>

struct _cairo;

namespace server {
namespace text {

// The advance of the UTF-8 text (length bytes) in pixels.
float Width(const BFont& font, const char* text, int32 length);
void Height(const BFont& font, font_height* height);
// Draws the text with its baseline on `baseline` (cairo coordinates) from
// x, in the colour; returns the advance.
float Draw(_cairo* context, const BFont& font, const char* text, int32 length,
	double x, double baseline, rgb_color color);

}
}
