// The program's settings, kept as attributes of its own executable file:
// read once at start, written once on the way out. A setting that cannot
// be read takes its default; a write that fails leaves the stored one.
// Several instances may run at once: each writes only the settings that it
// changed, so that none undoes what another stored. A user who may not
// write the executable (installed for every user) keeps them on a file of
// their own instead, read first.

#include "app/PendrelApp.h"

#include "model/AppFolder.h"

#include <Application.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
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
const char kParallelEncodersAttribute[] = "parallel_encoders";

// Where a user who may not write the executable keeps the settings: an
// empty file of their own that carries the same attributes.
BPath
user_settings_file()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK
		|| path.Append("pendrel/impostazioni") != B_OK)
		return BPath();
	return path;
}

// The settings are read from the user's file first, where it exists, and
// from the executable for what that file does not hold.
class StoredSettings {
public:
	StoredSettings()
	{
		app_info info;
		be_app->GetAppInfo(&info);
		// A file that does not open shows as a failed read of each attribute.
		fExecutable.SetTo(&info.ref, B_READ_ONLY);
		BPath user = user_settings_file();
		if (user.InitCheck() == B_OK)
			fUser.SetTo(user.Path(), B_READ_ONLY);
	}

	ssize_t Read(const char* name, type_code type, void* buffer, size_t size)
	{
		if (fUser.InitCheck() == B_OK) {
			ssize_t read = fUser.ReadAttr(name, type, 0, buffer, size);
			if (read != B_ENTRY_NOT_FOUND)
				return read;
		}
		return fExecutable.ReadAttr(name, type, 0, buffer, size);
	}

	// A switch is one byte, 1 for on. Any other non-zero byte, as another
	// tool may write, counts as on; a missing, empty or unreadable one
	// takes the default.
	bool ReadSwitch(const char* name, bool fallback)
	{
		uint8 byte = 0;
		if (Read(name, B_BOOL_TYPE, &byte, 1) != 1)
			return fallback;
		return byte != 0;
	}

private:
	BFile fUser;
	BFile fExecutable;
};

// The user's own file for the settings, made (with its folder) when asked.
status_t
open_user_settings(BFile* file, bool create)
{
	BPath user = user_settings_file();
	if (user.InitCheck() != B_OK)
		return B_ERROR;
	if (!create)
		return file->SetTo(user.Path(), B_WRITE_ONLY);
	if (own_folder_in(B_USER_SETTINGS_DIRECTORY).InitCheck() != B_OK)
		return B_ERROR;
	return file->SetTo(user.Path(), B_WRITE_ONLY | B_CREATE_FILE);
}

bool
write_switch(BFile* file, const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return file->WriteAttr(name, B_BOOL_TYPE, 0, &byte, 1) == 1;
}

} // namespace

void
PendrelApp::ReadOptions()
{
	StoredSettings stored;
	ssize_t read = stored.Read(kLocationAttribute, B_STRING_TYPE, fGogoLocation,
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

	fDontCloseOnAdd = stored.ReadSwitch(kDontCloseOnAddAttribute, false);
	fDontClearOnOpen = stored.ReadSwitch(kDontClearOnOpenAttribute, false);
	fSelfRegisterMIMEType = stored.ReadSwitch(kSelfRegisterAttribute, true);
	// A number in the machine's order; a missing, short or out-of-range
	// one (stored on a machine of more processors, say) is 1.
	int32 parallel = 0;
	fParallelEncoders = stored.Read(kParallelEncodersAttribute, B_INT32_TYPE, &parallel,
			sizeof(parallel)) == ssize_t(sizeof(parallel))
			&& parallel >= 1 && parallel <= UsableProcessors()
		? parallel : 1;

	fAsRead = {fGogoLocation, fDontCloseOnAdd, fDontClearOnOpen, fSelfRegisterMIMEType,
		fParallelEncoders};
}

void
PendrelApp::WriteOptions()
{
	size_t length = strnlen(fGogoLocation, kGogoLocationSize - 1);
	std::string location(fGogoLocation, length);
	Settings now = {location, fDontCloseOnAdd, fDontClearOnOpen, fSelfRegisterMIMEType,
		fParallelEncoders};
	if (now.location == fAsRead.location && now.dontCloseOnAdd == fAsRead.dontCloseOnAdd
		&& now.dontClearOnOpen == fAsRead.dontClearOnOpen
		&& now.selfRegisterMIMEType == fAsRead.selfRegisterMIMEType
		&& now.parallelEncoders == fAsRead.parallelEncoders)
		return;
	// Where the user's file exists, it is what the next start reads.
	// Otherwise the executable takes them, as long as it can; an
	// executable that cannot be written (installed for every user, on a
	// read-only disk) leaves them to a new file of the user's. With
	// nowhere to write (no home, say) they hold until the quit, and
	// nobody is told.
	BFile file;
	bool written = open_user_settings(&file, false) == B_OK && _WriteChanged(&file);
	if (!written) {
		app_info info;
		written = GetAppInfo(&info) == B_OK && file.SetTo(&info.ref, B_WRITE_ONLY) == B_OK
			&& _WriteChanged(&file);
	}
	if (!written && open_user_settings(&file, true) == B_OK)
		_WriteChanged(&file);

	// Written once: a second road out of the same run (the window's quit,
	// then the application's) finds nothing new.
	fAsRead = now;
}

bool
PendrelApp::_WriteChanged(BFile* file)
{
	// The location with its NUL, however the buffer was filled.
	std::string location(fGogoLocation, strnlen(fGogoLocation, kGogoLocationSize - 1));
	bool written = true;
	if (location != fAsRead.location) {
		written = file->WriteAttr(kLocationAttribute, B_STRING_TYPE, 0, location.c_str(),
			location.size() + 1) == ssize_t(location.size() + 1);
	}
	if (written && fDontCloseOnAdd != fAsRead.dontCloseOnAdd)
		written = write_switch(file, kDontCloseOnAddAttribute, fDontCloseOnAdd);
	if (written && fDontClearOnOpen != fAsRead.dontClearOnOpen)
		written = write_switch(file, kDontClearOnOpenAttribute, fDontClearOnOpen);
	if (written && fSelfRegisterMIMEType != fAsRead.selfRegisterMIMEType)
		written = write_switch(file, kSelfRegisterAttribute, fSelfRegisterMIMEType);
	if (written && fParallelEncoders != fAsRead.parallelEncoders) {
		written = file->WriteAttr(kParallelEncodersAttribute, B_INT32_TYPE, 0,
			&fParallelEncoders, sizeof(fParallelEncoders)) == ssize_t(sizeof(fParallelEncoders));
	}
	return written;
}
