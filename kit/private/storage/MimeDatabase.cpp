/*
 * Keeps a user's MIME types in freedesktop files: an XML package and PNG icons for a type, and
 * default applications in mimeapps.list. The path functions find the places from the XDG
 * variables. The package and default functions work purely on text in memory, so a change is made
 * by reading a file, editing its text and writing it back with the two file functions. Once
 * package files have changed, refresh_database must run for the compiled database to follow.
 */
#include <private/storage/MimeDatabase.h>

#include <private/storage/OpenFile.h>
#include <private/storage/SnifferRule.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mime_database {

namespace {

// The namespace of the kit's own elements in a package file. Its presence
// marks a package file as written by the kit, so Delete never removes one
// that a user or another program made.
constexpr char kNamespace[] = "urn:x-pendrel:be-mime";
constexpr char kDefaultGroup[] = "[Default Applications]";

std::string
environment_or(const char* name, const char* homeRelative)
{
	const char* value = getenv(name);
	// The XDG base directory rules ignore relative paths.
	if (value != nullptr && value[0] == '/')
		return value;
	// An unset HOME counts as empty, so the result is still an absolute path, such as /.config.
	const char* home = getenv("HOME");
	return std::string(home != nullptr ? home : "") + homeRelative;
}

// Both kinds of quote are escaped too, so the result fits attribute values as well as element
// text.
std::string
escape(const std::string& text)
{
	std::string out;
	for (char c : text) {
		switch (c) {
			case '&': out += "&amp;"; break;
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '"': out += "&quot;"; break;
			case '\'': out += "&apos;"; break;
			default: out += c; break;
		}
	}
	return out;
}

std::string
unescape(const std::string& text)
{
	static const struct { const char* entity; char c; } kEntities[] = {
		{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
	};
	std::string out;
	// One pass from left to right: what an entity turned into is not looked at again, so &amp;lt;
	// becomes &lt; and not a bare bracket. An ampersand that starts none of the five entities, a
	// numeric one for instance, is copied as it stands.
	for (size_t i = 0; i < text.size();) {
		bool replaced = false;
		if (text[i] == '&') {
			for (const auto& e : kEntities) {
				size_t length = strlen(e.entity);
				if (text.compare(i, length, e.entity) == 0) {
					out += e.c;
					i += length;
					replaced = true;
					break;
				}
			}
		}
		if (!replaced)
			out += text[i++];
	}
	return out;
}

// The text between open and close after from; false when absent.
bool
element_text(const std::string& text, const std::string& open, const std::string& close,
	size_t& from, std::string& value)
{
	size_t start = text.find(open, from);
	if (start == std::string::npos)
		return false;
	start += open.size();
	size_t end = text.find(close, start);
	if (end == std::string::npos)
		return false;
	value = unescape(text.substr(start, end - start));
	// Moves past the closing text only on success, so repeated calls walk through successive
	// matches. On failure from and value keep what they had.
	from = end + close.size();
	return true;
}

std::string
trim(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t\r");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t\r");
	return text.substr(start, end - start + 1);
}

// Together with join_lines this gives back the same text byte for byte. "a\nb" becomes two lines
// and false, "a\n" one line and true, and an empty text no lines and true. A carriage return stays
// part of its line.
std::vector<std::string>
split_lines(const std::string& text, bool& endsWithNewline)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos) {
			lines.push_back(text.substr(start));
			start = text.size();
			endsWithNewline = false;
			return lines;
		}
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	endsWithNewline = true;
	return lines;
}

std::string
join_lines(const std::vector<std::string>& lines, bool endsWithNewline)
{
	std::string text;
	for (size_t i = 0; i < lines.size(); i++) {
		text += lines[i];
		if (i + 1 < lines.size() || endsWithNewline)
			text += '\n';
	}
	return text;
}

// The closing bracket is not checked: a line whose first visible character is [ ends the group
// before it.
bool
is_group_header(const std::string& line)
{
	std::string t = trim(line);
	return !t.empty() && t[0] == '[';
}

// The key of an entry line ("key=value"), or empty for other lines.
std::string
entry_key(const std::string& line, std::string* value)
{
	std::string t = trim(line);
	if (t.empty() || t[0] == '#' || t[0] == '[')
		return std::string();
	// The first equals sign divides the line, so a value may contain more of them.
	size_t equals = t.find('=');
	if (equals == std::string::npos)
		return std::string();
	if (value != nullptr)
		*value = trim(t.substr(equals + 1));
	return trim(t.substr(0, equals));
}

