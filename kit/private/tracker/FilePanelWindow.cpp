#include <private/tracker/FilePanelWindow.h>

#include <Alert.h>
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <Entry.h>
#include <ListView.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <PopUpMenu.h>
#include <private/interface/ControlLook.h>
#include <private/tracker/FilePanelIcons.h>
#include <private/tracker/FilePanelPlaces.h>
#include <server/DisplayServer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

enum {
	kParentFolder = 'fpUP',
	kDefaultPressed = 'fpOK',
	kCancelPressed = 'fpCN',
	kListInvoked = 'fpIN',
	kListSelection = 'fpSL',
	// Carries the folder to go to in its string "path", which _BuildPlaces() puts there.
	kGoToPlace = 'fpPL'
};

constexpr float kMargin = 8;
constexpr float kIconWidth = 16;
// A row holds a mini icon with a pixel above and below it.
constexpr float kRowHeight = kIconWidth + 2;

// Drawn inside the empty list, not shown as an alert: the panel does stay in such a folder, and
// "Su" leads out of it.
const char* const kUnreadableFolder = "Impossibile leggere il contenuto di questa cartella.";
const char* const kNoSuchFolder = "La cartella indicata non esiste.";

// Letters typed in the list after a longer pause start a new prefix.
constexpr bigtime_t kTypingPause = 1000000;

// Works on the text alone and expects no slash at the end: "/a/b" gives "/a", while "/a" and "/"
// both give "/".
std::string
ParentOf(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	// A slash at 0 is the root itself; cutting there would leave an empty string.
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string
Join(const std::string& folder, const std::string& leaf)
{
	// The root already ends in its slash: "/" and "tmp" must give "/tmp", not "//tmp".
	return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

}

// #pragma mark - The entries

struct FilePanelWindow::Entry {
	std::string name;
	bool folder = false; // a folder, or a link to one
	// Set for a link whose target is gone as well; folder then stays false, so it is sorted and
	// chosen as a file would be.
	bool link = false;
	bool linkToFile = false;
};

// One entry of the current folder: its name after its icon, greyed when
// it cannot be chosen. A folder has the folder icon; any other entry the
// icon of its type, asked for when the entry is first drawn, or the
// generic sheet of paper.
class FilePanelItem : public BListItem {
public:
	FilePanelItem(const std::string& name, bool folder, bool link, FilePanelIcons* icons)
		:
		fName(name),
		fFolder(folder),
		fLink(link),
		fBaseline(12),
		fIcons(icons),
		fIcon(nullptr),
		fIconKnown(false)
	{
	}

	const std::string& Name() const { return fName; }
	bool IsFolder() const { return fFolder; }
	bool IsLink() const { return fLink; }

	void Update(BView* owner, const BFont* font) override
	{
		BListItem::Update(owner, font);
		font_height height;
		font->GetHeight(&height);
		SetHeight(std::max(Height(), kRowHeight));
		fBaseline = std::floor((Height() + 1 + height.ascent - height.descent) / 2);
	}

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		rgb_color background
			= BPrivate::ControlLook::DrawListItemBackground(owner, frame, IsSelected(), complete);
		float x = frame.left + 4;
		float y = std::floor(frame.top + (frame.Height() + 1 - kIconWidth) / 2);
		const BBitmap* icon = fFolder ? nullptr : _Icon();
		if (fFolder) {
			_DrawFolder(owner, x + 1, y + 3);
		} else if (icon != nullptr) {
			drawing_mode mode = owner->DrawingMode();
			owner->SetDrawingMode(B_OP_ALPHA);
			owner->DrawBitmap(icon, BRect(x, y, x + kIconWidth - 1, y + kIconWidth - 1));
			owner->SetDrawingMode(mode);
		} else {
			_DrawSheet(owner, x + 1, y + 2);
		}
		if (fLink)
			_DrawLinkMark(owner, x, y + 4);

		rgb_color text = ui_color(B_DOCUMENT_TEXT_COLOR);
		if (!IsEnabled())
			text = tint_color(background, B_DISABLED_LABEL_TINT);
		owner->SetHighColor(text);
		owner->SetLowColor(background);
		owner->DrawString(fName.c_str(), BPoint(x + kIconWidth + 4, frame.top + fBaseline));
	}

private:
	const BBitmap* _Icon()
	{
		if (!fIconKnown) {
			fIcon = fIcons->IconOfEntry(fName, fLink);
			fIconKnown = true;
		}
		return FilePanelIcons::Bitmap(fIcon, !IsEnabled());
	}

	void _DrawFolder(BView* owner, float x, float y)
	{
		rgb_color outline = IsEnabled() ? make_color(128, 96, 0) : make_color(176, 160, 128);
		rgb_color body = IsEnabled() ? make_color(255, 208, 88) : make_color(240, 228, 196);
		owner->SetHighColor(body);
		owner->FillRect(BRect(x, y + 2, x + 13, y + 10));
		owner->FillRect(BRect(x + 1, y, x + 5, y + 2));
		owner->SetHighColor(outline);
		owner->StrokeRect(BRect(x, y + 2, x + 13, y + 10));
		owner->StrokeLine(BPoint(x + 1, y), BPoint(x + 5, y));
		owner->StrokeLine(BPoint(x + 1, y), BPoint(x + 1, y + 2));
		owner->StrokeLine(BPoint(x + 5, y), BPoint(x + 6, y + 2));
	}

	void _DrawSheet(BView* owner, float x, float y)
	{
		rgb_color outline = IsEnabled() ? make_color(96, 96, 96) : make_color(176, 176, 176);
		owner->SetHighColor(make_color(255, 255, 255));
		owner->FillRect(BRect(x + 2, y, x + 11, y + 11));
		owner->SetHighColor(outline);
		owner->StrokeLine(BPoint(x + 2, y), BPoint(x + 8, y));
		owner->StrokeLine(BPoint(x + 8, y), BPoint(x + 11, y + 3));
		owner->StrokeLine(BPoint(x + 11, y + 3), BPoint(x + 11, y + 11));
		owner->StrokeLine(BPoint(x + 11, y + 11), BPoint(x + 2, y + 11));
		owner->StrokeLine(BPoint(x + 2, y + 11), BPoint(x + 2, y));
		owner->StrokeLine(BPoint(x + 8, y), BPoint(x + 8, y + 3));
		owner->StrokeLine(BPoint(x + 8, y + 3), BPoint(x + 11, y + 3));
	}

	// A small arrow in the corner, as link icons carry.
	void _DrawLinkMark(BView* owner, float x, float y)
	{
		owner->SetHighColor(make_color(0, 0, 0));
		owner->StrokeLine(BPoint(x, y + 11), BPoint(x + 4, y + 7));
		owner->StrokeLine(BPoint(x + 2, y + 7), BPoint(x + 4, y + 7));
		owner->StrokeLine(BPoint(x + 4, y + 7), BPoint(x + 4, y + 9));
	}

	std::string fName;
	bool fFolder;
	bool fLink;
	float fBaseline;
	FilePanelIcons* fIcons;
	FilePanelIcons::Icon* fIcon;
	bool fIconKnown;
};

