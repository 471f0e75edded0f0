#pragma once

// Kit-internal: the signals by which Linux asks a program to end reach the
// application as B_QUIT_REQUESTED, as another program's request to quit
// reached it on BeOS, so that its QuitRequested() runs (and stores what the
// program keeps there) before it ends. They are SIGTERM (kill, a desktop's
// logout), SIGHUP (the terminal went away) and SIGINT (Ctrl+C).
//
// A signal handler may do next to nothing safely, so it only marks the
// request as taken and wakes the relay's thread through a pipe; that thread
// posts kQuitRequestedBySignal to the application, which handles it as it
// handles B_QUIT_REQUESTED (the message's code becomes that one while
// QuitRequested() runs) and calls quit_signal_refused() when the answer is
// no: from then on the next signal asks again. A signal that comes while a
// request is still in hand, or after the application agreed to one, ends
// the process as that signal would have without the relay: a second Ctrl+C
// still stops a program that hangs on its way out. One message, not
// B_QUIT_REQUESTED and a note behind it, so that nothing the application
// posts from QuitRequested() can come before the request is done.
//
// Signals that the program ignores when the relay starts (nohup's SIGHUP,
// a background job's SIGINT) or catches itself are left as they are. The
// relay's pipe is closed on exec, and the kit starts its children with
// every signal at its default action (TeamSupervisor), so nothing of this
// reaches them.

#include <Messenger.h>
#include <SupportDefs.h>

namespace BPrivate {

constexpr uint32 kQuitRequestedBySignal = '_QSG';

// As the application is made (with its messenger) and as it is deleted;
// from the thread that makes or deletes it. Starting twice is harmless.
void start_quit_signal_relay(const BMessenger& application);
void stop_quit_signal_relay();

// On the application's thread, once QuitRequested() refused a signal's
// request.
void quit_signal_refused();

}  // namespace BPrivate
