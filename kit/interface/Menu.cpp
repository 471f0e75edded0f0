/*
 * Keeps an ordered list of items, lays them out in a row or a column, and passes mouse and key
 * events to a MenuTracker while a tracking session is active. AddItem() and RemoveItem() change
 * the list and keep the selection, the window's shortcuts and the layout in step with it.
 * fLayoutValid marks whether the item frames are current; Draw() and GetPreferredSize() compute
 * them again when they are not. Menus link upwards through fSuperitem, and the window of the
 * topmost menu holds the shortcuts for the whole tree. A typed shortcut comes back to that topmost
 * menu as a message, which looks the item up again before invoking it.
 */
#include <Menu.h>

#include <MenuItem.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/MenuPrivate.h>
#include <private/interface/MenuTracker.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include <algorithm>
#include <cstring>

using namespace BPrivate::menu;

// Starts with an empty frame, because the resizeToFit argument makes the menu take its size from
// its items once it is attached to a window.
BMenu::BMenu(const char* title, menu_layout layout)
	:
	BMenu(BRect(0, 0, 0, 0), title, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, layout, true)
{
}

// A matrix layout is stored as a column, so the rest of the code has just two layouts to handle.
// The selection starts at -1, meaning no item.
BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	menu_layout layout, bool resizeToFit)
	:
	BView(frame, name, resizingMode, flags),
	fResizeToFit(resizeToFit),
	fSuperitem(nullptr),
	fLayout(layout == B_ITEMS_IN_MATRIX ? B_ITEMS_IN_COLUMN : layout),
	fSelected(-1),
	fMaxContentWidth(0),
	fMinWidth(0),
	fEnabled(true),
	fRadioMode(false),
	fTriggersEnabled(true),
	fLabelFromMarked(false),
	fLayoutWidth(0),
	fLayoutHeight(0),
	fLayoutValid(false)
{
	SetViewColor(Background());
	SetLowColor(Background());
}

BMenu::~BMenu()
{
	// An open session ends first, since its pop-ups show submenus that belong to the items deleted
	// below.
	if (fTracker != nullptr && fTracker->IsActive())
		fTracker->Cancel();
	fTracker.reset();
	// A bar deleted while still in its window leaves it only in BView's
	// destructor, too late for DetachedFromWindow() here: its shortcuts
	// go now, before the items they name.
	if (Supermenu() == nullptr) {
		if (BWindow* window = _ShortcutWindow())
			_SetAllShortcuts(window, false);
	}
	for (BMenuItem* item : fItems) {
		// The item is cut loose before it is deleted, so that it no longer refers to a menu that
		// is itself being destroyed.
		item->_SetMenu(nullptr);
		delete item;
	}
	fItems.clear();
}

void
BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(Background());
	SetLowColor(Background());
	_LayoutItems();
	// The layout was computed just above, so this only applies the stored size.
	if (fResizeToFit)
		ResizeToPreferred();
	// The top of a chain brings its items' shortcuts to the window; a
	// submenu moved into its pop-up window, or a pop-up shown on its own,
	// brings none.
	if (Supermenu() == nullptr) {
		if (BWindow* window = _ShortcutWindow())
			_SetAllShortcuts(window, true);
	}
}

void
BMenu::DetachedFromWindow()
{
	// A bar whose window goes away while its menus are open closes them;
	// the pop-ups hold menus that the bar's items own.
	if (fTracker != nullptr && fTracker->IsActive())
		fTracker->Cancel();
	if (Supermenu() == nullptr) {
		if (BWindow* window = _ShortcutWindow())
			_SetAllShortcuts(window, false);
	}
	BView::DetachedFromWindow();
}

void
BMenu::Draw(BRect updateRect)
{
	// A stale layout is computed again so the frames below are right, but the view keeps its
	// present size here.
	if (!fLayoutValid)
		_LayoutItems();
	_DrawBackground(updateRect);
	for (BMenuItem* item : fItems) {
		// An item that has not been laid out has an invalid frame and is skipped.
		if (item->fFrame.IsValid() && item->fFrame.Intersects(updateRect))
			item->Draw();
	}
}

