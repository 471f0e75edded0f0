// A dense screen: the scale the desktop asks for, and a program's window
// on a real X display (an Xvfb of the test's own, no window manager) drawn
// at it, while the program's coordinates stay in points: where it shows,
// what BScreen says, where a click lands, and what a move or a resize
// from outside makes of its frame.

#include <gtest/gtest.h>

#include "XClient.h"
#include "XDisplay.h"

#include <server/DisplayScale.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

TEST(DisplayScale, ComesFromTheVariablesThenTheXResources)
{
	struct Case {
		const char* pendrelScale;
		const char* gdkScale;
		const char* resources;
		int32 scale;
	};
	const char* kDense = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
	const std::vector<Case> cases = {
		{nullptr, nullptr, nullptr, 1},
		{nullptr, nullptr, "Xft.dpi:\t96\n", 1},
		{nullptr, nullptr, "Xft.dpi:\t191.9\n", 1},
		{nullptr, nullptr, kDense, 2},
		{nullptr, nullptr, "Xft.dpi: 287", 2},
		{nullptr, nullptr, "Xft.dpi:\t288\n", 3},
		{nullptr, nullptr, "Xcursor.size: 192\nXft.dpis:\t192\n", 1},
		{nullptr, "2", nullptr, 2},
		{nullptr, "3", kDense, 3},
		{nullptr, "1", kDense, 1},
		{nullptr, "8", nullptr, 3},
		{nullptr, "1.5", kDense, 2},
		{nullptr, "0", nullptr, 1},
		{nullptr, "", kDense, 2},
		{"2", "1", nullptr, 2},
		{"1", "2", kDense, 1},
		{"dos", "3", nullptr, 3},
		{"-2", nullptr, nullptr, 1},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(server::DisplayScaleFrom(c.pendrelScale, c.gdkScale, c.resources), c.scale)
			<< "PENDREL_SCALE " << (c.pendrelScale ? c.pendrelScale : "(none)") << ", GDK_SCALE "
			<< (c.gdkScale ? c.gdkScale : "(none)") << ", resources "
			<< (c.resources ? c.resources : "(none)");
	}
}

namespace {

constexpr const char* kTitle = "Pendrel in scala";

struct Geometry {
	int x = -1, y = -1, width = -1, height = -1;
};

class Scale : public testing::Test {
protected:
	void SetUp() override
	{
		if (RunProgram({"sh", "-c", "command -v xdotool && command -v xprop && command -v xwininfo"})
				.status != 0)
			GTEST_SKIP() << "needs xdotool, xprop and xwininfo";
		fServer = std::make_unique<PrivateXServer>("1600x1200x24");
		ASSERT_FALSE(fServer->Name().empty()) << "no X server";
	}

	Outcome Run(std::vector<std::string> argv) const
	{
		argv.insert(argv.begin(), {"env", "DISPLAY=" + fServer->Name()});
		return RunProgram(argv);
	}

	// Starts the program with those variables, and none of the scale's
	// but those, and finds its window.
	void StartChild(const std::vector<std::string>& variables)
	{
		fChild.reset();
		fChild = std::make_unique<AnsweringChild>(std::vector<std::string>{SCALE_CHILD},
			fServer->Name(), variables, std::vector<std::string>{"PENDREL_SCALE", "GDK_SCALE"});
		ASSERT_GT(fChild->Pid(), 0);
		Outcome found = Run({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
			"--name", kTitle});
		ASSERT_EQ(found.status, 0) << "no window " << kTitle;
		fWindow = found.out.substr(0, found.out.find('\n'));
	}

	Geometry WindowGeometry()
	{
		std::string text = Run({"xwininfo", "-id", fWindow}).out;
		Geometry geometry;
		auto number = [&](const char* label) {
			size_t at = text.find(label);
			return at == std::string::npos ? -1 : std::stoi(text.substr(at + strlen(label)));
		};
		geometry.x = number("Absolute upper-left X:");
		geometry.y = number("Absolute upper-left Y:");
		geometry.width = number("Width:");
		geometry.height = number("Height:");
		return geometry;
	}

	std::unique_ptr<PrivateXServer> fServer;
	std::unique_ptr<AnsweringChild> fChild;
	std::string fWindow;
};

}

