#pragma once

// The list of files to encode: one item per file, its full path, in the
// order of encoding. It keeps the buttons that depend on it in step, takes
// files dropped on it, and saves and loads list files.

#include <ListView.h>

class BButton;
class BFilePanel;
class PendrelWindow;

class FilesList : public BListView {
public:
	FilesList(BRect frame, PendrelWindow* window);
	~FilesList() override;

	void MessageReceived(BMessage* message) override;
	bool AddItem(BListItem* item) override;
	bool AddItem(BListItem* item, int32 index) override;
	void SelectionChanged() override;

	// Appends one path, with the window locked (any thread).
	void AddFile(const char* path);
	void RemoveFiles();
	void Clear();
	void MoveUp();
	void MoveDown();
	void ShowSave();
	void ShowOpen();

	// List files (filelist/ListFile.cpp); both on the application thread.
	void Save(const char* path);
	void Open(const char* path);

	BFilePanel* fSavePanel;
	BFilePanel* fOpenPanel;
	PendrelWindow* fWindow;
	BButton* fEncodeButton;
	BButton* fRemoveButton;
	BButton* fMoveUpButton;
	BButton* fMoveDownButton;

private:
	// The index of the one selected item; -1 when none or several are.
	int32 _SingleSelection() const;
};