void
BMenu::_DrawBackground(BRect update)
{
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(Background());
	FillRect(update & bounds);

	if (fLayout == B_ITEMS_IN_ROW) {
		SetHighColor(Shine());
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		StrokeLine(bounds.LeftTop(), bounds.LeftBottom());
		SetHighColor(Shadow());
		// The shadow starts one pixel in, so the light left edge stays whole down to this row. The
		// outline comes last and covers the bottom pixel of that edge.
		StrokeLine(BPoint(bounds.left + 1, bounds.bottom - 1),
			BPoint(bounds.right, bounds.bottom - 1));
		SetHighColor(Outline());
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
		return;
	}

	SetHighColor(Outline());
	StrokeRect(bounds);
	BRect inner = bounds.InsetByCopy(1, 1);
	SetHighColor(Shine());
	StrokeLine(inner.LeftTop(), inner.RightTop());
	StrokeLine(inner.LeftTop(), inner.LeftBottom());
	SetHighColor(Shadow());
	// Both shadow lines start one pixel past the corner, which leaves the top right and bottom
	// left pixels light. The bottom right one ends up dark.
	StrokeLine(inner.RightTop() + BPoint(0, 1), inner.RightBottom());
	StrokeLine(inner.LeftBottom() + BPoint(1, 0), inner.RightBottom());
}

void
BMenu::MouseDown(BPoint where)
{
	// During a session every press goes to the tracker in screen coordinates, since the pointer
	// may be over a pop-up rather than this view. Without a current message to read, the primary
	// button is assumed.
	if (_IsTracking()) {
		int32 buttons = B_PRIMARY_MOUSE_BUTTON;
		if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
			Window()->CurrentMessage()->FindInt32("buttons", &buttons);
		fTracker->MouseDown(ConvertToScreen(where), uint32(buttons));
		return;
	}
	if (!IsEnabled())
		return;
	// A press on empty space or on a disabled item starts nothing.
	int32 index = _ItemIndexAt(where);
	if (index < 0 || !_IsSelectable(index))
		return;
	_StartTracking(index, where, true, false);
}

void
BMenu::MouseUp(BPoint where)
{
	if (_IsTracking())
		fTracker->MouseUp(ConvertToScreen(where), 0);
}

void
BMenu::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!_IsTracking())
		return;
	// Without a message to read, no button counts as held, unlike in MouseDown().
	int32 buttons = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	fTracker->MouseMoved(ConvertToScreen(where), uint32(buttons));
}

void
BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (_IsTracking()) {
		int32 modifiers = 0;
		if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
			Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
		fTracker->KeyDown(bytes, uint32(modifiers));
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void
BMenu::MessageReceived(BMessage* message)
{
	// This is the message that _SetShortcuts() registered with the window; it arrives at the menu
	// at the top of the chain.
	if (message->what == BPrivate::kMenuShortcut) {
		_InvokeShortcut(message);
		return;
	}
	BView::MessageReceived(message);
}

void
BMenu::GetPreferredSize(float* width, float* height)
{
	if (!fLayoutValid)
		_LayoutItems();
	if (width != nullptr)
		*width = fLayoutWidth;
	if (height != nullptr)
		*height = fLayoutHeight;
}

void
BMenu::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// #pragma mark - items

bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

// An index equal to CountItems() appends. Refusal leaves the item with the caller; success makes
// this menu its owner.
bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->_SetMenu(this);
	// The selection follows its item: with item 2 selected, an insertion at 1 makes it 3.
	if (fSelected >= index)
		fSelected++;
	if (item->fMarked) {
		// Marking before adding works as marking after: radio mode keeps
		// one mark, and a field shows the label.
		item->fMarked = false;
		item->SetMarked(true);
	}
	// With no window at the top of the chain nothing is registered now; AttachedToWindow() of the
	// top menu does it later for the whole tree.
	if (BWindow* window = _ShortcutWindow())
		_SetShortcuts(window, _Top(), item, true);
	_Relayout();
	return true;
}

bool
BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool
BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == nullptr || submenu->fSuperitem != nullptr || index < 0 || index > CountItems())
		return false;
	// The new item takes the submenu as its own. If adding it fails, the submenu is unhooked
	// before the item is deleted, so the caller still has it intact.
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, index)) {
		item->fSubmenu = nullptr;
		submenu->_SetSuper(nullptr);
		delete item;
		return false;
	}
	return true;
}

bool
BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

bool
BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	return RemoveItem(index) != nullptr;
}

BMenuItem*
BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BMenuItem* item = fItems[index];
	// The shortcut goes before the item is handed back, because its message carries a pointer to
	// the item and the caller may delete it.
	if (BWindow* window = _ShortcutWindow())
		_SetShortcuts(window, _Top(), item, false);
	fItems.erase(fItems.begin() + index);
	item->_SetMenu(nullptr);
	// An empty frame stops later drawing and invalidation from using the old position.
	item->fFrame = BRect();
	// Removing the selected item clears the selection; removing an earlier one shifts it, so 4
	// becomes 3 when item 1 goes.
	if (fSelected == index)
		fSelected = -1;
	else if (fSelected > index)
		fSelected--;
	_Relayout();
	return item;
}

