// The program without the mouse: the list menu's shortcuts, F10 to its
// menu bar, and Delete in the file list.

#include "Gallery.h"

#include <Menu.h>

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
