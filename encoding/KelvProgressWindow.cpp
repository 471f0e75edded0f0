#include "encoding/KelvProgressWindow.h"

#include <Button.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <StringView.h>

KelvProgressWindow::KelvProgressWindow(BWindow* target)
	:
	BWindow(BRect(0, 0, 1, 1), "Stato della codifica", B_FLOATING_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS)
{
	fBackView = new BView(Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	fBackView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fBackView);

	const uint32 follow = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	BStringView* heading = new BStringView(BRect(5, 5, 335, 6), "NowEncoding",
		"Codifica in corso del file:", follow, B_WILL_DRAW);
	heading->ResizeToPreferred();
	fBackView->AddChild(heading);

	float top = heading->Frame().bottom + 6;
	fFileName = new BStringView(BRect(5, top, 335, top + 15), "FileName", "#", follow,
		B_WILL_DRAW);
	fBackView->AddChild(fFileName);

	top = fFileName->Frame().bottom + 6;
	fFileNumber = new BStringView(BRect(5, top, 335, top + 15), "FileNumber", "#", follow,
		B_WILL_DRAW);
	fBackView->AddChild(fFileNumber);

	top = fFileNumber->Frame().bottom + 6;
	fSkipButton = new BButton(BRect(5, top, 80, top + 26), "SkipFile", "Salta file",
		new BMessage('SKIP'), follow, B_WILL_DRAW | B_NAVIGABLE);
	fSkipButton->ResizeToPreferred();
	fSkipButton->SetTarget(target);
	fBackView->AddChild(fSkipButton);

	const float skipRight = fSkipButton->Frame().right;
	fStopButton = new BButton(BRect(skipRight + 5, top, skipRight + 81, top + 26),
		"StopEncoding", "Ferma codifica", new BMessage('STOP'), follow,
		B_WILL_DRAW | B_NAVIGABLE);
	fStopButton->ResizeToPreferred();
	fStopButton->SetTarget(target);
	fBackView->AddChild(fStopButton);

	const float h = heading->Frame().Height();
	const float b = fSkipButton->Frame().Height();
	ResizeTo(340, 3 * h + 3 + 25 + b);
}
