/*
 * Takes the running executable's parent folder and appends the encoder's name; whether such a file
 * exists is not checked.
 */
#include "app/DefaultLocations.h"

#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>

std::string
default_gogo_location()
{
	app_info info;
	if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK)
		return std::string();
	BPath executable(&info.ref);
	BPath folder;
	if (executable.InitCheck() != B_OK || executable.GetParent(&folder) != B_OK)
		return std::string();
	return std::string(folder.Path()) + "/gogo";
}
