// The program's settings, kept as attributes of its own executable file:
// read once at start, written once on the way out. A setting that cannot
// be read takes its default; a write that fails leaves the stored one.
// Several instances may run at once: each writes only the settings that it
// changed, so that none undoes what another stored.

#include "app/PendrelApp.h"

#include "app/AppFolder.h"

#include <File.h>
#include <Roster.h>
#include <TypeConstants.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kLocationAttribute[] = "gogo_location";
const char kDontCloseOnAddAttribute[] = "dont_close_on_add";
const char kDontClearOnOpenAttribute[] = "dont_clear_on_open";
const char kSelfRegisterAttribute[] = "self_register_mime_type";

// A switch is one byte, 1 for on. Any other non-zero byte, as another tool
// may write, counts as on; a missing, empty or unreadable one takes the
// default.
bool
read_switch(const BFile& file, const char* name, bool fallback)
{
	uint8 byte = 0;
	if (file.ReadAttr(name, B_BOOL_TYPE, 0, &byte, 1) != 1)
		return fallback;
	return byte != 0;
}

void
write_switch(BFile& file, const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	file.WriteAttr(name, B_BOOL_TYPE, 0, &byte, 1);
}

} // namespace

void
PendrelApp::ReadOptions()
{
	app_info info;
	GetAppInfo(&info);
	// A file that does not open shows as a failed read of each attribute.
	BFile file(&info.ref, B_READ_ONLY);

	ssize_t read = file.ReadAttr(kLocationAttribute, B_STRING_TYPE, 0, fGogoLocation,
		kGogoLocationSize);
	if (read >= 0) {
		// Whatever was stored, with or without its NUL and however long,
		// the buffer ends up holding a terminated string.
		fGogoLocation[std::min<ssize_t>(read, kGogoLocationSize - 1)] = '\0';
	} else {
		BPath gogo = beside_executable("gogo");
		const char* location = gogo.InitCheck() == B_OK ? gogo.Path() : "";
		size_t length = strlen(location);
		if (length >= size_t(kGogoLocationSize))
			length = 0;
		memcpy(fGogoLocation, location, length);
		fGogoLocation[length] = '\0';
	}

	fDontCloseOnAdd = read_switch(file, kDontCloseOnAddAttribute, false);
	fDontClearOnOpen = read_switch(file, kDontClearOnOpenAttribute, false);
	fSelfRegisterMIMEType = read_switch(file, kSelfRegisterAttribute, true);

	fAsRead = {fGogoLocation, fDontCloseOnAdd, fDontClearOnOpen, fSelfRegisterMIMEType};
}

void
PendrelApp::WriteOptions()
{
	app_info info;
	if (GetAppInfo(&info) != B_OK)
		return;
	// Only the attributes change, never the file's contents. An executable
	// that cannot be opened for writing (a read-only volume, say) keeps
	// what it holds, and nobody is told.
	BFile file(&info.ref, B_WRITE_ONLY);
	if (file.InitCheck() != B_OK)
		return;

	size_t length = strnlen(fGogoLocation, kGogoLocationSize - 1);
	std::string location(fGogoLocation, length);
	if (location != fAsRead.location)
		file.WriteAttr(kLocationAttribute, B_STRING_TYPE, 0, location.c_str(), length + 1);
	if (fDontCloseOnAdd != fAsRead.dontCloseOnAdd)
		write_switch(file, kDontCloseOnAddAttribute, fDontCloseOnAdd);
	if (fDontClearOnOpen != fAsRead.dontClearOnOpen)
		write_switch(file, kDontClearOnOpenAttribute, fDontClearOnOpen);
	if (fSelfRegisterMIMEType != fAsRead.selfRegisterMIMEType)
		write_switch(file, kSelfRegisterAttribute, fSelfRegisterMIMEType);
	// Written once: a second road out of the same run (the window's quit,
	// then the application's) finds nothing new.
	fAsRead = {location, fDontCloseOnAdd, fDontClearOnOpen, fSelfRegisterMIMEType};
}
