/*
 * Finds a PNG that a desktop icon theme shows for a MIME type, and reads such a PNG into a bitmap.
 * IconPath gets candidate names from IconNames and tries them in the themes of fThemes, whose
 * order is the search order. The name lists, the themes and the folder listings are loaded on
 * first use and not read again, so a DesktopIcons object does not notice an icon or theme
 * installed later. The caches have no lock. read_png_icon uses none of this state and works on a
 * path from anywhere.
 */
#include <private/storage/DesktopIcons.h>

#include <Bitmap.h>
#include <private/storage/IconUtils.h>
#include <private/storage/MimeDatabase.h>

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace desktop_icons {

namespace db = mime_database;

namespace {

constexpr char kFallbackTheme[] = "hicolor";
// GTK's own choice when nothing names a theme.
constexpr char kDefaultTheme[] = "Adwaita";
constexpr char kUnknownType[] = "application/octet-stream";
constexpr char kNoParticularKind[] = "application-x-generic";
// A theme that inherits itself, however far round, must end somewhere.
constexpr int kInheritanceDepth = 12;

std::string
lower(std::string text)
{
	// tolower is undefined for negative values other than EOF, so the bytes above 127 of a signed
	// char go through uint8 first.
	for (char& c : text)
		c = char(tolower(uint8(c)));
	return text;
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

// Parts come back trimmed, and empty ones are dropped: "a, ,b" split at ',' gives "a" and "b".
// Callers rely on this when they look at the first character of a part without testing for an
// empty one.
std::vector<std::string>
split(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find(separator, start);
		if (end == std::string::npos)
			end = text.size();
		std::string part = trim(text.substr(start, end - start));
		if (!part.empty())
			parts.push_back(part);
		start = end + 1;
	}
	return parts;
}

// A desktop entry style file: its groups, each a map of its keys. Later
// repetitions of a key do not replace the first.
using Groups = std::map<std::string, std::map<std::string, std::string>>;

// A file that cannot be read gives an empty map. A group enters the map only with its first key,
// so an index.theme that holds nothing but headers counts as empty too.
Groups
read_groups(const std::string& path)
{
	Groups groups;
	std::string text;
	if (db::read_file(path, text) != B_OK)
		return groups;
	std::string group;
	for (const std::string& raw : split(text, '\n')) {
		if (raw[0] == '#' || raw[0] == ';')
			continue;
		if (raw[0] == '[') {
			size_t close = raw.find(']');
			// A header without its closing bracket clears the group, so the keys below it are
			// dropped instead of landing in the group before.
			group = close == std::string::npos ? std::string() : raw.substr(1, close - 1);
			continue;
		}
		size_t equals = raw.find('=');
		if (equals == std::string::npos || group.empty())
			continue;
		groups[group].emplace(trim(raw.substr(0, equals)), trim(raw.substr(equals + 1)));
	}
	return groups;
}

// A missing group, a missing key and an empty value all give an empty string, which the callers
// take as "not set".
std::string
value_of(const Groups& groups, const char* group, const char* key)
{
	auto found = groups.find(group);
	if (found == groups.end())
		return std::string();
	auto value = found->second.find(key);
	return value == found->second.end() ? std::string() : value->second;
}

// $XDG_CONFIG_DIRS or /etc/xdg.
std::vector<std::string>
config_dirs()
{
	const char* value = getenv("XDG_CONFIG_DIRS");
	std::vector<std::string> dirs;
	for (const std::string& dir : split(value != nullptr && value[0] != '\0' ? value : "/etc/xdg",
			':')) {
		if (dir[0] == '/')
			dirs.push_back(dir);
	}
	return dirs;
}

// The folders that hold icon themes, the first winning.
std::vector<std::string>
base_folders()
{
	std::vector<std::string> bases{db::data_home() + "/icons"};
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		bases.push_back(std::string(home) + "/.icons");
	for (const std::string& dir : db::data_dirs())
		bases.push_back(dir + "/icons");
	return bases;
}

// stat follows symbolic links, so a theme that is a link to a folder counts.
bool
is_folder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A theme name is one folder's name.
bool
valid_theme_name(const std::string& name)
{
	// The name is joined to a base folder to make a path, so it must not be able to lead out of
	// that folder.
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Reads "type:name" lines into names, keeping what an earlier folder said.
void
read_name_list(const std::string& path, std::map<std::string, std::string>& names)
{
	std::string text;
	if (db::read_file(path, text) != B_OK)
		return;
	for (const std::string& line : split(text, '\n')) {
		size_t colon = line.find(':');
		if (line[0] == '#' || colon == std::string::npos || colon + 1 == line.size())
			continue;
		names.emplace(lower(line.substr(0, colon)), line.substr(colon + 1));
	}
}

// A missing key, a value that does not begin with a number, or one outside 1 to 4096 gives
// otherwise. Text after the number is ignored: "48px" reads as 48. The upper bound also keeps the
// products with Scale in _LoadTheme well inside an int32.
int32
number(const std::map<std::string, std::string>& keys, const char* key, int32 otherwise)
{
	auto found = keys.find(key);
	if (found == keys.end())
		return otherwise;
	char* end = nullptr;
	long value = strtol(found->second.c_str(), &end, 10);
	if (end == found->second.c_str() || value < 1 || value > 4096)
		return otherwise;
	return int32(value);
}

}	// namespace

std::string
desktop_icon_theme()
{
	std::vector<std::string> configs{db::config_home()};
	for (const std::string& dir : config_dirs())
		configs.push_back(dir);
	// The order is the user's GTK file, the user's kdeglobals, then the GTK files of the system
	// folders. The first value that is not empty ends the search, even if it turns out to be no
	// valid name; then the default is used, not the next source.
	std::string name = value_of(read_groups(configs[0] + "/gtk-3.0/settings.ini"), "Settings",
		"gtk-icon-theme-name");
	if (name.empty())
		name = value_of(read_groups(configs[0] + "/kdeglobals"), "Icons", "Theme");
	for (size_t i = 1; name.empty() && i < configs.size(); i++) {
		name = value_of(read_groups(configs[i] + "/gtk-3.0/settings.ini"), "Settings",
			"gtk-icon-theme-name");
	}
	// GTK's files may quote the value.
	if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
		name = name.substr(1, name.size() - 2);
	return valid_theme_name(name) ? name : std::string(kDefaultTheme);
}

DesktopIcons::DesktopIcons()
	:
	fNamesLoaded(false),
	fThemesLoaded(false)
{
}

DesktopIcons::~DesktopIcons() = default;

void
DesktopIcons::_LoadNames()
{
	if (fNamesLoaded)
		return;
	// Set before reading, so that missing lists are not looked for again at each question.
	fNamesLoaded = true;
	std::vector<std::string> folders{db::data_home() + "/mime"};
	for (const std::string& dir : db::data_dirs())
		folders.push_back(dir + "/mime");
	for (const std::string& folder : folders) {
		read_name_list(folder + "/icons", fIcons);
		read_name_list(folder + "/generic-icons", fGenericIcons);
	}
}

std::vector<std::string>
DesktopIcons::IconNames(const std::string& type)
{
	std::string key = lower(type);
	size_t slash = key.find('/');
	// Without a media type before the slash there is nothing to build a name from.
	if (slash == std::string::npos || slash == 0 || key == kUnknownType)
		return {};
	_LoadNames();
	std::vector<std::string> names;
	auto icon = fIcons.find(key);
	names.push_back(icon != fIcons.end() ? icon->second : db::flat_name(type));
	auto generic = fGenericIcons.find(key);
	std::string genericName = generic != fGenericIcons.end() ? generic->second
		: key.substr(0, slash) + "-x-generic";
	if (genericName != names[0])
		names.push_back(genericName);
	// The names may come from the database's files and end up in paths, so those that are not a
	// plain file name go. For "application/x-foo" without entries in the lists, the generic name
	// made above is dropped here and only "application-x-foo" stays.
	names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) {
		return name == kNoParticularKind || !valid_theme_name(name);
	}), names.end());
	return names;
}

