#include "window/ProgramView.h"

#include <InterfaceDefs.h>

ProgramView::ProgramView(BRect frame)
	:
	BView(frame, "Opzioni del programma", B_FOLLOW_NONE, 0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}
