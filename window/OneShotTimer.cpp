/*
 * One thread sleeps on fChanged until the time in fWhen comes or fQuitting is set; fLock guards
 * both.
 */
#include "window/OneShotTimer.h"

#include <chrono>

OneShotTimer::OneShotTimer(BMessenger target, uint32 what)
	:
	fTarget(target),
	fWhat(what),
	fThread(&OneShotTimer::_Run, this)
{
}

OneShotTimer::~OneShotTimer()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuitting = true;
	}
	fChanged.notify_all();
	fThread.join();
}

void
OneShotTimer::SendAt(bigtime_t when)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fWhen = when;
	}
	fChanged.notify_all();
}

void
OneShotTimer::_Run()
{
	std::unique_lock<std::mutex> guard(fLock);
	for (;;) {
		fChanged.wait(guard, [this] { return fQuitting || fWhen >= 0; });
		if (fQuitting)
			return;
		bigtime_t wait = fWhen - system_time();
		if (wait > 0) {
			// A new request also ends this wait, so the time is worked out afresh.
			fChanged.wait_for(guard, std::chrono::microseconds(wait));
			continue;
		}
		// Cleared before unlocking: a request made during the send is kept.
		fWhen = -1;
		guard.unlock();
		// Posting never waits on the target's lock.
		fTarget.SendMessage(fWhat);
		guard.lock();
	}
}
