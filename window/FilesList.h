#pragma once

// The list of files to encode: one item per file, its full path, in the
// order of encoding. It keeps the buttons that depend on it in step, takes
// files dropped on it, and saves and loads list files.

#include "model/ListFile.h"

#include <ListView.h>

#include <string>
#include <vector>

class BButton;
class BList;
class BStringItem;
class BFilePanel;
struct entry_ref;
class PendrelWindow;
class Settings;

class FilesList : public BListView {
public:
	FilesList(BRect frame, PendrelWindow* window, Settings* settings);
	~FilesList() override;

	// Drops, the panels' replies, and the page's buttons for the list.
	void MessageReceived(BMessage* message) override;
	bool AddItem(BListItem* item) override;
	bool AddItem(BListItem* item, int32 index) override;
	void SelectionChanged() override;
	// Delete removes the selected files, as "Rimuovi" does, when that
	// button may be pressed; otherwise, and for every other key, the key
	// is the list's.
	void KeyDown(const char* bytes, int32 numBytes) override;

	// Appends one path, with the window locked (any thread). A path that
	// names no file is left out (see NamesAFile).
	bool AddFile(const char* path);
	// Files handed over or dropped ("refs" of the message), in order: a
	// folder brings its sound files, and with openLists the first list file
	// among them is opened instead and ends the intake. A file that is
	// missing (also each path of kMissingField) or no sound gogo reads is
	// left out, and one alert says which (any thread).
	void AddRefs(const BMessage* message, bool openLists);
	static constexpr const char* kMissingField = "pendrel:missing";
	// Appends the paths, in order, with the window locked (any thread).
	void AddPaths(const std::vector<std::string>& paths);
	// Appends the sound files of the folder and its subfolders, in the
	// order a person reads their names (any thread).
	void AddFolder(const char* path);
	// Whether an item may hold the path: it begins with "/" (so that the
	// encoder never takes it for an option, and no working folder decides
	// which file it is) and is no longer than the system lets a path be.
	static bool NamesAFile(const char* path);
	// The path of the item at index; "" past the end.
	std::string PathAt(int32 index) const;
	// Selects exactly the items at these indices, the buttons in step.
	void SelectOnly(const std::vector<int32>& indices);
	void RemoveFiles();
	// Removes the items among the first count whose files are gone, but
	// for those at the indices kept (sorted); the indices, before the
	// removal, of those that stay, in order.
	std::vector<int32> RemoveGone(int32 count, const std::vector<int32>& keep);
	void Clear();
	void MoveUp();
	void MoveDown();
	void ShowSave();
	void ShowOpen();

	// Whether the file is a list: by its type, its name (".prl") or its
	// first line; any thread, and it never waits on a pipe or a device.
	static bool IsListFile(const entry_ref* ref);

	// List files (window/FilesListFile.cpp): the save panel's and the open
	// panel's choice, on the window's thread.
	void Save(const char* path);
	void Open(const char* path);

	// Made when first shown.
	BFilePanel* fSavePanel;
	BFilePanel* fOpenPanel;
	PendrelWindow* fWindow;
	Settings* fSettings;
	BButton* fEncodeButton;
	BButton* fRemoveButton;
	BButton* fMoveUpButton;
	BButton* fMoveDownButton;

	// The longest path an item holds, in bytes: the longest the system
	// lets a path be (4,096 bytes with its NUL). A longer one names no file.
	static constexpr size_t kMaxPath = kMaxListPath;

private:
	void _SaveListChosen(BMessage* reply);
	void _OpenListChosen(BMessage* reply);
	// Tells the window that files joined the list or it was opened anew,
	// for a run that goes on.
	void _Changed();
	// Every button that follows the list: "Codifica!" by whether it holds
	// anything, the others by the selection. Called after each change of
	// the list or of its selection.
	void _KeepButtonsInStep();
	// Adds the items at the end in one insertion, under the window's lock;
	// those the list cannot take are deleted.
	void _AddItems(BList* items);
	static BStringItem* _MakeItem(const char* path);
	static void _DeleteItems(BList* items);
	// The index of the one selected item; -1 when none or several are.
	int32 _SingleSelection() const;

	// While set, selection changes leave the buttons alone until the end
	// of a change of many.
	bool fHoldButtons;
};
