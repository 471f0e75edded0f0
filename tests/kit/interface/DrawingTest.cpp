// What views draw, read back pixel by pixel from the window's frame as the
// offscreen display server holds it.

#include "PaintFixture.h"

#include <Bitmap.h>
#include <Font.h>
#include <private/interface/SystemPalette.h>
#include <private/interface/TextEngine.h>

#include <cairo.h>

#include <cstring>
#include <functional>

namespace {

const rgb_color kPanel = {216, 216, 216, 255};

using DrawingTest = PaintTest;

}

TEST_F(DrawingTest, RectanglesCoverBothOfTheirEdges)
{
	Paint([](BView* view) {
		view->SetHighColor(kPaintRed);
		view->FillRect(BRect(5, 5, 9, 7));
		view->SetHighColor(kPaintBlack);
		view->StrokeRect(BRect(20, 5, 29, 14));
		view->StrokeLine(BPoint(40, 5), BPoint(49, 5));
		view->StrokeLine(BPoint(40, 10), BPoint(40, 19));
	});
	struct Case {
		float x, y;
		rgb_color expected;
	};
	const Case cases[] = {
		{5, 5, kPaintRed}, {9, 7, kPaintRed}, {10, 7, kPaintWhite}, {9, 8, kPaintWhite}, {4, 5, kPaintWhite},
		{20, 5, kPaintBlack}, {29, 14, kPaintBlack}, {29, 5, kPaintBlack}, {20, 14, kPaintBlack},
		{21, 6, kPaintWhite}, {28, 13, kPaintWhite}, {30, 5, kPaintWhite},
		{40, 5, kPaintBlack}, {49, 5, kPaintBlack}, {50, 5, kPaintWhite}, {45, 6, kPaintWhite},
		{40, 19, kPaintBlack}, {40, 20, kPaintWhite}, {41, 15, kPaintWhite},
		// Outside the painter the back view's colour shows.
		{-1, -1, kPanel}, {100, 0, kPanel},
	};
	for (const Case& c : cases)
		EXPECT_EQ(At(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(DrawingTest, ChildrenAreClippedToTheirParentAndHiddenViewsDrawNothing)
{
	Paint([](BView*) {});
	fWindow->Lock();
	BView* inside = new BView(BRect(90, 50, 140, 90), "Overhang", B_FOLLOW_NONE, 0);
	inside->SetViewColor(kPaintRed);
	fPainter->AddChild(inside);
	BView* hidden = new BView(BRect(0, 0, 20, 20), "Hidden", B_FOLLOW_NONE, 0);
	hidden->SetViewColor(kPaintBlack);
	fPainter->AddChild(hidden);
	hidden->Hide();
	fWindow->Unlock();
	ASSERT_TRUE(fRobot.WaitDrawn(fWindow));

	EXPECT_EQ(At(95, 55), kPaintRed);
	EXPECT_EQ(At(99, 59), kPaintRed);
	EXPECT_EQ(At(100, 55), kPanel); // past the painter's right edge
	EXPECT_EQ(At(95, 60), kPanel);  // past its bottom edge
	EXPECT_EQ(At(5, 5), kPaintWhite);
}

TEST_F(DrawingTest, InvalidateFromAnotherThreadRedrawsWithTheNewState)
{
	std::atomic<int> colour{0};
	Paint([&colour](BView* view) {
		view->SetHighColor(colour == 0 ? kPaintRed : kPaintBlack);
		view->FillRect(view->Bounds());
	});
	EXPECT_EQ(At(50, 30), kPaintRed);
	colour = 1;
	fWindow->Lock();
	fPainter->Invalidate(BRect(0, 0, 9, 9));
	fWindow->Unlock();
	ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
	EXPECT_EQ(At(5, 5), kPaintBlack);
	EXPECT_EQ(At(50, 30), kPaintRed); // outside the invalid rectangle nothing was drawn again
}

TEST_F(DrawingTest, StringsDrawDarkPixelsWithinTheirMeasuredWidthOnTheBaseline)
{
	const char* text = "Codifica!";
	float width = be_plain_font->StringWidth(text);
	font_height height;
	be_plain_font->GetHeight(&height);
	BPoint pen;
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->SetLowColor(kPaintWhite);
		view->DrawString(text, BPoint(10, 30));
		pen = view->PenLocation();
	});
	EXPECT_FLOAT_EQ(pen.x, 10 + width);
	EXPECT_EQ(pen.y, 30);

	int dark = 0;
	float left = 1000, right = -1, top = 1000, bottom = -1;
	for (int y = 0; y < 60; y++) {
		for (int x = 0; x < 100; x++) {
			rgb_color c = At(float(x), float(y));
			if (c.red < 128) {
				dark++;
				left = std::min(left, float(x));
				right = std::max(right, float(x));
				top = std::min(top, float(y));
				bottom = std::max(bottom, float(y));
			}
		}
	}
	EXPECT_GT(dark, 40);
	EXPECT_GE(left, 10);
	EXPECT_LE(right, 10 + width + 1);
	EXPECT_GE(top, 30 - height.ascent - 1);
	// "Codifica!" has no descenders: the glyphs rest on the baseline's row.
	EXPECT_EQ(bottom, 30);
}

TEST_F(DrawingTest, ColourMappedBitmapsUseThePaletteAndSkipTransparentPixelsOver)
{
	BBitmap bitmap(BRect(0, 0, 3, 1), B_CMAP8);
	const rgb_color* palette = system_palette();
	uint8 red = 0;
	for (int i = 0; i < 255; i++) {
		if (palette[i].red > 200 && palette[i].green < 40 && palette[i].blue < 40) {
			red = uint8(i);
			break;
		}
	}
	ASSERT_NE(red, 0);
	uint8* bits = static_cast<uint8*>(bitmap.Bits());
	for (int y = 0; y < 2; y++) {
		uint8* row = bits + y * bitmap.BytesPerRow();
		row[0] = red;
		row[1] = B_TRANSPARENT_MAGIC_CMAP8;
		row[2] = red;
		row[3] = B_TRANSPARENT_MAGIC_CMAP8;
	}
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->FillRect(BRect(0, 0, 30, 10));
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(&bitmap, BPoint(2, 2));
		view->SetDrawingMode(B_OP_COPY);
		view->SetLowColor(kPaintWhite);
		view->DrawBitmap(&bitmap, BPoint(12, 2));
	});
	rgb_color mapped = palette[red];
	EXPECT_EQ(At(2, 2), mapped);
	EXPECT_EQ(At(3, 3), kPaintBlack); // transparent over: the background stays
	EXPECT_EQ(At(4, 3), mapped);
	EXPECT_EQ(At(6, 2), kPaintBlack); // past the bitmap
	EXPECT_EQ(At(13, 2), kPaintWhite); // transparent in copy mode: the low colour
	EXPECT_EQ(At(14, 3), mapped);
}

