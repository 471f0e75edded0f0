/*
 * Saves windows and alerts as PNG files, waiting for each to be drawn so that no picture comes out
 * blank. Picture makes the folder and gives the path for both savers. SaveAlert also closes its
 * alert and waits for idle, so calls can follow one another.
 */
#include "Gallery.h"

#include <Alert.h>
#include <Window.h>

#include <filesystem>

std::string
GalleryFixture::Picture(const std::string& name)
{
	std::filesystem::path folder = std::filesystem::path(PENDREL_BUILD_DIR) / "gallery";
	std::filesystem::create_directories(folder);
	return (folder / ("pendrel-" + name + ".png")).string();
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
	// The thread that raised it waits in Go(), so nothing is idle: wait for
	// the alert's first frame instead.
	ASSERT_TRUE(fRobot.WaitFor([&] {
		// A lock not obtained in time only means another try, so a busy alert does not block the
		// wait.
		if (alert->LockWithTimeout(100000) != B_OK)
			return false;
		bool drawn = alert->_LastFrameSerial() > 0;
		alert->Unlock();
		return drawn;
	}));
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(alert, Picture("alert-" + name).c_str()));
	ASSERT_TRUE(fRobot.PressAlertButton(alert, 0));
	ASSERT_TRUE(fRobot.WaitAlertGone(alert));
	ASSERT_TRUE(fRobot.WaitIdle());
}