// The range of lines [first, last) of the default group's entries.
bool
find_group(const std::vector<std::string>& lines, size_t& first, size_t& last)
{
	for (size_t i = 0; i < lines.size(); i++) {
		// The first group of this name is the one used. If the next header follows at once, or the
		// text ends, first equals last and the range is empty, yet the group counts as found.
		if (trim(lines[i]) == kDefaultGroup) {
			first = i + 1;
			last = first;
			while (last < lines.size() && !is_group_header(lines[last]))
				last++;
			return true;
		}
	}
	return false;
}

// The value may be a list in order of preference: "a.desktop;b.desktop;" gives "a.desktop".
std::string
first_value(const std::string& value)
{
	size_t semicolon = value.find(';');
	return trim(semicolon == std::string::npos ? value : value.substr(0, semicolon));
}

}	// namespace

std::string
data_home()
{
	return environment_or("XDG_DATA_HOME", "/.local/share");
}

std::string
config_home()
{
	return environment_or("XDG_CONFIG_HOME", "/.config");
}

std::vector<std::string>
data_dirs()
{
	std::vector<std::string> dirs;
	const char* value = getenv("XDG_DATA_DIRS");
	std::string list = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
	size_t start = 0;
	// The piece after the last colon is handled with end at list.size(), and start then passes the
	// size and ends the loop. Empty and relative pieces are dropped: "/a::b:/c" gives /a and /c.
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string dir = list.substr(start, end - start);
		if (!dir.empty() && dir[0] == '/')
			dirs.push_back(dir);
		start = end + 1;
	}
	return dirs;
}

// Makes the type a single path component, image/png becoming image-png, so that its slash does not
// start a folder.
std::string
flat_name(const std::string& type)
{
	std::string name = type;
	for (char& c : name) {
		if (c == '/')
			c = '-';
	}
	return name;
}

std::string
package_path(const std::string& type)
{
	return data_home() + "/mime/packages/be-" + flat_name(type) + ".xml";
}

std::string
icon_path(const std::string& type, int32 size)
{
	std::string dimension = std::to_string(size) + "x" + std::to_string(size);
	return data_home() + "/icons/hicolor/" + dimension + "/mimetypes/" + flat_name(type) + ".png";
}

std::string
mimeapps_path()
{
	return config_home() + "/mimeapps.list";
}

// parse_package looks for these tags literally, spacing and quotes included, so the two functions
// must change together. Empty fields are left out and come back empty.
std::string
format_package(const Package& package)
{
	std::string text;
	text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
	text += "<!-- Written by the BMimeType of the Pendrel kit, which removes it again with\n"
		"     the files it names when the type is deleted. -->\n";
	text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\"";
	text += " xmlns:be=\"" + std::string(kNamespace) + "\">\n";
	text += "  <mime-type type=\"" + escape(package.type) + "\">\n";
	if (!package.shortDescription.empty())
		text += "    <comment>" + escape(package.shortDescription) + "</comment>\n";
	if (!package.longDescription.empty())
		text += "    <be:long-description>" + escape(package.longDescription) + "</be:long-description>\n";
	if (!package.preferredApp.empty())
		text += "    <be:preferred-app signature=\"" + escape(package.preferredApp) + "\"/>\n";
	// The icon element uses the flat name because icon_path names the PNG files by it. The sizes
	// go in elements of the kit's namespace, from which parse_package recovers the list.
	if (!package.iconSizes.empty()) {
		text += "    <icon name=\"" + escape(flat_name(package.type)) + "\"/>\n";
		for (int32 size : package.iconSizes)
			text += "    <be:icon size=\"" + std::to_string(size) + "\"/>\n";
	}
	for (const std::string& extension : package.extensions)
		text += "    <glob pattern=\"*." + escape(extension) + "\"/>\n";
	sniffer_rule::Rule rule;
	// The rule is written twice: as its source, which parse_package reads back, and as the magic
	// made from it. A rule that does not parse is left out in both forms.
	if (!package.snifferRule.empty() && sniffer_rule::parse(package.snifferRule, rule, nullptr)) {
		text += "    <be:sniffer-rule>" + escape(package.snifferRule) + "</be:sniffer-rule>\n";
		text += sniffer_rule::format_magic(rule, "    ");
	}
	text += "  </mime-type>\n";
	text += "</mime-info>\n";
	return text;
}

