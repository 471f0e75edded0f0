#include "encoding/KelvProgressWindow.h"

#include "encoding/OneShotTimer.h"
#include "window/Commands.h"

#include <Button.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <StringView.h>

#include <algorithm>
#include <cstdio>

namespace {

// The timer's word to the window: the interval is over.
const uint32 kMsgRedrawHeld = 'rdHL';

}  // namespace

KelvProgressWindow::KelvProgressWindow(BWindow* target)
	:
	BWindow(BRect(0, 0, 1, 1), "Stato della codifica", B_FLOATING_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS),
	fLastDrawn(0),
	fHeld(false),
	fRedrawTimer(std::make_unique<OneShotTimer>(BMessenger(this), kMsgRedrawHeld))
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
		new BMessage(kMsgSkipFile), follow, B_WILL_DRAW | B_NAVIGABLE);
	fSkipButton->ResizeToPreferred();
	fSkipButton->SetTarget(target);
	fBackView->AddChild(fSkipButton);

	const float skipRight = fSkipButton->Frame().right;
	fStopButton = new BButton(BRect(skipRight + 5, top, skipRight + 81, top + 26),
		"StopEncoding", "Ferma codifica", new BMessage(kMsgStopEncoding), follow,
		B_WILL_DRAW | B_NAVIGABLE);
	fStopButton->ResizeToPreferred();
	fStopButton->SetTarget(target);
	fBackView->AddChild(fStopButton);

	// 3h + 28 + b held the buttons with R5's taller plain font; with a
	// heading under 13 pixels it would cut off their bottom edge, so the
	// window then reaches 5 pixels below them, the margin of its left side.
	const float h = heading->Frame().Height();
	const float b = fSkipButton->Frame().Height();
	ResizeTo(340, std::max(3 * h + 3 + 25 + b, fSkipButton->Frame().bottom + 5));
}

// Out of line: the timer is a class of this file's.
KelvProgressWindow::~KelvProgressWindow() = default;

void
KelvProgressWindow::MessageReceived(BMessage* message)
{
	if (message->what == kMsgRedrawHeld) {
		_ReleaseHeld();
		return;
	}
	BWindow::MessageReceived(message);
}

void
KelvProgressWindow::ShowAt(BPoint leftTop)
{
	// Shown, moved and hidden under its lock: the window's own thread
	// draws it meanwhile.
	if (Lock()) {
		fLastDrawn = 0;
		Show();
		MoveTo(leftTop);
		Unlock();
	}
}

void
KelvProgressWindow::ShowFile(const char* path, int32 number, int32 count)
{
	char text[32];
	snprintf(text, sizeof(text), "File %d di %d", int(number), int(count));
	if (Lock()) {
		fFileName->SetText(path);
		fFileNumber->SetText(text);
		fSkipButton->SetEnabled(true);
		fStopButton->SetEnabled(true);
		_DrawOrHold();
		Unlock();
	}
}

void
KelvProgressWindow::SetButtonsEnabled(bool enabled)
{
	if (Lock()) {
		fSkipButton->SetEnabled(enabled);
		fStopButton->SetEnabled(enabled);
		// A button pressed shows its answer at once.
		_ReleaseHeld();
		Unlock();
	}
}

void
KelvProgressWindow::HideWindow()
{
	if (Lock()) {
		_ReleaseHeld();
		Hide();
		Unlock();
	}
}

void
KelvProgressWindow::_DrawOrHold()
{
	if (fHeld)
		return;
	bigtime_t now = system_time();
	if (now - fLastDrawn >= kRedrawInterval) {
		fLastDrawn = now;
		return;
	}
	DisableUpdates();
	fHeld = true;
	fRedrawTimer->SendAt(fLastDrawn + kRedrawInterval);
}

void
KelvProgressWindow::_ReleaseHeld()
{
	if (!fHeld)
		return;
	fHeld = false;
	fLastDrawn = system_time();
	EnableUpdates();
}
