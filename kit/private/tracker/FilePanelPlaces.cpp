#include <private/tracker/FilePanelPlaces.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

std::string
UserName()
{
	const char* user = getenv("USER");
	if (user != nullptr && user[0] != '\0' && strchr(user, '/') == nullptr)
		return user;
	if (struct passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
		return entry->pw_name;
	return "";
}

// An XDG folder: the variable when it holds an absolute path (the rules
// ignore a relative one), else the folder below the home.
std::string
XdgFolder(const char* variable, const char* belowHome)
{
	const char* value = getenv(variable);
	if (value != nullptr && value[0] == '/')
		return value;
	return file_panel_home() + belowHome;
}

// The folder's canonical path, or empty when it is no folder.
std::string
CanonicalFolder(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return "";
	char* resolved = realpath(path.c_str(), nullptr);
	if (resolved == nullptr)
		return "";
	std::string canonical = resolved;
	free(resolved);
	struct stat info;
	if (stat(canonical.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return "";
	return canonical;
}

std::string
LeafOf(const std::string& path)
{
	if (path == "/")
		return path;
	return path.substr(path.find_last_of('/') + 1);
}

// Adds the folder to the group unless it is no folder or already in it.
void
Add(std::vector<FilePanelPlace>* group, const std::string& path, const std::string& label)
{
	std::string canonical = CanonicalFolder(path);
	if (canonical.empty())
		return;
	for (const FilePanelPlace& place : *group) {
		if (place.path == canonical)
			return;
	}
	group->push_back({label.empty() ? LeafOf(canonical) : label, canonical});
}

// The user's folders of user-dirs.dirs: lines XDG_NAME_DIR="$HOME/Name" or
// "/absolute", as xdg-user-dirs writes them; other lines are passed over.
std::vector<FilePanelPlace>
UserFolders(const std::string& home)
{
	std::vector<FilePanelPlace> group;
	std::ifstream file(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
	std::string line;
	std::string canonicalHome = CanonicalFolder(home);
	while (std::getline(file, line)) {
		size_t start = line.find_first_not_of(" \t");
		if (start == std::string::npos || line[start] == '#')
			continue;
		size_t equals = line.find('=', start);
		if (equals == std::string::npos || line.compare(start, 4, "XDG_") != 0)
			continue;
		std::string value = line.substr(equals + 1);
		while (!value.empty() && (value.back() == ' ' || value.back() == '\t'
			|| value.back() == '\r'))
			value.pop_back();
		if (value.size() < 2 || value.front() != '"' || value.back() != '"')
			continue;
		value = value.substr(1, value.size() - 2);
		std::string path;
		// The shell's quoting, which the file uses for a quote or a dollar.
		for (size_t i = 0; i < value.size(); i++) {
			if (value[i] == '\\' && i + 1 < value.size())
				i++;
			path += value[i];
		}
		if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/'))
			path = home + path.substr(5);
		std::string canonical = CanonicalFolder(path);
		if (canonical.empty() || canonical == canonicalHome)
			continue;
		Add(&group, canonical, "");
	}
	return group;
}

int
HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The GTK bookmarks: lines "file:///path label", the path URI-encoded and
// the label optional. Bookmarks of other schemes name no local folder.
std::vector<FilePanelPlace>
Bookmarks()
{
	std::vector<FilePanelPlace> group;
	std::ifstream file(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/gtk-3.0/bookmarks");
	std::string line;
	while (std::getline(file, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (line.compare(0, 7, "file://") != 0)
			continue;
		size_t space = line.find(' ');
		std::string uri = line.substr(7, space == std::string::npos ? std::string::npos
			: space - 7);
		std::string label = space == std::string::npos ? "" : line.substr(space + 1);
		label.erase(0, std::min(label.size(), label.find_first_not_of(" \t")));
		// Only "file:///path": a host before the path names another machine.
		if (uri.empty() || uri[0] != '/')
			continue;
		std::string path;
		bool bad = false;
		for (size_t i = 0; i < uri.size(); i++) {
			if (uri[i] == '%') {
				int high = i + 2 < uri.size() ? HexDigit(uri[i + 1]) : -1;
				int low = high >= 0 ? HexDigit(uri[i + 2]) : -1;
				if (low < 0 || (high == 0 && low == 0)) {
					bad = true;
					break;
				}
				path += char(high * 16 + low);
				i += 2;
			} else {
				path += uri[i];
			}
		}
		if (!bad)
			Add(&group, path, label);
	}
	return group;
}

// The folders in each root of mounted removable volumes, by name.
std::vector<FilePanelPlace>
Volumes()
{
	std::vector<std::string> roots;
	if (const char* injected = getenv("PENDREL_VOLUME_ROOTS"); injected != nullptr) {
		std::string all = injected;
		for (size_t start = 0; start <= all.size();) {
			size_t colon = all.find(':', start);
			if (colon == std::string::npos)
				colon = all.size();
			if (colon > start)
				roots.push_back(all.substr(start, colon - start));
			start = colon + 1;
		}
	} else if (std::string user = UserName(); !user.empty()) {
		roots = {"/media/" + user, "/run/media/" + user};
	}

	std::vector<FilePanelPlace> group;
	for (const std::string& root : roots) {
		DIR* listing = opendir(root.c_str());
		if (listing == nullptr)
			continue;
		std::vector<std::string> names;
		while (struct dirent* found = readdir(listing)) {
			if (found->d_name[0] != '.')
				names.push_back(found->d_name);
		}
		closedir(listing);
		std::sort(names.begin(), names.end());
		for (const std::string& name : names)
			Add(&group, root + "/" + name, name);
	}
	return group;
}

// #pragma mark - Recent folders

std::mutex sRecentLock;
std::vector<std::string> sRecent; // most recent first
bool sRecentLoaded = false;

std::string
RecentFile()
{
	const char* program = program_invocation_short_name;
	if (program == nullptr || program[0] == '\0' || program[0] == '.')
		program = "pendrel";
	return XdgFolder("XDG_STATE_HOME", "/.local/state") + "/" + program + "/cartelle-recenti";
}

bool
MakeFolders(const std::string& path)
{
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
		if (slash == std::string::npos)
			return true;
	}
}

// Writes the list beside the file and moves it over, so that a run that
// stops halfway leaves the old list whole. Called with the lock held.
void
WriteRecent()
{
	std::string file = RecentFile();
	if (file[0] != '/' || !MakeFolders(file.substr(0, file.rfind('/'))))
		return;
	std::string temporary = file + ".nuovo";
	{
		std::ofstream out(temporary, std::ios::trunc);
		for (const std::string& folder : sRecent)
			out << folder << '\n';
		out.flush();
		if (!out) {
			out.close();
			unlink(temporary.c_str());
			return;
		}
	}
	if (rename(temporary.c_str(), file.c_str()) != 0)
		unlink(temporary.c_str());
}

}

void
file_panel_load_recent_folders()
{
	std::lock_guard<std::mutex> lock(sRecentLock);
	if (sRecentLoaded)
		return;
	sRecentLoaded = true;
	std::ifstream file(RecentFile());
	std::string line;
	std::vector<std::string> read;
	while (std::getline(file, line) && read.size() < kFilePanelRecentFolders) {
		// A folder gone since takes no place of one that is there.
		if (CanonicalFolder(line) != line
			|| std::find(read.begin(), read.end(), line) != read.end())
			continue;
		read.push_back(line);
	}
	// Any chosen already in this run come first.
	for (const std::string& folder : read) {
		if (sRecent.size() < kFilePanelRecentFolders
			&& std::find(sRecent.begin(), sRecent.end(), folder) == sRecent.end())
			sRecent.push_back(folder);
	}
}

void
file_panel_add_recent_folder(const std::string& folder)
{
	// A name with a line break could not be read back as one line.
	if (folder.empty() || folder[0] != '/' || folder.find('\n') != std::string::npos)
		return;
	std::lock_guard<std::mutex> lock(sRecentLock);
	sRecent.erase(std::remove(sRecent.begin(), sRecent.end(), folder), sRecent.end());
	sRecent.insert(sRecent.begin(), folder);
	if (sRecent.size() > kFilePanelRecentFolders)
		sRecent.resize(kFilePanelRecentFolders);
	WriteRecent();
}

std::vector<std::vector<FilePanelPlace>>
file_panel_places()
{
	std::string home = file_panel_home();
	std::vector<std::vector<FilePanelPlace>> groups(5);
	Add(&groups[0], home, "Cartella Home");
	groups[1] = UserFolders(home);
	groups[2] = Bookmarks();
	groups[3] = Volumes();

	std::vector<std::string> recent;
	{
		std::lock_guard<std::mutex> lock(sRecentLock);
		recent = sRecent;
	}
	// Shown by their path, the home as "~", since many share a name.
	std::string canonicalHome = CanonicalFolder(home);
	for (const std::string& folder : recent) {
		std::string label = folder;
		if (!canonicalHome.empty() && canonicalHome != "/"
			&& folder.compare(0, canonicalHome.size(), canonicalHome) == 0
			&& (folder.size() == canonicalHome.size() || folder[canonicalHome.size()] == '/'))
			label = "~" + folder.substr(canonicalHome.size());
		Add(&groups[4], folder, label);
	}
	return groups;
}

std::string
file_panel_home()
{
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return home;
	if (struct passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
		return entry->pw_dir;
	return "/";
}

}
