/*
 * Maps a directory constant to a path taken from the environment, makes the missing folders on
 * request, and only then stores the path in the caller's BPath.
 */
#include <FindDirectory.h>

#include <Errors.h>
#include <Path.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

// An XDG folder: the variable when it holds an absolute path (the rules
// ignore a relative one), else the folder below the home.
std::string
xdg_folder(const char* variable, const char* belowHome)
{
	const char* value = variable != nullptr ? getenv(variable) : nullptr;
	if (value != nullptr && value[0] == '/')
		return value;
	const char* home = getenv("HOME");
	return std::string(home != nullptr ? home : "") + belowHome;
}

status_t
make_folders(const std::string& path)
{
	// The search starts at 1 to pass over the root slash: "/home/u/.config" makes "/home",
	// "/home/u", then the whole path, where npos ends the loop. EEXIST is accepted because the
	// upper folders usually exist.
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			return B_OK;
	}
}

}  // namespace

status_t
find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	if (path == nullptr || volume != nullptr)
		return B_BAD_VALUE;
	std::string folder;
	switch (which) {
		case B_USER_DIRECTORY:
			folder = xdg_folder(nullptr, "");
			break;
		case B_USER_CONFIG_DIRECTORY:
		case B_USER_SETTINGS_DIRECTORY:
			folder = xdg_folder("XDG_CONFIG_HOME", "/.config");
			break;
		case B_USER_STATE_DIRECTORY:
			folder = xdg_folder("XDG_STATE_HOME", "/.local/state");
			break;
		default:
			return B_BAD_VALUE;
	}
	// An unset HOME leaves B_USER_DIRECTORY empty, and a relative HOME gives a relative folder;
	// both stop here, before make_folders could create anything below the working directory.
	if (folder.empty() || folder[0] != '/')
		return B_ENTRY_NOT_FOUND;
	if (createIt) {
		status_t status = make_folders(folder);
		if (status != B_OK)
			return status;
	}
	return path->SetTo(folder.c_str());
}
