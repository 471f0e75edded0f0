#pragma once

// A temporary folder for one test, removed with everything in it when the
// object goes away.

#include <filesystem>
#include <string>

#include <cstdlib>
#include <unistd.h>

class TempDir {
public:
	TempDir()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "pendrel-test-XXXXXX").string();
		char* made = mkdtemp(pattern.data());
		if (made != nullptr)
			fPath = made;
	}

	~TempDir()
	{
		std::error_code ignored;
		if (!fPath.empty()) {
			// Give back write and search rights that a test may have taken
			// away, so that everything below can be removed.
			for (auto it = std::filesystem::recursive_directory_iterator(fPath,
					std::filesystem::directory_options::skip_permission_denied, ignored);
				it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
				if (it->is_directory(ignored) && !it->is_symlink(ignored))
					std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
						std::filesystem::perm_options::add, ignored);
			}
			std::filesystem::remove_all(fPath, ignored);
		}
	}

	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	std::string fPath;
};
