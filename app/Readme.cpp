#include "app/Readme.h"

#include "app/StopAlert.h"

#include <Application.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>

#include <cstdio>
#include <string>

namespace {

// The desktop could not open the readme: the user is told where it is,
// to open it by hand, and why when the cause is plain, the usual one
// being a desktop without an opener for documents.
void
say_readme_not_opened(const entry_ref& ref, status_t status)
{
	std::string text = "Impossibile aprire il file leggimi";
	if (status == B_LAUNCH_FAILED_APP_NOT_FOUND)
		text += ": non è stato trovato nessun programma per aprire i documenti";
	text += ".\n\nPotete aprirlo a mano; il file si trova in:\n";
	BPath path(&ref);
	text += path.InitCheck() == B_OK ? path.Path() : ref.name;
	show_stop_alert("ReadmeOpenFailed", text.c_str());
}

} // namespace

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
		status_t status = be_roster->Launch(&ref);
		if (status != B_OK)
			say_readme_not_opened(ref, status);
		return;
	}
	show_stop_alert("ReadmeDialog", "File leggimi non trovato!");
}
