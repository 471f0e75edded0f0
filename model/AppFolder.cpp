/*
 * Builds paths beside the executable and in the user's folders; a step that fails gives an unset
 * BPath.
 */
#include "model/AppFolder.h"

#include <Application.h>
#include <Entry.h>
#include <Roster.h>

#include <cerrno>

#include <sys/stat.h>

BPath
beside_executable(const char* leaf)
{
	app_info info;
	if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK)
		return BPath();
	return beside_executable(info.ref, leaf);
}

BPath
beside_executable(const entry_ref& executable, const char* leaf)
{
	BPath folder;
	if (BPath(&executable).GetParent(&folder) != B_OK)
		return BPath();
	return BPath(folder.Path(), leaf);
}

BPath
own_folder_in(directory_which which)
{
	BPath folder;
	// A folder that exists already is no failure, so repeated calls succeed; a new one is open to
	// its owner only.
	if (find_directory(which, &folder, true) != B_OK || folder.Append("pendrel") != B_OK
		|| (mkdir(folder.Path(), 0700) != 0 && errno != EEXIST))
		return BPath();
	return folder;
}
