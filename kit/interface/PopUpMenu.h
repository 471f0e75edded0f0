#pragma once

// BPopUpMenu: a menu that is usually shown in a BMenuField's box, or on
// its own where the program asks (Go()). As on BeOS it starts in radio
// mode with its label taken from the marked item, so a field shows the
// user's choice.
//
// Go() shows the menu with its left-top at a screen point and waits until
// the user chooses an item (returned) or closes it (null). With
// deliversMessage the chosen item is also invoked, as an item of a menu
// bar would be. Asynchronously (async true) Go() returns null at once and
// the menu closes by itself.
//
// Threads: Go() may be called from any thread that holds no window lock
// of the menu's; while it waits, the calling thread is blocked, as on
// BeOS.

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
		bool async = false);

	// FIXME: kept and answered, but an asynchronous menu is not deleted
	// when it closes; the caller still owns it.
	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

private:
	bool fAutoDestruct;
};