bool
BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// The range is checked as a whole first, so a bad one removes nothing.
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because later items move down: index 2 with count 3 takes out
		// the items first found at 2, 3 and 4. Unless deleteItems is set, the caller must already
		// hold pointers to them.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

bool
BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = RemoveItem(index);
	// The caller takes the submenu; its item is ours to delete.
	item->fSubmenu = nullptr;
	submenu->_SetSuper(nullptr);
	delete item;
	return true;
}

BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BMenu*
BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32
BMenu::CountItems() const
{
	return int32(fItems.size());
}

int32
BMenu::IndexOf(BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32
BMenu::IndexOf(BMenu* submenu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		// The null test matters: an item without a submenu would otherwise match a null argument.
		if (submenu != nullptr && fItems[i]->Submenu() == submenu)
			return i;
	}
	return -1;
}

BMenuItem*
BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		// An item's own message is compared before its submenu is searched, and that submenu is
		// searched before the next item.
		if (item->Message() != nullptr && item->Message()->what == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem*
BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (!item->fSeparator && strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

status_t
BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	// A failure does not stop the loop, so the remaining items still get the target. The last
	// failure is returned: results of error, B_OK, B_OK give the error.
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK)
			result = status;
	}
	return result;
}

// #pragma mark - modes

void
BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	Invalidate();
	// The item this menu hangs from is redrawn as well, since its look may depend on this menu
	// being enabled.
	if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
		fSuperitem->Menu()->_ItemChanged(fSuperitem);
}

void
BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// Showing the marked item's label relies on a single mark, so it ends with radio mode.
	// SetLabelFromMarked() turns radio mode on for the same reason.
	if (!on)
		fLabelFromMarked = false;
}

void
BMenu::SetTriggersEnabled(bool on)
{
	fTriggersEnabled = on;
}

void
BMenu::SetMaxContentWidth(float width)
{
	fMaxContentWidth = width;
	_Relayout();
}

void
BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	// Switching it off leaves radio mode on and the superitem's label as it last was.
	if (on) {
		fRadioMode = true;
		_UpdateSuperitemLabel();
	}
}

bool
BMenu::IsLabelFromMarked()
{
	return fLabelFromMarked;
}

bool
BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// A submenu of a disabled menu is as disabled as its superitem.
	if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
		return fSuperitem->Menu()->IsEnabled() && fSuperitem->fEnabled;
	return true;
}

bool
BMenu::IsRadioMode() const
{
	return fRadioMode;
}

bool
BMenu::AreTriggersEnabled() const
{
	return fTriggersEnabled;
}

float
BMenu::MaxContentWidth() const
{
	return fMaxContentWidth;
}

BMenuItem*
BMenu::FindMarked()
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

BMenu*
BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

BMenuItem*
BMenu::Superitem() const
{
	return fSuperitem;
}

BPoint
BMenu::ScreenLocation()
{
	BMenu* super = Supermenu();
	// Without a superitem in a menu that is in a window there is nothing to be placed beside, and
	// the result is the screen's origin.
	if (fSuperitem == nullptr || super == nullptr || super->Window() == nullptr)
		return BPoint(0, 0);
	BRect frame = super->ConvertToScreen(fSuperitem->Frame());
	// A row opens its submenu just below the bar. From a column it opens to the right, raised by
	// kBorder: a superitem at y 200 puts the pop-up at 200 - kBorder, and its first item, which
	// begins kBorder down, is level at 200.
	if (super->_Layout() == B_ITEMS_IN_ROW)
		return BPoint(frame.left, super->ConvertToScreen(super->Bounds()).bottom + 1);
	return BPoint(frame.right + 1, frame.top - kBorder);
}

// #pragma mark - kit-internal

