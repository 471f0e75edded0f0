// The program on a dense screen, drawn at a scale of 2 (PENDREL_SCALE,
// set before the program's first window): the main window, its list menu
// and an alert, compared with the pictures kept in tests/app/reference,
// so that a change of the look at 2 shows there as it does at 1.

#include "Gallery.h"

#include <InterfaceDefs.h>
#include <Menu.h>

#include <cstdlib>

namespace {

class ScaleGalleryTest : public GalleryFixture {
protected:
	void SetUp() override
	{
		setenv("PENDREL_SCALE", "2", 1);
		GalleryFixture::SetUp();
	}

	void TearDown() override
	{
		GalleryFixture::TearDown();
		unsetenv("PENDREL_SCALE");
	}

	void ExpectAsKept(const std::string& name)
	{
		EXPECT_EQ(Robot::CompareWithReference(Picture(name),
			std::string(PENDREL_SOURCE_DIR) + "/tests/app/reference/" + name + ".png"), "");
	}
};

TEST_F(ScaleGalleryTest, TheMainWindowTheListMenuAndAnAlertAtTwice)
{
	Start({MakeList("Vivaldi.list", {
		"/home/utente/Musica/Vivaldi/La primavera.wav",
		"/home/utente/Musica/Vivaldi/L'estate.wav",
		"/home/utente/Musica/Vivaldi/L'autunno.wav",
		"/home/utente/Musica/Vivaldi/L'inverno.wav"})});
	if (fRobot.Scale() != 2)
		GTEST_SKIP() << "the display server was made at another scale before this test: "
			"it runs in a process of its own, as ctest runs it";
	ClickItem(1);
	SaveWindow(Window(), "scale-2-main");
	ExpectAsKept("scale-2-main");

	ASSERT_TRUE(fRobot.KeyPress(B_FUNCTION_KEY, 0, Window(), B_F10_KEY));
	ASSERT_TRUE(fRobot.WaitIdle());
	std::vector<BMenu*> menus = fRobot.OpenMenus();
	ASSERT_EQ(menus.size(), 1u);
	ASSERT_TRUE(fRobot.WaitDrawn(menus.back()->Window()));
	EXPECT_TRUE(fRobot.SaveWindowPNG(menus.back()->Window(), Picture("scale-2-list-menu").c_str()));
	ExpectAsKept("scale-2-list-menu");
	ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
	ASSERT_TRUE(fRobot.WaitMenusClosed());

	// The list type is the program's since its start.
	ClickTab(2);
	SaveAlert("scale-2-mime-already-installed", [&] {
		ASSERT_TRUE(fRobot.Click("RegisterMIMETypeNow"));
	});
	ExpectAsKept("alert-scale-2-mime-already-installed");
}

}  // namespace
