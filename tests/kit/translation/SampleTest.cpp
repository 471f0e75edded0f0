// A program as R5's samples wrote one: an application whose window holds
// a view that loads a picture with BTranslationUtils::GetBitmap() when it
// is made and draws it with DrawBitmap(). The picture on the screen is
// checked pixel by pixel, at the place the view drew it.

#include "Fixtures.h"

#include <Application.h>
#include <Bitmap.h>
#include <TranslationUtils.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class PictureView : public BView {
public:
	PictureView(BRect frame, const char* path)
		:
		BView(frame, "PictureView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fBitmap(BTranslationUtils::GetBitmap(path))
	{
		SetViewColor(255, 255, 255);
	}
	~PictureView() override { delete fBitmap; }

	void Draw(BRect) override
	{
		if (fBitmap != NULL) {
			SetDrawingMode(B_OP_ALPHA);
			DrawBitmap(fBitmap, BPoint(10, 20));
		}
	}

	bool HasPicture() const { return fBitmap != NULL; }

private:
	BBitmap* fBitmap;
};

class PictureApp : public BApplication {
public:
	explicit PictureApp(std::string path)
		:
		BApplication("application/x-vnd.Pendrel-picture-sample"),
		fPath(std::move(path))
	{
	}

	void ReadyToRun() override
	{
		BWindow* window = new BWindow(BRect(100, 100, 199, 199), "Immagine", B_TITLED_WINDOW,
			B_QUIT_ON_WINDOW_CLOSE);
		window->AddChild(new PictureView(window->Bounds(), fPath.c_str()));
		window->Show();
	}

private:
	std::string fPath;
};

}	// namespace

TEST(Sample, AWindowShowsThePictureItsViewLoaded)
{
	TempDir folder;
	std::string path = folder / "immagine.png";
	std::vector<uint8> png = fixtures::saved("png", true);
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
		std::streamsize(png.size()));

	Robot robot;
	ASSERT_TRUE(robot.StartApp([path] { return new PictureApp(path); }));
	BWindow* window = robot.FindWindow("Immagine");
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(robot.WaitDrawn(window));
	auto* view = dynamic_cast<PictureView*>(robot.FindView("PictureView"));
	ASSERT_NE(view, nullptr);
	ASSERT_TRUE(view->HasPicture());

	// Each quarter's colour, blended on the view's white where the
	// picture is translucent; the white beside it untouched.
	struct Case {
		float x, y;
		rgb_color expected;
	};
	auto blend = [](fixtures::Color c) {
		auto mix = [&](uint8 v) { return uint8((v * c.alpha + 255 * (255 - c.alpha) + 127) / 255); };
		return make_color(mix(c.red), mix(c.green), mix(c.blue));
	};
	std::vector<Case> cases;
	for (int32 y : {0, 15, 16, 31}) {
		for (int32 x : {0, 15, 16, 31})
			cases.push_back({float(10 + x), float(20 + y), blend(fixtures::pixel_of(x, y, true))});
	}
	cases.push_back({9, 20, make_color(255, 255, 255)});
	cases.push_back({10, 52, make_color(255, 255, 255)});
	for (const Case& c : cases) {
		rgb_color color = {1, 2, 3, 4};
		ASSERT_TRUE(robot.ReadPixel(window, BPoint(c.x, c.y), &color));
		EXPECT_NEAR(color.red, c.expected.red, 2) << c.x << ", " << c.y;
		EXPECT_NEAR(color.green, c.expected.green, 2) << c.x << ", " << c.y;
		EXPECT_NEAR(color.blue, c.expected.blue, 2) << c.x << ", " << c.y;
	}
	EXPECT_TRUE(robot.StopApp());
}
