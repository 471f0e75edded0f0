#include "window/FilesList.h"

#include "model/SoundFolder.h"
#include "window/Commands.h"
#include "window/FilePanels.h"
#include "window/PendrelWindow.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Font.h>
#include <List.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Window.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace {

using Reasons = std::vector<std::pair<std::string, std::string>>;

// A warning of what did not join the list: the heading, then each name with
// its reason, at most ten of them, then how many more (more, in the gender
// of what is told).
void
show_left_out(const char* title, const std::string& heading, const Reasons& entries,
	const char* more)
{
	const size_t kShown = 10;
	std::string text = heading + "\n";
	for (size_t i = 0; i < entries.size() && i < kShown; i++)
		text += "\n" + entries[i].first + ": " + entries[i].second;
	if (entries.size() > kShown)
		text += "\n" + std::string(more) + " " + std::to_string(entries.size() - kShown);
	BAlert* alert = new BAlert(title, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_WARNING_ALERT);
	// Not waited for: files handed at start are taken before the window
	// first draws itself, and it must not stand empty while this is read.
	alert->Go(nullptr);
}

// The folders a walk could not enter: what they hold is not in the list.
void
show_folders_not_entered(const Reasons& folders)
{
	show_left_out("FoldersNotEntered", folders.size() == 1
		? std::string("Una cartella non è stata aperta, e i suoi file non sono nella lista:")
		: std::to_string(folders.size())
			+ " cartelle non sono state aperte, e i loro file non sono nella lista:",
		folders, "e altre");
}

// The files handed over or dropped that did not join the list.
void
show_files_left_out(const Reasons& files)
{
	show_left_out("FilesLeftOut", files.size() == 1
		? std::string("Un file non è stato aggiunto alla lista:")
		: std::to_string(files.size()) + " file non sono stati aggiunti alla lista:",
		files, "e altri");
}

BFilePanel*
make_list_panel(file_panel_mode mode, uint32 code, const char* title, BMessenger target)
{
	BMessage reply(code);
	return make_file_panel(mode, B_FILE_NODE, false, &reply, title, target);
}

}  // namespace

FilesList::FilesList(BRect frame, PendrelWindow* window, Settings* settings)
	:
	BListView(frame, "FilesList", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	fSavePanel(nullptr),
	fOpenPanel(nullptr),
	fWindow(window),
	fSettings(settings),
	fEncodeButton(nullptr),
	fRemoveButton(nullptr),
	fMoveUpButton(nullptr),
	fMoveDownButton(nullptr),
	fHoldButtons(false)
{
}

FilesList::~FilesList()
{
	// The page's buttons may be gone already.
	fRemoveButton = nullptr;
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete RemoveItem(i);
}

void
FilesList::MessageReceived(BMessage* message)
{
	entry_ref ref;
	switch (message->what) {
		case B_SIMPLE_DATA:
			// Dropped files join the list as they are: a list file dropped
			// here is an item like any other, not loaded.
			if (message->FindRef("refs", 0, &ref) == B_OK) {
				AddRefs(message, false);
				return;
			}
			break;
		case kMsgListToSaveChosen:
			_SaveListChosen(message);
			return;
		case kMsgListToOpenChosen:
			_OpenListChosen(message);
			return;
		case kMsgRemoveFiles:
			RemoveFiles();
			return;
		case kMsgMoveUp:
			MoveUp();
			return;
		case kMsgMoveDown:
			MoveDown();
			return;
	}
	BListView::MessageReceived(message);
}

void
FilesList::_SaveListChosen(BMessage* reply)
{
	entry_ref directory;
	const char* name;
	if (reply->FindRef("directory", &directory) != B_OK
		|| reply->FindString("name", &name) != B_OK)
		return;
	BEntry folder(&directory, true);
	BPath path;
	if (folder.GetPath(&path) != B_OK)
		return;
	BPath list(path.Path(), name);
	Save(list.InitCheck() == B_OK ? list.Path() : "");
}

void
FilesList::_OpenListChosen(BMessage* reply)
{
	entry_ref ref;
	if (reply->FindRef("refs", 0, &ref) != B_OK)
		return;
	BEntry entry(&ref, true);
	BPath path;
	if (entry.GetPath(&path) == B_OK)
		Open(path.Path());
}

void
FilesList::_Changed()
{
	fWindow->PostMessage(kMsgListChanged);
}

void
FilesList::AddRefs(const BMessage* message, bool openLists)
{
	std::vector<std::pair<std::string, std::string>> notEntered;
	// What has nothing gogo can encode is left out, and said.
	std::vector<std::pair<std::string, std::string>> leftOut;
	const char* missing;
	for (int32 i = 0; message->FindString(kMissingField, i, &missing) == B_OK; i++)
		leftOut.push_back({missing, "non esiste"});
	SoundJudge judge;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		// A dangling link, or a file gone since it was handed, has nothing
		// to encode: it is left out rather than listed by a stale path.
		BEntry entry(&ref, true);
		BPath path;
		if (!entry.Exists() || entry.GetPath(&path) != B_OK) {
			BPath named(&ref);
			leftOut.push_back({named.Path() != nullptr ? named.Path() : ref.name, "non esiste"});
			continue;
		}
		// A list file among handed files is loaded instead, and ends the
		// intake.
		if (openLists && IsListFile(&ref)) {
			Open(path.Path());
			break;
		}
		// A folder brings its sound files: it is nothing to encode itself.
		if (entry.IsDirectory()) {
			SoundFolder folder = sound_files_in(path.Path());
			AddPaths(folder.files);
			notEntered.insert(notEntered.end(), folder.notEntered.begin(),
				folder.notEntered.end());
		} else if (judge.IsSound(path.Path())) {
			AddFile(path.Path());
		} else {
			leftOut.push_back({path.Path(), "Gogo non sa leggerlo"});
		}
	}
	_Changed();
	if (!leftOut.empty())
		show_files_left_out(leftOut);
	if (!notEntered.empty())
		show_folders_not_entered(notEntered);
}

