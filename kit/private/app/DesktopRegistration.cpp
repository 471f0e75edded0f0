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

std::string
BPrivate::exec_program(const std::string& value)
{
	// First the value's own escapes, as for any string value.
	std::string unescaped;
	for (size_t i = 0; i < value.size(); i++) {
		if (value[i] == '\\' && i + 1 < value.size()) {
			char next = value[++i];
			unescaped += next == 's' ? ' ' : next == 't' ? '\t' : next == 'n' ? '\n'
				: next == 'r' ? '\r' : next;
		} else
			unescaped += value[i];
	}
	// Then the first argument: quoted, or up to the first blank.
	size_t at = unescaped.find_first_not_of(" \t");
	if (at == std::string::npos)
		return std::string();
	std::string program;
	if (unescaped[at] == '"') {
		bool closed = false;
		for (at++; at < unescaped.size(); at++) {
			char c = unescaped[at];
			if (c == '\\' && at + 1 < unescaped.size()) {
				program += unescaped[++at];
				continue;
			}
			if (c == '"') {
				closed = true;
				break;
			}
			program += c;
		}
		if (!closed)
			return std::string();
	} else {
		size_t end = unescaped.find_first_of(" \t", at);
		program = unescaped.substr(at, end == std::string::npos ? std::string::npos : end - at);
	}
	// A doubled '%' is a percent sign; any other field code does not
	// belong in a program's name.
	std::string name;
	for (size_t i = 0; i < program.size(); i++) {
		if (program[i] == '%') {
			if (i + 1 < program.size() && program[i + 1] == '%') {
				name += '%';
				i++;
				continue;
			}
			return std::string();
		}
		name += program[i];
	}
	return name;
}

bool
BPrivate::application_executable(const char* signature, std::string* path)
{
	char id[B_PATH_NAME_LENGTH];
	if (signature == nullptr || BMimeType::GetDesktopFileId(signature, id, sizeof(id)) != B_OK)
		return false;
	std::vector<std::string> folders{db::data_home()};
	for (const std::string& folder : db::data_dirs())
		folders.push_back(folder);
	for (const std::string& folder : folders) {
		std::string text;
		if (db::read_file(folder + "/applications/" + id, text) != B_OK)
			continue;
		// The Exec key of the [Desktop Entry] group.
		std::string program;
		bool inEntry = false;
		size_t start = 0;
		while (start < text.size()) {
			size_t end = text.find('\n', start);
			std::string line = text.substr(start, end == std::string::npos ? std::string::npos
				: end - start);
			start = end == std::string::npos ? text.size() : end + 1;
			if (!line.empty() && line[0] == '[')
				inEntry = line == "[Desktop Entry]";
			else if (inEntry && line.compare(0, 5, "Exec=") == 0) {
				program = exec_program(line.substr(5));
				break;
			}
		}
		if (program.empty())
			return false;
		std::vector<std::string> candidates;
		if (program.find('/') != std::string::npos)
			candidates.push_back(program);
		else {
			const char* search = getenv("PATH");
			std::string list = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
			size_t from = 0;
			for (;;) {
				size_t colon = list.find(':', from);
				std::string folderOnPath = list.substr(from, colon == std::string::npos
					? std::string::npos : colon - from);
				if (!folderOnPath.empty())
					candidates.push_back(folderOnPath + "/" + program);
				if (colon == std::string::npos)
					break;
				from = colon + 1;
			}
		}
		for (const std::string& candidate : candidates) {
			struct stat info;
			if (candidate[0] == '/' && stat(candidate.c_str(), &info) == 0
				&& S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
				*path = candidate;
				return true;
			}
		}
		// The entry found first decides, as it hides those after it.
		return false;
	}
	return false;
}