// Searches for the literal text that format_package writes instead of parsing XML in general. It
// needs the kit's namespace declaration and a type; everything else is optional.
bool
parse_package(const std::string& text, Package& package)
{
	package = Package();
	if (text.find(std::string("xmlns:be=\"") + kNamespace + "\"") == std::string::npos)
		return false;
	size_t at = 0;
	if (!element_text(text, "<mime-type type=\"", "\"", at, package.type))
		return false;
	// Each search starts again just after the type, so elements may stand in any order and a
	// missing one does not hide the others. The ignored results mean that a missing element leaves
	// its field empty.
	size_t from = at;
	element_text(text, "<comment>", "</comment>", from, package.shortDescription);
	from = at;
	element_text(text, "<be:long-description>", "</be:long-description>", from,
		package.longDescription);
	from = at;
	element_text(text, "<be:preferred-app signature=\"", "\"", from, package.preferredApp);
	from = at;
	element_text(text, "<be:sniffer-rule>", "</be:sniffer-rule>", from, package.snifferRule);
	std::string value;
	for (from = at; element_text(text, "<glob pattern=\"*.", "\"", from, value);)
		package.extensions.push_back(value);
	for (from = at; element_text(text, "<be:icon size=\"", "\"", from, value);) {
		// atoi gives 0 for text that is not a number, so such a size is dropped like other
		// unsupported ones.
		int32 size = atoi(value.c_str());
		if (size == 16 || size == 32)
			package.iconSizes.push_back(size);
	}
	return true;
}

status_t
read_file(const std::string& path, std::string& contents)
{
	contents.clear();
	// The database's files are regular files; a FIFO or a device put in
	// their place is neither waited on nor read.
	int fd = BPrivate::open_regular_for_reading(path.c_str());
	if (fd < 0)
		return status_from_errno(errno);
	char buffer[8192];
	for (;;) {
		ssize_t n = read(fd, buffer, sizeof(buffer));
		if (n < 0) {
			if (errno == EINTR)
				continue;
			// Taken before close, which may change errno. The contents may hold the part read so
			// far, so they count only after B_OK.
			status_t status = status_from_errno(errno);
			close(fd);
			return status;
		}
		if (n == 0)
			break;
		contents.append(buffer, size_t(n));
	}
	close(fd);
	return B_OK;
}

status_t
make_folders(const std::string& path)
{
	if (path.empty())
		return B_BAD_VALUE;
	// Goes from the outermost folder inwards: /a/b makes /a and then /a/b. Starting at 1 skips the
	// root slash, whose prefix would be empty. After the last slash the position is npos, and
	// substr then gives the whole path. A folder that already exists, perhaps made by another
	// process a moment ago, is no error.
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string prefix = path.substr(0, slash);
		if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			return B_OK;
	}
}

status_t
write_file_atomically(const std::string& path, const std::string& contents)
{
	std::string target = path;
	struct stat st;
	bool exists = lstat(path.c_str(), &st) == 0;
	// rename would replace a symbolic link itself, so the file it leads to becomes the target and
	// the link survives. A link that leads nowhere fails here.
	if (exists && S_ISLNK(st.st_mode)) {
		char* resolved = realpath(path.c_str(), nullptr);
		if (resolved == nullptr)
			return status_from_errno(errno);
		target = resolved;
		free(resolved);
	}
	// mkstemp makes its file readable by the owner alone, so the permission bits to set later are
	// noted now: those of the existing file, or 0644 for a new one.
	exists = stat(target.c_str(), &st) == 0;
	mode_t mode = exists ? (st.st_mode & 07777) : 0644;

	// The path needs a folder part: "name" is refused here, and "/name" by make_folders, which
	// gets an empty path.
	size_t slash = target.rfind('/');
	if (slash == std::string::npos)
		return B_BAD_VALUE;
	status_t status = make_folders(target.substr(0, slash));
	if (status != B_OK)
		return status;

	// The temporary file lies in the target's own folder because rename cannot cross file systems.
	std::string temporary = target + ".XXXXXX";
	int fd = mkstemp(temporary.data());
	if (fd < 0)
		return status_from_errno(errno);
	size_t done = 0;
	// write may take only part of the data, so the loop goes on from done.
	while (done < contents.size()) {
		ssize_t n = write(fd, contents.data() + done, contents.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			status = n < 0 ? status_from_errno(errno) : status_t(B_IO_ERROR);
			break;
		}
		done += size_t(n);
	}
	// The order matters: mode and contents must be in place and on disk before the rename, or a
	// crash could leave the name on an incomplete file. Each step runs only if those before it
	// succeeded, except close, which always runs but does not replace an earlier error.
	if (status == B_OK && fchmod(fd, mode) != 0)
		status = status_from_errno(errno);
	if (status == B_OK && fsync(fd) != 0)
		status = status_from_errno(errno);
	if (close(fd) != 0 && status == B_OK)
		status = status_from_errno(errno);
	if (status == B_OK && rename(temporary.c_str(), target.c_str()) != 0)
		status = status_from_errno(errno);
	// On failure the target keeps its old contents and just the temporary file goes.
	if (status != B_OK)
		unlink(temporary.c_str());
	return status;
}

