#include "app/Readme.h"

#include "model/AppFolder.h"
#include "window/StopAlert.h"

#include <Entry.h>
#include <Path.h>
#include <Roster.h>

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
	// A folder path too long to hold the name gives no path, rather than
	// a cut one that would name another file.
	BPath path = beside_executable("leggimi");
	BEntry readme;
	entry_ref ref;
	if (path.InitCheck() == B_OK && readme.SetTo(path.Path(), true) == B_OK && readme.Exists()
		&& readme.GetRef(&ref) == B_OK) {
		status_t status = be_roster->Launch(&ref);
		if (status != B_OK)
			say_readme_not_opened(ref, status);
		return;
	}
	show_stop_alert("ReadmeDialog", "File leggimi non trovato!");
}
