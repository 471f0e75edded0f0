// BStopWatch against the clock it reads: what it reports is bounded by
// system_time() read around each call, so nothing here depends on how
// fast the machine is.

#include <StopWatch.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace {

// Waits until system_time() has moved past `time`.
void
WaitPast(bigtime_t time)
{
	while (system_time() <= time)
		snooze(100);
}

}  // namespace

TEST(StopWatch, SuspendedTimeIsNotCountedAndResetStartsFromZero)
{
	// Each bound reads the watch first and the clock after it.
	const bigtime_t before = system_time();
	auto silent = std::make_unique<BStopWatch>("sospesa", true);
	BStopWatch& watch = *silent;
	{
		const bigtime_t started = system_time();
		EXPECT_STREQ(watch.Name(), "sospesa");
		WaitPast(started + 2000);

		watch.Suspend();
		const bigtime_t suspended = system_time();
		const bigtime_t frozen = watch.ElapsedTime();
		EXPECT_GE(frozen, 2000);
		WaitPast(suspended + 5000);
		watch.Suspend();
		EXPECT_EQ(watch.ElapsedTime(), frozen);
		EXPECT_EQ(watch.Lap(), frozen);

		const bigtime_t resumed = system_time();
		watch.Resume();
		watch.Resume();
		bigtime_t elapsed = watch.ElapsedTime();
		EXPECT_LE(elapsed, system_time() - before - (resumed - suspended));
		EXPECT_GE(elapsed, frozen);

		const bigtime_t reset = system_time();
		watch.Reset();
		elapsed = watch.ElapsedTime();
		EXPECT_LE(elapsed, system_time() - reset);
	}
	BStopWatch unnamed(nullptr, true);
	EXPECT_STREQ(unnamed.Name(), "");
	// A silent watch says nothing when it goes.
	testing::internal::CaptureStdout();
	silent.reset();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(StopWatch, SaysItsNameTimeAndFirstTenLapsWhenItGoes)
{
	bigtime_t firstLap = 0;
	bigtime_t lastLap = 0;
	bigtime_t before = 0;
	testing::internal::CaptureStdout();
	{
		before = system_time();
		BStopWatch watch("codifica");
		firstLap = watch.Lap();
		for (int i = 0; i < 11; i++) {
			bigtime_t lap = watch.Lap();
			EXPECT_GE(lap, firstLap);
			if (i == 8)
				lastLap = lap;
		}
	}
	const bigtime_t gone = system_time();
	std::string output = testing::internal::GetCapturedStdout();

	std::smatch match;
	ASSERT_TRUE(std::regex_match(output, match,
		std::regex("StopWatch \"codifica\": ([0-9]+) µs \\(giri: ([0-9]+)((, [0-9]+){9})\\)\\.\n")))
		<< output;
	const bigtime_t total = std::stoll(match[1]);
	EXPECT_GE(total, lastLap);
	EXPECT_LE(total, gone - before);
	EXPECT_EQ(std::stoll(match[2]), firstLap);
	// The tenth lap is the last one shown.
	std::string laps = match[3];
	EXPECT_EQ(laps.substr(laps.rfind(' ') + 1), std::to_string(lastLap));
}
