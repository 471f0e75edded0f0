#include "window/KelvProgressWindow.h"

#include "model/RunMessages.h"
#include "window/Commands.h"

#include <Button.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <StatusBar.h>
#include <StringView.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The timer's word to the window: the interval is over.
const uint32 kMsgRedrawHeld = 'rdHL';

// "circa 3 min": what a person wants to know of the time a run still
// needs, rounded as it is said; nothing while it cannot be told.
std::string
time_left_text(int64 left)
{
	if (left < 0)
		return std::string();
	int64 seconds = (left + 500000) / 1000000;
	char text[48];
	if (seconds < 60) {
		snprintf(text, sizeof(text), "circa %d s", int(std::max<int64>(seconds, 1)));
	} else if (seconds < 3600) {
		snprintf(text, sizeof(text), "circa %d min", int((seconds + 30) / 60));
	} else {
		int64 minutes = (seconds + 30) / 60;
		snprintf(text, sizeof(text), "circa %d h %d min", int(minutes / 60), int(minutes % 60));
	}
	return text;
}

}  // namespace

KelvProgressWindow::KelvProgressWindow()
	:
	BWindow(BRect(0, 0, 1, 1), "Stato della codifica", B_FLOATING_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS),
	fLastDrawn(0),
	fHeld(false),
	fSerial(0),
	fRedrawRunner(nullptr)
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
	// A long path keeps the start of its folder and the file's own name.
	fFileName->SetTruncation(B_TRUNCATE_MIDDLE);
	fBackView->AddChild(fFileName);

	top = fFileName->Frame().bottom + 6;
	fFileNumber = new BStringView(BRect(5, top, 335, top + 15), "FileNumber", "#", follow,
		B_WILL_DRAW);
	fBackView->AddChild(fFileNumber);

	// How far the current file is, with the time the run still needs on
	// the right: below the rows of text, above the buttons, which it moves
	// down by its own height.
	top = fFileNumber->Frame().bottom + 6;
	fFileProgress = new BStatusBar(BRect(5, top, 335, top + 30), "FileProgress");
	fFileProgress->ResizeToPreferred();
	fBackView->AddChild(fFileProgress);
	const float grown = fFileProgress->Frame().Height() + 6;

	top = fFileProgress->Frame().bottom + 6;
	fSkipButton = new BButton(BRect(5, top, 80, top + 26), "SkipFile", "Salta file",
		new BMessage(kMsgSkipFile), follow, B_WILL_DRAW | B_NAVIGABLE);
	fSkipButton->ResizeToPreferred();
	fBackView->AddChild(fSkipButton);

	const float skipRight = fSkipButton->Frame().right;
	fStopButton = new BButton(BRect(skipRight + 5, top, skipRight + 81, top + 26),
		"StopEncoding", "Ferma codifica", new BMessage(kMsgStopEncoding), follow,
		B_WILL_DRAW | B_NAVIGABLE);
	fStopButton->ResizeToPreferred();
	fBackView->AddChild(fStopButton);

	// 3h + 28 + b held the buttons with R5's taller plain font; with a
	// heading under 13 pixels it would cut off their bottom edge, so the
	// window then reaches 5 pixels below them, the margin of its left side.
	// The bar makes it taller by its own height.
	const float h = heading->Frame().Height();
	const float b = fSkipButton->Frame().Height();
	ResizeTo(340, std::max(3 * h + 3 + 25 + b + grown, fSkipButton->Frame().bottom + 5));
}

// Out of line: the runner is a class this file knows.
KelvProgressWindow::~KelvProgressWindow() = default;

void
KelvProgressWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgRedrawHeld:
			_ReleaseHeld();
			return;
		case kMsgFileProgress:
			_FileProgress(message);
			return;
		case kMsgRunFileShown:
			_FileShown(message);
			return;
		case kMsgSkipFile:
			// Both buttons wait for the next file: the skip is on its way.
			SetButtonsEnabled(false);
			fRun.SendMessage(message);
			return;
		case kMsgStopEncoding:
			fRun.SendMessage(message);
			return;
	}
	BWindow::MessageReceived(message);
}

void
KelvProgressWindow::_FileShown(BMessage* message)
{
	int32 serial, number, count;
	const char* path;
	if (message->FindInt32("serial", &serial) == B_OK
		&& message->FindString("path", &path) == B_OK
		&& message->FindInt32("number", &number) == B_OK
		&& message->FindInt32("count", &count) == B_OK) {
		bool wholeRun = false;
		message->FindBool("whole_run", &wholeRun);
		ShowFile(path, number, count, serial, wholeRun);
	}
}

void
KelvProgressWindow::_FileProgress(BMessage* message)
{
	int32 serial;
	float fraction;
	int64 left;
	// A late word of a file before this one is left unheard.
	if (message->FindInt32("serial", &serial) != B_OK || serial != fSerial
		|| message->FindFloat("fraction", &fraction) != B_OK
		|| message->FindInt64("left", &left) != B_OK)
		return;
	fFileProgress->SetTo(fraction * fFileProgress->MaxValue(), nullptr,
		time_left_text(left).c_str());
	_DrawOrHold();
}

void
KelvProgressWindow::ShowAt(BPoint leftTop, BMessenger run)
{
	// Shown, moved and hidden under its lock: the window's own thread
	// draws it meanwhile.
	if (Lock()) {
		fRun = run;
		fLastDrawn = 0;
		fFileProgress->SetTo(0, "", "");
		Show();
		MoveTo(leftTop);
		Unlock();
	}
}

void
KelvProgressWindow::ShowFile(const char* path, int32 number, int32 count, int32 serial,
	bool wholeRun)
{
	char text[32];
	snprintf(text, sizeof(text), "File %d di %d", int(number), int(count));
	if (Lock()) {
		fSerial = serial;
		fFileName->SetText(path);
		// The time left goes on from the file before until this one says;
		// a bar of the whole run goes on as it was.
		if (!wholeRun)
			fFileProgress->SetTo(0);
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

bool
KelvProgressWindow::IsFrontWindow()
{
	bool active = false;
	if (Lock()) {
		active = IsActive();
		Unlock();
	}
	return active;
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
	// Once, when the interval since the last frame is over.
	BMessage release(kMsgRedrawHeld);
	fRedrawRunner = std::make_unique<BMessageRunner>(BMessenger(this), &release,
		std::max<bigtime_t>(fLastDrawn + kRedrawInterval - now, 1), 1);
}

void
KelvProgressWindow::_ReleaseHeld()
{
	if (!fHeld)
		return;
	fHeld = false;
	fRedrawRunner.reset();
	fLastDrawn = system_time();
	EnableUpdates();
}
