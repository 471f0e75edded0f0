#include "Gallery.h"

#include <Alert.h>
#include <Window.h>

#include <GalleryPath.h>

std::string
GalleryFixture::Picture(const std::string& name)
{
	return GalleryPath("pendrel-" + name + ".png");
}

void
GalleryFixture::SaveWindow(BWindow* window, const std::string& name)
{
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(fRobot.WaitDrawn(window));
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(window, Picture(name).c_str()));
}

void
GalleryFixture::SaveAlert(const std::string& name, const std::function<void()>& raise)
{
	raise();
	BAlert* alert = fRobot.WaitForAlert();
	ASSERT_NE(alert, nullptr);
	ASSERT_TRUE(fRobot.WaitAlertDrawn(alert));
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(alert, Picture("alert-" + name).c_str()));
	ASSERT_TRUE(fRobot.PressAlertButton(alert, 0));
	ASSERT_TRUE(fRobot.WaitAlertGone(alert));
	ASSERT_TRUE(fRobot.WaitIdle());
}
