#pragma once

// Kit-internal: what a quit request for the application does before the
// application answers it.
//
// A thread that waits in BAlert::Go() handles nothing else, and the
// application asks each window to quit with a synchronous message that a
// window waiting so would never answer; an alert on the application's own
// thread (the about box) keeps the request from being handled at all. So a
// quit request (B_QUIT_REQUESTED for the application itself, a quit
// signal, a lost display) first answers every alert that waits in Go(),
// at the moment it is queued, from the queuing thread, and again as the
// application takes it in hand. An alert answers as if its escape button
// had been pressed, or -1 without one (BAlert::_EscapeIndex()), so that
// the code that raised it goes on as after a refusal.
//
// While the application handles the request, an alert raised by a thread
// that is not itself answering a QuitRequested() answers at once, without
// showing: it comes from code that ran on after its first alert was
// answered, and its window must reach the quit request behind it. An
// alert raised from a QuitRequested() (the program's "save the list?") is
// the program's own question about quitting and waits for the user, until
// another quit request comes. Once the display has gone away every alert
// answers at once: nobody could see it.

#include <Messenger.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;

namespace BPrivate {

// Sent to a waiting alert: answer as the escape button would.
constexpr uint32 kAnswerAlertForQuit = '_AAQ';

// An alert waiting in Go(), for that time: on the thread that calls Go(),
// before the alert is shown. AnswerAtOnce() says that a quit request is in
// hand and the alert must answer without showing; it is not waiting then.
class WaitingAlert {
public:
	explicit WaitingAlert(const BMessenger& alert);
	~WaitingAlert();
	WaitingAlert(const WaitingAlert&) = delete;
	WaitingAlert& operator=(const WaitingAlert&) = delete;

	bool AnswerAtOnce() const { return fId == 0; }

private:
	uint64 fId;
};

// Whether a message posted to the application with that looper token is
// a quit request for it; then quit_request_queued() follows, from the
// posting thread, once the message is queued and no lock of the kit's is
// held.
bool is_quit_request(const BMessage* message, int32 looperToken);
void quit_request_queued();

// Around every call of a looper's QuitRequested() by the kit, on the
// thread that calls it. For the application, the request is in hand for
// that long.
class AskingToQuit {
public:
	explicit AskingToQuit(const BLooper* looper);
	~AskingToQuit();
	AskingToQuit(const AskingToQuit&) = delete;
	AskingToQuit& operator=(const AskingToQuit&) = delete;

private:
	bool fApplication;
};

// The display server's hook for a display that went away: the
// application's quit request, marked with B_KIT_DISPLAY_LOST_FIELD, and
// alerts answer at once from then on. Any thread; no request while no
// application exists.
void quit_for_lost_display();
// Where that request goes (the application's messenger, or none), as the
// application is made and deleted; a new application starts on a display.
void set_lost_display_target(const BMessenger& application);

}  // namespace BPrivate
