#pragma once

// The files of the freedesktop shared-mime-info database that BMimeType
// reads and writes, and the careful ways to change them. Private to the kit.

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace mime_database {

// $XDG_DATA_HOME or $HOME/.local/share; $XDG_CONFIG_HOME or $HOME/.config.
std::string data_home();
std::string config_home();
// $XDG_DATA_DIRS or /usr/local/share:/usr/share.
std::vector<std::string> data_dirs();

// "text/x-list" becomes "text-x-list": the icon name and the stem of the
// files that stand for the type.
std::string flat_name(const std::string& type);
std::string package_path(const std::string& type);
std::string icon_path(const std::string& type, int32 size);
std::string mimeapps_path();

// What a package file written by the kit says about its type.
struct Package {
	std::string type;
	std::string shortDescription;
	std::string longDescription;
	std::string preferredApp;           // a signature; empty for none
	std::vector<std::string> extensions;
	std::vector<int32> iconSizes;       // the sizes whose PNG the kit wrote
	std::string snifferRule;            // BeOS's text, valid; empty for none
};

std::string format_package(const Package& package);
// False when the text is not a package file that the kit wrote.
bool parse_package(const std::string& text, Package& package);

status_t read_file(const std::string& path, std::string& contents);
// Writes contents to a temporary file beside path and renames it over
// path (over the file a symbolic link at path names, so the link stays);
// keeps an existing file's permissions. Makes missing folders.
status_t write_file_atomically(const std::string& path, const std::string& contents);
status_t make_folders(const std::string& path);

// The [Default Applications] entry for type in mimeapps.list text.
// set_default changes only that entry's line (or adds one); remove_default
// removes it only while its value is exactly desktopId. Every other line
// stays byte for byte.
bool find_default(const std::string& text, const std::string& type, std::string& value);
std::string set_default(const std::string& text, const std::string& type,
	const std::string& desktopId);
std::string remove_default(const std::string& text, const std::string& type,
	const std::string& desktopId, bool* removed);

// Runs update-mime-database on the user's database when it is on PATH
// (B_OK when it is not); an error when it ran and failed.
status_t refresh_database();

}	// namespace mime_database
