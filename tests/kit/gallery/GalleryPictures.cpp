/*
 * Turns a window into a PNG in the gallery folder and compares that file with its reference; a
 * failed save ends the function before a stale picture can be compared.
 */
#include "GalleryPictures.h"

#include <robot/Robot.h>

#include <gtest/gtest.h>

void
SaveAndCompare(Robot& robot, BWindow* window, const std::string& name, GalleryFrame frame,
	const std::vector<BRect>& ignored)
{
	std::string path = GalleryPath(name);
	bool saved = frame == GalleryFrame::kDecorated
		? robot.SaveDecoratedWindowPNG(window, path.c_str())
		: robot.SaveWindowPNG(window, path.c_str());
	ASSERT_TRUE(saved) << path;
	std::string reference = std::string(PENDREL_SOURCE_DIR) + "/tests/kit/gallery/reference/" + name;
	EXPECT_EQ(Robot::CompareWithReference(path, reference, ignored), "");
}