TEST(Font, SystemFontsHaveTheirSizesAndMeasureWholeCharacters)
{
	EXPECT_EQ(be_plain_font->Size(), 10);
	EXPECT_EQ(be_bold_font->Size(), 12);
	EXPECT_NE(be_bold_font->Face() & B_BOLD_FACE, 0);
	font_family family;
	be_plain_font->GetFamilyAndStyle(&family, nullptr);
	EXPECT_STREQ(family, "Liberation Sans");

	// Wider text is wider, bold is wider than plain, and a length that
	// cuts a character in half measures only the whole ones.
	EXPECT_GT(be_plain_font->StringWidth("Codifica!"), be_plain_font->StringWidth("Esci"));
	EXPECT_GT(be_bold_font->StringWidth("Esci"), be_plain_font->StringWidth("Esci"));
	const char* accented = "giù"; // "ù" is two bytes
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth(accented, 3), be_plain_font->StringWidth("gi"));
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth(accented, 4), be_plain_font->StringWidth(accented));
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_EQ(be_plain_font->StringWidth(nullptr), 0);

	// A byte that is not UTF-8 (a Latin-1 file name) measures as U+FFFD,
	// quietly.
	testing::internal::CaptureStderr();
	float latin1 = be_plain_font->StringWidth("citt\xe0.wav");
	std::string complaints = testing::internal::GetCapturedStderr();
	EXPECT_FLOAT_EQ(latin1, be_plain_font->StringWidth("citt\xef\xbf\xbd.wav"));
	EXPECT_EQ(complaints, "");

	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 8);
	EXPECT_LT(height.ascent, 13);
	EXPECT_GT(height.descent, 1);
	EXPECT_LT(height.descent, 5);
}

