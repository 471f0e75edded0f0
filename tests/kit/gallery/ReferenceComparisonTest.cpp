// The comparison of pictures with their references that the gallery and
// the program's own picture tests rely on: noise passes, a change does
// not, and a mismatch leaves the three pictures to look at.

#include <robot/Robot.h>

#include <TempDir.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A 40 × 20 grey picture with a dark bar, changed by `edit` before it is
// written.
void
WritePicture(const std::string& path, const std::function<void(cairo_t*)>& edit = nullptr,
	int width = 40)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 20);
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, 216 / 255.0, 216 / 255.0, 216 / 255.0);
	cairo_paint(cr);
	cairo_set_source_rgb(cr, 51 / 255.0, 51 / 255.0, 51 / 255.0);
	// Whole-pixel coordinates keep the edges free of blending: the bar covers exactly x 10 to 21
	// and y 5 to 12.
	cairo_rectangle(cr, 10, 5, 12, 8);
	cairo_fill(cr);
	// Runs last, over the finished picture and with the dark colour still set, so an edit has to
	// choose its own colour first.
	if (edit)
		edit(cr);
	cairo_destroy(cr);
	// A failed ASSERT leaves only this function; the calling test goes on.
	ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
	cairo_surface_destroy(surface);
}

// Sets `count` pixels along the top row to the grey level.
std::function<void(cairo_t*)>
Speckle(int count, double level)
{
	// Captures by value, because the drawing runs after Speckle() has returned.
	return [=](cairo_t* cr) {
		cairo_set_source_rgb(cr, level, level, level);
		// Every other pixel, so the marks never touch: a count of 20 ends at x = 38, the last that
		// fits a width of 40.
		for (int i = 0; i < count; i++)
			cairo_rectangle(cr, 2 * i, 0, 1, 1);
		cairo_fill(cr);
	};
}

class ReferenceComparison : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Were this set in the environment, a comparison would replace the reference and report a
		// match instead of a difference.
		unsetenv("PENDREL_UPDATE_REFERENCES");
		fs::create_directories(fTemp.Path() + "/out");
		fActual = fTemp.Path() + "/out/bar.png";
		fReference = fTemp.Path() + "/reference/bar.png";
		// Has to come before the write, since cairo creates no folders.
		fs::create_directories(fTemp.Path() + "/reference");
		WritePicture(fReference);
	}

	// Where a mismatch leaves its "actual", "expected" or "diff" picture: in a folder beside the
	// actual one, under the same base name.
	std::string Difference(const std::string& name) const
	{
		return fTemp.Path() + "/out/differences/bar." + name + ".png";
	}

	TempDir fTemp;
	std::string fActual;
	std::string fReference;
};

}

TEST_F(ReferenceComparison, NoiseMatchesAndAChangeDoesNot)
{
	struct Case {
		const char* what;
		std::function<void(cairo_t*)> edit;
		int width;
		bool matches;
	};
	// The matching cases come first, so their check for absent pictures sees a folder no mismatch
	// has written to. Four black pixels pass and five fail, while twenty pixels only 4 levels off
	// (216 to 212) still pass.
	const Case cases[] = {
		{"the same picture", nullptr, 40, true},
		{"every pixel a few levels off",
			[](cairo_t* cr) {
				// Repaints background and bar 6 levels lighter (216 to 222, 51 to 57), so all 800
				// pixels differ slightly.
				cairo_set_source_rgb(cr, 222 / 255.0, 222 / 255.0, 222 / 255.0);
				cairo_paint(cr);
				cairo_set_source_rgb(cr, 57 / 255.0, 57 / 255.0, 57 / 255.0);
				cairo_rectangle(cr, 10, 5, 12, 8);
				cairo_fill(cr);
			},
			40, true},
		{"four pixels far off", Speckle(4, 0), 40, true},
		{"many pixels slightly off", Speckle(20, 212 / 255.0), 40, true},
		{"five pixels far off", Speckle(5, 0), 40, false},
		{"the bar a pixel to the right",
			[](cairo_t* cr) {
				// Erases the bar's left column and adds one at x = 22: 16 pixels change by 165
				// levels.
				cairo_set_source_rgb(cr, 216 / 255.0, 216 / 255.0, 216 / 255.0);
				cairo_rectangle(cr, 10, 5, 1, 8);
				cairo_fill(cr);
				cairo_set_source_rgb(cr, 51 / 255.0, 51 / 255.0, 51 / 255.0);
				cairo_rectangle(cr, 22, 5, 1, 8);
				cairo_fill(cr);
			},
			40, false},
		{"a wider picture", nullptr, 41, false},
	};
	for (const Case& c : cases) {
		WritePicture(fActual, c.edit, c.width);
		std::string difference = Robot::CompareWithReference(fActual, fReference);
		// An empty string means a match; otherwise the text describes the difference.
		EXPECT_EQ(difference.empty(), c.matches) << c.what << ": " << difference;
		for (const char* name : {"actual", "expected", "diff"})
			EXPECT_EQ(fs::exists(Difference(name)), !c.matches) << c.what << ": " << name;
	}
}