bool
FilesList::AddItem(BListItem* item)
{
	if (!BListView::AddItem(item))
		return false;
	_KeepButtonsInStep();
	return true;
}

bool
FilesList::AddItem(BListItem* item, int32 index)
{
	if (!BListView::AddItem(item, index))
		return false;
	_KeepButtonsInStep();
	return true;
}

int32
FilesList::_SingleSelection() const
{
	// Counting stops at two: the buttons only ask none, one or several.
	int32 first = CurrentSelection(0);
	if (first < 0 || CurrentSelection(1) >= 0)
		return -1;
	return first;
}

void
FilesList::SelectionChanged()
{
	_KeepButtonsInStep();
}

void
FilesList::_KeepButtonsInStep()
{
	if (fRemoveButton == nullptr || fHoldButtons)
		return;
	// "Codifica!" while there is anything to encode; the others by what
	// is selected: something to remove, one item with room to move.
	fEncodeButton->SetEnabled(CountItems() > 0);
	int32 single = _SingleSelection();
	fRemoveButton->SetEnabled(CurrentSelection(0) >= 0);
	fMoveUpButton->SetEnabled(single > 0);
	fMoveDownButton->SetEnabled(single >= 0 && single < CountItems() - 1);
}

// An item of the list: a path too long for its row keeps the start of its
// folder and the file's own name, the part that tells tracks apart.
BStringItem*
FilesList::_MakeItem(const char* path)
{
	BStringItem* item = new BStringItem(path);
	item->SetTruncation(B_TRUNCATE_MIDDLE);
	return item;
}

void
FilesList::_DeleteItems(BList* items)
{
	for (int32 i = 0; i < items->CountItems(); i++)
		delete static_cast<BListItem*>(items->ItemAt(i));
	items->MakeEmpty();
}

void
FilesList::AddPaths(const std::vector<std::string>& paths)
{
	BList items(int32(paths.size()));
	for (const std::string& path : paths) {
		if (NamesAFile(path.c_str()))
			items.AddItem(_MakeItem(path.c_str()));
	}
	if (!fWindow->Lock()) {
		_DeleteItems(&items);
		return;
	}
	_AddItems(&items);
	fWindow->Unlock();
}

