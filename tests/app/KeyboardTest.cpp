// The program without the mouse: the list menu's shortcuts, F10 to its
// menu bar, Delete in the file list, and Tab to "Codifica!" with its focus
// mark at the scales of 1 and 2.

#include "Gallery.h"

#include "window/KelvProgressWindow.h"

#include <InterfaceDefs.h>
#include <Menu.h>
#include <TextControl.h>
#include <View.h>

#include <GalleryPath.h>

#include <cmath>
#include <cstdlib>

namespace {

class KeyboardTest : public PendrelFixture {
protected:
	void StartWith(int count)
	{
		Start();
		for (int i = 0; i < count; i++)
			fPaths.push_back(MakeFile("file " + std::to_string(i) + ".wav"));
		ASSERT_TRUE(fRobot.DropFiles("FilesList", fPaths));
		ASSERT_TRUE(fRobot.WaitIdle());
		ASSERT_EQ(Items(), fPaths);
	}

	void Press(uint32 key, uint32 modifiers = 0, int32 rawKey = 0)
	{
		ASSERT_TRUE(fRobot.KeyPress(key, modifiers, Window(), rawKey));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	// The view that has the keys; a text control's field is the control.
	std::string Focus()
	{
		if (!Window()->Lock())
			return "";
		BView* focus = Window()->CurrentFocus();
		if (focus != nullptr && dynamic_cast<BTextControl*>(focus->Parent()) != nullptr)
			focus = focus->Parent();
		std::string name = focus != nullptr ? focus->Name() : "";
		Window()->Unlock();
		return name;
	}

	std::vector<std::string> fPaths;
};

TEST_F(KeyboardTest, AltNAndF10ThenEnterEmptyTheList)
{
	StartWith(2);
	Press('n', B_COMMAND_KEY);
	EXPECT_TRUE(fRobot.WaitFor([&] { return Items().empty(); }));
	EXPECT_FALSE(IsEnabled("EncodeButton"));

	ASSERT_TRUE(fRobot.DropFiles("FilesList", fPaths));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_EQ(Items(), fPaths);
	// F10 opens "Lista" with "Nuova" selected.
	Press(B_FUNCTION_KEY, 0, B_F10_KEY);
	ASSERT_EQ(fRobot.OpenMenus().size(), 1u);
	ASSERT_TRUE(fRobot.KeyPress(B_ENTER));
	EXPECT_TRUE(fRobot.WaitMenusClosed());
	EXPECT_TRUE(fRobot.WaitFor([&] { return Items().empty(); }));
}

TEST_F(KeyboardTest, AltSAndAltOShowTheListPanels)
{
	StartWith(1);
	struct Case {
		uint32 key;
		const char* title;
	};
	for (const Case& c : {Case{'s', "Salva lista"}, Case{'o', "Apri lista"}}) {
		SCOPED_TRACE(c.title);
		EXPECT_EQ(fRobot.FindWindow(c.title, 0), nullptr);
		Press(c.key, B_COMMAND_KEY);
		BWindow* panel = fRobot.FindWindow(c.title);
		ASSERT_NE(panel, nullptr);
		ASSERT_TRUE(fRobot.CloseWindow(panel));
		ASSERT_TRUE(fRobot.WaitFor([&] { return fRobot.FindWindow(c.title, 0) == nullptr; }));
	}
	// Neither panel touched the list.
	EXPECT_EQ(Items(), fPaths);
}

TEST_F(KeyboardTest, AltQEndsTheProgram)
{
	StartWith(1);
	Press('q', B_COMMAND_KEY);
	const bigtime_t timeout = 30000000;
	ASSERT_TRUE(fRobot.WaitFor([this] { return !fRobot.AppRunning(); }, timeout))
		<< "the program still runs after Alt+Q";
	ASSERT_TRUE(fRobot.WaitLoopersGone(timeout));
	ASSERT_TRUE(fRobot.StopApp());
}

TEST_F(KeyboardTest, DeleteRemovesTheSelectedFilesAndNothingWithoutASelection)
{
	StartWith(4);
	ClickItem(1);
	ClickItem(3, true);
	Press(B_DELETE);
	EXPECT_EQ(Items(), (std::vector<std::string>{fPaths[0], fPaths[2]}));
	EXPECT_FALSE(IsEnabled("RemoveFiles"));

	// Nothing is selected now, and "Rimuovi" cannot be pressed: neither
	// can Delete remove anything.
	Press(B_DELETE);
	EXPECT_EQ(Items(), (std::vector<std::string>{fPaths[0], fPaths[2]}));
}

// The main window at a scale of 1 and of 2 (PENDREL_SCALE, read before the
// program's first window; each scale runs in a process of its own, as ctest
// runs it).
class KeyboardScaleTest : public KeyboardTest, public ::testing::WithParamInterface<int> {
protected:
	void SetUp() override
	{
		setenv("PENDREL_SCALE", std::to_string(GetParam()).c_str(), 1);
		KeyboardTest::SetUp();
	}

	void TearDown() override
	{
		KeyboardTest::TearDown();
		unsetenv("PENDREL_SCALE");
	}