// The panel's list: tells the window of every change of the selection, and
// says so in its middle when a folder could not be read.
class FilePanelList : public BListView {
public:
	FilePanelList(BRect frame, FilePanelWindow* window, bool multiple)
		:
		BListView(frame, "PanelList",
			multiple ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST,
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
		fWindow(window)
	{
		// No target is set: a list without one takes the window it is attached to, so the message
		// comes to MessageReceived().
		SetInvocationMessage(new BMessage(kListInvoked));
	}

	// Null or "" means that an empty list stays blank, as it must for a folder that is merely
	// empty.
	void SetEmptyText(const char* text)
	{
		fEmptyText = text != nullptr ? text : "";
		Invalidate();
	}

	void SelectionChanged() override { fWindow->_SelectionChanged(); }

	void Draw(BRect updateRect) override
	{
		BListView::Draw(updateRect);
		if (!IsEmpty() || fEmptyText.empty())
			return;
		BRect bounds = Bounds();
		font_height height;
		GetFontHeight(&height);
		float width = StringWidth(fEmptyText.c_str());
		SetHighColor(tint_color(ViewColor(), B_DISABLED_LABEL_TINT));
		SetLowColor(ViewColor());
		// Centred, but never starting left of the margin: in a list 200 wide a text of 150 starts
		// at 25, while one of 300 would start at -50 and is put at 4, so that its beginning can be
		// read.
		DrawString(fEmptyText.c_str(),
			BPoint(std::max(bounds.left + 4, std::floor((bounds.left + bounds.right - width) / 2)),
				bounds.top + 24 + height.ascent));
	}

	// The cast holds because _Fill() puts nothing but FilePanelItems in the list; keep it so. The
	// index must be that of an item in the list, as callers use the result without a test.
	FilePanelItem* EntryAt(int32 index) const
	{
		return static_cast<FilePanelItem*>(ItemAt(index));
	}

private:
	FilePanelWindow* fWindow;
	std::string fEmptyText;
};

// #pragma mark - The window

FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_mode mode, BMessenger* target,
	const entry_ref* directory, uint32 nodeFlavors, bool allowMultipleSelection,
	BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone)
	:
	BWindow(BRect(120, 100, 600, 440), mode == B_SAVE_PANEL ? "Salva" : "Apri",
		B_TITLED_WINDOW_LOOK, modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL,
		B_NOT_ZOOMABLE),
	fPanel(panel),
	fMode(mode),
	fMessage(mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED),
	fFlavors(nodeFlavors != 0 ? nodeFlavors : uint32(B_FILE_NODE)),
	fMultiple(allowMultipleSelection && mode == B_OPEN_PANEL),
	fFilter(filter),
	fHideWhenDone(hideWhenDone),
	fDevice(0),
	fInode(0),
	fClosing(false),
	fLastTyped(0),
	fIcons(new FilePanelIcons(server::DisplayServer::Get()->Scale()))
{
	if (target != nullptr)
		fTarget = *target;
	if (message != nullptr)
		fMessage = *message;
	SetSizeLimits(360, 4000, 240, 4000);
	_Build();

	std::string start;
	if (directory != nullptr) {
		BPath path(directory);
		if (path.InitCheck() == B_OK)
			start = path.Path();
	}
	// A home that is gone (HOME=/nonexistent, as service accounts have)
	// must not leave the panel in no folder at all.
	if ((start.empty() || !GoTo(start)) && !GoTo(file_panel_home()))
		GoTo("/");
}