bool
find_default(const std::string& text, const std::string& type, std::string& value)
{
	bool newline;
	std::vector<std::string> lines = split_lines(text, newline);
	size_t first, last;
	if (!find_group(lines, first, last))
		return false;
	for (size_t i = first; i < last; i++) {
		std::string entryValue;
		// The first line for the type decides, even with nothing after its equals sign: the result
		// is then true with an empty value.
		if (entry_key(lines[i], &entryValue) == type) {
			value = first_value(entryValue);
			return true;
		}
	}
	return false;
}

std::string
set_default(const std::string& text, const std::string& type, const std::string& desktopId)
{
	bool newline = true;
	std::vector<std::string> lines = split_lines(text, newline);
	std::string line = type + "=" + desktopId;
	size_t first, last;
	// An existing line is replaced whole, with any further applications it listed. Otherwise the
	// new line goes after the group's last line that is not blank. With the header at 0, an entry
	// at 1, a blank at 2 and the next header at 3, it is inserted at 2, so the blank still
	// separates the groups.
	if (find_group(lines, first, last)) {
		size_t insertAt = first;
		for (size_t i = first; i < last; i++) {
			if (entry_key(lines[i], nullptr) == type) {
				lines[i] = line;
				return join_lines(lines, newline);
			}
			if (!trim(lines[i]).empty())
				insertAt = i + 1;
		}
		lines.insert(lines.begin() + long(insertAt), line);
		// A new line at the very end gets a newline even if the text had none; otherwise the end
		// of the text stays as it was.
		return join_lines(lines, newline || insertAt == lines.size() - 1);
	}
	// A blank line sets the new group apart, unless the text is empty or already ends with one.
	if (!lines.empty() && !trim(lines.back()).empty())
		lines.push_back(std::string());
	lines.push_back(kDefaultGroup);
	lines.push_back(line);
	return join_lines(lines, true);
}

std::string
remove_default(const std::string& text, const std::string& type, const std::string& desktopId,
	bool* removed)
{
	// Stays false wherever the text is returned unchanged, so the caller can tell whether there is
	// anything to write.
	if (removed != nullptr)
		*removed = false;
	bool newline = true;
	std::vector<std::string> lines = split_lines(text, newline);
	size_t first, last;
	if (!find_group(lines, first, last))
		return text;
	for (size_t i = first; i < last; i++) {
		// The value is compared whole, allowing one closing semicolon. A list such as
		// "a.desktop;b.desktop;" therefore does not match a.desktop, and its line stays.
		std::string value;
		if (entry_key(lines[i], &value) != type)
			continue;
		// The first line for the type is the one readers take; leave it, and
		// every later one, when the user has chosen another application.
		if (value != desktopId && value != desktopId + ";")
			return text;
		lines.erase(lines.begin() + long(i));
		if (removed != nullptr)
			*removed = true;
		return join_lines(lines, newline);
	}
	return text;
}

// Rebuilds the compiled database of the folder that holds packages, and waits for the tool to
// finish. The arguments go to it without a shell, so a folder name with spaces needs no quoting.
status_t
refresh_database()
{
	std::string folder = data_home() + "/mime";
	const char* argv[] = {"update-mime-database", folder.c_str(), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int error = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawnp returns its error instead of setting errno. ENOENT means that the tool is not
	// installed, which counts as success.
	if (error == ENOENT)
		return B_OK;
	if (error != 0)
		return status_from_errno(error);
	int waitStatus = 0;
	// A signal may interrupt the wait; giving up then would leave the child unreaped.
	while (waitpid(pid, &waitStatus, 0) < 0) {
		if (errno != EINTR)
			return status_from_errno(errno);
	}
	// A child ended by a signal counts as a failure, just like a non-zero exit status.
	return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0 ? status_t(B_OK) : status_t(B_ERROR);
}

}	// namespace mime_database
