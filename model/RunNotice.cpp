#include "model/RunNotice.h"

#include <AppFileInfo.h>
#include <Application.h>
#include <Bitmap.h>
#include <DesktopNotification.h>
#include <File.h>
#include <Roster.h>

#include <cstdio>
#include <thread>

std::string
run_end_text(int32 files, int32 failed)
{
	char text[128];
	if (failed == 0) {
		snprintf(text, sizeof(text), files == 1 ? "%d file codificato." : "%d file codificati.",
			int(files));
	} else {
		snprintf(text, sizeof(text),
			failed == 1 ? "%d file, di cui %d non riuscito." : "%d file, di cui %d non riusciti.",
			int(files), int(failed));
	}
	return text;
}

void
notify_run_end(int32 files, int32 failed)
{
	app_info info;
	if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK)
		return;
	entry_ref executable = info.ref;
	std::string body = run_end_text(files, failed);
	try {
		std::thread([executable, body] {
			BDesktopNotification notice("Pendrel", "Codifica completata", body.c_str());
			// The installed icon by its name, and the program's own picture
			// for a desktop where it is not installed.
			notice.SetIconName("x-vnd.Pendrel");
			BFile file(&executable, B_READ_ONLY);
			BAppFileInfo appInfo(&file);
			BBitmap icon(BRect(0, 0, 31, 31), B_CMAP8);
			if (icon.InitCheck() == B_OK && appInfo.GetIcon(&icon, B_LARGE_ICON) == B_OK)
				notice.SetIcon(&icon);
			notice.Send();
		}).detach();
	} catch (...) {
		// No thread to send it from: the run is over all the same.
	}
}