void
FilesList::_AddItems(BList* items)
{
	// In one insertion: the list then lays itself out, and the buttons
	// follow, once for all of them.
	if (!AddList(items))
		_DeleteItems(items);
	_KeepButtonsInStep();
}

bool
FilesList::AddFile(const char* path)
{
	if (!NamesAFile(path) || !fWindow->Lock())
		return false;
	bool added = AddItem(_MakeItem(path));
	fWindow->Unlock();
	return added;
}

void
FilesList::AddFolder(const char* path)
{
	// Read before the window is locked: a large folder takes a while.
	SoundFolder folder = sound_files_in(path);
	AddPaths(folder.files);
	if (!folder.notEntered.empty())
		show_folders_not_entered(folder.notEntered);
}

bool
FilesList::NamesAFile(const char* path)
{
	return path[0] == '/' && strnlen(path, kMaxPath + 1) <= kMaxPath;
}

std::string
FilesList::PathAt(int32 index) const
{
	const BStringItem* item = dynamic_cast<const BStringItem*>(ItemAt(index));
	return item != nullptr && item->Text() != nullptr ? item->Text() : "";
}

void
FilesList::SelectOnly(const std::vector<int32>& indices)
{
	// Each selection would recount the whole selection for the buttons:
	// with many items, once at the end.
	fHoldButtons = true;
	DeselectAll();
	for (int32 index : indices)
		Select(index, true);
	fHoldButtons = false;
	_KeepButtonsInStep();
	if (!indices.empty())
		ScrollToSelection();
}

void
FilesList::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_DELETE && fRemoveButton != nullptr
		&& fRemoveButton->IsEnabled()) {
		RemoveFiles();
		return;
	}
	BListView::KeyDown(bytes, numBytes);
}

void
FilesList::RemoveFiles()
{
	// From the end, so the indices still to visit stay valid.
	fHoldButtons = true;
	for (int32 i = CountItems() - 1; i >= 0; i--) {
		if (IsItemSelected(i))
			delete RemoveItem(i);
	}
	fHoldButtons = false;
	_KeepButtonsInStep();
}

std::vector<int32>
FilesList::RemoveGone(int32 count, const std::vector<int32>& keep)
{
	std::vector<int32> kept;
	fHoldButtons = true;
	for (int32 i = count - 1; i >= 0; i--) {
		struct stat st;
		if (!std::binary_search(keep.begin(), keep.end(), i)
			&& lstat(PathAt(i).c_str(), &st) != 0 && errno == ENOENT)
			delete RemoveItem(i);
		else
			kept.push_back(i);
	}
	fHoldButtons = false;
	_KeepButtonsInStep();
	std::reverse(kept.begin(), kept.end());
	return kept;
}

void
FilesList::Clear()
{
	std::vector<BListItem*> items;
	items.reserve(CountItems());
	for (int32 i = 0; i < CountItems(); i++)
		items.push_back(ItemAt(i));
	fHoldButtons = true;
	MakeEmpty();
	fHoldButtons = false;
	for (BListItem* item : items)
		delete item;
	_KeepButtonsInStep();
}

void
FilesList::MoveUp()
{
	int32 single = _SingleSelection();
	if (single > 0)
		MoveItem(single, single - 1);
	_KeepButtonsInStep();
}

void
FilesList::MoveDown()
{
	int32 single = _SingleSelection();
	if (single >= 0 && single < CountItems() - 1)
		MoveItem(single, single + 1);
	_KeepButtonsInStep();
}

void
FilesList::ShowSave()
{
	if (fSavePanel == nullptr) {
		fSavePanel = make_list_panel(B_SAVE_PANEL, kMsgListToSaveChosen, "Salva lista",
			BMessenger(this));
	}
	fSavePanel->Show();
}

void
FilesList::ShowOpen()
{
	if (fOpenPanel == nullptr) {
		fOpenPanel = make_list_panel(B_OPEN_PANEL, kMsgListToOpenChosen, "Apri lista",
			BMessenger(this));
	}
	fOpenPanel->Show();
}
