// Installs the list type in the MIME database, with the program as the
// application that opens it and the program's icons, and removes it again.

#include "app/ListMimeType.h"

#include "app/PendrelApp.h"

#include <Alert.h>
#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <MimeType.h>
#include <Roster.h>

namespace {

void
show_outcome(const char* title, const char* text)
{
	BAlert* alert = new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	alert->Go();
}

// Gives the type the executable's icon of that size. An icon that cannot
// be read is not given: an empty square would stand for every list.
void
copy_icon(const BAppFileInfo& info, BMimeType& type, icon_size size)
{
	const float last = size == B_LARGE_ICON ? 31 : 15;
	BBitmap icon(BRect(0, 0, last, last), B_CMAP8, false, false);
	if (icon.InitCheck() == B_OK && info.GetIcon(&icon, size) == B_OK)
		type.SetIcon(&icon, size);
}

} // namespace

void
PendrelApp::RegisterMIMEType(bool showOutcome)
{
	BMimeType type(kListMimeType);
	const char* outcome;
	if (type.IsInstalled()) {
		// Whatever the user has made of it since stays as it is.
		outcome = "Il tipo MIME è già installato.";
	} else {
		type.SetShortDescription("Pendrel list");
		type.SetLongDescription("Pendrel list");
		type.SetPreferredApp(kPendrelSignature, B_OPEN);
		BMessage extensions(0);
		extensions.AddString("extensions", "prl");
		type.SetFileExtensions(&extensions);

		app_info app;
		GetAppInfo(&app);
		BFile executable(&app.ref, B_READ_ONLY);
		BAppFileInfo info(&executable);
		copy_icon(info, type, B_LARGE_ICON);
		copy_icon(info, type, B_MINI_ICON);

		outcome = type.Install() == B_OK ? "Tipo MIME installato."
										 : "Errore durante l'installazione del tipo MIME.";
	}
	if (showOutcome)
		show_outcome("MimeInstalled", outcome);
}

void
PendrelApp::UnregisterMIMEType()
{
	BMimeType type(kListMimeType);
	const char* outcome;
	if (!type.IsInstalled())
		outcome = "Impossibile cancellare il tipo MIME; non è installato.";
	else if (type.Delete() == B_OK)
		outcome = "Tipo MIME cancellato.";
	else
		outcome = "Errore durante la cancellazione del tipo MIME.";
	show_outcome("MimeDeleted", outcome);
}
