#pragma once

// The places a file panel offers in its "Posizioni" menu (kit-internal):
// the home folder, the user's XDG folders, the GTK bookmarks, the mounted
// removable volumes, and the last folders chosen in this program's panels.
// Each is read anew when asked for, so that a folder made or a volume
// mounted since shows the next time; only those that exist are given.
//
// The removable volumes are the folders found in /media/$USER and
// /run/media/$USER, or in the folders that PENDREL_VOLUME_ROOTS names
// (separated by colons) when it is set, as tests set it.
//
// The recent folders are the process's own, shared by all its panels, and
// kept across runs in $XDG_STATE_HOME/<program>/cartelle-recenti: read
// once, when the first panel shows, and written at each choice. A file
// that cannot be read or written changes nothing but that.
//
// Threads: any; the recent folders are guarded by a lock of their own.

#include <string>
#include <vector>

namespace BPrivate {

struct FilePanelPlace {
	std::string label;
	std::string path; // canonical
};

// The user's home folder: $HOME, else the password database's, else "/".
std::string file_panel_home();

// The groups in the order the menu shows them; a group may be empty.
std::vector<std::vector<FilePanelPlace>> file_panel_places();

// Reads the recent folders kept by an earlier run, once in the process.
void file_panel_load_recent_folders();
// Puts the folder first among the recent ones and writes them down.
void file_panel_add_recent_folder(const std::string& folder);

constexpr size_t kFilePanelRecentFolders = 5;

}
