#pragma once

// BMenuItem: one entry of a BMenu, with a label, an optional message sent
// when the user chooses it, an optional keyboard shortcut (drawn beside
// the label), a check mark and an enabled state. An item made with a
// BMenu opens that menu as its submenu instead of sending a message; it
// owns the submenu and deletes it.
//
// Choosing: when the user picks an item, its menu marks it first if the
// menu is in radio mode, then, if the item has a message, Invoke() sends a
// copy of it with "when" (the system time), "source" (the item) and
// "index" (its place in its menu) added. Without a target of its own the
// message goes to the window of the menu bar or menu field the item was
// chosen from; SetTarget(be_app) sends it to the application instead.
//
// BSeparatorItem is a line between groups of items; it is never chosen.
//
// Threads: an item belongs to its menu; change it with the window of the
// menu's bar or field locked, while the menu is closed.

#include <Invoker.h>
#include <Menu.h>
#include <Rect.h>

#include <string>

class BMenu;
class BMessage;
class BView;

namespace BPrivate {
class MenuTracker;
}

class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// The item's label is the submenu's name; the item owns the submenu.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	// Deletes the submenu. An item still in a menu must be removed first.
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	virtual void SetEnabled(bool enabled);
	// In a radio-mode menu, marking an item takes the mark off the others;
	// in a menu that takes its label from the marked item, the superitem
	// (the menu field's box, say) shows this item's label.
	virtual void SetMarked(bool marked);
	virtual void SetTrigger(char trigger);
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	const char* Label() const;
	// False when the item, or the menu it is in, is disabled.
	bool IsEnabled() const;
	bool IsMarked() const;
	char Trigger() const;
	char Shortcut(uint32* modifiers = nullptr) const;
	BMenu* Submenu() const;
	BMenu* Menu() const;
	// In the menu's coordinates; empty until the menu has laid it out.
	BRect Frame() const;

	// Sends the message (or the item's own) as described above; does
	// nothing for a disabled item (B_ERROR) or one without a message
	// (B_BAD_VALUE).
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void DrawContent();
	virtual void Draw();
	virtual void Highlight(bool on);
	bool IsSelected() const;
	// Where DrawContent() starts the label, in the menu's coordinates.
	BPoint ContentLocation() const;

private:
	friend class BMenu;
	friend class BPrivate::MenuTracker;

	void _SetMenu(BMenu* menu);
	bool _IsSeparator() const { return fSeparator; }
	void _DrawMark(BView* view, BRect frame);
	void _DrawSubmenuArrow(BView* view, BRect frame);
	std::string _ShortcutText() const;

	std::string fLabel;
	BMenu* fSubmenu;
	BMenu* fMenu;
	BRect fFrame;
	char fShortcut;
	uint32 fModifiers;
	char fTrigger;
	bool fMarked;
	bool fEnabled;

protected:
	// Set by BSeparatorItem.
	bool fSeparator;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	~BSeparatorItem() override;

	// A separator stays disabled.
	void SetEnabled(bool enabled) override;

protected:
	void GetContentSize(float* width, float* height) override;
	void Draw() override;
};
