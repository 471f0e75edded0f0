// The robot's pictures: a window's frame as the offscreen screen holds it,
// optionally framed the way BeOS R5 drew its windows (the yellow tab with
// the title, close and zoom boxes, the grey border), so that screenshots
// of the gallery read as the real thing. Decorations come from the
// desktop in the sdl backend; this framing is for pictures only. And the
// comparison of a picture with its reference, for tests that keep what a
// window should look like.

#include <robot/Robot.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include <server/DisplayServer.h>
#include <private/interface/TextEngine.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// These sizes are in points; the picture's device scale turns them into pixels. From the outside
// in, the left side's five points are the dark outline, the light line, two of panel grey and the
// shadow line.
constexpr int kBorder = 5;    // the frame around the content
constexpr int kTabHeight = 19;
constexpr int kFloatingTabHeight = 14;
constexpr int kBoxSize = 11;  // close and zoom boxes

void
SetColor(cairo_t* cr, rgb_color color)
{
	cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// A square with a dark outline and a light line just inside its left and top edges. A stroke is
// centred on its path, so the half-point offsets put a line one wide on whole columns: at x 6 and
// size 11 the outline fills columns 6 to 16.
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

// A PNG file as 32-bit ARGB pixels, whatever the file's own format (cairo
// reads a picture without alpha as RGB24, whose top byte means nothing).
// Null when it cannot be read.
cairo_surface_t*
LoadPicture(const std::string& path)
{
	cairo_surface_t* file = cairo_image_surface_create_from_png(path.c_str());
	// On failure cairo hands back a surface in an error state rather than null, so the status is
	// what tells, and that surface is released too.
	if (cairo_surface_status(file) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(file);
		return nullptr;
	}
	cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		cairo_image_surface_get_width(file), cairo_image_surface_get_height(file));
	cairo_t* cr = cairo_create(picture);
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_set_source_surface(cr, file, 0, 0);
	cairo_paint(cr);
	cairo_destroy(cr);
	cairo_surface_destroy(file);
	// PixelAt reads the memory directly, so cairo must have finished its drawing first.
	cairo_surface_flush(picture);
	return picture;
}

// Does no bounds check: x and y must lie inside the picture. Rows are found by the stride, which
// may exceed width times 4. The pixel is read as one native word, so alpha is the top byte and
// blue the lowest on either byte order.
uint32
PixelAt(cairo_surface_t* picture, int x, int y)
{
	const unsigned char* row = cairo_image_surface_get_data(picture)
		+ size_t(y) * size_t(cairo_image_surface_get_stride(picture));
	uint32 pixel;
	memcpy(&pixel, row + size_t(x) * 4, 4);
	return pixel;
}

// Writes behind cairo's back and, like PixelAt, checks no bounds; the caller marks the surface
// dirty once its writing is done.
void
SetPixel(cairo_surface_t* picture, int x, int y, uint32 pixel)
{
	unsigned char* row = cairo_image_surface_get_data(picture)
		+ size_t(y) * size_t(cairo_image_surface_get_stride(picture));
	memcpy(row + size_t(x) * 4, &pixel, 4);
}

// The largest difference between two pixels in any one channel.
int
ChannelDifference(uint32 a, uint32 b)
{
	int most = 0;
	// Alpha counts as a channel too. The bytes become signed before the subtraction, as an
	// unsigned one would wrap below zero. For 0xff102030 and 0xff122028 the differences are 8, 0,
	// 2 and 0, so the result is 8.
	for (int shift = 0; shift < 32; shift += 8)
		most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
	return most;
}

// The rectangles are in picture pixels, and a BRect includes its right and bottom edges: BRect(0,
// 0, 9, 9) covers 10 x 10 pixels. With no rectangles nothing is left out.
bool
InAny(const std::vector<BRect>& rects, int x, int y)
{
	for (const BRect& rect : rects) {
		if (rect.Contains(BPoint(float(x), float(y))))
			return true;
	}
	return false;
}

// The picture of what differs, as large as the larger of the two: the
// actual picture faded towards white, its differing pixels (and those only
// one picture has) red, what was left out blue.
cairo_surface_t*
DifferencePicture(cairo_surface_t* actual, cairo_surface_t* expected,
	const std::vector<BRect>& ignored, int32 levels)
{
	int aw = cairo_image_surface_get_width(actual), ah = cairo_image_surface_get_height(actual);
	int ew = cairo_image_surface_get_width(expected);
	int eh = cairo_image_surface_get_height(expected);
	// Width and height are chosen separately: 100 x 50 and 80 x 60 give 100 x 60, where a corner
	// may belong to neither picture and comes out red.
	int width = std::max(aw, ew), height = std::max(ah, eh);
	cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_surface_flush(diff);
	constexpr uint32 kRed = 0xffff0000;
	constexpr uint32 kBlue = 0xff8080ff;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			bool inActual = x < aw && y < ah;
			bool inExpected = x < ew && y < eh;
			uint32 out;
			// This test comes first because PixelAt may not be asked for a pixel outside its
			// picture. It also means an ignored rectangle does not hide a difference in size.
			if (!inActual || !inExpected) {
				out = kRed;
			} else if (InAny(ignored, x, y)) {
				out = kBlue;
			} else if (ChannelDifference(PixelAt(actual, x, y), PixelAt(expected, x, y)) > levels) {
				out = kRed;
			} else {
				uint32 pixel = PixelAt(actual, x, y);
				int grey = (int((pixel >> 16) & 0xff) + int((pixel >> 8) & 0xff) + int(pixel & 0xff))
					/ 3;
				// Keeps a quarter of the grey's distance from white: black becomes 192, and white
				// stays 255.
				uint32 faded = uint32(255 - (255 - grey) / 4);
				out = 0xff000000 | faded << 16 | faded << 8 | faded;
			}
			SetPixel(diff, x, y, out);
		}
	}
	cairo_surface_mark_dirty(diff);
	return diff;
}

