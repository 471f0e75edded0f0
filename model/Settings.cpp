#include "model/Settings.h"

#include "model/AppFolder.h"

#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <TypeConstants.h>

#include <algorithm>
#include <cstring>

#include <sched.h>

namespace {

// One row a setting: how it is stored and what it may hold. A switch is
// one byte, 1 for on (any other non-zero byte, as another tool may write,
// counts as on); a number is an int32 in the machine's order; a text is
// stored with its NUL; a size is a BPoint, two floats (width, height).
struct Row {
	const char* attribute;
	type_code type;
	int32 fallback;		// a switch's or a number's default; a size's least width
	int32 lowest;		// a number's limits, a size's least height; the most
	int32 highest;		// processors when highest is 0
};

const Row kRows[Settings::kCount] = {
	{"gogo_location", B_STRING_TYPE, 0, 0, Settings::kGogoLocationSize - 1},
	{"dont_close_on_add", B_BOOL_TYPE, false, 0, 1},
	{"dont_clear_on_open", B_BOOL_TYPE, false, 0, 1},
	{"self_register_mime_type", B_BOOL_TYPE, true, 0, 1},
	{"parallel_encoders", B_INT32_TYPE, 1, 1, 0},
	// The main window's, first as the window is made.
	{"window_size", B_POINT_TYPE, 440, 280, 32768},
};

int32
highest(const Row& row)
{
	return row.highest != 0 ? row.highest : Settings::UsableProcessors();
}

// The length of text cut to at most max bytes, never inside a UTF-8
// character, so that a setting never ends in half a character.
size_t
whole_characters(const std::string& text, size_t max)
{
	size_t length = strnlen(text.c_str(), std::min(text.size(), max + 1));
	if (length <= max)
		return length;
	length = max;
	while (length > 0 && (uint8(text[length]) & 0xC0) == 0x80)
		length--;
	return length;
}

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

// The stored settings: the user's file first, where it exists, and the
// executable for what that file does not hold. A file that does not open
// shows as a failed read of each attribute.
class StoredSettings {
public:
	explicit StoredSettings(const entry_ref& executable)
	{
		fExecutable.SetTo(&executable, B_READ_ONLY);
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

private:
	BFile fUser;
	BFile fExecutable;
};

}  // namespace

Settings::Settings()
{
	for (int32 i = 0; i < kCount; i++) {
		fValues[i].number = kRows[i].fallback;
		if (kRows[i].type == B_POINT_TYPE) {
			fValues[i].number = 0;
			fValues[i].width = float(kRows[i].fallback);
			fValues[i].height = float(kRows[i].lowest);
		}
	}
	for (int32 i = 0; i < kCount; i++)
		fAsRead[i] = fValues[i];
}

int32
Settings::UsableProcessors()
{
	cpu_set_t cpus;
	if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0)
		return 1;
	return std::max(1, CPU_COUNT(&cpus));
}

void
Settings::Read(const entry_ref& executable)
{
	StoredSettings stored(executable);
	Value read[kCount];
	for (int32 i = 0; i < kCount; i++) {
		const Row& row = kRows[i];
		Value& value = read[i];
		value.number = row.fallback;
		if (row.type == B_STRING_TYPE) {
			// Whatever was stored, with or without its NUL and however long,
			// the text ends at its first NUL within the limit.
			char buffer[kGogoLocationSize];
			ssize_t size = stored.Read(row.attribute, row.type, buffer, sizeof(buffer));
			if (size >= 0) {
				buffer[std::min<ssize_t>(size, row.highest)] = '\0';
				value.text = buffer;
			} else {
				BPath gogo = beside_executable(executable, "gogo");
				if (gogo.InitCheck() == B_OK && strlen(gogo.Path()) <= size_t(row.highest))
					value.text = gogo.Path();
			}
		} else if (row.type == B_BOOL_TYPE) {
			uint8 byte = 0;
			if (stored.Read(row.attribute, row.type, &byte, 1) == 1)
				value.number = byte != 0;
		} else if (row.type == B_POINT_TYPE) {
			// A size below the least, or none that a float can hold, takes
			// the least: the window as it is first made.
			value.number = 0;
			value.width = float(row.fallback);
			value.height = float(row.lowest);
			float size[2];
			if (stored.Read(row.attribute, row.type, size, sizeof(size)) == ssize_t(sizeof(size))
				&& size[0] >= row.fallback && size[1] >= row.lowest && size[0] <= row.highest
				&& size[1] <= row.highest) {
				value.width = size[0];
				value.height = size[1];
			}
		} else {
			// A stored number out of its limits (stored on a machine of more
			// processors, say) takes the default.
			int32 number = 0;
			if (stored.Read(row.attribute, row.type, &number, sizeof(number))
					== ssize_t(sizeof(number))
				&& number >= row.lowest && number <= highest(row))
				value.number = number;
		}
	}
	std::lock_guard<std::mutex> guard(fLock);
	for (int32 i = 0; i < kCount; i++)
		fValues[i] = fAsRead[i] = read[i];
}

