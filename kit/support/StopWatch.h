#pragma once

// BStopWatch: measures how long a piece of a program takes, in
// microseconds of system_time(). It starts when it is made; when it is
// destroyed it prints its name and the time elapsed (and the laps, if any
// were taken) to standard output, unless it was made silent:
//
//	{
//		BStopWatch watch("codifica");
//		...
//	}	// StopWatch "codifica": 1234 µs.
//
// Suspend() stops the clock and Resume() starts it again, so the time
// between them is not counted; Lap() notes the time elapsed so far (the
// first ten laps are printed) and returns it. Reset() starts again from
// zero, running, without laps.
//
// A stop watch belongs to the thread that uses it.

#include <OS.h>
#include <SupportDefs.h>

#include <string>

class BStopWatch {
public:
	explicit BStopWatch(const char* name, bool silent = false);
	virtual ~BStopWatch();

	BStopWatch(const BStopWatch&) = delete;
	BStopWatch& operator=(const BStopWatch&) = delete;

	// Suspending a suspended watch, or resuming a running one, does nothing.
	void Suspend();
	void Resume();
	bigtime_t Lap();
	bigtime_t ElapsedTime() const;
	void Reset();
	// The name it was made with; "" for a watch made with NULL.
	const char* Name() const;

private:
	enum { kMaxLaps = 10 };

	std::string fName;
	bigtime_t fStart;
	bigtime_t fSuspendTime;  // when Suspend() stopped the clock
	bigtime_t fLaps[kMaxLaps];
	int32 fLap;              // laps kept, at most kMaxLaps
	bool fSuspended;
	bool fSilent;
};