// Appends the theme and then, depth first, what it inherits: if A inherits B and C, and B inherits
// D, fThemes becomes A, B, D, C. False means that the name is invalid, the nesting too deep or no
// base folder has the theme; a theme loaded before gives true and keeps its place.
bool
DesktopIcons::_LoadTheme(const std::string& name, int depth)
{
	if (depth > kInheritanceDepth || !valid_theme_name(name))
		return false;
	for (const Theme& theme : fThemes) {
		if (theme.name == name)
			return true;
	}
	Theme theme;
	theme.name = name;
	Groups index;
	for (const std::string& base : base_folders()) {
		std::string root = base + "/" + name;
		if (!is_folder(root))
			continue;
		theme.roots.push_back(root);
		// The first index.theme with content describes the theme. The other roots only add places
		// in which its folders are looked for.
		if (index.empty())
			index = read_groups(root + "/index.theme");
	}
	if (theme.roots.empty())
		return false;

	std::vector<std::string> listed = split(value_of(index, "Icon Theme", "Directories"), ',');
	for (const std::string& scaled : split(value_of(index, "Icon Theme", "ScaledDirectories"), ','))
		listed.push_back(scaled);
	for (const std::string& path : listed) {
		auto keys = index.find(path);
		// A listed folder needs its own group to give its size. Refusing ".." keeps the search
		// below the theme's roots.
		if (keys == index.end() || path.find("..") != std::string::npos)
			continue;
		auto context = keys->second.find("Context");
		if (context != keys->second.end() && context->second != "MimeTypes")
			continue;
		int32 size = number(keys->second, "Size", 0);
		if (size == 0)
			continue;
		int32 scale = number(keys->second, "Scale", 1);
		std::string kind = value_of(index, path.c_str(), "Type");
		Folder folder;
		folder.path = path;
		// The sizes in index.theme are before scaling: Size 24 with Scale 2 holds icons of 48
		// pixels.
		folder.size = size * scale;
		if (kind == "Fixed") {
			folder.minSize = folder.maxSize = folder.size;
		} else if (kind == "Scalable") {
			folder.minSize = number(keys->second, "MinSize", size) * scale;
			folder.maxSize = number(keys->second, "MaxSize", size) * scale;
		} else {
			// Threshold is also the kind of a folder that names none or an unknown one. Size 48
			// with the default threshold of 2 serves 46 to 50 pixels, and 92 to 100 with Scale 2.
			int32 threshold = number(keys->second, "Threshold", 2);
			folder.minSize = (size - threshold) * scale;
			folder.maxSize = (size + threshold) * scale;
		}
		theme.folders.push_back(folder);
	}
	// hicolor is the kit's own place for the icons of the types it
	// installs, which must be found where no index.theme describes it.
	if (name == kFallbackTheme && index.empty()) {
		for (int32 size : {16, 22, 24, 32, 48, 64, 128, 256}) {
			std::string dimension = std::to_string(size) + "x" + std::to_string(size);
			theme.folders.push_back({dimension + "/mimetypes", size, size, size});
		}
	}
	std::vector<std::string> parents = split(value_of(index, "Icon Theme", "Inherits"), ',');
	// The theme must be in the list before its parents are loaded: a cycle that comes back to it
	// then finds it there and stops.
	fThemes.push_back(std::move(theme));
	for (const std::string& parent : parents)
		_LoadTheme(parent, depth + 1);
	return true;
}

