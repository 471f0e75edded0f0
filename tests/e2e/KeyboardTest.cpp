// The built program on a display of the test's own, at a scale of 1 and of
// 2, driven by xdotool's keys alone as a person without a mouse would:
// from its start Tab goes to "Codifica!", which shows R5's blue focus mark
// (its pixels read from a screenshot of the window), and Space there
// starts the run with the fake encoder. The screenshots stay in
// <build>/e2e/keyboard-scale-N/.

#include "XDisplay.h"

#include <SoundFiles.h>

#include <File.h>
#include <TempDir.h>
#include <TypeConstants.h>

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

class Keyboard : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override
	{
		if (fX.Name().empty())
			GTEST_SKIP() << "needs Xvfb";
		fs::create_directories(fTemp / "config/pendrel");
		fs::create_directories(fTemp / "runs");
		fShots = std::string(PENDREL_BUILD_DIR) + "/e2e/keyboard-scale-"
			+ std::to_string(GetParam());
		fs::create_directories(fShots);
		// The settings name the fake encoder, which waits to be let go.
		std::string settings = fTemp / "config/pendrel/impostazioni";
		WriteFile(settings, "");
		BFile file(settings.c_str(), B_WRITE_ONLY);
		const std::string fake = FAKE_GOGO;
		ASSERT_EQ(file.WriteAttr("gogo_location", B_STRING_TYPE, 0, fake.c_str(),
					  fake.size() + 1), ssize_t(fake.size() + 1));
	}

	void TearDown() override
	{
		WriteFile(Runs() + "/release-1", "");
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}

	std::string Runs() { return fTemp / "runs"; }
	std::string Err() { return ReadFile(fTemp / "stderr"); }

	void Start(const std::vector<std::string>& files)
	{
		std::vector<std::string> argv = {std::string(PENDREL_BUILD_DIR) + "/app/Pendrel"};
		argv.insert(argv.end(), files.begin(), files.end());
		int err = open((fTemp / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
			0644);
		ASSERT_GE(err, 0);
		fPid = SpawnOnDisplay(argv, fX.Name(), -1, -1, err,
			{"HOME=" + (fTemp / "home"), "XDG_CONFIG_HOME=" + (fTemp / "config"),
				"XDG_STATE_HOME=" + (fTemp / "state"), "XDG_DATA_HOME=" + (fTemp / "data"),
				"PENDREL_FAKE_GOGO_DIR=" + Runs(), "PENDREL_FAKE_GOGO_MODE=wait",
				"PENDREL_SCALE=" + std::to_string(GetParam())},
			{"GDK_SCALE"});
		close(err);
		ASSERT_GT(fPid, 0);
	}

	Outcome X(std::vector<std::string> argv)
	{
		argv.insert(argv.begin(), {"env", "DISPLAY=" + fX.Name()});
		return RunProgram(argv);
	}

	std::string Window(const std::string& title)
	{
		Outcome found = X({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
			"--pid", std::to_string(fPid), "--name", title});
		return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : "";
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

	PrivateXServer fX{"1280x1024x24"};
	TempDir fTemp;
	std::string fShots;
	pid_t fPid = -1;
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