// Just the exact value "1" turns updating on; "0", "yes" or an unset variable leave the references
// alone.
bool
UpdatingReferences()
{
	const char* update = getenv("PENDREL_UPDATE_REFERENCES");
	return update != nullptr && strcmp(update, "1") == 0;
}

}

// Works from the server's copy of the frame and its window info: it sizes the picture around the
// content, paints the border, then the tab over it, and the content last. False when the path is
// null, the server cannot supply either, or the PNG cannot be written.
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
	// Tab and border are decided apart: a look that is neither listed here nor borderless or
	// thinly bordered gets the full border without a tab.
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
	// The 16 is for the margins around the title, and each box adds its own size plus 8. A title
	// 40 wide with both boxes gives 40 + 16 + 19 + 19 = 94.
	int tabWidth = int(titleWidth) + 16 + (closable ? boxSize + 8 : 0) + (zoomable ? boxSize + 8 : 0);

	// Drawn in points, as the window is, at the screen's scale.
	const int scale = server->Scale();
	// The frame is counted in pixels: 800 x 600 at scale 2 is 400 x 300 points, which with a full
	// border and tab makes a picture of 410 x 329 points.
	const int contentWidth = frame.width / scale;
	const int contentHeight = frame.height / scale;
	int width = contentWidth + 2 * border;
	int height = contentHeight + 2 * border + tabHeight;
	// A long title would otherwise make the tab wider than its window.
	tabWidth = std::min(tabWidth, width);
	cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale,
		height * scale);
	cairo_surface_set_device_scale(picture, scale, scale);
	cairo_t* cr = cairo_create(picture);
	cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
	// Painting a transparent colour with OVER would change nothing, so the clearing uses SOURCE.
	// The strip to the right of the tab stays transparent in the PNG.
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
		// A border one point wide has room for the outline alone.
		if (border > 1) {
			SetColor(cr, light);
			cairo_move_to(cr, 1.5, height - 1.5);
			cairo_line_to(cr, 1.5, top + 1.5);
			cairo_line_to(cr, width - 1.5, top + 1.5);
			cairo_stroke(cr);
			SetColor(cr, shadow);
			// This line runs just outside the content, at 4.5 for a border of 5, so the content
			// painted later does not cover it.
			cairo_rectangle(cr, border - 0.5, top + border - 0.5, contentWidth + 1,
				contentHeight + 1);
			cairo_stroke(cr);
		}
	}

	// The yellow tab with the title in bold, a close box at its left and a
	// zoom box at its right.
	if (hasTab) {
		SetColor(cr, tab);
		// The tab reaches one point into the frame, so its bottom line falls on the row of the
		// frame's own outline. It has to be drawn after the frame for that.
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
		// Whole-number division, which keeps the boxes on whole points: (19 + 1 - 11) / 2 gives 4,
		// and a floating window's (14 + 1 - 8) / 2 gives 3.
		double boxTop = (tabHeight + 1 - boxSize) / 2;
		double x = 6;
		if (closable) {
			Box(cr, x, boxTop, boxSize, light, tint_color(tab, B_DARKEN_3_TINT));
			// The title begins after the close box, at 6 + 11 + 6 = 23, or at 6 when there is
			// none.
			x += boxSize + 6;
		}
		font_height fh;
		titleFont.GetHeight(&fh);
		// Centres the title's ascent and descent in the tab: with a height of 20, ascent 11 and
		// descent 3, the baseline is at 14 and the text spans 3 to 17.
		double baseline = std::round((tabHeight + 1 + fh.ascent - fh.descent) / 2);
		BPrivate::text::Draw(cr, titleFont, title, int32(strlen(title)), x, baseline,
			ui_color(B_WINDOW_TEXT_COLOR));
		if (zoomable) {
			double zx = tabWidth - 6 - boxSize;
			Box(cr, zx, boxTop, boxSize, light, tint_color(tab, B_DARKEN_3_TINT));
			// The smaller square shares the top left corner of the larger and is drawn over it.
			Box(cr, zx, boxTop, boxSize - 4, light, tint_color(tab, B_DARKEN_3_TINT));
		}
	}

	// The surface borrows the frame's pixels without copying them, in rows packed at 4 bytes a
	// pixel, so the frame must outlive both it and the context that paints from it.
	cairo_surface_t* content = cairo_image_surface_create_for_data(
		reinterpret_cast<unsigned char*>(frame.pixels.data()), CAIRO_FORMAT_ARGB32, frame.width,
		frame.height, frame.width * 4);
	// With the same scale on both surfaces, each pixel of the frame lands on one pixel of the
	// picture.
	cairo_surface_set_device_scale(content, scale, scale);
	cairo_set_source_surface(cr, content, border, tabHeight + border);
	cairo_paint(cr);
	cairo_surface_destroy(content);
	cairo_destroy(cr);

	bool ok = cairo_surface_write_to_png(picture, path) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(picture);
	return ok;
}

