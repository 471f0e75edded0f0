// What the headers that R5's sample programs stopped on bring along: each
// file here includes one kit header and nothing else, and uses what that
// header brought.

#include "Check.h"

int MenuItemBringsMenu();
int StopWatchBringsTheClock();
int MessageFilterBringsHandlerAndMessage();
int BoxBringsView();
int ColorControlBringsControlAndColors();
int OutlineListViewBringsListAndItems();
int TextViewBringsRunArrays();

int
main()
{
	int failures = MenuItemBringsMenu() + StopWatchBringsTheClock()
		+ MessageFilterBringsHandlerAndMessage() + BoxBringsView()
		+ ColorControlBringsControlAndColors() + OutlineListViewBringsListAndItems()
		+ TextViewBringsRunArrays();
	return failures == 0 ? 0 : 1;
}
