// The floor of the program's start: a bare program that opens one SDL
// window, draws a line of text in it with pango through its window
// surface, as the kit's sdl backend does, and then waits to be closed.
// It takes the scale the kit takes from PENDREL_SCALE (a whole number from
// 1 to 3, else 1): a window of as many more pixels, its image given that
// device scale, so that the same drawing is rendered at the scaled size.
// It ends on SIGTERM and SIGINT, and when its display goes away: a floor
// left behind by a benchmark must never linger (SDL's wait, once the X
// connection broke, turned into a loop that woke a thousand times a second
// and took no signal).

#include <SDL.h>
#include <X11/Xlib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

int
Scale()
{
	const char* text = getenv("PENDREL_SCALE");
	if (text == nullptr)
		return 1;
	char* end = nullptr;
	long value = strtol(text, &end, 10);
	if (end == text || *end != 0 || value < 1)
		return 1;
	return int(std::min(value, 3L));
}

void
End(int)
{
	_exit(0);
}

int
DisplayGone(Display*)
{
	_exit(0);
}

}	// namespace

int
main()
{
	// A window surface in shared memory, without the GL stack. The
	// signals are the program's own, not SDL's.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	signal(SIGTERM, End);
	signal(SIGINT, End);
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		return 1;
	XSetIOErrorHandler(DisplayGone);
	const int scale = Scale();
	SDL_Window* window = SDL_CreateWindow("Bare window", 100 * scale, 100 * scale, 440 * scale,
		280 * scale, 0);
	if (window == nullptr)
		return 1;
	SDL_Surface* surface = SDL_GetWindowSurface(window);
	cairo_surface_t* target = cairo_image_surface_create_for_data(
		static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h,
		surface->pitch);
	cairo_surface_set_device_scale(target, scale, scale);
	cairo_t* cr = cairo_create(target);
	cairo_set_source_rgb(cr, 216 / 255.0, 216 / 255.0, 216 / 255.0);
	cairo_paint(cr);
	cairo_set_source_rgb(cr, 0, 0, 0);
	PangoLayout* layout = pango_cairo_create_layout(cr);
	PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 10px");
	pango_layout_set_font_description(layout, font);
	pango_layout_set_text(layout, "Cartella di destinazione:", -1);
	cairo_move_to(cr, 10, 10);
	pango_cairo_show_layout(cr, layout);
	cairo_surface_flush(target);
	SDL_UpdateWindowSurface(window);

	SDL_Event event;
	while (SDL_WaitEvent(&event)) {
		if (event.type == SDL_QUIT)
			break;
	}
	pango_font_description_free(font);
	g_object_unref(layout);
	cairo_destroy(cr);
	cairo_surface_destroy(target);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