FilePanelWindow::~FilePanelWindow()
{
	// The list owns none of its items; the views go with the window after.
	// The panel hears of no selection change now: it may be going too.
	fClosing = true;
	// The pointers are gathered first because MakeEmpty() forgets the items without deleting them;
	// they are deleted only once the list no longer refers to them.
	std::vector<BListItem*> items;
	for (int32 i = 0; i < fList->CountItems(); i++)
		items.push_back(fList->ItemAt(i));
	fList->MakeEmpty();
	for (BListItem* item : items)
		delete item;
}

void
FilePanelWindow::_Build()
{
	BRect bounds = Bounds();
	fBackground = new BView(bounds, "PanelBackground", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fBackground->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fBackground);

	fParentButton = new BButton(BRect(kMargin, kMargin, kMargin + 40, kMargin + 20),
		"ParentButton", "Su", new BMessage(kParentFolder), B_FOLLOW_LEFT | B_FOLLOW_TOP);
	fParentButton->ResizeToPreferred();
	fBackground->AddChild(fParentButton);

	BRect parent = fParentButton->Frame();
	// The person's places, in a pop-up menu beside the folder field as
	// BeOS kept its favourites; the field's box keeps its title.
	BPopUpMenu* places = new BPopUpMenu("Posizioni", false, false);
	fPlacesField = new BMenuField(BRect(parent.right + kMargin, parent.top, parent.right + 120,
			parent.bottom), "PlacesField", nullptr, places, B_FOLLOW_LEFT | B_FOLLOW_TOP);
	fPlacesField->SetDivider(0);
	fBackground->AddChild(fPlacesField);
	fPlacesField->ResizeToPreferred();
	{
		BRect frame = fPlacesField->Frame();
		fPlacesField->MoveTo(frame.left,
			std::floor(parent.top + (parent.Height() - frame.Height()) / 2));
		parent.right = fPlacesField->Frame().right;
	}

	fPathField = new BTextControl(BRect(parent.right + kMargin, parent.top + 1,
			bounds.right - kMargin, parent.top + 20),
		"PathField", "Cartella:", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fPathField->SetDivider(fPathField->StringWidth("Cartella:") + 8);
	fBackground->AddChild(fPathField);
	{
		// Vertically centred on the button's row.
		float width, height;
		fPathField->GetPreferredSize(&width, &height);
		fPathField->MoveTo(parent.right + kMargin,
			std::floor(parent.top + (parent.Height() - height) / 2));
	}

	// Added in the order Tab walks them, as they stand from the top left:
	// the folder row, the list, the name, then the buttons.
	fList = new FilePanelList(BRect(0, 0, 100, 100), this, fMultiple);
	fScrollView = new BScrollView("PanelScroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_FANCY_BORDER);
	fBackground->AddChild(fScrollView);

	fNameField = nullptr;
	if (fMode == B_SAVE_PANEL) {
		fNameField = new BTextControl(BRect(kMargin, 0, bounds.right - kMargin, 20),
			"NameField", "Nome:", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		fNameField->SetDivider(fNameField->StringWidth("Nome:") + 8);
		fNameField->TextView()->SetMaxBytes(B_FILE_NAME_LENGTH - 1);
		fBackground->AddChild(fNameField);
	}

	const char* defaultLabel = fMode == B_SAVE_PANEL ? "Salva" : "Apri";
	fDefaultButton = new BButton(BRect(0, 0, 80, 20), "DefaultButton", defaultLabel,
		new BMessage(kDefaultPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fDefaultButton->ResizeToPreferred();
	fCancelButton = new BButton(BRect(0, 0, 80, 20), "CancelButton", "Annulla",
		new BMessage(kCancelPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fCancelButton->ResizeToPreferred();
	fBackground->AddChild(fCancelButton);
	fBackground->AddChild(fDefaultButton);
	fDefaultButton->MakeDefault(true);
	_Layout();
}

// Puts the buttons at the bottom right, the name field above them, and
// gives the list everything between the path row and those.
void
FilePanelWindow::_Layout()
{
	// Works upwards from the bottom edge, each part placed against the one below it. It runs when
	// the window is built and when a label changes; a resize by hand is left to the views' follow
	// flags.
	BRect bounds = Bounds();
	BRect button = fDefaultButton->Frame();
	// In bounds of 480 by 340, a button of 80 by 24 goes to 480 - 8 - 80 = 392 and 340 - 8 - 24 =
	// 308.
	fDefaultButton->MoveTo(bounds.right - kMargin - button.Width(),
		bounds.bottom - kMargin - button.Height());
	button = fDefaultButton->Frame();
	BRect cancel = fCancelButton->Frame();
	fCancelButton->MoveTo(button.left - kMargin - 2 - cancel.Width(),
		button.top + std::floor((button.Height() - cancel.Height()) / 2));

	// With the button's top at 308 the list ends at 300. In a save panel a name field 20 high goes
	// to 308 - 8 - 20 = 280 and the list ends at 272 instead.
	float listBottom = button.top - kMargin;
	if (fNameField != nullptr) {
		float width, height;
		fNameField->GetPreferredSize(&width, &height);
		fNameField->MoveTo(kMargin, button.top - kMargin - height);
		fNameField->ResizeTo(std::min(bounds.Width() - 2 * kMargin, 300.0f), height);
		listBottom = fNameField->Frame().top - kMargin;
	}

	// The button and the field may differ in height, so the list starts below the lower of the
	// two.
	float top = std::max(fParentButton->Frame().bottom, fPathField->Frame().bottom) + kMargin;
	fScrollView->MoveTo(kMargin, top);
	fScrollView->ResizeTo(bounds.Width() - 2 * kMargin, listBottom - top);
}

bool
FilePanelWindow::QuitRequested()
{
	// The close box cancels and the window stays for the panel's next
	// showing; when the application quits (it asks and waits for the
	// answer), the panel's window goes with the others.
	BMessage* current = CurrentMessage();
	// IsSourceWaiting() tells the two apart: the close box posts its message and waits for no
	// reply.
	if (current != nullptr && current->what == B_QUIT_REQUESTED && !current->IsSourceWaiting()) {
		_Cancel();
		return false;
	}
	return true;
}

void
FilePanelWindow::ShowPanel()
{
	// Called at every showing, though the file is read only at the first. It must come before
	// _BuildPlaces(), which puts the recent folders in the menu.
	file_panel_load_recent_folders();
	_BuildPlaces();
	// GoTo() does not read a folder while the window is hidden, so the list is filled here, before
	// the window appears.
	Reload();
	if (IsHidden()) {
		Show();
		if (fNameField != nullptr)
			fNameField->MakeFocus(true);
		else
			fList->MakeFocus(true);
	} else {
		// A panel that is already up only comes to the front and keeps its focus where it was.
		Activate(true);
	}
}

void
FilePanelWindow::HidePanel()
{
	// A BWindow counts its Hide() calls, so a second one would leave it hidden after the next
	// Show(). The test also keeps WasHidden() to one call for each hiding.
	if (IsHidden())
		return;
	Hide();
	fPanel->WasHidden();
}

void
FilePanelWindow::SetReplyMessage(BMessage* message)
{
	// The message is copied; null brings back the default for the panel's mode.
	if (message != nullptr)
		fMessage = *message;
	else
		fMessage = BMessage(fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED);
}

void
FilePanelWindow::SetFilter(BRefFilter* filter)
{
	// Only the pointer is kept, so the filter must live as long as the panel may read a folder. A
	// hidden panel applies it at its next showing.
	fFilter = filter;
	if (!IsHidden())
		Reload();
}

void
FilePanelWindow::SetSaveText(const char* text)
{
	if (fNameField != nullptr)
		fNameField->SetText(text != nullptr ? text : "");
}

void
FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	// Any value other than B_CANCEL_BUTTON means the default button.
	BButton* which = button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton;
	BRect old = which->Frame();
	which->SetLabel(label != nullptr ? label : "");
	which->ResizeToPreferred();
	// Keep the buttons' right edges where they were.
	BRect now = which->Frame();
	// A button that grows from 80 to 100 wide has its right edge 20 too far over, and so moves by
	// -20.
	which->MoveBy(old.right - now.right, 0);
	// Moves the other button too, as Annulla is placed against the default button's left edge.
	_Layout();
}

// #pragma mark - Folders

status_t
FilePanelWindow::FolderRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// Strictly less, as the closing null byte must fit as well.
	if (fFolder.size() < B_PATH_NAME_LENGTH)
		return get_ref_for_path(fFolder.c_str(), ref);
	// Deeper than a BEntry holds: the ref is made from the folder's parent
	// as a BEntry makes it, so that the reply names the folder all the same.
	std::string parent = ParentOf(fFolder);
	struct stat info;
	// A ref names an entry by the device and inode of the folder that holds it plus its own name,
	// hence the parent is looked up and not the folder. The root never comes this far, its path
	// being short.
	if (stat(parent.c_str(), &info) != 0)
		return status_from_errno(errno);
	*ref = entry_ref(info.st_dev, info.st_ino, fFolder.substr(fFolder.rfind('/') + 1).c_str());
	return ref->set_directory_path(parent.c_str());
}

bool
FilePanelWindow::GoTo(const std::string& path)
{
	// Any folder that the system can name, links followed; deeper ones
	// than a BPath holds too, as a person may have made them.
	char* resolved = realpath(path.c_str(), nullptr);
	// Up to the last test below nothing of the panel has changed, so after a false it is still in
	// the folder it was in; the callers count on that.
	if (resolved == nullptr)
		return false;
	std::string canonical = resolved;
	// Given a null buffer, realpath() allocates the result, which is then the caller's to free.
	free(resolved);
	struct stat info;
	if (stat(canonical.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return false;
	fFolder = canonical;
	fDevice = info.st_dev;
	fInode = info.st_ino;
	// The field shows the canonical path, so any difference between the two later means that
	// something was typed; _Default() relies on this.
	fPathField->SetText(fFolder.c_str());
	// While hidden, reading is left to ShowPanel(). When visible, the list is already new on
	// return, so callers may select an entry at once.
	if (!IsHidden())
		Reload();
	return true;
}

bool
FilePanelWindow::_ReadFolder(const std::string& path, std::vector<Entry>* entries, int* error)
{
	*error = 0;
	// O_DIRECTORY makes this fail on anything that is not a folder, and O_CLOEXEC keeps the
	// descriptor from programs started meanwhile.
	int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* listing = folder >= 0 ? fdopendir(folder) : nullptr;
	if (listing == nullptr) {
		*error = errno != 0 ? errno : EIO;
		// fdopendir() takes over the descriptor only when it succeeds; when it fails, the
		// descriptor must be closed here.
		if (folder >= 0)
			close(folder);
		return false;
	}
	while (struct dirent* found = readdir(listing)) {
		// Leaves out hidden names, and with them "." and "..".
		if (found->d_name[0] == '.')
			continue;
		Entry entry;
		entry.name = found->d_name;
		unsigned char type = found->d_type;
		struct stat info;
		bool haveStat = false;
		// The listing usually gives the type by itself; a look at each entry is spent only when
		// the file system does not tell or the filter has to be given the details.
		if (type == DT_UNKNOWN || fFilter != nullptr) {
			// An entry removed since it was listed is passed over, not taken for an error.
			if (fstatat(folder, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			haveStat = true;
			// Everything that is neither folder nor link counts as a file here, devices and
			// sockets included.
			type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
		}
		if (type == DT_LNK) {
			entry.link = true;
			struct stat target;
			// With no flags this follows the link. When the target is missing, the entry is kept
			// as a link to nothing.
			if (fstatat(folder, found->d_name, &target, 0) == 0) {
				entry.folder = S_ISDIR(target.st_mode);
				entry.linkToFile = !entry.folder;
			}
		} else {
			entry.folder = type == DT_DIR;
		}
		if (fFilter != nullptr && haveStat) {
			// The ref is made from the current folder's device and inode, so with a filter the
			// path must be that of the current folder, as Reload() passes it.
			entry_ref ref(fDevice, fInode, found->d_name);
			ref.set_directory_path(path.c_str());
			BNode node(&ref);
			char mimeType[B_MIME_TYPE_LENGTH] = "";
			BNodeInfo nodeInfo(&node);
			// A file with no type recorded still goes to the filter, with "" for its type.
			if (nodeInfo.InitCheck() != B_OK || nodeInfo.GetType(mimeType) != B_OK)
				mimeType[0] = '\0';
			if (!fFilter->Filter(&ref, &node, &info, mimeType))
				continue;
		}
		entries->push_back(std::move(entry));
	}
	// Closes the descriptor too, which the listing owns by now.
	closedir(listing);

	// Folders first, then by name without regard to case. Names that differ only in case are
	// settled by their bytes, so the order does not hang on how the system lists them: "b", "a",
	// "A" become "A", "a", "b".
	std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
		if (a.folder != b.folder)
			return a.folder;
		int order = strcasecmp(a.name.c_str(), b.name.c_str());
		if (order != 0)
			return order < 0;
		return a.name < b.name;
	});
	return true;
}

void
FilePanelWindow::Reload()
{
	std::vector<Entry> entries;
	int error = 0;
	// The result need not be tested: on failure the entries stay empty and the error makes _Fill()
	// show the text for it.
	_ReadFolder(fFolder, &entries, &error);
	_Fill(entries, error);
}

void
FilePanelWindow::_Fill(std::vector<Entry>& entries, int error)
{
	std::vector<BListItem*> old;
	old.reserve(size_t(fList->CountItems()));
	for (int32 i = 0; i < fList->CountItems(); i++)
		old.push_back(fList->ItemAt(i));
	fList->MakeEmpty();
	for (BListItem* item : old)
		delete item;

	fIcons->SetFolder(fDevice, fInode, fFolder);
	BList items(int32(entries.size()) + 1);
	for (const Entry& entry : entries) {
		auto item = new FilePanelItem(entry.name, entry.folder, entry.link, fIcons.get());
		item->SetEnabled(entry.folder || _IsChoosable(entry));
		items.AddItem(item);
	}
	fList->AddList(&items);
	fList->ScrollTo(BPoint(0, 0));
	fList->SetEmptyText(error != 0 ? kUnreadableFolder : nullptr);
	fParentButton->SetEnabled(fFolder != "/");
	_UpdateDefaultButton();
}

bool
FilePanelWindow::_IsChoosable(const Entry& entry) const
{
	// A link may be chosen as itself when links are wanted; otherwise it is judged by what it
	// points to, so a link to a folder needs B_DIRECTORY_NODE.
	if (entry.link && (fFlavors & B_SYMLINK_NODE) != 0)
		return true;
	if (entry.folder)
		return (fFlavors & B_DIRECTORY_NODE) != 0;
	return (fFlavors & B_FILE_NODE) != 0;
}

bool
FilePanelWindow::_IsFolderPanel() const
{
	// Folders and nothing else: with B_FILE_NODE added to the flavors this is an ordinary open
	// panel. In a folder panel the current folder is the answer when none is selected.
	return fMode == B_OPEN_PANEL && fFlavors == uint32(B_DIRECTORY_NODE);
}

status_t
FilePanelWindow::SelectedRef(int32 i, entry_ref* ref) const
{
	// i counts within the selection, not the list: with rows 2 and 5 selected, 1 means row 5 and 2
	// gives B_ENTRY_NOT_FOUND.
	int32 index = fList->CurrentSelection(i);
	if (index < 0 || ref == nullptr)
		return B_ENTRY_NOT_FOUND;
	*ref = entry_ref(fDevice, fInode, fList->EntryAt(index)->Name().c_str());
	ref->set_directory_path(fFolder.c_str());
	return B_OK;
}

bool
FilePanelWindow::_SingleSelectedFolder(std::string* path) const
{
	int32 index = fList->CurrentSelection(0);
	// A second selected row means there is no single folder to open.
	if (index < 0 || fList->CurrentSelection(1) >= 0)
		return false;
	FilePanelItem* item = fList->EntryAt(index);
	if (!item->IsFolder())
		return false;
	*path = Join(fFolder, item->Name());
	return true;
}

void
FilePanelWindow::_OpenSelectedFolder()
{
	std::string path;
	if (_SingleSelectedFolder(&path) && !GoTo(path))
		_Alert("FolderNotFound", "Impossibile aprire la cartella.");
}

void
FilePanelWindow::_GoToTyped()
{
	std::string typed = fPathField->Text();
	// "/tmp//" becomes "/tmp", but a lone "/" is kept.
	while (typed.size() > 1 && typed.back() == '/')
		typed.pop_back();
	if (typed.empty()) {
		fPathField->SetText(fFolder.c_str());
		return;
	}
	// Only "~" and "~/..." mean the home; "~x" is taken as a name in the current folder.
	if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/'))
		typed = file_panel_home() + typed.substr(1);
	else if (typed[0] != '/')
		typed = Join(fFolder, typed);
	if (GoTo(typed))
		return;

	// A typed file takes the panel to its folder, with the file selected.
	std::string leaf = typed.substr(typed.find_last_of('/') + 1);
	struct stat info;
	// lstat() so that a link whose target is gone is found too. The dot names are left out, being
	// no entries that the list could show.
	if (leaf != "." && leaf != ".." && lstat(typed.c_str(), &info) == 0) {
		if (GoTo(ParentOf(typed))) {
			// The list has been refilled by now. A name it does not show, such as a hidden one, is
			// simply not selected.
			_SelectEntry(leaf);
			if (fNameField != nullptr)
				fNameField->SetText(leaf.c_str());
			return;
		}
	}
	// Puts the true folder back, so that the field does not go on showing a path the panel is not
	// in.
	fPathField->SetText(fFolder.c_str());
	_Alert("FolderNotFound", kNoSuchFolder);
}

void
FilePanelWindow::_SelectEntry(const std::string& name)
{
	for (int32 i = 0; i < fList->CountItems(); i++) {
		if (fList->EntryAt(i)->Name() == name) {
			fList->Select(i);
			fList->ScrollToSelection();
			return;
		}
	}
}

// #pragma mark - Choosing

void
FilePanelWindow::_SelectionChanged()
{
	if (fClosing)
		return;
	if (fNameField != nullptr) {
		int32 index = fList->CurrentSelection(0);
		// Selecting a folder leaves the name alone, so that one typed already survives a walk
		// through folders.
		if (index >= 0 && !fList->EntryAt(index)->IsFolder())
			fNameField->SetText(fList->EntryAt(index)->Name().c_str());
	}
	_UpdateDefaultButton();
	// Told last, when the name field and the button already match the new selection.
	fPanel->SelectionChanged();
}

void
FilePanelWindow::_Invoked()
{
	std::string path;
	// A single folder is entered even in a folder panel, where the default button would choose it
	// instead.
	if (_SingleSelectedFolder(&path))
		_OpenSelectedFolder();
	else
		_Default();
}

void
FilePanelWindow::_UpdateDefaultButton()
{
	bool enabled = true;
	// Save and folder panels keep the button on, since _Default() has an answer or an alert for
	// them with nothing selected. Other panels need a selection in which every entry is enabled.
	if (fMode == B_OPEN_PANEL && !_IsFolderPanel()) {
		enabled = fList->CurrentSelection(0) >= 0;
		for (int32 i = 0; enabled && fList->CurrentSelection(i) >= 0; i++) {
			FilePanelItem* item = fList->EntryAt(fList->CurrentSelection(i));
			enabled = item->IsEnabled();
		}
	}
	fDefaultButton->SetEnabled(enabled);
}

void
FilePanelWindow::_Default()
{
	// A path typed but not yet followed is a move, not a choice; otherwise the answer would name a
	// folder other than the one in the field.
	if (_PathFieldHasFocus() && fFolder != fPathField->Text()) {
		_GoToTyped();
		return;
	}

	if (fMode == B_SAVE_PANEL) {
		std::string name = fNameField->Text();
		std::string folder;
		if (name.empty() && _SingleSelectedFolder(&folder)) {
			_OpenSelectedFolder();
			return;
		}
		if (name.empty()) {
			_Alert("EmptyName", "Inserire un nome per il file.");
			return;
		}
		// A full path, or one from the home, names the folder too; any
		// other slash has no folder to name.
		bool path = name[0] == '/' || name.compare(0, 2, "~/") == 0;
		// So "a/b" and "/tmp/a/" are refused, while "/tmp/a" and "~/a" go on.
		if (name.find('/') != std::string::npos && (!path || name.back() == '/')) {
			_Alert("NameWithSlash", "Il nome non può contenere \"/\".");
			return;
		}
		if (path && !_SaveToTypedPath(name))
			return;
		// Read again because _SaveToTypedPath() has cut a typed path down to its last part.
		name = fNameField->Text();
		if (name == "." || name == "..") {
			_Alert("InvalidName", "Il nome non è valido.");
			return;
		}
		entry_ref directory;
		if (FolderRef(&directory) != B_OK) {
			_Alert("FolderNotFound", "Impossibile aprire la cartella.");
			return;
		}
		// A copy, so that fMessage stays free of this choice's fields and serves again for the
		// next one.
		BMessage reply(fMessage);
		reply.AddRef("directory", &directory);
		reply.AddString("name", name.c_str());
		_Confirmed();
		_Send(&reply);
		_Done();
		return;
	}

	BMessage reply(fMessage);
	if (_IsFolderPanel()) {
		bool any = false;
		// Selected folders are the answer, and selected files are passed over; only when no folder
		// is left does the current one stand in.
		for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++) {
			entry_ref ref;
			if (fList->EntryAt(fList->CurrentSelection(i))->IsFolder()
				&& SelectedRef(i, &ref) == B_OK) {
				reply.AddRef("refs", &ref);
				any = true;
			}
		}
		entry_ref current;
		if (!any) {
			if (FolderRef(&current) != B_OK)
				return;
			reply.AddRef("refs", &current);
		}
		_Confirmed();
		_Send(&reply);
		_Done();
		return;
	}

	int32 first = fList->CurrentSelection(0);
	if (first < 0)
		return;
	for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++) {
		FilePanelItem* item = fList->EntryAt(fList->CurrentSelection(i));
		// One entry that cannot be chosen stops the whole choice, and nothing is sent.
		if (!item->IsEnabled())
			return;
		// A link to a folder is sent as it is when links are wanted, even if folders are not.
		if (item->IsFolder() && (fFlavors & B_DIRECTORY_NODE) == 0
			&& !(item->IsLink() && (fFlavors & B_SYMLINK_NODE) != 0)) {
			// A folder that cannot be chosen is opened instead.
			_OpenSelectedFolder();
			return;
		}
		entry_ref ref;
		if (SelectedRef(i, &ref) == B_OK)
			reply.AddRef("refs", &ref);
	}
	_Confirmed();
	_Send(&reply);
	_Done();
}

// The folder where a choice was made is the first of the recent ones, in
// every panel of the program from now on.
void
FilePanelWindow::_Confirmed()
{
	file_panel_add_recent_folder(fFolder);
	_BuildPlaces();
}

// A name typed as a path ("/tmp/lista.prl", "~/Musica/lista.prl") takes the
// panel to its folder and leaves the last part as the name; false when the
// folder is not there or the name is not one, having said so.
bool
FilePanelWindow::_SaveToTypedPath(const std::string& typed)
{
	// Dropping just the "~" keeps the slash after it: with the home "/home/u",
	// "~/Musica/lista.prl" becomes "/home/u/Musica/lista.prl".
	std::string path = typed[0] == '~' ? file_panel_home() + typed.substr(1) : typed;
	size_t slash = path.find_last_of('/');
	std::string leaf = path.substr(slash + 1);
	// "/lista.prl" has its only slash at 0, and its folder is the root, not "".
	std::string folder = slash == 0 ? "/" : path.substr(0, slash);
	if (leaf == "." || leaf == "..") {
		_Alert("InvalidName", "Il nome non è valido.");
		return false;
	}
	// Goes first, so that when the folder is missing the typed text stays in the field to be
	// corrected.
	if (!GoTo(folder)) {
		_Alert("FolderNotFound", kNoSuchFolder);
		return false;
	}
	fNameField->SetText(leaf.c_str());
	return true;
}

void
FilePanelWindow::_Cancel()
{
	// A cancelled panel hides whatever fHideWhenDone says; that setting counts for choices only.
	HidePanel();
	BMessage cancel(B_CANCEL);
	// Tells the target which request was cancelled: the code its answer would have had.
	cancel.AddInt32("old_what", int32(fMessage.what));
	cancel.AddPointer("source", fPanel);
	_Send(&cancel);
}

void
FilePanelWindow::_Send(BMessage* reply)
{
	// A copy, so that the application stands in for this one message and fTarget is left as it was
	// given.
	BMessenger target = fTarget;
	if (!target.IsValid() && be_app != nullptr)
		target = BMessenger(be_app);
	fPanel->SendMessage(&target, reply);
}

void
FilePanelWindow::_Done()
{
	if (fHideWhenDone)
		HidePanel();
}

void
FilePanelWindow::_Alert(const char* title, const char* text)
{
	// Asynchronous, so that the panel's thread keeps drawing and answering
	// while the alert is up.
	BAlert* alert = new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_STOP_ALERT);
	alert->Go(nullptr);
}

std::vector<std::string>
FilePanelWindow::_EntryNames() const
{
	std::vector<std::string> names;
	for (int32 i = 0; i < fList->CountItems(); i++)
		names.push_back(fList->EntryAt(i)->Name());
	return names;
}

BListView*
FilePanelWindow::_List() const
{
	return fList;
}

bool
FilePanelWindow::_TextFieldHasFocus() const
{
	// The focus is on the text view inside a control, not on the control itself, hence the walk up
	// through the parents.
	for (BView* view = CurrentFocus(); view != nullptr; view = view->Parent()) {
		if (view == fPathField || (fNameField != nullptr && view == fNameField))
			return true;
	}
	return false;
}

bool
FilePanelWindow::_PathFieldHasFocus() const
{
	for (BView* view = CurrentFocus(); view != nullptr; view = view->Parent()) {
		if (view == fPathField)
			return true;
	}
	return false;
}

// Fills the places menu anew: what exists now, each group after a line.
void
FilePanelWindow::_BuildPlaces()
{
	BMenu* menu = fPlacesField->Menu();
	// The true has the old items deleted, and their messages with them.
	menu->RemoveItems(0, menu->CountItems(), true);
	bool first = true;
	for (const std::vector<FilePanelPlace>& group : file_panel_places()) {
		if (group.empty())
			continue;
		// The line goes before a group and not after it, and empty groups are skipped above, so
		// the menu never begins or ends with one.
		if (!first)
			menu->AddSeparatorItem();
		first = false;
		for (const FilePanelPlace& place : group) {
			BMessage* message = new BMessage(kGoToPlace);
			message->AddString("path", place.path.c_str());
			menu->AddItem(new BMenuItem(place.label.c_str(), message));
		}
	}
}

void
FilePanelWindow::_GoUp()
{
	if (fFolder == "/")
		return;
	// Taken before GoTo() overwrites fFolder: from "/home/u" this keeps "u", which is then
	// selected in "/home".
	std::string left = fFolder.substr(fFolder.find_last_of('/') + 1);
	if (GoTo(ParentOf(fFolder))) {
		// Show where we came from.
		_SelectEntry(left);
	}
}

// Letters typed in the list select the first entry that begins with them,
// as typed so far; after a pause the next letter starts anew.
void
FilePanelWindow::_TypeToSelect(const char* bytes)
{
	bigtime_t now = system_time();
	if (now - fLastTyped > kTypingPause)
		fTyped.clear();
	fLastTyped = now;
	// "l" and then "i" within a second look for "li". When nothing matches, the selection stays
	// and the letters are kept, so that further ones still add to them.
	fTyped += bytes;
	for (int32 i = 0; i < fList->CountItems(); i++) {
		const std::string& name = fList->EntryAt(i)->Name();
		// Case is ignored, and the list's order decides among several matches, so folders win over
		// files.
		if (strncasecmp(name.c_str(), fTyped.c_str(), fTyped.size()) == 0) {
			fList->Select(i);
			fList->ScrollToSelection();
			return;
		}
	}
}

// #pragma mark - Input

void
FilePanelWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	// Keys are looked at here, before the view with the focus gets them, or a text field or the
	// list would use them up. Enter anywhere but in the path field or the list goes on to BWindow.
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
			&& (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
			if (bytes[0] == B_ESCAPE) {
				_Cancel();
				return;
			}
			if (bytes[0] == B_ENTER) {
				if (_PathFieldHasFocus()) {
					_GoToTyped();
					return;
				}
				if (CurrentFocus() == fList) {
					_Invoked();
					return;
				}
			}
		}
	}
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr) {
			// Alt (the Command key) and the up arrow, or Backspace where it
			// deletes no typed text, go up a folder as "Su" does.
			bool alt = (modifiers & (B_COMMAND_KEY | B_OPTION_KEY)) != 0;
			bool control = (modifiers & B_CONTROL_KEY) != 0;
			// In a text field Backspace has to go on deleting letters, so there it is passed on.
			if ((bytes[0] == B_UP_ARROW && alt && !control)
				|| (bytes[0] == B_BACKSPACE && !alt && !control && !_TextFieldHasFocus())) {
				_GoUp();
				return;
			}
			// A space counts only as part of a name already begun; otherwise the list gets it. The
			// cast matters for accented letters, whose UTF-8 bytes lie above 127 and would be
			// negative in a signed char.
			if (CurrentFocus() == fList && !alt && !control
				&& (uint8(bytes[0]) > 0x20 || (bytes[0] == ' ' && !fTyped.empty()))
				&& bytes[0] != B_DELETE) {
				_TypeToSelect(bytes);
				return;
			}
		}
	}
	BWindow::DispatchMessage(message, target);
}

void
FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kParentFolder:
			_GoUp();
			break;
		case kGoToPlace:
		{
			const char* path = nullptr;
			// The menu may be older than the disk: a folder removed or a volume unmounted since it
			// was filled ends in this alert.
			if (message->FindString("path", &path) == B_OK && path != nullptr && !GoTo(path))
				_Alert("FolderNotFound", kNoSuchFolder);
			break;
		}
		case kDefaultPressed:
			_Default();
			break;
		case kCancelPressed:
			_Cancel();
			break;
		case kListInvoked:
			_Invoked();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

}
