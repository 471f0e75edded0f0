#include "app/Readme.h"

#include "app/StopAlert.h"

#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>

#include <cstdio>

void
open_readme()
{
	app_info info;
	be_app->GetAppInfo(&info);
	// The folder of the executable itself, not of a link to it.
	BEntry executable(&info.ref, false);
	BEntry folder;
	BPath folderPath;
	char path[1024];
	bool fits = executable.GetParent(&folder) == B_OK && folder.GetPath(&folderPath) == B_OK
		&& snprintf(path, sizeof(path), "%s/leggimi", folderPath.Path()) < int(sizeof(path));
	// A folder path too long for the buffer names no readme: cut short, it
	// would name another file.
	BEntry readme;
	entry_ref ref;
	if (fits && readme.SetTo(path, true) == B_OK && readme.Exists()
		&& readme.GetRef(&ref) == B_OK) {
		be_roster->Launch(&ref);
		return;
	}
	show_stop_alert("ReadmeDialog", "File leggimi non trovato!");
}
