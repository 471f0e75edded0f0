// get_system_info() on Linux: the processors from /proc/stat and
// /proc/cpuinfo, the memory from /proc/meminfo, the threads and processes
// of the whole machine from /proc, the kernel from uname(). What Linux
// does not tell is 0 or empty, never made up.

#include <OS.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Reads to the end of the stream instead of asking for a size, since /proc files report a size of
// 0. A file that cannot be opened gives an empty string, which the callers turn into 0 or an empty
// field.
std::string
read_file(const char* path)
{
	std::ifstream file(path);
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

int64
read_number(const char* path)
{
	std::string text = read_file(path);
	return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

// Negative values become 0 and large ones stay at the top: 3000000000 page faults are stored as
// 2147483647.
int32
clamp32(int64 value)
{
	return int32(std::clamp<int64>(value, 0, INT32_MAX));
}

// The value after "key" at the start of a line of a /proc file, else 0.
int64
field(const std::string& text, const char* key)
{
	std::istringstream lines(text);
	const size_t length = strlen(key);
	for (std::string line; std::getline(lines, line);) {
		// The key must include the character that ends the name, as in "MemTotal:" or "pgfault ",
		// because only a prefix is compared. strtoll then skips the padding and stops before "
		// kB".
		if (line.compare(0, length, key) == 0)
			return std::strtoll(line.c_str() + length, nullptr, 10);
	}
	return 0;
}

template <size_t Size>
void
copy_text(char (&target)[Size], const std::string& text)
{
	snprintf(target, Size, "%s", text.c_str());
}

void
fill_processors(system_info* info)
{
	// One "cpuN" line per processor online, in jiffies.
	const double tick = double(sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100);
	std::istringstream stat(read_file("/proc/stat"));
	int32 count = 0;
	for (std::string line; std::getline(stat, line) && count < B_MAX_CPU_COUNT;) {
		// The fourth character tells "cpu0" from the summary line "cpu ", which would otherwise
		// count as one more processor.
		if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || !isdigit(uchar(line[3])))
			continue;
		std::istringstream fields(line);
		std::string name;
		// Columns that the line lacks stay at zero.
		long long user = 0, nice = 0, system = 0, idle = 0, wait = 0, irq = 0, softirq = 0,
			steal = 0;
		fields >> name >> user >> nice >> system >> idle >> wait >> irq >> softirq >> steal;
		long long busy = user + nice + system + irq + softirq + steal;
		// Idle and wait time are left out of busy. With 100 ticks a second, 300 busy ticks become
		// 3000000 microseconds. Slots fill in line order, so when cpu1 is offline, cpu2 lands in
		// slot 1.
		info->cpu_infos[count++].active_time = bigtime_t(double(busy) * 1000000.0 / tick);
	}
	long online = sysconf(_SC_NPROCESSORS_ONLN);
	// Without any usable line the online count stands in; a failed sysconf gives -1, which the
	// clamp raises to 1.
	if (count == 0)
		count = int32(std::clamp<long>(online, 1, B_MAX_CPU_COUNT));
	info->cpu_count = count;

	// The first processor's vendor, family, model and stepping.
	std::string cpuinfo = read_file("/proc/cpuinfo");
	std::istringstream lines(cpuinfo);
	std::string vendor;
	int64 family = 0, model = 0, stepping = 0;
	double fastest = 0;
	for (std::string line; std::getline(lines, line);) {
		size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		// Cuts the tabs before the colon, so "cpu family\t: 6" gives "cpu family". Comparing whole
		// keys below keeps "model name" from being taken for "model".
		std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
		std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
		if (key == "vendor_id" && vendor.empty())
			vendor = value;
		else if (key == "cpu family" && family == 0)
			family = std::strtoll(value.c_str(), nullptr, 10);
		else if (key == "model" && model == 0)
			model = std::strtoll(value.c_str(), nullptr, 10);
		else if (key == "stepping" && stepping == 0)
			stepping = std::strtoll(value.c_str(), nullptr, 10);
		else if (key == "cpu MHz")
			fastest = std::max(fastest, std::strtod(value.c_str(), nullptr));
	}
#if defined(__i386__) || defined(__x86_64__)
	info->cpu_type = vendor == "AuthenticAMD" ? B_CPU_AMD_X86 : B_CPU_INTEL_X86;
	info->cpu_revision = clamp32((family << 16) | (model << 8) | stepping);
#else
	info->cpu_type = B_CPU_UNKNOWN;
	info->cpu_revision = 0;
#endif
	// AT clones are what R5 ran on, and what the kit runs on.
	info->platform_type = B_AT_CLONE_PLATFORM;

	int64 maxKHz = read_number("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
	// The sysfs file counts in kHz: 3600000 becomes 3600000000 Hz. Without it, the highest "cpu
	// MHz" seen above is used, or 0.
	info->cpu_clock_speed = maxKHz > 0 ? maxKHz * 1000 : int64(fastest * 1000000.0);
	info->bus_clock_speed = 0;
}

void
fill_memory(system_info* info)
{
	std::string meminfo = read_file("/proc/meminfo");
	const int64 total = field(meminfo, "MemTotal:") * 1024;
	const int64 available = field(meminfo, "MemAvailable:") * 1024;
	info->max_pages = clamp32(total / B_PAGE_SIZE);
	// The min keeps the difference from going negative. Without a MemAvailable line, available is
	// 0 and all memory counts as used.
	info->used_pages = clamp32((total - std::min(available, total)) / B_PAGE_SIZE);
	info->page_faults = clamp32(field(read_file("/proc/vmstat"), "pgfault "));
}

void
fill_counts(system_info* info)
{
	info->max_threads = clamp32(read_number("/proc/sys/kernel/threads-max"));
	info->max_teams = clamp32(read_number("/proc/sys/kernel/pid_max"));
	// The fourth field of loadavg is "running/all" scheduling entities:
	// every thread of the machine.
	std::string load = read_file("/proc/loadavg");
	size_t slash = load.find('/');
	// From "0.20 0.18 0.12 2/1234 5678" this takes 1234, as strtoll stops at the space.
	info->used_threads = slash != std::string::npos
		? clamp32(std::strtoll(load.c_str() + slash + 1, nullptr, 10)) : 0;
	int32 teams = 0;
	if (DIR* proc = opendir("/proc")) {
		while (dirent* entry = readdir(proc)) {
			const char* name = entry->d_name;
			// Processes are the entries named by digits alone; "self" and the like are passed
			// over. all_of is true for an empty range, hence the first test.
			if (name[0] != '\0' && std::all_of(name, name + strlen(name),
					[](char c) { return isdigit(uchar(c)) != 0; }))
				teams++;
		}
		closedir(proc);
	}
	info->used_teams = teams;
	info->max_sems = info->used_sems = 0;
	info->max_ports = info->used_ports = 0;
}

void
fill_kernel(system_info* info)
{
	utsname names;
	if (uname(&names) != 0)
		return;
	copy_text(info->kernel_name, std::string(names.sysname) + " " + names.release);
	int major = 0, minor = 0, patch = 0;
	// Parsing stops at the first mismatch: "6.1.0-13-amd64" gives 6, 1 and 0.
	sscanf(names.release, "%d.%d.%d", &major, &minor, &patch);
	info->kernel_version = (int64(major & 0xff) << 16) | (int64(minor & 0xff) << 8) | (patch & 0xff);
	// The version ends with the build's date, as date(1) writes it:
	// "... Tue Jan  2 10:11:12 UTC 2024".
	std::istringstream words(names.version);
	std::string word;
	std::string last[6];
	int seen = 0;
	while (words >> word) {
		// Slides a window of six words, so that for the date above last[1] ends as "Jan", last[3]
		// as the time and last[5] as the year.
		for (int i = 0; i < 5; i++)
			last[i] = last[i + 1];
		last[5] = word;
		seen++;
	}
	// A version that ends otherwise leaves both fields empty. The size test comes first so that
	// the indexes after it exist.
	if (seen >= 6 && last[3].size() == 8 && last[3][2] == ':' && last[3][5] == ':') {
		copy_text(info->kernel_build_date, last[1] + " " + last[2] + " " + last[5]);
		copy_text(info->kernel_build_time, last[3]);
	}
}

void
fill_identity(system_info* info)
{
	std::string id = read_file("/etc/machine-id");
	// Eight hex digits fill each 32-bit half; a shorter id leaves both at 0.
	if (id.size() >= 16) {
		info->id[0] = int32(std::strtoul(id.substr(0, 8).c_str(), nullptr, 16));
		info->id[1] = int32(std::strtoul(id.substr(8, 8).c_str(), nullptr, 16));
	}

	timespec now, sinceBoot;
	if (clock_gettime(CLOCK_REALTIME, &now) == 0 && clock_gettime(CLOCK_BOOTTIME, &sinceBoot) == 0) {
		// CLOCK_BOOTTIME also counts time spent suspended, so the result does not move after a
		// sleep. The nanosecond difference may be negative: 100.2 s less 40.7 s is 60000000 -
		// 500000 = 59500000.
		info->boot_time = (bigtime_t(now.tv_sec) - sinceBoot.tv_sec) * 1000000
			+ (now.tv_nsec - sinceBoot.tv_nsec) / 1000;
	}
}

}  // namespace

status_t
get_system_info(system_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Must come before the fill calls: they leave fields alone when a source cannot be read, and
	// those fields then read as 0 or empty.
	memset(info, 0, sizeof(*info));
	fill_identity(info);
	fill_processors(info);
	fill_memory(info);
	fill_counts(info);
	fill_kernel(info);
	return B_OK;
}
