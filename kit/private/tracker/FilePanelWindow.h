#pragma once

// The window of a BFilePanel (kit-internal): it reads folders, shows their
// entries, takes the person's choices and builds the replies. BFilePanel
// is a thin handle on it that locks it for each call. See FilePanel.h for
// what a person sees and what each kind of panel sends.
//
// Threads: the window's own thread handles its input; the methods below
// are called with the window locked, from any thread.

#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <memory>
#include <string>
#include <vector>

class BButton;
class BListView;
class BMenuField;
class BScrollView;
class BTextControl;
class BView;

namespace BPrivate {

class FilePanelIcons;
class FilePanelList;

class FilePanelWindow : public BWindow {
public:
	FilePanelWindow(BFilePanel* panel, file_panel_mode mode, BMessenger* target,
		const entry_ref* directory, uint32 nodeFlavors, bool allowMultipleSelection,
		BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone);
	~FilePanelWindow() override;

	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Shows the panel on the folder where it was left, read again.
	void ShowPanel();
	void HidePanel();

	file_panel_mode Mode() const { return fMode; }
	BMessenger Target() const { return fTarget; }
	void SetTarget(BMessenger target) { fTarget = target; }
	void SetReplyMessage(BMessage* message);
	BRefFilter* Filter() const { return fFilter; }
	void SetFilter(BRefFilter* filter);
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	bool HidesWhenDone() const { return fHideWhenDone; }
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);

	// Goes to the folder; false (and nothing changes) when it is no folder.
	bool GoTo(const std::string& path);
	void Reload();
	const std::string& Folder() const { return fFolder; }
	status_t FolderRef(entry_ref* ref) const;
	// The ref of the i-th selected entry, in list order.
	status_t SelectedRef(int32 i, entry_ref* ref) const;

	// Kit-internal, for the panel's list and for the robot.
	void _SelectionChanged();
	void _Invoked();
	std::vector<std::string> _EntryNames() const;
	BListView* _List() const;

private:
	struct Entry;

	void _Build();
	void _Layout();
	bool _ReadFolder(const std::string& path, std::vector<Entry>* entries, int* error);
	void _Fill(std::vector<Entry>& entries, int error);
	bool _IsChoosable(const Entry& entry) const;
	bool _IsFolderPanel() const;
	void _OpenSelectedFolder();
	bool _SingleSelectedFolder(std::string* path) const;
	void _GoToTyped();
	void _SelectEntry(const std::string& name);
	void _Default();
	void _Cancel();
	void _Send(BMessage* reply);
	void _Done();
	void _UpdateDefaultButton();
	void _Alert(const char* title, const char* text);
	void _BuildPlaces();
	void _Confirmed();
	void _GoUp();
	bool _SaveToTypedPath(const std::string& typed);
	void _TypeToSelect(const char* bytes);
	bool _TextFieldHasFocus() const;
	bool _PathFieldHasFocus() const;

	BFilePanel* fPanel;
	file_panel_mode fMode;
	BMessenger fTarget;
	BMessage fMessage;
	uint32 fFlavors;
	bool fMultiple;
	BRefFilter* fFilter;
	bool fHideWhenDone;

	std::string fFolder; // canonical, no trailing slash except for "/"
	dev_t fDevice;
	ino_t fInode;

	BView* fBackground;
	BButton* fParentButton;
	BMenuField* fPlacesField;
	BTextControl* fPathField;
	FilePanelList* fList;
	BScrollView* fScrollView;
	BTextControl* fNameField;
	BButton* fCancelButton;
	BButton* fDefaultButton;
	bool fClosing; // the window is being deleted
	std::string fTyped; // the letters typed in the list so far
	bigtime_t fLastTyped;
	// The entries' icons, kept for the panel's life; after the items,
	// which point into it, are gone.
	std::unique_ptr<FilePanelIcons> fIcons;
};

}