TEST_F(Scale, AWindowTakesAsManyPixelsAPointAsTheDesktopAsks)
{
	struct Case {
		const char* what;
		std::vector<std::string> variables;
		const char* resources; // null: the screen has none
		int scale;
	};
	const std::vector<Case> cases = {
		{"an ordinary screen", {}, nullptr, 1},
		{"PENDREL_SCALE", {"PENDREL_SCALE=2"}, nullptr, 2},
		{"GDK_SCALE", {"GDK_SCALE=3"}, nullptr, 3},
		{"Xft.dpi in the screen's resources", {}, "Xft.antialias:\t1\nXft.dpi:\t192\n", 2},
		{"GDK_SCALE before Xft.dpi", {"GDK_SCALE=1"}, "Xft.dpi:\t288\n", 1},
		{"PENDREL_SCALE before GDK_SCALE", {"PENDREL_SCALE=1", "GDK_SCALE=2"}, nullptr, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		if (c.resources != nullptr) {
			ASSERT_EQ(Run({"xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
				"RESOURCE_MANAGER", c.resources}).status, 0);
		} else {
			Run({"xprop", "-root", "-remove", "RESOURCE_MANAGER"});
		}
		ASSERT_NO_FATAL_FAILURE(StartChild(c.variables));
		ASSERT_TRUE(WaitFor([&] { return WindowGeometry().width == 200 * c.scale; }))
			<< "width " << WindowGeometry().width;
		Geometry geometry = WindowGeometry();
		EXPECT_EQ(geometry.height, 100 * c.scale);
		EXPECT_EQ(geometry.x, 50 * c.scale);
		EXPECT_EQ(geometry.y, 40 * c.scale);
		char screen[64];
		snprintf(screen, sizeof(screen), "0 0 %d %d", 1600 / c.scale - 1, 1200 / c.scale - 1);
		EXPECT_EQ(fChild->Ask("screen"), screen);
		EXPECT_EQ(fChild->Ask("frame"), "50 40 249 139");
	}
}

TEST_F(Scale, AClickAMoveAndAResizeComeBackInPoints)
{
	ASSERT_NO_FATAL_FAILURE(StartChild({"PENDREL_SCALE=2"}));
	ASSERT_TRUE(WaitFor([&] { return WindowGeometry().width == 400; }));
	EXPECT_EQ(fChild->Ask("down"), "none");

	// Pixels 61 and 51 lie in the point (30, 25).
	ASSERT_EQ(Run({"xdotool", "mousemove", "--window", fWindow, "61", "51", "click", "1"}).status,
		0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("down") == "30 25"; }))
		<< fChild->Ask("down");

	ASSERT_EQ(Run({"xdotool", "windowsize", fWindow, "500", "300"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("frame") == "50 40 299 189"; }))
		<< fChild->Ask("frame");
	ASSERT_EQ(Run({"xdotool", "windowmove", fWindow, "300", "200"}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return fChild->Ask("frame") == "150 100 399 249"; }))
		<< fChild->Ask("frame");
}

// What the screen shows of a window after the program resized it, and
// after the window was unmapped and mapped again (Xvfb keeps nothing of a
// window that is not mapped): the window's own grey, the grown part too.
TEST_F(Scale, AWindowShowsItselfAfterAResizeAndAfterItCameBack)
{
	ASSERT_NO_FATAL_FAILURE(StartChild({"PENDREL_SCALE=2"}));
	Client client(fServer->Name().c_str());
	ASSERT_NE(client.X(), nullptr);
	const Window window = Window(std::stoul(fWindow));
	const unsigned long kGrey = 0xd8d8d8;
	ASSERT_TRUE(WaitFor([&] { return client.PixelOf(window, 390, 190) == kGrey; }))
		<< std::hex << client.PixelOf(window, 390, 190);

	ASSERT_EQ(fChild->Ask("grow"), "ok");
	ASSERT_TRUE(WaitFor([&] { return WindowGeometry().width == 600; }));
	EXPECT_TRUE(WaitFor([&] { return client.PixelOf(window, 590, 290) == kGrey; }))
		<< std::hex << client.PixelOf(window, 590, 290);
	EXPECT_EQ(client.PixelOf(window, 10, 10), kGrey);

	ASSERT_EQ(Run({"xdotool", "windowunmap", "--sync", fWindow}).status, 0);
	ASSERT_EQ(Run({"xdotool", "windowmap", "--sync", fWindow}).status, 0);
	EXPECT_TRUE(WaitFor([&] { return client.PixelOf(window, 590, 290) == kGrey; }))
		<< std::hex << client.PixelOf(window, 590, 290);
	EXPECT_EQ(client.PixelOf(window, 10, 10), kGrey);
}
