#pragma once

// The gallery's pictures. Each is written to the build tree's gallery
// folder for people to look at, and compared with its reference of the same
// name in tests/kit/gallery/reference: a change of the look fails the
// gallery until the references are updated with it, in the same commit
// (run the gallery with PENDREL_UPDATE_REFERENCES=1, then look at what
// changed).

#include <Rect.h>

#include <GalleryPath.h>

#include <string>
#include <vector>

class BWindow;
class Robot;

enum class GalleryFrame {
	kContent,	// the window's frame alone
	kDecorated	// framed as BeOS drew windows, title tab and border
};

// Saves the window's picture under the name and expects it to match its
// reference, leaving out the rectangles given (picture coordinates).
void SaveAndCompare(Robot& robot, BWindow* window, const std::string& name,
	GalleryFrame frame = GalleryFrame::kContent, const std::vector<BRect>& ignored = {});
