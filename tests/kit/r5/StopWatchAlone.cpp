/*
 * Times with a silent stopwatch and uses the clock and thread calls that come with it.
 */
#include <StopWatch.h>

#include "Check.h"

int
StopWatchBringsTheClock()
{
	int failures = 0;
	BStopWatch watch("prova", true);
	bigtime_t before = system_time();
	R5_CHECK(failures, watch.ElapsedTime() <= system_time() - before + watch.Lap());
	snooze(10);
	R5_CHECK(failures, find_thread(NULL) > 0);
	return failures;
}