void
DesktopIcons::_LoadThemes()
{
	if (fThemesLoaded)
		return;
	fThemesLoaded = true;
	// If the chosen theme is not installed this adds nothing, and only hicolor is searched.
	_LoadTheme(desktop_icon_theme(), 0);
	// hicolor comes last, whatever inherited it earlier.
	auto fallback = std::find_if(fThemes.begin(), fThemes.end(),
		[](const Theme& theme) { return theme.name == kFallbackTheme; });
	if (fallback != fThemes.end()) {
		// Moved out first, since erase destroys the element and shifts those behind it.
		Theme moved = std::move(*fallback);
		fThemes.erase(fallback);
		fThemes.push_back(std::move(moved));
	} else {
		_LoadTheme(kFallbackTheme, 0);
	}
}

// Lists a folder once and answers later questions from the set, as IconPath asks about many names
// in the same folders. A folder that cannot be opened is kept as an empty set and not tried again.
bool
DesktopIcons::_Has(const std::string& folder, const std::string& file)
{
	auto found = fListings.find(folder);
	if (found == fListings.end()) {
		std::set<std::string> names;
		if (DIR* listing = opendir(folder.c_str())) {
			while (struct dirent* entry = readdir(listing)) {
				size_t length = strlen(entry->d_name);
				if (length > 4 && strcmp(entry->d_name + length - 4, ".png") == 0)
					names.insert(entry->d_name);
			}
			closedir(listing);
		}
		found = fListings.emplace(folder, std::move(names)).first;
	}
	return found->second.count(file) != 0;
}

