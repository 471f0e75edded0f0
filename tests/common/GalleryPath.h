#pragma once

// Where a test writes a picture for people to look at: the build tree's
// gallery folder, made on the way.

#include <filesystem>
#include <string>

inline std::string
GalleryPath(const std::string& name)
{
	std::filesystem::path folder = std::filesystem::path(PENDREL_BUILD_DIR) / "gallery";
	std::filesystem::create_directories(folder);
	return (folder / name).string();
}