void
BMenu::_LayoutItems()
{
	BFont font;
	GetFont(&font);
	float fontHeight = FontHeight(font);

	if (fLayout == B_ITEMS_IN_ROW) {
		float x = kRowFirstLeft;
		float bottom = fontHeight + kRowExtra;
		for (BMenuItem* item : fItems) {
			float width = 0;
			item->GetContentSize(&width, nullptr);
			float itemWidth = width + 2 * kRowItemPadding;
			// Edges are inclusive, hence the - 1: an item 50 wide at x 10 covers 10 to 59 and the
			// next starts at 60. Row 0 and the last two rows are left free for the bevel and
			// outline of _DrawBackground().
			item->fFrame = BRect(x, 1, x + itemWidth - 1, bottom - 2);
			x += itemWidth;
		}
		fLayoutWidth = x + kRowFirstLeft;
		fLayoutHeight = bottom;
		fLayoutValid = true;
		return;
	}

	float y = kBorder;
	float labelWidth = 0;
	float shortcutWidth = 0;
	bool anySubmenu = false;
	for (BMenuItem* item : fItems) {
		float width = 0, height = 0;
		item->GetContentSize(&width, &height);
		float itemHeight = item->fSeparator ? height : height + kColumnItemExtra;
		// The right edge is a placeholder, since the width is known only after every item has been
		// measured.
		item->fFrame = BRect(kBorder, y, kBorder, y + itemHeight - 1);
		y += itemHeight;
		labelWidth = std::max(labelWidth, width);
		// The shortcut of an item with a submenu takes no room, in line with _SetShortcuts(),
		// which does not register it.
		if (item->Submenu() != nullptr)
			anySubmenu = true;
		else if (item->fShortcut != 0)
			shortcutWidth = std::max(shortcutWidth,
				std::ceil(font.StringWidth(item->_ShortcutText().c_str())));
	}
	// An empty menu still gets the height of one text item.
	if (fItems.empty())
		y += fontHeight + kColumnItemExtra;
	// The limit applies to the label column alone; mark, shortcut and arrow space are added on
	// top. Zero means no limit.
	if (fMaxContentWidth > 0)
		labelWidth = std::min(labelWidth, fMaxContentWidth);

	float width = 2 * kBorder + kMarkSpace + labelWidth + kColumnRightMargin;
	if (shortcutWidth > 0)
		width += kShortcutGap + shortcutWidth;
	if (anySubmenu)
		width += kArrowSpace;
	// Here width counts pixels, while fMinWidth and fLayoutWidth are right minus left, one less. A
	// minimum of 149 gives at least 150 pixels, stored as 149.
	width = std::max({width, kMinColumnWidth, fMinWidth + 1});
	for (BMenuItem* item : fItems)
		item->fFrame.right = width - 1 - kBorder;

	fLayoutWidth = width - 1;
	fLayoutHeight = y + kBorder - 1;
	fLayoutValid = true;
}

int32
BMenu::_ItemIndexAt(BPoint where) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->fFrame.IsValid() && fItems[i]->fFrame.Contains(where))
			return i;
	}
	return -1;
}

bool
BMenu::_IsSelectable(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr && item->IsEnabled();
}

void
BMenu::_SetSelected(int32 index)
{
	if (index == fSelected)
		return;
	// ItemAt() returns null for -1, so selecting from nothing or clearing the selection needs no
	// special case.
	if (BMenuItem* old = ItemAt(fSelected))
		Invalidate(old->fFrame);
	fSelected = index;
	if (BMenuItem* item = ItemAt(fSelected))
		Invalidate(item->fFrame);
	BPrivate::accessibility::MenuSelected(this, index);
}

void
BMenu::_SetMinWidth(float width)
{
	if (width == fMinWidth)
		return;
	fMinWidth = width;
	// Only the flag changes here; the new width takes effect at the next layout.
	fLayoutValid = false;
}

void
BMenu::_ItemChanged(BMenuItem* item)
{
	if (Window() != nullptr && item != nullptr && item->fFrame.IsValid())
		Invalidate(item->fFrame);
}

void
BMenu::_MarkedChanged(BMenuItem* item)
{
	if (fLabelFromMarked && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
}

void
BMenu::_UpdateSuperitemLabel()
{
	if (!fLabelFromMarked || fSuperitem == nullptr)
		return;
	if (BMenuItem* marked = FindMarked())
		fSuperitem->SetLabel(marked->Label());
}

void
BMenu::_SetSuper(BMenuItem* superitem)
{
	fSuperitem = superitem;
	// Items may have been marked before the menu was hung from this one, so its label is brought
	// up to date now. A null superitem is ignored.
	_UpdateSuperitemLabel();
}

void
BMenu::_Relayout()
{
	fLayoutValid = false;
	// Outside a window the work waits: AttachedToWindow() lays the items out.
	if (Window() == nullptr)
		return;
	_LayoutItems();
	if (fResizeToFit)
		ResizeToPreferred();
	Invalidate();
}

void
BMenu::_StartTracking(int32 index, BPoint where, bool buttonHeld, bool byKeyboard)
{
	if (Window() == nullptr || _IsTracking())
		return;
	// This replaces the finished session, if there is one. The tracker is stored before Start() so
	// that _IsTracking() and the event hooks can already reach it while it starts.
	fTracker.reset(new BPrivate::MenuTracker(this, Window(), false));
	fTracker->Start(index, ConvertToScreen(where), buttonHeld, byKeyboard);
}

bool
BMenu::_IsTracking() const
{
	return fTracker != nullptr && fTracker->IsActive();
}

void
BMenu::_SetFrameOf(BMenuItem* item, BRect frame)
{
	item->fFrame = frame;
}

void
BMenu::_StopTracking()
{
	if (_IsTracking())
		fTracker->Cancel();
}

// #pragma mark - the keyboard

bool
BMenu::_OpenByKeyboard()
{
	if (Window() == nullptr || !IsEnabled() || IsHidden() || _IsTracking())
		return false;
	for (int32 i = 0; i < CountItems(); i++) {
		// Only the first enabled item that has a submenu is tried; plain items are passed over.
		if (!_IsSelectable(i) || fItems[i]->Submenu() == nullptr)
			continue;
		if (!fLayoutValid)
			_LayoutItems();
		BRect frame = fItems[i]->Frame();
		// The pointer is taken to be at the middle of the title, or at the view's corner if the
		// title has no valid frame.
		BPoint where = frame.IsValid()
			? BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2)
			: Bounds().LeftTop();
		_StartTracking(i, where, false, true);
		// The session is asked again because starting it may not have left it active.
		return _IsTracking();
	}
	return false;
}