// The theme counts more than the name, and the name more than the size: a particular icon of the
// wrong size wins over a generic one that fits exactly, and both over whatever a later theme has.
std::string
DesktopIcons::IconPath(const std::string& type, int32 pixels)
{
	std::vector<std::string> names = IconNames(type);
	if (names.empty())
		return std::string();
	_LoadThemes();
	for (const Theme& theme : fThemes) {
		for (const std::string& name : names) {
			std::string file = name + ".png";
			std::string nearest;
			int32 nearestDistance = 0;
			for (const Folder& folder : theme.folders) {
				// Zero inside the folder's range, else the pixels to its nearer end: for a range
				// of 46 to 50, a request for 32 and one for 64 both give 14. On a tie the folder
				// listed earlier stays.
				int32 distance = pixels < folder.minSize ? folder.minSize - pixels
					: pixels > folder.maxSize ? pixels - folder.maxSize : 0;
				if (!nearest.empty() && distance >= nearestDistance)
					continue;
				for (const std::string& root : theme.roots) {
					std::string path = root + "/" + folder.path;
					if (_Has(path, file)) {
						nearest = path + "/" + file;
						nearestDistance = distance;
						break;
					}
				}
				if (!nearest.empty() && nearestDistance == 0)
					return nearest;
			}
			if (!nearest.empty())
				return nearest;
		}
	}
	return std::string();
}

status_t
read_png_icon(const std::string& path, BBitmap* bitmap)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK || bitmap->ColorSpace() != B_RGBA32)
		return B_BAD_VALUE;
	cairo_surface_t* source;
	status_t status = read_png_surface(path, &source);
	if (status != B_OK)
		return status;
	// Bounds are inclusive: a width of 31 means 32 pixels.
	int32 width = bitmap->Bounds().IntegerWidth() + 1;
	int32 height = bitmap->Bounds().IntegerHeight() + 1;
	int32 sourceWidth = cairo_image_surface_get_width(source);
	int32 sourceHeight = cairo_image_surface_get_height(source);
	// Painting into an ARGB32 surface also gives a PNG without alpha a full one, so the loop below
	// has a single format to read.
	cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	if (sourceWidth <= 0 || sourceHeight <= 0
		|| cairo_surface_status(scaled) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(scaled);
		cairo_surface_destroy(source);
		return sourceWidth <= 0 || sourceHeight <= 0 ? status_t(B_BAD_DATA) : status_t(B_NO_MEMORY);
	}
	cairo_t* cr = cairo_create(scaled);
	// The scale must be set before the source, which is fixed to the coordinates in effect at that
	// moment. Each axis has its own factor, so a picture of other proportions is stretched.
	cairo_scale(cr, double(width) / sourceWidth, double(height) / sourceHeight);
	cairo_set_source_surface(cr, source, 0, 0);
	cairo_pattern_set_filter(cairo_get_source(cr),
		sourceWidth == width && sourceHeight == height ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
	cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
	cairo_paint(cr);
	cairo_destroy(cr);
	// cairo requires a flush before its pixels are read directly.
	cairo_surface_flush(scaled);

	// cairo premultiplies its pixels; a B_RGBA32 bitmap does not.
	const uint8* data = cairo_image_surface_get_data(scaled);
	int stride = cairo_image_surface_get_stride(scaled);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < height; y++) {
		const uint32* in = reinterpret_cast<const uint32*>(data + y * stride);
		uint8* out = bits + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			uint32 argb = in[x];
			uint32 alpha = argb >> 24;
			for (int channel = 0; channel < 3; channel++) {
				uint32 value = (argb >> (8 * channel)) & 0xff;
				// Rounds to the nearest value: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
				// Alpha 0 is kept from the division.
				out[x * 4 + channel] = alpha == 0 ? 0
					: uint8(std::min(255u, (value * 255 + alpha / 2) / alpha));
			}
			out[x * 4 + 3] = uint8(alpha);
		}
	}
	cairo_surface_destroy(scaled);
	cairo_surface_destroy(source);
	return B_OK;
}

}	// namespace desktop_icons
