#pragma once

// Kit-internal: the live loopers of the
// process, and a way to wait until all of them are idle. The robot uses it
// between the steps of a test; the display server announces the input it
// has accepted but not yet posted with AddWork/FinishWork, so that waiting
// for idle covers it too. Not for programs.
//
// "Idle" means: no message waits in the queue of any looper whose thread
// runs, no looper is dispatching a message or running its queue-emptied
// hook, and no announced work is pending. Messages queued on a looper that
// has not been Run() yet do not count (they cannot be handled before it
// runs). A looper blocked inside a dispatch (for example in a modal
// alert's Go) is busy until that dispatch returns.
//
// Any thread may call these.

#include <Messenger.h>
#include <OS.h>

#include <vector>

namespace BPrivate {

class LooperList {
public:
	// True once idle, false when the timeout (microseconds) passed first.
	static bool WaitForIdle(bigtime_t timeout);
	static bool IsIdle();

	// Work that will lead to a post but has not been posted yet.
	static void AddWork(int64 count = 1);
	static void FinishWork(int64 count = 1);

	static int32 CountLoopers();
	// A messenger to each live looper (to the looper itself), in the order
	// they were made.
	static std::vector<BMessenger> Loopers();
};

}  // namespace BPrivate