// The faces pango really draws with, not only the names asked for: a
// stand-in with other widths (DejaVu Sans, or Arimo through fontconfig's
// aliases) would cut the labels laid out for BeOS's Swiss 721.
TEST(Font, SystemFontsResolveToLiberationSansWithItsWidths)
{
	for (const BFont* font : {be_plain_font, be_bold_font}) {
		EXPECT_EQ(BPrivate::text::FamilyDrawing(*font, "Cartella", 8), "Liberation Sans");
		EXPECT_EQ(BPrivate::text::FamilyDrawing(*font, "\xc3\xa8", 2), "Liberation Sans"); // "è"
	}
	struct Case {
		const BFont* font;
		const char* text;
		float width;
	};
	const Case cases[] = {
		// Against its divider of 115.
		{be_plain_font, "Cartella di destinazione:", 111},
		// The longest check box label of the program's options.
		{be_plain_font, "Non chiudere la finestra \"Aggiungi file\" quando si aggiunge un file", 305},
		{be_plain_font, "Codifica!", 40},
		{be_bold_font, "Codifica!", 51},
	};
	for (const Case& c : cases)
		EXPECT_FLOAT_EQ(c.font->StringWidth(c.text), c.width) << c.text;
}

// "✓" is one of the characters Liberation Sans lacks.
TEST(Font, DejaVuSansDrawsWhatLiberationSansLacks)
{
	const char* check = "\xe2\x9c\x93";
	BFont dejaVu;
	dejaVu.SetFamilyAndFace("DejaVu Sans", B_REGULAR_FACE);
	dejaVu.SetSize(be_plain_font->Size());
	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_plain_font, check, 3), "DejaVu Sans");
	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_bold_font, check, 3), "DejaVu Sans");
	EXPECT_GT(be_plain_font->StringWidth(check), 0);
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth(check), dejaVu.StringWidth(check));
	// In a string of both, each character keeps its own face.
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("A\xe2\x9c\x93"),
		be_plain_font->StringWidth("A") + dejaVu.StringWidth(check));
}

// Characters that neither family has, as in a Japanese file name or one
// with an emoji, draw with the system's font for them rather than as
// boxes, at the size of the text (a colour emoji font holds bitmaps many
// lines high), and the rest of the text keeps the kit's faces.
TEST(Font, TheSystemsFontsDrawWhatTheKitsFamiliesLack)
{
	const float size = be_plain_font->Size();
	for (const char* character : {"\xe6\x9d\xb1" /* 東 */, "\xf0\x9f\x8e\xb5" /* 🎵 */}) {
		const int32 length = int32(strlen(character));
		const std::string family = BPrivate::text::FamilyDrawing(*be_plain_font, character, length);
		EXPECT_NE(family, "") << character;
		EXPECT_NE(family, "Liberation Sans") << character;
		EXPECT_NE(family, "DejaVu Sans") << character;
		const float width = be_plain_font->StringWidth(character);
		EXPECT_GT(width, size / 2) << character;
		EXPECT_LT(width, size * 2) << character;
		EXPECT_FLOAT_EQ(be_plain_font->StringWidth((std::string("A") + character).c_str()),
			be_plain_font->StringWidth("A") + width)
			<< character;
	}
	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_plain_font, "Cartella", 8), "Liberation Sans");
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Cartella di destinazione:"), 111);
}

