#pragma once

// BAlert: a small modal window that says something and offers up to three
// buttons, as BeOS R5's alerts did.
//
// Look: a stripe of darker grey down the left side with a 32 × 32 icon
// over its edge (information, idea, warning or stop; none for
// B_EMPTY_ALERT), the text wrapped to the alert's width beside it, and the
// buttons in a row at the bottom right, the last one the default (Enter
// presses it). B_WIDTH_AS_USUAL makes every button at least 75 pixels
// wide, B_WIDTH_FROM_WIDEST as wide as the widest, B_WIDTH_FROM_LABEL
// each as wide as its own label needs. The alert grows wider when its
// buttons need it. Its window title is the title argument (it does not
// show: alerts have no tab), which is how tests tell alerts apart.
//
// Go() shows the alert and blocks the calling thread until a button is
// pressed, then returns that button's index (0, 1, 2); the alert quits and
// deletes itself. It may be called from any thread, a window's or the
// application's included: the alert runs on its own thread, so the caller
// only waits, and a window that calls it does not redraw meanwhile, as on
// BeOS. Go(BInvoker*) returns at once; when a button is pressed the
// invoker's message is sent with the int32 "which" holding the button's
// index, and the alert deletes the invoker.
//
// A quit request for the application (B_QUIT_REQUESTED, a quit signal, a
// lost display) first answers every alert that waits in Go(), so that the
// thread waiting there goes on and its window can be asked to quit: Go()
// returns the index of the escape button (below), or -1 in an alert of
// several buttons without one. The escape button is the program's own
// "no", which its code already handles; -1 is no button's index, which
// code comparing with its buttons' indices takes for nothing chosen:
// either way the caller sees no confirmation. An alert raised while the
// request is in hand answers so at once, unseen, unless a QuitRequested()
// raised it: that is the program's own question about quitting (see
// private/app/QuitRequests.h). Go() returns -1 too when the alert is
// closed without a button in any other way.
//
// SetShortcut(index, key) lets a key press a button, whatever has the
// focus; SetShortcut(cancelIndex, B_ESCAPE) is the usual use and makes
// that button the escape button. The only button of an alert of one is
// its escape button too (pressing it only says that the text was read).
// Escape presses the escape button, and does nothing in an alert of
// several buttons none of which the program gave Escape.
//
// The alert's views, for the robot and for programs that adjust them:
// ButtonAt(), TextView(), and the kit's additions CountButtons() and
// Type(). The buttons are named "_b0_", "_b1_", "_b2_" and the text
// "_tv_".
//
// Threads: the constructor and Go() on any thread (the constructing thread
// holds the new window's lock until Go() shows it); the rest by the lock
// holder, as for any window.

#include <InterfaceDefs.h>
#include <OS.h>
#include <Window.h>

class BButton;
class BInvoker;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	// B_OFFSET_SPACING sets the first of several buttons apart, at the
	// left, for a choice such as "Cancel" that is not like the others.
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1, const char* button2, button_width width,
		button_spacing spacing, alert_type type = B_INFO_ALERT);
	~BAlert() override;

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	int32 Go();
	status_t Go(BInvoker* invoker);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	BButton* ButtonAt(int32 index) const;
	BTextView* TextView() const;
	int32 CountButtons() const;
	alert_type Type() const;

	// Where an alert of that size goes: centred across the screen, a
	// little above its middle.
	static BPoint AlertPosition(float width, float height);

private:
	enum { kMaxButtons = 3 };

	void _Init(const char* text, const char* const labels[kMaxButtons], button_width width,
		button_spacing spacing, alert_type type);
	void _Finish(int32 index);
	int32 _EscapeIndex() const;
	void _ShowAndLetGo();

	BButton* fButtons[kMaxButtons];
	char fShortcuts[kMaxButtons];
	int32 fButtonCount;
	BTextView* fTextView;
	alert_type fType;

	// While Go() waits: where the index goes, and the semaphore it waits on.
	int32* fResultSlot;
	sem_id fResultSem;
	BInvoker* fInvoker;
	bool fFinished;
};
