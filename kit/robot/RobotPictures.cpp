// The robot's pictures: a window's frame as the offscreen screen holds it,
// optionally framed the way BeOS R5 drew its windows (the yellow tab with
// the title, close and zoom boxes, the grey border), so that screenshots
// of the gallery read as the real thing. Decorations come from the
// desktop in the sdl backend; this framing is for pictures only.

#include <robot/Robot.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include <server/DisplayServer.h>
#include <server/TextEngine.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kBorder = 5;    // the frame around the content
constexpr int kTabHeight = 19;
constexpr int kFloatingTabHeight = 14;
constexpr int kBoxSize = 11;  // close and zoom boxes

void
SetColor(cairo_t* cr, rgb_color color)
{
	cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

void
Box(cairo_t* cr, double x, double y, double size, rgb_color light, rgb_color dark)
{
	cairo_set_line_width(cr, 1);
	SetColor(cr, dark);
	cairo_rectangle(cr, x + 0.5, y + 0.5, size - 1, size - 1);
	cairo_stroke(cr);
	SetColor(cr, light);
	cairo_move_to(cr, x + 1.5, y + size - 1.5);
	cairo_line_to(cr, x + 1.5, y + 1.5);
	cairo_line_to(cr, x + size - 1.5, y + 1.5);
	cairo_stroke(cr);
}

}

bool
Robot::SaveDecoratedWindowPNG(BWindow* window, const char* path)
{
	server::Frame frame;
	server::WindowInfo info;
	server::DisplayServer* server = server::DisplayServer::Get();
	if (path == nullptr || !server->CopyFrame(ServerId(window), &frame)
		|| !server->GetWindowInfo(ServerId(window), &info))
		return false;

	const int32 look = info.spec.look;
	const uint32 flags = info.spec.flags;
	bool hasTab = look == B_TITLED_WINDOW_LOOK || look == B_DOCUMENT_WINDOW_LOOK
		|| look == B_FLOATING_WINDOW_LOOK;
	bool hasBorder = look != B_NO_BORDER_WINDOW_LOOK;
	int border = !hasBorder ? 0 : look == B_BORDERED_WINDOW_LOOK ? 1 : kBorder;
	int tabHeight = !hasTab ? 0 : look == B_FLOATING_WINDOW_LOOK ? kFloatingTabHeight : kTabHeight;

	BFont titleFont(be_bold_font);
	if (look == B_FLOATING_WINDOW_LOOK)
		titleFont.SetSize(10);
	const char* title = info.spec.title.c_str();
	bool closable = (flags & B_NOT_CLOSABLE) == 0;
	bool zoomable = (flags & B_NOT_ZOOMABLE) == 0 && look != B_FLOATING_WINDOW_LOOK;
	int boxSize = look == B_FLOATING_WINDOW_LOOK ? kBoxSize - 3 : kBoxSize;
	double titleWidth = std::ceil(titleFont.StringWidth(title));
	int tabWidth = int(titleWidth) + 16 + (closable ? boxSize + 8 : 0) + (zoomable ? boxSize + 8 : 0);

	int width = frame.width + 2 * border;
	int height = frame.height + 2 * border + tabHeight;
	tabWidth = std::min(tabWidth, width);
	cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_t* cr = cairo_create(picture);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_rgba(cr, 0, 0, 0, 0);
	cairo_paint(cr);
	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const rgb_color light = make_color(255, 255, 255);
	const rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
	const rgb_color dark = tint_color(panel, B_DARKEN_4_TINT);
	const rgb_color tab = ui_color(B_WINDOW_TAB_COLOR);

	// The frame: grey, lit from the top left, a dark outline.
	if (border > 0) {
		double top = tabHeight;
		SetColor(cr, panel);
		cairo_rectangle(cr, 0, top, width, height - top);
		cairo_fill(cr);
		SetColor(cr, dark);
		cairo_set_line_width(cr, 1);
		cairo_rectangle(cr, 0.5, top + 0.5, width - 1, height - top - 1);
		cairo_stroke(cr);
		if (border > 1) {
			SetColor(cr, light);
			cairo_move_to(cr, 1.5, height - 1.5);
			cairo_line_to(cr, 1.5, top + 1.5);
			cairo_line_to(cr, width - 1.5, top + 1.5);
			cairo_stroke(cr);
			SetColor(cr, shadow);
			cairo_rectangle(cr, border - 0.5, top + border - 0.5, frame.width + 1, frame.height + 1);
			cairo_stroke(cr);
		}
	}

	// The yellow tab with the title in bold, a close box at its left and a
	// zoom box at its right.
	if (hasTab) {
		SetColor(cr, tab);
		cairo_rectangle(cr, 0, 0, tabWidth, tabHeight + 1);
		cairo_fill(cr);
		SetColor(cr, dark);
		cairo_rectangle(cr, 0.5, 0.5, tabWidth - 1, tabHeight);
		cairo_stroke(cr);
		SetColor(cr, tint_color(tab, B_LIGHTEN_2_TINT));
		cairo_move_to(cr, 1.5, tabHeight - 0.5);
		cairo_line_to(cr, 1.5, 1.5);
		cairo_line_to(cr, tabWidth - 1.5, 1.5);
		cairo_stroke(cr);
		double boxTop = (tabHeight + 1 - boxSize) / 2;
		double x = 6;
		if (closable) {
			Box(cr, x, boxTop, boxSize, light, tint_color(tab, B_DARKEN_3_TINT));
			x += boxSize + 6;
		}
		font_height fh;
		titleFont.GetHeight(&fh);
		double baseline = std::round((tabHeight + 1 + fh.ascent - fh.descent) / 2);
		server::text::Draw(cr, titleFont, title, int32(strlen(title)), x, baseline,
			ui_color(B_WINDOW_TEXT_COLOR));
		if (zoomable) {
			double zx = tabWidth - 6 - boxSize;
			Box(cr, zx, boxTop, boxSize, light, tint_color(tab, B_DARKEN_3_TINT));
			Box(cr, zx, boxTop, boxSize - 4, light, tint_color(tab, B_DARKEN_3_TINT));
		}
	}

	cairo_surface_t* content = cairo_image_surface_create_for_data(
		reinterpret_cast<unsigned char*>(frame.pixels.data()), CAIRO_FORMAT_ARGB32, frame.width,
		frame.height, frame.width * 4);
	cairo_set_source_surface(cr, content, border, tabHeight + border);
	cairo_paint(cr);
	cairo_surface_destroy(content);
	cairo_destroy(cr);

	bool ok = cairo_surface_write_to_png(picture, path) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(picture);
	return ok;
}
