#pragma once

// The page "File": the file list in its scroll view, the buttons below it,
// and the panel through which files are added.

#include <View.h>

class BButton;
class BFilePanel;
class BScrollView;
class FilesList;
class PendrelWindow;
class Settings;

class FilesView : public BView {
public:
	FilesView(BRect frame, BButton* encodeButton, PendrelWindow* window, Settings* settings);

	// The page's controls and panel target the page, the list's buttons
	// the list.
	void AllAttached() override;
	// "Aggiungi..." and the add panel's reply; the other buttons are the
	// list's.
	void MessageReceived(BMessage* message) override;

	// Shows the add panel, set up from the settings of the moment.
	void ShowAddPanel();

	BButton* fAddButton;
	BButton* fRemoveButton;
	BButton* fMoveUpButton;
	BButton* fMoveDownButton;
	BScrollView* fScrollView;
	FilesList* fFilesList;
	// Made when first shown.
	BFilePanel* fAddPanel;

private:
	Settings* fSettings;
};
