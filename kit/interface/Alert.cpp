#include "Alert.h"

#include <private/app/QuitRequests.h>
#include <private/interface/AlertIcon.h>
#include <private/interface/ControlLook.h>

#include <Bitmap.h>
#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>
#include <TextView.h>

#include <algorithm>
#include <cctype>
#include <cmath>

using BPrivate::ControlLook;

namespace {

const uint32 kButtonPressed = 'ALTB';

// R5's proportions: an alert 310 pixels wide, a 30-pixel stripe, the icon
// 18 pixels in and 6 down, the text from 55 (10 without an icon), buttons
// at least 75 wide and 10 apart.
const float kAlertWidth = 310;
const float kStripeWidth = 30;
const float kIconLeft = 18;
const float kIconTop = 6;
const float kIconSize = 32;
const float kTextLeft = 55;
const float kTextLeftWithoutIcon = 10;
const float kTextTop = 6;
const float kMargin = 10;
const float kBottomMargin = 7;
const float kButtonGap = 10;
const float kTextToButtons = 8;
const float kMinButtonWidth = 75;

// The alert's background: the panel grey, the stripe and the icon.
class AlertView : public BView {
public:
	AlertView(BRect frame, alert_type type)
		:
		BView(frame, "_master_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fType(type),
		fIcon(BPrivate::AlertIcon::Create(type, int32(kIconSize)))
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	~AlertView() override
	{
		delete fIcon;
	}

	void Draw(BRect) override
	{
		if (fType == B_EMPTY_ALERT)
			return;
		BRect bounds = Bounds();
		SetHighColor(ControlLook::Shade(B_DARKEN_1_TINT));
		FillRect(BRect(bounds.left, bounds.top, bounds.left + kStripeWidth - 1, bounds.bottom));
		if (fIcon != nullptr) {
			SetDrawingMode(B_OP_ALPHA);
			SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
			DrawBitmap(fIcon, BPoint(bounds.left + kIconLeft, bounds.top + kIconTop));
			SetDrawingMode(B_OP_COPY);
		}
	}

private:
	alert_type fType;
	BBitmap* fIcon;
};

}  // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	:
	BWindow(BRect(0, 0, kAlertWidth, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS)
{
	const char* labels[kMaxButtons] = {button0, button1, button2};
	_Init(text, labels, width, B_EVEN_SPACING, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing, alert_type type)
	:
	BWindow(BRect(0, 0, kAlertWidth, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			| B_ASYNCHRONOUS_CONTROLS)
{
	const char* labels[kMaxButtons] = {button0, button1, button2};
	_Init(text, labels, width, spacing, type);
}

BAlert::~BAlert()
{
	// Closed without a button (the application quitting): the caller of
	// Go() must not wait for ever.
	if (fResultSem >= 0)
		release_sem(fResultSem);
	delete fInvoker;
}

void
BAlert::_Init(const char* text, const char* const labels[kMaxButtons], button_width width,
	button_spacing spacing, alert_type type)
{
	fButtonCount = 0;
	fTextView = nullptr;
	fType = type;
	fResultSlot = nullptr;
	fResultSem = -1;
	fInvoker = nullptr;
	fFinished = false;
	for (int32 i = 0; i < kMaxButtons; i++) {
		fButtons[i] = nullptr;
		fShortcuts[i] = 0;
	}

	AlertView* master = new AlertView(Bounds(), type);
	AddChild(master);

	// The buttons first: a row too wide for the usual alert widens it.
	// Only leading labels count; a null label ends the row. An alert
	// given no label at all still gets a button, or nothing could ever
	// close it and its Go() would not return.
	const char* names[kMaxButtons] = {labels[0], labels[1], labels[2]};
	if (names[0] == nullptr)
		names[0] = "OK";
	float widths[kMaxButtons] = {0, 0, 0};
	float widest = 0;
	for (int32 i = 0; i < kMaxButtons && names[i] != nullptr; i++) {
		BMessage* message = new BMessage(kButtonPressed);
		message->AddInt32("which", i);
		char name[8] = {'_', 'b', char('0' + i), '_', '\0'};
		BButton* button = new BButton(BRect(0, 0, 10, 10), name, names[i], message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtons[i] = button;
		fButtonCount++;
		float preferred;
		button->GetPreferredSize(&preferred, nullptr);
		widths[i] = preferred;
		widest = std::max(widest, preferred);
	}
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);

	const float ring = 2 * ControlLook::DefaultRingWidth();
	float rowWidth = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float w = widths[i];
		if (width == B_WIDTH_FROM_WIDEST)
			w = widest;
		else if (width == B_WIDTH_AS_USUAL)
			w = std::max(w, kMinButtonWidth);
		if (i == fButtonCount - 1)
			w += ring;
		widths[i] = std::ceil(w);
		rowWidth += widths[i] + (i > 0 ? kButtonGap : 0);
	}

	const float textLeft = type == B_EMPTY_ALERT ? kTextLeftWithoutIcon : kTextLeft;
	float alertWidth = std::max(kAlertWidth, std::ceil(textLeft + rowWidth + kMargin));
	if (spacing == B_OFFSET_SPACING && fButtonCount > 1)
		alertWidth = std::max(alertWidth, std::ceil(textLeft + rowWidth + 2 * kButtonGap + kMargin));

	// The text, wrapped to what is left of the width.
	float textWidth = alertWidth - kMargin - textLeft;
	BRect textFrame(textLeft, kTextTop, textLeft + textWidth, kTextTop + 1000);
	fTextView = new BTextView(textFrame, "_tv_", BRect(0, 0, textWidth, 1000),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fTextView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTextView->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	rgb_color textColor = ui_color(B_PANEL_TEXT_COLOR);
	fTextView->SetFontAndColor(be_plain_font, B_FONT_ALL, &textColor);
	fTextView->SetWordWrap(true);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetText(text);
	// Tall enough for the glyphs of every line, the last one's included.
	// A line's box is the font's height rounded up as a whole, but the
	// text view puts the baseline a rounded-up ascent below the line's top
	// and the descenders reach a rounded-up descent below that: at 10
	// pixels a row past the box, which the view's bottom cut from the last
	// line (a p or a g without its tail). The other lines' descenders
	// reach into the next line's box, above its glyphs.
	font_height metrics;
	fTextView->GetFontHeight(&metrics);
	float overhang = std::max(0.0f,
		std::ceil(metrics.ascent) + std::ceil(metrics.descent) - fTextView->LineHeight());
	float textHeight = fTextView->TextHeight(0, fTextView->CountLines() - 1) + overhang;
	fTextView->ResizeTo(textWidth, textHeight - 1);

	float contentBottom = kTextTop + textHeight;
	if (type != B_EMPTY_ALERT)
		contentBottom = std::max(contentBottom, kIconTop + kIconSize);

	// The row: the default button's ring is the tallest; the others sit
	// centred on its line.
	float rowHeight = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float h;
		fButtons[i]->GetPreferredSize(nullptr, &h);
		rowHeight = std::max(rowHeight, h);
	}
	float rowTop = std::ceil(contentBottom + kTextToButtons);
	float alertHeight = rowTop + rowHeight + kBottomMargin;

	float right = alertWidth - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		BButton* button = fButtons[i];
		float h;
		button->GetPreferredSize(nullptr, &h);
		float left = right - widths[i];
		if (i == 0 && spacing == B_OFFSET_SPACING && fButtonCount > 1)
			left = textLeft;
		float top = rowTop + std::floor((rowHeight - h) / 2);
		button->MoveTo(left, top);
		button->ResizeTo(widths[i], h);
		right = left - kButtonGap;
	}

	ResizeTo(alertWidth, alertHeight);
	master->AddChild(fTextView);
	for (int32 i = 0; i < fButtonCount; i++)
		master->AddChild(fButtons[i]);
	MoveTo(AlertPosition(alertWidth, alertHeight));
}

BPoint
BAlert::AlertPosition(float width, float height)
{
	BRect screen = BScreen().Frame();
	float x = screen.left + std::floor((screen.Width() - width) / 2);
	float y = screen.top + std::floor(screen.Height() / 3 - height / 2);
	return BPoint(std::max(screen.left, x), std::max(screen.top + 20, y));
}

void
BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char
BAlert::Shortcut(int32 index) const
{
	if (index >= 0 && index < fButtonCount)
		return fShortcuts[index];
	return 0;
}

// The button that Escape presses: the one the program gave Escape, else
// the only one, whose press only says that the text was read. An alert
// of several buttons without one has no answer that Escape could stand
// for.
int32
BAlert::_EscapeIndex() const
{
	for (int32 i = 0; i < fButtonCount; i++) {
		if (fShortcuts[i] == B_ESCAPE)
			return i;
	}
	return fButtonCount == 1 ? 0 : -1;
}

BButton*
BAlert::ButtonAt(int32 index) const
{
	if (index >= 0 && index < fButtonCount)
		return fButtons[index];
	return nullptr;
}

BTextView*
BAlert::TextView() const
{
	return fTextView;
}

int32
BAlert::CountButtons() const
{
	return fButtonCount;
}

alert_type
BAlert::Type() const
{
	return fType;
}

int32
BAlert::Go()
{
	BPrivate::WaitingAlert waiting{BMessenger(this)};
	if (waiting.AnswerAtOnce()) {
		int32 answer = _EscapeIndex();
		Quit();
		return answer;
	}
	int32 result = -1;
	sem_id sem = create_sem(0, "alert");
	if (sem < 0) {
		Quit();
		return -1;
	}
	fResultSlot = &result;
	fResultSem = sem;
	_ShowAndLetGo();
	status_t status;
	do {
		status = acquire_sem(sem);
	} while (status == B_INTERRUPTED);
	delete_sem(sem);
	return result;
}

status_t
BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	_ShowAndLetGo();
	return B_OK;
}

// Shows the alert and gives up the caller's lock. Once the last level of
// the lock is free the alert may be pressed, and so deleted, at any
// moment: the levels above the last go first, and nothing of the alert is
// touched after the last one.
void
BAlert::_ShowAndLetGo()
{
	bool running = Thread() >= 0;
	if (IsLocked()) {
		while (CountLocks() > 1)
			Unlock();
	}
	// The first Show() starts the thread, which takes the last level.
	if (!running) {
		Show();
		return;
	}
	bool locked = IsLocked();
	Show();
	if (locked)
		Unlock();
}

// On the alert's thread. Whoever waits is told first; after Quit() the
// alert is gone.
void
BAlert::_Finish(int32 index)
{
	if (fFinished)
		return;
	fFinished = true;
	if (fResultSem >= 0) {
		sem_id sem = fResultSem;
		fResultSem = -1;
		*fResultSlot = index;
		release_sem(sem);
	} else if (fInvoker != nullptr && fInvoker->Message() != nullptr) {
		BMessage copy(*fInvoker->Message());
		copy.AddInt32("which", index);
		fInvoker->Invoke(&copy);
	}
	Quit();
}

void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kButtonPressed) {
		int32 which;
		if (message->FindInt32("which", &which) == B_OK && which >= 0 && which < fButtonCount)
			_Finish(which);
		return;
	}
	if (message->what == BPrivate::kAnswerAlertForQuit) {
		// Only Go() waits; an alert of Go(BInvoker*) is asked to quit as
		// any window is.
		if (fResultSem >= 0)
			_Finish(_EscapeIndex());
		return;
	}
	BWindow::MessageReceived(message);
}

void
BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN && !fFinished) {
		const char* bytes = nullptr;
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
				&& bytes[0] != '\0' && bytes[1] == '\0') {
			int key = std::tolower(static_cast<unsigned char>(bytes[0]));
			int32 pressed = -1;
			for (int32 i = 0; i < fButtonCount && pressed < 0; i++) {
				if (fShortcuts[i] != 0
						&& std::tolower(static_cast<unsigned char>(fShortcuts[i])) == key
						&& fButtons[i]->IsEnabled())
					pressed = i;
			}
			// Escape presses the only button even when no shortcut says so.
			int32 escape = key == B_ESCAPE ? _EscapeIndex() : -1;
			if (pressed < 0 && escape >= 0 && fButtons[escape]->IsEnabled())
				pressed = escape;
			if (pressed >= 0) {
				fButtons[pressed]->Invoke();
				return;
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}
