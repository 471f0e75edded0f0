#pragma once

// BMenu: a list of BMenuItems, laid out in a column (a pop-up menu) or in
// a row (a menu bar), drawn as BeOS R5 drew them: light grey with bevels,
// the marked item's check mark, the selected item highlighted, separators
// as an engraved line, a submenu's arrow.
//
// A menu that is not a menu bar is never added to a view by the program:
// it hangs from an item (AddItem(BMenu*), or a BMenuField, or a
// BMenuBar), and when the user opens it the kit shows it in a pop-up
// window of its own (see MenuTracker.h) placed beside the item that
// opened it. The menu then follows the mouse (press, drag and release, or
// click and click), the arrow keys, Enter and Escape, and closes when an
// item is chosen, on Escape, or on a click outside every open menu.
//
// Radio mode keeps exactly one item marked: choosing (or marking) an item
// takes the mark off the others. SetLabelFromMarked() makes the menu's
// superitem (the item the menu hangs from, such as a menu field's box)
// show the label of the marked item. Triggers, when enabled, let a typed
// letter choose the item whose label starts with it.
//
// The keyboard reaches a window's menus too. F10 opens the first menu of
// the window's first menu bar, its first item selected, and from there the
// menu follows the keys as when the mouse opened it. An item's shortcut
// (BMenuItem(label, message, 'N')) is one of its window's shortcuts while
// the bar or field it hangs from is in a window: Alt (the Command key) or
// Ctrl with the letter, from anywhere in the window, invokes the item, as
// choosing it would; a disabled item (or one in a disabled menu) does
// nothing.
//
// Ownership: a menu owns its items and deletes them; the item a menu
// hangs from owns that menu.
//
// Threads: a menu belongs to the window of the bar or field it hangs
// from; change it with that window locked and while it is closed. The
// hooks run on the window's thread.

#include <View.h>

#include <memory>
#include <vector>

class BMenuItem;
class BMessenger;

namespace BPrivate {
class MenuFieldBar;
class MenuTracker;
class MenuWindow;
}

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

class BMenu : public BView {
public:
	explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items (and so their submenus).
	~BMenu() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	// Adding: at the end or at an index (0 ... CountItems()); an item that
	// is already in a menu, or an index out of range, is refused.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// Removing hands the item back to the caller, who then owns it.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* submenu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	// Searches this menu and its submenus, depth first.
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* label) const;

	// Aims every item of this menu (not its submenus) at the target.
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);

	// A disabled menu cannot be opened and shows its items disabled.
	virtual void SetEnabled(bool enabled);
	virtual void SetRadioMode(bool on);
	virtual void SetTriggersEnabled(bool on);
	virtual void SetMaxContentWidth(float width);
	void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked();
	bool IsEnabled() const;
	bool IsRadioMode() const;
	bool AreTriggersEnabled() const;
	float MaxContentWidth() const;

	// The first marked item, or null.
	BMenuItem* FindMarked();

	BMenu* Supermenu() const;
	BMenuItem* Superitem() const;

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		menu_layout layout, bool resizeToFit);

	// Where the menu's pop-up opens, in screen coordinates, when the user
	// opens it from its superitem; the kit places it beside that item.
	virtual BPoint ScreenLocation();

private:
	// The kit's own menus and what tracks them.
	friend class BMenuBar;
	friend class BMenuField;
	friend class BWindow;
	friend class BMenuItem;
	friend class BPopUpMenu;
	friend class BPrivate::MenuFieldBar;
	friend class BPrivate::MenuTracker;
	friend class BPrivate::MenuWindow;

	// The layout, the item under a point of the menu's own coordinates
	// (-1 for none), the selected item as drawn, and the menu that tracks
	// the user while this menu's pop-up is open.
	menu_layout _Layout() const { return fLayout; }
	int32 _ItemIndexAt(BPoint where) const;
	int32 _Selected() const { return fSelected; }
	void _SetSelected(int32 index);
	virtual void _LayoutItems();
	bool _IsSelectable(int32 index) const;
	BPrivate::MenuTracker* _Tracker() const { return fTracker.get(); }
	// While the menu is shown in a pop-up window, the least width it
	// takes (a menu field's menu is as wide as its box).
	void _SetMinWidth(float width);

	// Starts tracking the user from this menu (a bar or a field's bar)
	// with the pointer at `where` (this view's coordinates). The submenu
	// of item `index` opens at once; `buttonHeld` says whether the mouse
	// button is down (press, drag and release) or not (the keyboard, or
	// click and click); `byKeyboard` selects the first item.
	void _StartTracking(int32 index, BPoint where, bool buttonHeld, bool byKeyboard);
	bool _IsTracking() const;
	// Ends tracking without choosing anything, closing every pop-up.
	void _StopTracking();
	// Opens the first enabled title's menu as F10 does; false when the
	// menu is disabled, already open or has nothing to open.
	bool _OpenByKeyboard();

	// The window whose shortcuts hold this menu's items' shortcuts: that of
	// the bar or field at the top of the menu chain, while it is in one
	// (a menu shown on its own by BPopUpMenu::Go() has none).
	BWindow* _ShortcutWindow() const;
	BMenu* _Top();
	// Adds (or removes) the shortcuts of the item and of every item of its
	// submenus to (from) the window, aimed at `top`, the menu at the top
	// of the chain, which invokes the item when the shortcut comes.
	static void _SetShortcuts(BWindow* window, BMenu* top, BMenuItem* item, bool add);
	void _SetAllShortcuts(BWindow* window, bool add);
	// Whether the item is in this menu or one of its submenus.
	bool _Holds(const BMenuItem* item) const;
	void _InvokeShortcut(BMessage* message);
	// For menus that lay out their items their own way.
	static void _SetFrameOf(BMenuItem* item, BRect frame);

	bool fResizeToFit;

	void _ItemChanged(BMenuItem* item);
	void _MarkedChanged(BMenuItem* item);
	void _UpdateSuperitemLabel();
	void _Relayout();
	void _SetSuper(BMenuItem* superitem);
	void _DrawBackground(BRect update);

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem;
	menu_layout fLayout;
	int32 fSelected;
	float fMaxContentWidth;
	float fMinWidth;
	bool fEnabled;
	bool fRadioMode;
	bool fTriggersEnabled;
	bool fLabelFromMarked;

	float fLayoutWidth;  // what the items need, from the last layout
	float fLayoutHeight;
	bool fLayoutValid;

	// The tracking session this menu started (as a bar, a field's bar, or
	// a pop-up shown by Go()); kept after it ends until the next one.
	std::unique_ptr<BPrivate::MenuTracker> fTracker;
};