void
Settings::Write(const entry_ref& executable)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (std::equal(fValues, fValues + kCount, fAsRead))
		return;
	// Where the user's file exists, it is what the next start reads.
	// Otherwise the executable takes them, as long as it can; an executable
	// that cannot be written (installed for every user, on a read-only
	// disk) leaves them to a new file of the user's. With nowhere to write
	// (no home, say) they hold until the quit, and nobody is told.
	BFile file;
	bool written = open_user_settings(&file, false) == B_OK && _WriteChanged(&file);
	if (!written)
		written = file.SetTo(&executable, B_WRITE_ONLY) == B_OK && _WriteChanged(&file);
	if (!written && open_user_settings(&file, true) == B_OK)
		_WriteChanged(&file);

	// Written once: a second road out of the same run (the window's quit,
	// then the application's) finds nothing new.
	std::copy(fValues, fValues + kCount, fAsRead);
}

bool
Settings::_WriteChanged(BFile* file) const
{
	for (int32 i = 0; i < kCount; i++) {
		if (fValues[i] == fAsRead[i])
			continue;
		const Row& row = kRows[i];
		const Value& value = fValues[i];
		ssize_t size;
		ssize_t written;
		if (row.type == B_STRING_TYPE) {
			size = ssize_t(value.text.size() + 1);
			written = file->WriteAttr(row.attribute, row.type, 0, value.text.c_str(), size);
		} else if (row.type == B_BOOL_TYPE) {
			uint8 byte = value.number != 0 ? 1 : 0;
			size = 1;
			written = file->WriteAttr(row.attribute, row.type, 0, &byte, 1);
		} else if (row.type == B_POINT_TYPE) {
			float both[2] = {value.width, value.height};
			size = sizeof(both);
			written = file->WriteAttr(row.attribute, row.type, 0, both, size);
		} else {
			size = sizeof(value.number);
			written = file->WriteAttr(row.attribute, row.type, 0, &value.number, size);
		}
		if (written != size)
			return false;
	}
	return true;
}

std::string
Settings::Text(setting which) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fValues[which].text;
}

bool
Settings::Switch(setting which) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fValues[which].number != 0;
}

int32
Settings::Number(setting which) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fValues[which].number;
}

void
Settings::SetText(setting which, const std::string& text)
{
	std::string kept = text.substr(0, whole_characters(text, kRows[which].highest));
	std::lock_guard<std::mutex> guard(fLock);
	fValues[which].text = kept;
}

void
Settings::SetSwitch(setting which, bool on)
{
	std::lock_guard<std::mutex> guard(fLock);
	fValues[which].number = on ? 1 : 0;
}

void
Settings::SetNumber(setting which, int32 number)
{
	const Row& row = kRows[which];
	number = std::clamp(number, row.lowest, highest(row));
	std::lock_guard<std::mutex> guard(fLock);
	fValues[which].number = number;
}

BPoint
Settings::Size(setting which) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return BPoint(fValues[which].width, fValues[which].height);
}

void
Settings::SetSize(setting which, BPoint size)
{
	const Row& row = kRows[which];
	std::lock_guard<std::mutex> guard(fLock);
	fValues[which].width = std::clamp(size.x, float(row.fallback), float(row.highest));
	fValues[which].height = std::clamp(size.y, float(row.lowest), float(row.highest));
}