	// The points of the keyboard-navigation blue down the middle of the
	// button, where its label's underline crosses.
	int BluePointsDownTheMiddle(const char* name)
	{
		BRect frame;
		if (!fRobot.ViewFrameInWindow(fRobot.FindView(name), &frame)
			|| !fRobot.WaitDrawn(Window()))
			return -1;
		const rgb_color blue = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
		const float x = std::floor((frame.left + frame.right) / 2);
		int points = 0;
		for (float y = frame.top; y <= frame.bottom; y++) {
			rgb_color color;
			if (fRobot.ReadPixel(Window(), BPoint(x, y), &color) && color.red == blue.red
				&& color.green == blue.green && color.blue == blue.blue)
				points++;
		}
		return points;
	}
};

// From the program's start, the keyboard alone: Tab goes from "Esci" to
// "Codifica!", which wears the blue mark under its label, and Space there
// starts the run; in the progress window Tab and Space skip the file.
TEST_P(KeyboardScaleTest, TabReachesCodificaWhichShowsItAndSpaceStartsTheRun)
{
	const std::string wave = MakeFile("primo.wav");
	Start({wave});
	if (fRobot.Scale() != GetParam())
		GTEST_SKIP() << "the display server was made at another scale before this test: "
			"it runs in a process of its own, as ctest runs it";
	ASSERT_TRUE(fRobot.WaitFor([&] { return Items() == std::vector<std::string>{wave}; }));
	ASSERT_TRUE(IsEnabled("EncodeButton"));
	EXPECT_EQ(BluePointsDownTheMiddle("EncodeButton"), 0);

	std::vector<std::string> walked;
	for (int i = 0; i < 2; i++) {
		Press(B_TAB);
		walked.push_back(Focus());
	}
	EXPECT_EQ(walked, (std::vector<std::string>{"CloseButton", "EncodeButton"}));
	EXPECT_EQ(BluePointsDownTheMiddle("EncodeButton"), 1);
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(Window(), GalleryPath("pendrel-main-codifica-focused-"
		"scale" + std::to_string(GetParam()) + ".png").c_str()));

	Press(B_SPACE);
	ASSERT_TRUE(WaitForRun(1));
	EXPECT_EQ(RunArguments(1).back(), wave);
	EXPECT_TRUE(Encoding());
	ASSERT_TRUE(ProgressShown());

	// The progress window too: Tab to "Salta file", and Space skips the
	// only file, which ends the run.
	BWindow* progress = Window()->ProgressWindow();
	ASSERT_TRUE(fRobot.WaitFor([&] { return progress->IsActive(); }));
	ASSERT_TRUE(fRobot.KeyPress(B_TAB, 0, progress));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(progress->Lock());
	BView* focus = progress->CurrentFocus();
	std::string focused = focus != nullptr ? focus->Name() : "";
	progress->Unlock();
	EXPECT_EQ(focused, "SkipFile");
	ASSERT_TRUE(fRobot.KeyPress(B_SPACE, 0, progress));
	EXPECT_TRUE(WaitProgressHidden());
	EXPECT_FALSE(Encoding());
}

INSTANTIATE_TEST_SUITE_P(Scales, KeyboardScaleTest, ::testing::Values(1, 2),
	[](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });

// Every control of each page is reached by Tab once its page shows, Right
// on the tabs turning the page; the buttons that wait for a selection are
// passed by until there is one.
TEST_F(KeyboardTest, TabReachesEveryControlOfEachPage)
{
	StartWith(2);
	const std::vector<std::string> frame = {"CloseButton", "EncodeButton", "TabView"};
	const std::vector<std::vector<std::string>> pages = {
		{"AddFiles", "FilesList"},
		{"BitRateField", "OutputModeField", "OutputDirButton", "OutputDirText", "DisablePsycho",
			"DeleteWave", "QualityField", "ReplayGain", "KeepFolders", "SkipDone"},
		{"SetGogoLocation", "GogoLocation", "DontCloseOnAdd", "DontClearOnOpen",
			"SelfRegisterMIMEType", "RegisterMIMETypeNow", "UnregisterMIMETypeNow",
			"ParallelEncoders"},
	};
	std::vector<std::string> walked;
	for (size_t i = 0; i < frame.size(); i++) {
		Press(B_TAB);
		walked.push_back(Focus());
	}
	EXPECT_EQ(walked, frame);
	// From the tabs through the page and round to the tabs again, then on
	// to the next page.
	for (size_t page = 0; page < pages.size(); page++) {
		SCOPED_TRACE(page);
		std::vector<std::string> expected = pages[page];
		expected.insert(expected.end(), frame.begin(), frame.end());
		walked.clear();
		for (size_t i = 0; i < expected.size(); i++) {
			Press(B_TAB);
			walked.push_back(Focus());
		}
		EXPECT_EQ(walked, expected);
		ASSERT_EQ(Focus(), "TabView");
		Press(B_RIGHT_ARROW);
	}
}

// For the gallery: the list menu, opened with F10, showing its shortcuts
// beside the labels.
class KeyboardGalleryTest : public GalleryFixture {};

TEST_F(KeyboardGalleryTest, TheListMenuOpenedWithF10)
{
	Start();
	ASSERT_TRUE(fRobot.KeyPress(B_FUNCTION_KEY, 0, Window(), B_F10_KEY));
	ASSERT_TRUE(fRobot.WaitIdle());
	std::vector<BMenu*> menus = fRobot.OpenMenus();
	ASSERT_EQ(menus.size(), 1u);
	EXPECT_TRUE(fRobot.SaveWindowPNG(menus.back()->Window(), Picture("list-menu").c_str()));
	SaveWindow(Window(), "main-list-menu-open");
	ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
	EXPECT_TRUE(fRobot.WaitMenusClosed());
}

}  // namespace
