// The kit draws with its own fonts and rendering options whatever the
// desktop's fontconfig says. This process runs under a configuration that
// puts DejaVu Serif in Liberation Sans's place and turns antialiasing and
// hinting off, as a user's fonts.conf might; the text engine must see none
// of it.

#include <Font.h>
#include <private/interface/TextEngine.h>

#include <TempDir.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kHostileConfig[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

// Puts the hostile configuration in place before anything reads one.
class HostileFontconfig : public testing::Environment {
public:
	void SetUp() override
	{
		std::string path = fFolder.Path() + "/hostile.conf";
		std::ofstream(path) << kHostileConfig;
		setenv("FONTCONFIG_FILE", path.c_str(), 1);
	}

private:
	TempDir fFolder;
};

const testing::Environment* const sHostile
	= testing::AddGlobalTestEnvironment(new HostileFontconfig);

// The family the system's fontconfig, rules and all, gives for a name.
std::string
SystemChoiceFor(const char* family)
{
	FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* font = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	std::string name;
	FcChar8* found = nullptr;
	if (font != nullptr && FcPatternGetString(font, FC_FAMILY, 0, &found) == FcResultMatch)
		name = reinterpret_cast<const char*>(found);
	if (font != nullptr)
		FcPatternDestroy(font);
	return name;
}

}

TEST(FontPinning, TheDesktopsRulesChangeNeitherTheFaceNorTheRendering)
{
	// The configuration is in force for everyone else.
	ASSERT_EQ(SystemChoiceFor("Liberation Sans"), "DejaVu Serif");

	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_plain_font, "Cartella", 8), "Liberation Sans");
	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_bold_font, "Cartella", 8), "Liberation Sans");
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Cartella di destinazione:"), 111);
	EXPECT_EQ(BPrivate::text::FamilyDrawing(*be_plain_font, "\xe2\x9c\x93", 3), "DejaVu Sans");

	// Still antialiased: the edges of the glyphs are grey, not only black
	// and white.
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 20);
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_paint(cr);
	BPrivate::text::Draw(cr, *be_plain_font, "Codifica!", 9, 2, 14, make_color(0, 0, 0));
	cairo_destroy(cr);
	cairo_surface_flush(surface);
	const unsigned char* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	int grey = 0;
	int dark = 0;
	for (int y = 0; y < 20; y++) {
		for (int x = 0; x < 80; x++) {
			uint32 pixel;
			memcpy(&pixel, data + y * stride + x * 4, 4);
			int level = int(pixel & 0xff);
			dark += level < 128 ? 1 : 0;
			grey += level > 0x20 && level < 0xe0 ? 1 : 0;
		}
	}
	cairo_surface_destroy(surface);
	EXPECT_GT(dark, 40);
	EXPECT_GT(grey, 40);
}
