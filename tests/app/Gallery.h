#pragma once

// What the gallery's pictures of the program share: where they go (the
// build tree's gallery folder) and how a window or an alert is saved once
// it is drawn.

#include "PendrelFixture.h"

#include <functional>
#include <string>

class BWindow;

class GalleryFixture : public PendrelFixture {
protected:
	// The path of the picture of that name.
	static std::string Picture(const std::string& name);
	// Saves the window, framed as R5 drew windows, once it is drawn.
	void SaveWindow(BWindow* window, const std::string& name);
	// Raises an alert by the action, saves it and closes it with its first
	// button.
	void SaveAlert(const std::string& name, const std::function<void()>& raise);
};
