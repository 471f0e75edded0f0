#pragma once

// Sends a message to a target once, at a time asked for: a thread of its
// own that sleeps until then, and sleeps without waking while nothing is
// asked. A new request replaces one not yet sent.

#include <Messenger.h>
#include <OS.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class OneShotTimer {
public:
	OneShotTimer(BMessenger target, uint32 what);
	// Ends the thread; a request not yet sent is dropped.
	~OneShotTimer();

	OneShotTimer(const OneShotTimer&) = delete;
	OneShotTimer& operator=(const OneShotTimer&) = delete;

	// The message goes at system_time() `when`, or at once if that has
	// passed. Any thread.
	void SendAt(bigtime_t when);

private:
	void _Run();

	BMessenger fTarget;
	uint32 fWhat;
	std::mutex fLock;
	std::condition_variable fChanged;
	bigtime_t fWhen = -1;	// -1: nothing asked
	bool fQuitting = false;
	std::thread fThread;
};
