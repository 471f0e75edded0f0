/*
 * Builds a path beside the running executable from the application's own entry_ref, or returns an
 * unset BPath when be_app is null.
 */
#include "app/AppFolder.h"

#include <Application.h>
#include <Entry.h>
#include <Roster.h>

BPath
beside_executable(const char* leaf)
{
	app_info info;
	BPath folder;
	if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK
		|| BPath(&info.ref).GetParent(&folder) != B_OK)
		return BPath();
	return BPath(folder.Path(), leaf);
}
