#pragma once

// The desktop's icon for a MIME type, as a file manager of the desktop
// finds it: the icon names that the shared-mime-info database gives the
// type, looked up in the person's icon theme. Private to the kit.
//
// The names, most particular first: the type's <icon> ("icons" in every
// "mime" folder of $XDG_DATA_HOME and $XDG_DATA_DIRS, the earlier folder
// winning), else the type with its slash made a dash ("audio/x-wav" gives
// "audio-x-wav"); then its <generic-icon> ("generic-icons"), else the
// media type's "audio-x-generic". "application-x-generic", which stands
// for no particular kind, and "application/octet-stream", the type of
// what nothing recognises, give no name: the kit's own generic icon is
// theirs.
//
// The theme: GTK's "gtk-icon-theme-name" in gtk-3.0/settings.ini of
// $XDG_CONFIG_HOME and then of $XDG_CONFIG_DIRS, else KDE's [Icons] Theme
// in $XDG_CONFIG_HOME/kdeglobals, else GTK's own default, Adwaita; then
// the themes it inherits, and hicolor last, as the freedesktop icon theme
// rules have it. A theme lives in "icons" below $XDG_DATA_HOME, $HOME/.icons
// and "icons" below each of $XDG_DATA_DIRS. Only PNG files count (reading
// SVG would cost a library), and only the folders that the theme's
// index.theme lists for MimeTypes (or for no context at all).
//
// What it reads (the name lists, each theme's index.theme, each icon
// folder's listing) it reads once, at the first question that needs it,
// and keeps for the object's life. One object belongs to one thread.

#include <SupportDefs.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class BBitmap;

namespace desktop_icons {

class DesktopIcons {
public:
	DesktopIcons();
	~DesktopIcons();

	DesktopIcons(const DesktopIcons&) = delete;
	DesktopIcons& operator=(const DesktopIcons&) = delete;

	// The icon names of type, most particular first; none for a type
	// that the kit's generic icon stands for.
	std::vector<std::string> IconNames(const std::string& type);
	// The PNG file of the theme that shows type best at pixels by pixels:
	// of the themes in order, the first that has one of the names, in a
	// folder of that size or else of the nearest size. Empty for none.
	std::string IconPath(const std::string& type, int32 pixels);

private:
	struct Folder {
		std::string path;     // below the theme, "16x16/mimetypes"
		int32 size = 0;       // in pixels, Size times Scale
		int32 minSize = 0;
		int32 maxSize = 0;
	};
	struct Theme {
		std::string name;
		std::vector<std::string> roots;   // the theme's folders in the base folders
		std::vector<Folder> folders;
	};

	void _LoadNames();
	void _LoadThemes();
	bool _LoadTheme(const std::string& name, int depth);
	bool _Has(const std::string& folder, const std::string& file);

	bool fNamesLoaded;
	std::map<std::string, std::string> fIcons;         // by lower-case type
	std::map<std::string, std::string> fGenericIcons;
	bool fThemesLoaded;
	std::vector<Theme> fThemes;
	std::map<std::string, std::set<std::string>> fListings;
};

// The theme that the person chose, by the rules above.
std::string desktop_icon_theme();

// Reads the PNG at path into bitmap, a B_RGBA32 bitmap of any size,
// scaled to fill it; B_BAD_DATA for a file that is no PNG.
status_t read_png_icon(const std::string& path, BBitmap* bitmap);

}	// namespace desktop_icons