BMenu*
BMenu::_Top()
{
	BMenu* top = this;
	while (top->Supermenu() != nullptr)
		top = top->Supermenu();
	return top;
}

BWindow*
BMenu::_ShortcutWindow() const
{
	const BMenu* top = this;
	while (top->Supermenu() != nullptr)
		top = top->Supermenu();
	BWindow* window = top->Window();
	// A pop-up's own window never holds shortcuts, so a chain whose top is shown in one has no
	// shortcut window.
	if (window == nullptr || dynamic_cast<BPrivate::MenuWindow*>(window) != nullptr)
		return nullptr;
	return window;
}

void
BMenu::_SetShortcuts(BWindow* window, BMenu* top, BMenuItem* item, bool add)
{
	// An item that opens a submenu is never invoked: its items' shortcuts
	// are the ones that count.
	if (item->fSubmenu != nullptr) {
		for (BMenuItem* inner : item->fSubmenu->fItems)
			_SetShortcuts(window, top, inner, add);
		return;
	}
	if (item->fShortcut == 0 || item->fSeparator)
		return;
	// The Command key always belongs to an item's shortcut, as on BeOS;
	// the window takes Ctrl for it too.
	uint32 modifiers = item->fModifiers | B_COMMAND_KEY;
	// Going through uint8 keeps the key within 0 to 255: a character value of -23 becomes 233
	// instead of a huge 32-bit number.
	uint32 key = uint32(uint8(item->fShortcut));
	if (!add) {
		window->RemoveShortcut(key, modifiers);
		return;
	}
	BMessage* message = new BMessage(BPrivate::kMenuShortcut);
	message->AddPointer("item", item);
	window->AddShortcut(key, modifiers, message, top);
}

void
BMenu::_SetAllShortcuts(BWindow* window, bool add)
{
	for (BMenuItem* item : fItems)
		_SetShortcuts(window, this, item, add);
}

bool
BMenu::_Holds(const BMenuItem* item) const
{
	// Only addresses are compared and the argument is never dereferenced, so a pointer to an item
	// already deleted can be passed in.
	for (const BMenuItem* own : fItems) {
		if (own == item)
			return true;
		if (own->fSubmenu != nullptr && own->fSubmenu->_Holds(item))
			return true;
	}
	return false;
}

void
BMenu::_InvokeShortcut(BMessage* message)
{
	// The item may have left the menus since the key was typed: only one
	// still here is looked at.
	void* pointer = nullptr;
	if (message->FindPointer("item", &pointer) != B_OK || pointer == nullptr)
		return;
	if (!_Holds(static_cast<const BMenuItem*>(pointer)))
		return;
	BMenuItem* item = static_cast<BMenuItem*>(pointer);
	// A disabled item, or one in a disabled menu or under a disabled
	// superitem anywhere up the chain, does nothing, as it cannot be
	// chosen with the mouse either.
	for (BMenu* menu = item->Menu(); menu != nullptr; menu = menu->Supermenu()) {
		if (!menu->IsEnabled())
			return;
		if (menu->fSuperitem != nullptr && !menu->fSuperitem->fEnabled)
			return;
	}
	if (!item->IsEnabled())
		return;
	BMenu* menu = item->Menu();
	// The mark moves before the message is sent, so the menu's state already shows the choice when
	// the item is invoked.
	if (menu->IsRadioMode())
		item->SetMarked(true);
	item->Invoke();
}
