#pragma once

// BFilePanel: the window in which a person picks files or a folder to open,
// or a folder and a name to save under.
//
// The panel is a window of its own, drawn by the kit in the BeOS manner: a
// row with the parent-folder button, the "Posizioni" menu and the current
// folder's path (type a path there and press Enter to go to it), the
// folder's entries in a list,
// folders first and each kind sorted by name, then, in a save panel, the
// name field, and the cancel and default buttons. A double click or Enter
// on a folder opens it. Names that begin with "." are hidden, as desktops
// hide them; a typed path reaches them.
//
// Each entry shows its icon, as Tracker's list did: a folder the folder;
// a file the icon of its type (its own, as BNodeInfo keeps it, else what
// BMimeType::GuessMimeType says of it; a link's is that of what it names),
// which is the type's icon installed by BMimeType, else the desktop's icon
// for the type in the person's icon theme, else the generic sheet of
// paper (FilePanelIcons.h). An entry that cannot be chosen shows its icon
// faded. A type's icon is looked up once and kept for the panel's life.
//
// The "Posizioni" menu goes to the person's places, in groups: the home
// folder; the XDG user folders (user-dirs.dirs) by their names; the GTK
// bookmarks (gtk-3.0/bookmarks, local ones) by their labels; the mounted
// removable volumes (/media/$USER, /run/media/$USER); and the folders
// of the program's last five choices, most recent first, which are kept
// across runs in $XDG_STATE_HOME/<program>/cartelle-recenti. Only folders
// that exist are offered; the menu is read anew each time the panel shows
// (FilePanelPlaces.h).
//
// Keys: Backspace (where no text field has the focus) and Alt+Up go up a
// folder as the parent button does; letters typed in the list select the
// first entry that begins with them (a pause of a second starts anew).
//
// What the default button does depends on the panel:
// - an open panel sends the chosen entries, one entry_ref each under
//   "refs", in list order. Only entries of the allowed node flavours can be
//   chosen (0 means files; a link counts as what it points to unless
//   B_SYMLINK_NODE is given, and is sent as the link's own ref); the
//   others are shown greyed, and a single chosen folder that cannot be sent
//   is opened instead;
// - a folder panel (B_DIRECTORY_NODE alone) sends the selected folder, or
//   the current folder when none is selected;
// - a save panel sends the current folder under "directory" and the typed
//   name under "name". A name typed as a full path or one from the home
//   ("/tmp/lista.prl", "~/Musica/lista.prl") takes the panel to its folder
//   first, when there is one, and the last part is the name. An empty
//   name, one holding any other "/" or ending in one, or one naming no
//   file ("." or ".."), is refused with an alert and nothing is sent.
// The reply is the panel's message (its code and fields kept) with those
// fields added; by default B_REFS_RECEIVED for an open panel and
// B_SAVE_REQUESTED for a save panel. It goes to the target, or to be_app
// when there is none. With hide-when-done on the panel then hides; with it
// off it stays open and can send again. Cancel (its button, Escape or the
// close box) hides the panel and sends B_CANCEL to the target, with
// "old_what" holding the reply's code.
//
// The panel opens in the given folder, else in the user's home folder (the
// root folder when there is no home), and each time it is shown again in
// the folder where it was left, re-read. A
// folder that cannot be read shows as empty, with a line saying so. A
// modal panel keeps the application's other windows from taking input
// while it is shown.
//
// Threads: every method may be called from any thread; the panel locks its
// window while it works on it. The panel's window runs its own thread,
// hidden, from the panel's construction. Delete the panel from a thread
// that does not hold the panel window's lock.

#include <Entry.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BMessage;
class BNode;
class BWindow;

namespace BPrivate {
class FilePanelWindow;
}

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON
};

// The kinds of entries a panel lets a person choose are node_flavor's
// (<StorageDefs.h>, which <Entry.h> brings).

// Decides which entries a panel shows. Called on the panel's thread for each
// entry of a folder as it is read; the node is open on the entry, the stat
// is lstat()'s, the type is the entry's MIME type or "" when it has none.
class BRefFilter {
public:
	virtual ~BRefFilter();
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* stat,
		const char* mimeType) = 0;
};

class BFilePanel {
public:
	// The target and the message are copied; the panel owns its copies.
	// The filter stays the caller's and must outlive the panel.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = NULL,
		const entry_ref* directory = NULL, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = NULL,
		BRefFilter* filter = NULL, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	// Hooks: after the panel has hidden itself, and after its selection
	// changed. On the panel's thread (or the caller's, for Hide()).
	virtual void WasHidden();
	virtual void SelectionChanged();
	// Sends a reply; the default sends the message to the messenger.
	virtual void SendMessage(const BMessenger* target, BMessage* message);

	// The panel's window, for SetTitle() and the like. Quitting the
	// application quits it, like every window; the panel then does nothing.
	BWindow* Window() const;
	BMessenger Messenger() const;
	BRefFilter* RefFilter() const;
	file_panel_mode PanelMode() const;
	void GetPanelDirectory(entry_ref* ref) const;

	void SetTarget(BMessenger target);
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	// A folder that does not exist, or is no folder, leaves the panel where
	// it is and returns false (BeOS returned nothing).
	bool SetPanelDirectory(const BEntry* entry);
	bool SetPanelDirectory(const entry_ref* ref);
	bool SetPanelDirectory(const char* path);
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;

	// Reads the current folder again.
	void Refresh();
	// Walks the entries selected in the list now.
	void Rewind();
	status_t GetNextSelectedRef(entry_ref* ref);

private:
	BPrivate::FilePanelWindow* fWindow;
	BMessenger fWindowMessenger; // knows when the window is gone
	file_panel_mode fMode;
	int32 fNextSelected;
};
