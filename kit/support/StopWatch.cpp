/*
 * Measures time from a start point that Resume() moves forward by each pause, and prints the total
 * and laps on destruction unless silent.
 */
#include <StopWatch.h>

#include <cstdio>

BStopWatch::BStopWatch(const char* name, bool silent)
	:
	fName(name != nullptr ? name : ""),
	fStart(system_time()),
	fSuspendTime(0),
	fLaps(),
	fLap(0),
	fSuspended(false),
	fSilent(silent)
{
}

BStopWatch::~BStopWatch()
{
	if (fSilent)
		return;
	// One call, so that a line is written whole among other threads' output.
	std::string line = "StopWatch \"" + fName + "\": " + std::to_string(ElapsedTime()) + " µs";
	if (fLap > 0) {
		line += " (giri:";
		for (int32 i = 0; i < fLap; i++)
			line += (i == 0 ? " " : ", ") + std::to_string(fLaps[i]);
		line += ")";
	}
	line += ".\n";
	fputs(line.c_str(), stdout);
	fflush(stdout);
}

void
BStopWatch::Suspend()
{
	if (fSuspended)
		return;
	fSuspendTime = system_time();
	fSuspended = true;
}

void
BStopWatch::Resume()
{
	if (!fSuspended)
		return;
	// Started at 100, suspended at 150, resumed at 180: the start becomes 130, so at 200 the
	// elapsed time is 70.
	fStart += system_time() - fSuspendTime;
	fSuspended = false;
}

bigtime_t
BStopWatch::Lap()
{
	bigtime_t elapsed = ElapsedTime();
	// Once kMaxLaps are stored, further laps are returned but not kept for the printout.
	if (fLap < kMaxLaps)
		fLaps[fLap++] = elapsed;
	return elapsed;
}

bigtime_t
BStopWatch::ElapsedTime() const
{
	bigtime_t now = fSuspended ? fSuspendTime : system_time();
	return now - fStart;
}

void
BStopWatch::Reset()
{
	fStart = system_time();
	// A suspended watch runs again at once after a reset.
	fSuspended = false;
	fLap = 0;
}

const char*
BStopWatch::Name() const
{
	return fName.c_str();
}
