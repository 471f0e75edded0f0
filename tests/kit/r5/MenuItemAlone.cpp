/*
 * Fills a menu with a command item and a separator, then makes it the submenu of another item.
 */
#include <MenuItem.h>

#include "Check.h"

int
MenuItemBringsMenu()
{
	int failures = 0;
	BMenu* menu = new BMenu("File");
	menu->AddItem(new BMenuItem("Apri", new BMessage('OPEN'), 'O'));
	menu->AddItem(new BSeparatorItem);
	BMenuItem item(menu);
	R5_CHECK(failures, item.Submenu() == menu && menu->CountItems() == 2);
	R5_CHECK(failures, menu->ItemAt(0)->Message()->what == 'OPEN');
	return failures;
}