// Returns an empty string when the pictures agree within the tolerance or the reference has just
// been replaced, and otherwise a message saying what differs. A pixel differs when a channel is
// off by more than tolerance.levels, and up to tolerance.pixels such pixels are accepted. With
// levels 8 and pixels 10, ten pixels off by 200 pass and eleven fail, while any number off by 8
// pass.
std::string
Robot::CompareWithReference(const std::string& actualPath, const std::string& referencePath,
	const std::vector<BRect>& ignored, PictureTolerance tolerance)
{
	namespace fs = std::filesystem;
	const fs::path actualFile(actualPath);
	const fs::path folder = actualFile.parent_path() / "differences";
	const std::string stem = actualFile.stem().string();
	const fs::path actualCopy = folder / (stem + ".actual.png");
	const fs::path expectedCopy = folder / (stem + ".expected.png");
	const fs::path diffFile = folder / (stem + ".diff.png");
	// Passing an error code keeps the filesystem calls from throwing; its value is looked at just
	// once, after a reference is replaced.
	std::error_code ignoredError;
	// What a run before this one left there says nothing about this one.
	for (const fs::path& old : {actualCopy, expectedCopy, diffFile})
		fs::remove(old, ignoredError);

	cairo_surface_t* actual = LoadPicture(actualPath);
	// Returns before the updating step, so an unreadable picture never replaces a reference.
	if (actual == nullptr)
		return "cannot read the picture " + actualPath;
	cairo_surface_t* expected = LoadPicture(referencePath);

	std::string difference;
	cairo_surface_t* diff = nullptr;
	if (expected == nullptr) {
		difference = "no reference picture " + referencePath;
	} else {
		int aw = cairo_image_surface_get_width(actual);
		int ah = cairo_image_surface_get_height(actual);
		int ew = cairo_image_surface_get_width(expected);
		int eh = cairo_image_surface_get_height(expected);
		if (aw != ew || ah != eh) {
			difference = actualPath + " is " + std::to_string(aw) + " x " + std::to_string(ah)
				+ ", its reference " + std::to_string(ew) + " x " + std::to_string(eh);
		} else {
			int32 differing = 0;
			int most = 0;
			for (int y = 0; y < ah; y++) {
				for (int x = 0; x < aw; x++) {
					if (InAny(ignored, x, y))
						continue;
					int channel = ChannelDifference(PixelAt(actual, x, y), PixelAt(expected, x, y));
					most = std::max(most, channel);
					differing += channel > tolerance.levels ? 1 : 0;
				}
			}
			if (differing > tolerance.pixels) {
				difference = actualPath + ": " + std::to_string(differing)
					+ " pixels differ from the reference (by up to " + std::to_string(most)
					+ " levels)";
			}
		}
		if (!difference.empty())
			diff = DifferencePicture(actual, expected, ignored, tolerance.levels);
	}

	// A missing reference counts as a difference, so updating creates it as well. A picture within
	// the tolerance leaves its reference untouched.
	if (!difference.empty() && UpdatingReferences()) {
		fs::create_directories(fs::path(referencePath).parent_path(), ignoredError);
		fs::copy_file(actualPath, referencePath, fs::copy_options::overwrite_existing,
			ignoredError);
		// The copy resets the error code when it succeeds, so this reports the copy's outcome and
		// not that of creating the folder, without which the copy fails anyway.
		if (ignoredError)
			difference += "; the reference could not be replaced: " + ignoredError.message();
		else
			difference.clear();
	} else if (!difference.empty()) {
		fs::create_directories(folder, ignoredError);
		fs::copy_file(actualPath, actualCopy, fs::copy_options::overwrite_existing, ignoredError);
		// Without a reference there is neither an expected picture nor a difference picture, and
		// the folder gets just the actual one.
		if (expected != nullptr)
			cairo_surface_write_to_png(expected, expectedCopy.c_str());
		if (diff != nullptr)
			cairo_surface_write_to_png(diff, diffFile.c_str());
		difference += "; see " + folder.string() + "/" + stem + ".*.png, or run with "
			"PENDREL_UPDATE_REFERENCES=1 when the change is meant";
	}
	if (diff != nullptr)
		cairo_surface_destroy(diff);
	if (expected != nullptr)
		cairo_surface_destroy(expected);
	cairo_surface_destroy(actual);
	return difference;
}
