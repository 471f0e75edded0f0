#pragma once

// The kit's text engine: pango on cairo, with its fonts and rendering
// options fixed by the kit so that a string measures and looks the same on
// any desktop and in the offscreen backend. Pango sees only the kit's
// families (Liberation Sans, DejaVu Sans, DejaVu Sans Mono, in a
// fontconfig configuration of the engine's own without the desktop's
// rules); grey antialiasing, slight hinting, unhinted metrics; sizes are
// absolute pixel sizes. Characters a family lacks are drawn with
// Liberation Sans and then DejaVu Sans.
//
// Pango's objects are not safe to share between threads, and windows draw
// on threads of their own, so one lock guards the engine: every function
// here takes it for its whole duration. Measuring is cached, so layout
// code may ask for the same width again and again. Any thread.
//
// A string of any length costs a bounded time and memory: only its first
// kShownLimit characters are measured and drawn. A window is at most some
// thousands of pixels wide (16384 in the sdl backend), and every character
// that shows at all advances the pen by more than a pixel at the sizes
// that can be read, so no more than that many can show from where a string
// starts; shaping the rest cost time and memory in proportion to it (a
// line of 100 MB held the window's thread for minutes and took gigabytes).
// So the width of a longer string is the width of what can show of it,
// and never less than that of any part of it that shows.

#include <Font.h>
#include <GraphicsDefs.h>

#include <string>

struct _cairo;

namespace BPrivate {
namespace text {

// The families of the system fonts (Font.cpp), and the one that stands in
// for every character the others lack.
extern const char* const kSansFamily;
extern const char* const kFallbackFamily;
extern const char* const kMonoFamily;

// The most characters of one string measured or drawn (see above).
constexpr int32 kShownLimit = 16384;

// Loads the engine (the fonts, their configuration, the plain font's
// face) if it is not loaded yet. The engine loads itself on first use;
// a program calls this on a thread of its own at its start, so that the
// fonts load while the display opens rather than after it.
void Prepare();

// The advance of the UTF-8 text (length bytes) in pixels.
float Width(const BFont& font, const char* text, int32 length);
void Height(const BFont& font, font_height* height);
// The family of the face that draws the first character of the text: the
// font's own family, or the one standing in for a character it lacks.
std::string FamilyDrawing(const BFont& font, const char* text, int32 length);
// Draws the text with its baseline on `baseline` (cairo coordinates) from
// x, in the colour; returns the advance.
float Draw(_cairo* context, const BFont& font, const char* text, int32 length,
	double x, double baseline, rgb_color color);

// A stretch of styled text: bytes [start, end) of it in a font and colour.
struct StyledRun {
	int32 start;
	int32 end;
	BFont font;
	rgb_color color;
};

// Styled text is one pango layout whose attributes give each stretch its
// font and colour, so that a change of colour inside a word keeps the
// word shaped whole. The text must be UTF-8 (a view shows what is not as
// U+FFFD first); the runs cover it in order, and bytes outside every run
// take the first run's style. Measuring is cached as Width() is.
float StyledWidth(const char* text, int32 length, const StyledRun* runs, int32 count);
// Draws as Draw() does, each stretch in its colour (alpha as given).
float DrawStyled(_cairo* context, const char* text, int32 length, const StyledRun* runs,
	int32 count, double x, double baseline, uint8 alpha);

}
}
