// get_system_info() against what Linux tells by other ways than the ones
// it reads: sysinfo(2), sysconf(3), uname(2) and /proc/stat's boot time.

#include <OS.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Stops at cpu_count, since the entries after it stand for no processor.
bigtime_t
ActiveTime(const system_info& info)
{
	bigtime_t sum = 0;
	for (int32 i = 0; i < info.cpu_count; i++)
		sum += info.cpu_infos[i].active_time;
	return sum;
}

}  // namespace

TEST(SystemInfo, TellsTheMachineAsLinuxSeesIt)
{
	EXPECT_EQ(get_system_info(nullptr), B_BAD_VALUE);
	system_info info;
	// Filled with a pattern so that a field the call fails to write shows up as a wrong value
	// instead of a lucky zero.
	memset(&info, 0x5a, sizeof(info));
	ASSERT_EQ(get_system_info(&info), B_OK);

	long online = sysconf(_SC_NPROCESSORS_ONLN);
	// The count is capped at the size of the cpu_infos array.
	EXPECT_EQ(info.cpu_count, std::min<long>(online, B_MAX_CPU_COUNT));
	EXPECT_GT(info.cpu_infos[0].active_time, 0);
	// Past the processors there are, nothing is left of what was there.
	if (info.cpu_count < B_MAX_CPU_COUNT) {
		// The first entry past the last processor must have been cleared of the pattern; the
		// condition above keeps the index inside the array.
		EXPECT_EQ(info.cpu_infos[info.cpu_count].active_time, 0);
	}

	struct sysinfo machine;
	ASSERT_EQ(sysinfo(&machine), 0);
	// totalram counts units of mem_unit bytes, so it is widened before multiplying.
	const int64 total = int64(machine.totalram) * machine.mem_unit;
	EXPECT_EQ(info.max_pages, total / B_PAGE_SIZE);
	EXPECT_GT(info.used_pages, 0);
	EXPECT_LT(info.used_pages, info.max_pages);
	EXPECT_GT(info.page_faults, 0);

	team_info team;
	ASSERT_EQ(get_team_info(0, &team), B_OK);
	// The system's threads include those of this team, which is what team 0 stands for.
	EXPECT_GE(info.used_threads, team.thread_count);
	EXPECT_GE(info.used_teams, 1);
	EXPECT_LE(info.used_teams, info.max_teams);
	EXPECT_LE(info.used_threads, info.max_threads);
	EXPECT_EQ(info.used_sems, 0);
	EXPECT_EQ(info.used_ports, 0);

	// /proc/stat's btime is the boot in whole seconds.
	std::ifstream stat("/proc/stat");
	long long bootSeconds = 0;
	for (std::string line; std::getline(stat, line);) {
		if (line.rfind("btime ", 0) == 0)
			bootSeconds = std::stoll(line.substr(6));
	}
	// Still zero if no btime line was found.
	ASSERT_GT(bootSeconds, 0);
	// boot_time is in microseconds; two seconds of room cover the rounding of btime.
	EXPECT_NEAR(double(info.boot_time) / 1e6, double(bootSeconds), 2.0);

	utsname names;
	ASSERT_EQ(uname(&names), 0);
	EXPECT_EQ(std::string(info.kernel_name), std::string(names.sysname) + " " + names.release);
	int major = 0, minor = 0;
	ASSERT_GE(sscanf(names.release, "%d.%d", &major, &minor), 2);
	// Release "6.1.0" gives (6 << 8) | 1 = 1537. The shift drops the low byte, which is not
	// checked here.
	EXPECT_EQ(info.kernel_version >> 8, (int64(major) << 8) | minor);
#if defined(__x86_64__)
	EXPECT_NE(info.cpu_type & B_CPU_X86_VENDOR_MASK, 0);
	EXPECT_EQ(info.platform_type, B_AT_CLONE_PLATFORM);
#endif
	EXPECT_EQ(info.bus_clock_speed, 0);
}

TEST(SystemInfo, TheProcessorsActiveTimeGrowsWithWork)
{
	system_info before;
	ASSERT_EQ(get_system_info(&before), B_OK);
	// Busy until the processors have counted some of it, or a while.
	system_info after;
	bool grew = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	// volatile keeps the compiler from removing the loop as useless work.
	volatile uint64 spin = 0;
	while (!grew && std::chrono::steady_clock::now() < deadline) {
		for (int i = 0; i < 1000000; i++)
			spin = spin + uint64(i);
		ASSERT_EQ(get_system_info(&after), B_OK);
		// The sum is compared because the work may run on any processor.
		grew = ActiveTime(after) > ActiveTime(before);
	}
	EXPECT_TRUE(grew);
	// The smaller count is used in case a processor went on or off line between the calls.
	for (int32 i = 0; i < std::min(before.cpu_count, after.cpu_count); i++)
		EXPECT_GE(after.cpu_infos[i].active_time, before.cpu_infos[i].active_time) << "cpu " << i;
}
