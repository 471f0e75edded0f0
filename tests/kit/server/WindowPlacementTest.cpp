// Where windows show on an X desktop: as on R5, a window's frame is its
// content's rectangle on the screen, so the content's corner is where the
// program asked, under a window manager (openbox, on an X server of the
// test's own) and without one, at the first show and after MoveTo, and
// Frame() says where it is. A window asked for so high that its title bar
// would leave the screen comes down just enough to keep the bar on it.

#include <gtest/gtest.h>

#include "ManagedDisplay.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Corner {
	int x = -10000;
	int y = -10000;
	bool operator==(const Corner& other) const { return x == other.x && y == other.y; }
};

std::ostream&
operator<<(std::ostream& out, const Corner& corner)
{
	return out << "(" << corner.x << ", " << corner.y << ")";
}

class WindowPlacement : public testing::TestWithParam<bool> {
protected:
	void SetUp() override
	{
		if (RunProgram({"sh", "-c", "command -v openbox && command -v xwininfo && command -v xdotool"})
				.status != 0)
			GTEST_SKIP() << "needs openbox, xwininfo and xdotool";
		fDisplay = std::make_unique<ManagedDisplay>(GetParam());
		ASSERT_FALSE(fDisplay->Name().empty()) << "no X server";
		fChild = std::make_unique<AnsweringChild>(std::vector<std::string>{PLACEMENT_CHILD},
			fDisplay->Name());
		ASSERT_GT(fChild->Pid(), 0);
	}

	void TearDown() override
	{
		fChild.reset();
		fDisplay.reset();
	}

	std::string Find(const std::string& title)
	{
		Outcome found = fDisplay->Run({"timeout", "30", "xdotool", "search", "--sync",
			"--onlyvisible", "--name", "^" + title + "$"});
		return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : "";
	}

	// The content's corner on the screen, as X has it.
	Corner Content(const std::string& window)
	{
		std::istringstream info(fDisplay->Run({"xwininfo", "-id", window}).out);
		Corner corner;
		for (std::string line; std::getline(info, line);) {
			sscanf(line.c_str(), " Absolute upper-left X: %d", &corner.x);
			sscanf(line.c_str(), " Absolute upper-left Y: %d", &corner.y);
		}
		return corner;
	}

	// The frame's height above the content (0 without a manager's frame).
	int FrameTop(const std::string& window)
	{
		std::string text = fDisplay->Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).out;
		int left, right, top, bottom;
		size_t at = text.find(" = ");
		if (at == std::string::npos
			|| sscanf(text.c_str() + at, " = %d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
			return 0;
		return top;
	}

	// Frame()'s corner, as the program has it.
	Corner Frame(const std::string& name)
	{
		Corner corner;
		std::istringstream(fChild->Ask("frame " + name)) >> corner.x >> corner.y;
		return corner;
	}

	// Waits until the content is at the corner and Frame() says so too.
	void ExpectAt(const std::string& name, const std::string& window, Corner expected)
	{
		EXPECT_TRUE(WaitFor([&] { return Content(window) == expected; }))
			<< name << " shows its content at " << Content(window) << ", not " << expected;
		EXPECT_TRUE(WaitFor([&] { return Frame(name) == expected; }))
			<< name << "'s Frame() is at " << Frame(name) << ", not " << expected;
	}

	std::unique_ptr<ManagedDisplay> fDisplay;
	std::unique_ptr<AnsweringChild> fChild;
};

}

TEST_P(WindowPlacement, TheContentIsWhereTheProgramAsksAndFrameSaysSo)
{
	ASSERT_EQ(fChild->Ask("show Uno 50 50"), "ok");
	std::string window = Find("Uno");
	ASSERT_FALSE(window.empty());
	ExpectAt("Uno", window, Corner{50, 50});

	ASSERT_EQ(fChild->Ask("move Uno 300 200"), "ok");
	ExpectAt("Uno", window, Corner{300, 200});

	// A second window, made where the first one's content was.
	ASSERT_EQ(fChild->Ask("show Due 50 50"), "ok");
	std::string second = Find("Due");
	ASSERT_FALSE(second.empty());
	ExpectAt("Due", second, Corner{50, 50});
}

TEST_P(WindowPlacement, AWindowAtTheTopKeepsItsTitleBarOnTheScreen)
{
	ASSERT_EQ(fChild->Ask("show Alto 40 0"), "ok");
	std::string window = Find("Alto");
	ASSERT_FALSE(window.empty());
	// Without a manager there is no bar, and the content is where asked;
	// with one, it is lowered by the bar's height and no more.
	int bar = 0;
	if (GetParam()) {
		ASSERT_TRUE(WaitFor([&] { return (bar = FrameTop(window)) > 0; }));
	}
	ExpectAt("Alto", window, Corner{40, bar});

	ASSERT_EQ(fChild->Ask("move Alto 60 0"), "ok");
	ExpectAt("Alto", window, Corner{60, bar});
}

INSTANTIATE_TEST_SUITE_P(, WindowPlacement, testing::Values(true, false),
	[](const testing::TestParamInfo<bool>& info) {
		return std::string(info.param ? "UnderOpenbox" : "WithoutAManager");
	});
