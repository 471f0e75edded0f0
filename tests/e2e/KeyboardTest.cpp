// The built program on a display of the test's own, at a scale of 1 and of
// 2, driven by xdotool's keys alone as a person without a mouse would:
// from its start Tab goes to "Codifica!", which shows R5's blue focus mark
// (its pixels read from a screenshot of the window), and Space there
// starts the run with the fake encoder. The screenshots stay in
// <build>/e2e/keyboard-scale-N/.

#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ui_color(B_KEYBOARD_NAVIGATION_COLOR), as ImageMagick writes it.
constexpr char kNavigationBlue[] = "#0000E5";

class Keyboard : public ::testing::TestWithParam<int>, protected ProgramOnDisplay {
protected:
	Keyboard() : ProgramOnDisplay("1280x1024x24") {}

	void SetUp() override
	{
		if (!Prepare())
			GTEST_SKIP() << "needs Xvfb";
		fShots = std::string(PENDREL_BUILD_DIR) + "/e2e/keyboard-scale-"
			+ std::to_string(GetParam());
		fs::create_directories(fShots);
	}

	void TearDown() override { End(1); }

	void Start(const std::vector<std::string>& files)
	{
		ProgramOnDisplay::Start(files, {"PENDREL_SCALE=" + std::to_string(GetParam())},
			{"GDK_SCALE"});
	}

	// The window as the screen shows it, kept under that name; the pixels
	// of the navigation blue in it, -1 when it cannot be taken.
	int BluePixels(const std::string& window, const std::string& step)
	{
		std::string shot = fShots + "/" + step + ".png";
		if (X({"import", "-window", window, shot}).status != 0)
			return -1;
		Outcome pixels = RunProgram({"convert", shot, "txt:-"});
		if (pixels.status != 0)
			return -1;
		int count = 0;
		for (size_t at = pixels.out.find(kNavigationBlue); at != std::string::npos;
			 at = pixels.out.find(kNavigationBlue, at + 1))
			count++;
		return count;
	}

	std::string fShots;
};

}  // namespace

TEST_P(Keyboard, TabReachesCodificaWhichShowsItAndSpaceStartsTheRun)
{
	const int scale = GetParam();
	const std::string wave = fTemp / "primo.wav";
	WriteFile(wave, "");
	ASSERT_NO_FATAL_FAILURE(Start({wave}));
	std::string window = Window("Pendrel 1.2");
	ASSERT_NE(window, "") << Err();
	// The keyboard goes to the window, as a window manager gives it.
	ASSERT_EQ(X({"xdotool", "windowfocus", "--sync", window}).status, 0);
	EXPECT_EQ(BluePixels(window, "1-start"), 0) << "a focus mark before any Tab";

	// "Esci", then "Codifica!": its label underlined in blue, a point thick
	// and as long as the label (some 45 points).
	X({"xdotool", "key", "Tab", "Tab"});
	int blue = 0;
	EXPECT_TRUE(WaitFor([&] {
		blue = BluePixels(window, "2-codifica-focused");
		return blue >= 30 * scale * scale;
	})) << blue << " blue pixels";
	EXPECT_LE(blue, 80 * scale * scale);
	EXPECT_FALSE(fs::exists(Runs() + "/run-1"));

	X({"xdotool", "key", "space"});
	ASSERT_TRUE(WaitFor([&] { return fs::exists(Runs() + "/run-1"); })) << Err();
	EXPECT_NE(Window("Stato della codifica"), "");
	BluePixels(window, "3-running");
}

INSTANTIATE_TEST_SUITE_P(Scales, Keyboard, ::testing::Values(1, 2),
	[](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });
