#include <private/app/DesktopRegistration.h>

#include <AppFileInfo.h>
#include <File.h>
#include <Message.h>
#include <MimeType.h>
#include <StorageDefs.h>
#include <private/storage/MimeDatabase.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace db = mime_database;

namespace {

// Marks an entry as the kit's own, the only kind it changes or removes.
const char kHintKey[] = "X-Pendrel-Run-Hint=true";

bool
has_control_characters(const std::string& text)
{
	for (char c : text) {
		if (uint8(c) < 0x20 || c == 0x7f)
			return true;
	}
	return false;
}

// A plain string value: only the backslash is special.
std::string
escape_value(const std::string& value)
{
	std::string escaped;
	for (char c : value) {
		if (c == '\\')
			escaped += '\\';
		escaped += c;
	}
	return escaped;
}

// One argument of an Exec key: quoted where the desktop entry rules reserve
// a character, '%' doubled, then escaped as any string value is.
std::string
exec_argument(const std::string& argument)
{
	const char* const kReserved = " \t\"'\\><~|&;$*?#()`";
	std::string quoted;
	bool needsQuotes = argument.find_first_of(kReserved) != std::string::npos;
	for (char c : argument) {
		if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\'))
			quoted += '\\';
		quoted += c;
		if (c == '%')
			quoted += '%';
	}
	if (needsQuotes)
		quoted = "\"" + quoted + "\"";
	return escape_value(quoted);
}

std::string
running_executable()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return std::string();
	path[length] = '\0';
	// An executable replaced while it runs has no path any more.
	struct stat info;
	if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
		return std::string();
	return path;
}

bool
exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

bool
same_file(const std::string& a, const std::string& b)
{
	struct stat first, second;
	return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0
		&& first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool
is_hint(const std::string& text)
{
	return text.find(std::string("\n") + kHintKey + "\n") != std::string::npos;
}

}	// namespace

std::string
BPrivate::hidden_desktop_entry(const std::string& executable,
	const std::vector<std::string>& types, bool multipleLaunch)
{
	if (executable.empty() || executable[0] != '/' || has_control_characters(executable))
		return std::string();
	std::string name = executable.substr(executable.rfind('/') + 1);
	std::string text = "[Desktop Entry]\n"
		"Type=Application\n"
		"Name=" + escape_value(name) + "\n"
		"Exec=" + exec_argument(executable) + (multipleLaunch ? " %f" : " %F") + "\n"
		// The windows' class is the executable's name; docks match the
		// windows to the entry by it.
		"StartupWMClass=" + escape_value(name) + "\n"
		"NoDisplay=true\n"
		"Terminal=false\n";
	std::string mimeTypes;
	for (const std::string& type : types) {
		if (BMimeType::IsValid(type.c_str()))
			mimeTypes += type + ";";
	}
	if (!mimeTypes.empty())
		text += "MimeType=" + mimeTypes + "\n";
	text += kHintKey;
	text += "\n";
	return text;
}

void
BPrivate::register_with_desktop(const char* signature)
{
	char id[B_PATH_NAME_LENGTH];
	if (signature == nullptr || BMimeType::GetDesktopFileId(signature, id, sizeof(id)) != B_OK)
		return;
	// Without a home there is no user's database to tell.
	const char* home = getenv("HOME");
	const char* dataHome = getenv("XDG_DATA_HOME");
	if ((dataHome == nullptr || dataHome[0] != '/') && (home == nullptr || home[0] != '/'))
		return;

	// Some sessions list the user's own folder among the system's too; the
	// hint there is no installed entry.
	std::string path = db::data_home() + "/applications/" + id;
	bool installed = false;
	for (const std::string& folder : db::data_dirs()) {
		std::string entry = folder + "/applications/" + id;
		installed |= exists(entry) && !same_file(entry, path);
	}
	std::string current;
	bool present = db::read_file(path, current) == B_OK;
	if (present && !is_hint(current))
		return;
	if (installed) {
		if (present)
			unlink(path.c_str());
		return;
	}

	std::string executable = running_executable();
	std::vector<std::string> types;
	uint32 flags = B_MULTIPLE_LAUNCH;
	BFile file(executable.c_str(), B_READ_ONLY);
	BAppFileInfo info(&file);
	BMessage supported;
	if (info.GetSupportedTypes(&supported) == B_OK) {
		const char* type;
		for (int32 i = 0; supported.FindString("types", i, &type) == B_OK; i++)
			types.push_back(type);
	}
	if (info.GetAppFlags(&flags) != B_OK)
		flags = B_MULTIPLE_LAUNCH;
	std::string entry = hidden_desktop_entry(executable, types,
		(flags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH);
	if (entry.empty() || entry == current)
		return;
	db::write_file_atomically(path, entry);
}