// A capital kerned with the letter after it ("Ta", "Te", "Yo") overlaps it;
// it and the capitals before it still draw their top row, as the file
// panel draws "Terzo.wav". Each string and its first letter alone are
// drawn on the same baseline, and the rows above the small letters are
// compared across that letter's advance.
TEST_F(DrawingTest, AKernedCapitalKeepsItsTopRow)
{
	const char* const strings[] = {"Terzo.wav", "Tango.wav", "Yo", "HTa"};
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->SetLowColor(kPaintWhite);
		float baseline = 12;
		for (const char* text : strings) {
			view->DrawString(text, BPoint(4, baseline));
			view->DrawString(text, 1, BPoint(64, baseline));
			baseline += 14;
		}
	});
	int baseline = 12;
	for (const char* text : strings) {
		SCOPED_TRACE(text);
		int advance = int(be_plain_font->StringWidth(text, 1));
		int inkedRows = 0;
		// A small letter of Liberation Sans at 10 px is at most six rows
		// tall, its capitals eight.
		for (int y = baseline - 8; y <= baseline - 6; y++) {
			int left = 1000, right = -1;
			for (int x = 0; x < advance; x++) {
				rgb_color alone = At(float(64 + x), float(y));
				rgb_color inString = At(float(4 + x), float(y));
				EXPECT_EQ(inString.red, alone.red) << "at (" << x << ", " << y << ")";
				if (alone.red < 128) {
					left = std::min(left, x);
					right = std::max(right, x);
				}
			}
			inkedRows += right >= 0 ? 1 : 0;
			// The crossbar of a T, the arms of a Y, the stems of an H: ink
			// left and right of the middle.
			if (y == baseline - 7) {
				EXPECT_LT(left, advance / 2 - 1);
				EXPECT_GT(right, advance / 2 + 1);
			}
		}
		EXPECT_GE(inkedRows, 2);
		baseline += 14;
	}
}

// A string whose lower rows fall outside the view, as the last row of a
// list that is scrolled, draws the rows that show as it draws them whole.
TEST_F(DrawingTest, AStringCutByTheViewsEdgeKeepsItsTopRows)
{
	const char* text = "Hanno";
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->DrawString(text, BPoint(4, 30));
		// The painter's last row is 59: the baseline's row and four above
		// it are cut off.
		view->DrawString(text, BPoint(4, 64));
	});
	int width = int(be_plain_font->StringWidth(text));
	int dark = 0;
	for (int y = 55; y <= 59; y++) {
		for (int x = 0; x < width + 2; x++) {
			rgb_color whole = At(float(4 + x), float(y - 34));
			EXPECT_EQ(At(float(4 + x), float(y)).red, whole.red) << "at (" << x << ", " << y << ")";
			dark += whole.red < 128 ? 1 : 0;
		}
	}
	EXPECT_GE(dark, 6);
}

TEST_F(DrawingTest, ACharacterTheFontLacksStillDraws)
{
	const char* check = "\xe2\x9c\x93";
	float width = be_plain_font->StringWidth(check);
	Paint([&](BView* view) {
		view->SetHighColor(kPaintBlack);
		view->DrawString(check, BPoint(10, 30));
	});
	int dark = 0;
	for (int y = 15; y <= 32; y++) {
		for (int x = 9; x <= 10 + int(width) + 1; x++)
			dark += At(float(x), float(y)).red < 128 ? 1 : 0;
	}
	EXPECT_GE(dark, 5);
}

TEST_F(DrawingTest, DecoratedPicturesFrameTheContentWithTheYellowTab)
{
	Paint([](BView* view) {
		view->SetHighColor(kPaintRed);
		view->FillRect(view->Bounds());
	});
	std::string path = std::string(PENDREL_BUILD_DIR) + "/tests/kit/interface/decorated.png";
	ASSERT_TRUE(fRobot.SaveDecoratedWindowPNG(fWindow, path.c_str()));
	cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
	ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
	int width = cairo_image_surface_get_width(picture);
	int height = cairo_image_surface_get_height(picture);
	auto pixel = [&](int x, int y) {
		cairo_surface_flush(picture);
		const uint8* data = cairo_image_surface_get_data(picture);
		uint32 value = *reinterpret_cast<const uint32*>(data + y * cairo_image_surface_get_stride(picture) + x * 4);
		return make_color(uint8(value >> 16), uint8(value >> 8), uint8(value), uint8(value >> 24));
	};
	// 200 × 100 of content, a 5-pixel frame, a 19-pixel tab above.
	EXPECT_EQ(width, 200 + 10);
	EXPECT_EQ(height, 100 + 10 + 19);
	EXPECT_EQ(pixel(3, 10), ui_color(B_WINDOW_TAB_COLOR));
	EXPECT_EQ(pixel(5 + 10 + 5, 19 + 5 + 10 + 5), kPaintRed);  // the painter, moved by the frame
	EXPECT_EQ(pixel(width - 2, 4).alpha, 0);             // right of the tab: the desktop
	cairo_surface_destroy(picture);
}