TEST_F(ReferenceComparison, TheDifferencePictureMarksWhatDiffersInRed)
{
	// Six marks, at x = 0, 2, up to 10, are enough to fail. Below, (1, 0) is a gap between marks
	// and (15, 8) lies in the unchanged bar.
	WritePicture(fActual, Speckle(6, 0));
	ASSERT_NE(Robot::CompareWithReference(fActual, fReference), "");
	cairo_surface_t* diff = cairo_image_surface_create_from_png(Difference("diff").c_str());
	ASSERT_EQ(cairo_surface_status(diff), CAIRO_STATUS_SUCCESS);
	auto pixel = [&](int x, int y) {
		const unsigned char* data = cairo_image_surface_get_data(diff);
		// Rows are found by stride, which may exceed width × 4; the mask drops the alpha byte.
		return *reinterpret_cast<const uint32*>(data + y * cairo_image_surface_get_stride(diff)
			+ x * 4) & 0xffffff;
	};
	EXPECT_EQ(pixel(0, 0), 0xff0000u);
	EXPECT_EQ(pixel(10, 0), 0xff0000u);
	EXPECT_NE(pixel(1, 0), 0xff0000u);
	EXPECT_NE(pixel(15, 8), 0xff0000u);
	cairo_surface_destroy(diff);
	// The expected picture is the reference itself.
	EXPECT_EQ(Robot::CompareWithReference(Difference("expected"), fReference), "");
}

TEST_F(ReferenceComparison, IgnoredRectanglesAreLeftOut)
{
	// A red square over x 25 to 34 and y 2 to 11, clear of the bar.
	WritePicture(fActual, [](cairo_t* cr) {
		cairo_set_source_rgb(cr, 1, 0, 0);
		cairo_rectangle(cr, 25, 2, 10, 10);
		cairo_fill(cr);
	});
	EXPECT_NE(Robot::CompareWithReference(fActual, fReference), "");
	EXPECT_TRUE(fs::exists(Difference("diff")));
	// BRect includes its right and bottom edges, so 25 to 34 is the square's full ten columns.
	// Starting at 26 instead exposes column 25, whose ten red pixels are too many to pass.
	EXPECT_EQ(Robot::CompareWithReference(fActual, fReference, {BRect(25, 2, 34, 11)}), "");
	// A match removes what the mismatch before it left.
	EXPECT_FALSE(fs::exists(Difference("diff")));
	// Only what the rectangle covers: one column less and it differs.
	EXPECT_NE(Robot::CompareWithReference(fActual, fReference, {BRect(26, 2, 34, 11)}), "");
}

TEST_F(ReferenceComparison, UpdatingReplacesAMissingOrDifferentReference)
{
	WritePicture(fActual, Speckle(10, 0));
	// Without the update variable, a missing reference counts as a difference and is not created.
	fs::remove(fReference);
	EXPECT_NE(Robot::CompareWithReference(fActual, fReference), "");
	EXPECT_FALSE(fs::exists(fReference));

	// The first comparison under this setting creates the missing reference from the speckled
	// picture; the second overwrites it with the plain one.
	setenv("PENDREL_UPDATE_REFERENCES", "1", 1);
	EXPECT_EQ(Robot::CompareWithReference(fActual, fReference), "");
	WritePicture(fActual);
	EXPECT_EQ(Robot::CompareWithReference(fActual, fReference), "");
	unsetenv("PENDREL_UPDATE_REFERENCES");
	// The reference is now the picture last compared.
	EXPECT_EQ(Robot::CompareWithReference(fActual, fReference), "");
	// The speckled picture, accepted a moment ago, now fails, which shows that the second update
	// really replaced the first.
	WritePicture(fActual, Speckle(10, 0));
	EXPECT_NE(Robot::CompareWithReference(fActual, fReference), "");
}
