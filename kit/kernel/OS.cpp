#include <OS.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

bigtime_t
system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	timespec request = {time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
	while (nanosleep(&request, &request) != 0 && errno == EINTR) {
	}
	return B_OK;
}

status_t
snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	if (time < 0)
		return B_OK;
	// The same clock as system_time(), so a deadline computed from it holds.
	timespec until = {time_t(time / 1000000), long(time % 1000000) * 1000};
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
	}
	return B_OK;
}

namespace {

// getpid() is a system call on every call; every message send asks for
// the team, so it is kept, and renewed in the child of a fork().
std::atomic<team_id> sTeam{-1};
std::once_flag sTeamHook;

}  // namespace

team_id
current_team()
{
	team_id team = sTeam.load(std::memory_order_relaxed);
	if (team < 0) {
		std::call_once(sTeamHook, [] {
			pthread_atfork(nullptr, nullptr, [] { sTeam.store(-1, std::memory_order_relaxed); });
		});
		team = team_id(getpid());
		sTeam.store(team, std::memory_order_relaxed);
	}
	return team;
}

status_t
kill_team(team_id team)
{
	// Zero and negative ids would signal process groups, never one team.
	if (team <= 0)
		return B_BAD_TEAM_ID;
	return kill(pid_t(team), SIGKILL) == 0 ? status_t(B_OK) : status_t(B_BAD_TEAM_ID);
}

// #pragma mark - threads

namespace {

struct SpawnedThread {
	thread_func function = nullptr;
	void* data = nullptr;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_id id = -1;
	// Its stack, as the thread itself found it when it started.
	void* stackBase = nullptr;
	void* stackEnd = nullptr;
	bool resumed = false;
	bool ended = false;
	bool waitedFor = false;
	status_t result = B_OK;
	std::mutex lock;
	std::condition_variable changed;
};

// Never destroyed, so that threads still running at exit find them.
std::mutex& sThreadsLock = *new std::mutex;
std::map<thread_id, std::shared_ptr<SpawnedThread>>& sThreads
	= *new std::map<thread_id, std::shared_ptr<SpawnedThread>>;

thread_local thread_id tThreadID = -1;

// The priorities given to threads that spawn_thread did not make (the main
// thread), by set_thread_priority. Under sThreadsLock.
std::map<thread_id, int32>& sOtherPriorities = *new std::map<thread_id, int32>;

// The threads blocked in acquire_sem_etc, with the semaphore each waits on.
std::mutex& sWaitersLock = *new std::mutex;
std::map<thread_id, sem_id>& sWaiters = *new std::map<thread_id, sem_id>;

int32
clamp_priority(int32 priority)
{
	return std::clamp<int32>(priority, 1, B_REAL_TIME_PRIORITY);
}

void
find_own_stack(void** base, void** end)
{
	pthread_attr_t attributes;
	if (pthread_getattr_np(pthread_self(), &attributes) != 0)
		return;
	void* address = nullptr;
	size_t size = 0;
	if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
		*base = address;
		*end = static_cast<char*>(address) + size;
	}
	pthread_attr_destroy(&attributes);
}

std::shared_ptr<SpawnedThread>
lookup_thread(thread_id id)
{
	std::lock_guard<std::mutex> guard(sThreadsLock);
	auto it = sThreads.find(id);
	return it == sThreads.end() ? nullptr : it->second;
}

}  // namespace

thread_id
find_thread(const char* name)
{
	if (name == nullptr) {
		if (tThreadID < 0)
			tThreadID = thread_id(gettid());
		return tThreadID;
	}
	std::lock_guard<std::mutex> guard(sThreadsLock);
	for (auto& [id, thread] : sThreads) {
		std::lock_guard<std::mutex> threadGuard(thread->lock);
		if (!thread->ended && thread->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

thread_id
spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	auto thread = std::make_shared<SpawnedThread>();
	thread->function = function;
	thread->data = data;
	thread->name = name != nullptr ? name : "";
	thread->priority = clamp_priority(priority);

	// The new thread learns its own id and then waits to be resumed; the
	// caller gets the id only once it is known.
	try {
		std::thread([thread] {
			{
				std::unique_lock<std::mutex> guard(thread->lock);
				thread->id = find_thread(nullptr);
				find_own_stack(&thread->stackBase, &thread->stackEnd);
				thread->changed.notify_all();
				thread->changed.wait(guard, [&] { return thread->resumed; });
			}
			status_t result = thread->function(thread->data);
			std::lock_guard<std::mutex> guard(thread->lock);
			thread->result = result;
			thread->ended = true;
			thread->changed.notify_all();
		}).detach();
	} catch (const std::system_error&) {
		return B_NO_MORE_THREADS;
	}

	thread_id id;
	{
		std::unique_lock<std::mutex> guard(thread->lock);
		thread->changed.wait(guard, [&] { return thread->id >= 0; });
		id = thread->id;
	}
	std::lock_guard<std::mutex> guard(sThreadsLock);
	sThreads[id] = thread;
	return id;
}

status_t
resume_thread(thread_id id)
{
	std::shared_ptr<SpawnedThread> thread = lookup_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(thread->lock);
	if (thread->resumed)
		return B_BAD_THREAD_STATE;
	thread->resumed = true;
	thread->changed.notify_all();
	return B_OK;
}

status_t
wait_for_thread(thread_id id, status_t* returnValue)
{
	if (id == find_thread(nullptr))
		return B_BAD_THREAD_ID;
	std::shared_ptr<SpawnedThread> thread = lookup_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	{
		// Waiting for a thread that was never resumed starts it, as on BeOS.
		std::unique_lock<std::mutex> guard(thread->lock);
		if (thread->waitedFor)
			return B_BAD_THREAD_ID;
		thread->waitedFor = true;
		thread->resumed = true;
		thread->changed.notify_all();
		thread->changed.wait(guard, [&] { return thread->ended; });
		if (returnValue != nullptr)
			*returnValue = thread->result;
	}
	// The system thread ends a moment after its function returns. On BeOS
	// the thread was gone once this returned, so its id no longer answers;
	// the same here, as far as a second allows.
	bigtime_t deadline = system_time() + 1000000;
	while (tgkill(current_team(), id, 0) == 0 && system_time() < deadline)
		sched_yield();
	std::lock_guard<std::mutex> guard(sThreadsLock);
	sThreads.erase(id);
	return B_OK;
}

status_t
rename_thread(thread_id id, const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<SpawnedThread> thread = lookup_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(thread->lock);
	thread->name = name;
	return B_OK;
}

// #pragma mark - threads and teams as the system shows them

namespace {

// A file of /proc, whole; empty when it cannot be read (the thread or the
// team is gone, or is another user's).
std::string
read_proc_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return {};
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

std::string
proc_path(long id, const char* leaf)
{
	return "/proc/" + std::to_string(id) + "/" + leaf;
}

// The first number of a "Key:\tvalue ..." line of a status file, -1 when
// there is none.
long
status_value(const std::string& status, const char* key)
{
	std::istringstream lines(status);
	std::string prefix = std::string(key) + ":";
	for (std::string line; std::getline(lines, line);) {
		if (line.compare(0, prefix.size(), prefix) == 0)
			return strtol(line.c_str() + prefix.size(), nullptr, 10);
	}
	return -1;
}

// Copies text into a fixed field, cut at a character boundary.
template<size_t Size>
void
copy_name(char (&field)[Size], const std::string& text)
{
	size_t length = std::min(text.size(), Size - 1);
	while (length > 0 && length < text.size() && (uint8(text[length]) & 0xc0) == 0x80)
		length--;
	memcpy(field, text.data(), length);
	field[length] = '\0';
}

// The main thread's stack: the mapping Linux marks as the stack.
void
find_main_stack(void** base, void** end)
{
	std::istringstream maps(read_proc_file("/proc/self/maps"));
	for (std::string line; std::getline(maps, line);) {
		if (line.size() < 7 || line.compare(line.size() - 7, 7, "[stack]") != 0)
			continue;
		char* rest = nullptr;
		unsigned long low = strtoul(line.c_str(), &rest, 16);
		unsigned long high = strtoul(rest + 1, nullptr, 16);
		*base = reinterpret_cast<void*>(low);
		*end = reinterpret_cast<void*>(high);
		return;
	}
}

status_t
fill_thread_info(thread_id id, thread_info* info)
{
	if (id <= 0)
		return B_BAD_THREAD_ID;
	long team = status_value(read_proc_file(proc_path(id, "status")), "Tgid");
	if (team <= 0)
		return B_BAD_THREAD_ID;
	std::string stat = read_proc_file(proc_path(team, "task/") + std::to_string(id) + "/stat");
	size_t open = stat.find('(');
	size_t close = stat.rfind(')');
	if (open == std::string::npos || close == std::string::npos || close < open)
		return B_BAD_THREAD_ID;
	// After the name: the state, then utime and stime as the 12th and 13th.
	std::istringstream rest(stat.substr(close + 1));
	std::vector<std::string> fields;
	for (std::string field; rest >> field;)
		fields.push_back(field);
	if (fields.size() < 13)
		return B_BAD_THREAD_ID;

	*info = thread_info{};
	info->thread = id;
	info->team = team_id(team);
	switch (fields[0][0]) {
		case 'R': info->state = B_THREAD_RUNNING; break;
		case 'T':
		case 't': info->state = B_THREAD_SUSPENDED; break;
		default: info->state = B_THREAD_ASLEEP; break;
	}
	info->priority = B_NORMAL_PRIORITY;
	info->sem = -1;
	bigtime_t ticksPerSecond = sysconf(_SC_CLK_TCK);
	if (ticksPerSecond > 0) {
		info->user_time = strtoll(fields[11].c_str(), nullptr, 10) * 1000000 / ticksPerSecond;
		info->kernel_time = strtoll(fields[12].c_str(), nullptr, 10) * 1000000 / ticksPerSecond;
	}
	std::string name = stat.substr(open + 1, close - open - 1);

	if (team == current_team()) {
		bool known = false;
		{
			std::lock_guard<std::mutex> guard(sThreadsLock);
			auto it = sThreads.find(id);
			if (it != sThreads.end()) {
				SpawnedThread& thread = *it->second;
				std::lock_guard<std::mutex> threadGuard(thread.lock);
				// Its function has returned: as good as gone, whatever the
				// system thread's last moments.
				if (thread.ended)
					return B_BAD_THREAD_ID;
				known = true;
				name = thread.name;
				info->priority = thread.priority;
				info->stack_base = thread.stackBase;
				info->stack_end = thread.stackEnd;
				if (!thread.resumed)
					info->state = B_THREAD_SUSPENDED;
			} else {
				auto other = sOtherPriorities.find(id);
				if (other != sOtherPriorities.end())
					info->priority = other->second;
			}
		}
		if (!known) {
			if (id == find_thread(nullptr))
				find_own_stack(&info->stack_base, &info->stack_end);
			else if (id == team)
				find_main_stack(&info->stack_base, &info->stack_end);
		}
		std::lock_guard<std::mutex> guard(sWaitersLock);
		auto waiting = sWaiters.find(id);
		if (waiting != sWaiters.end()) {
			info->state = B_THREAD_WAITING;
			info->sem = waiting->second;
		}
	}
	copy_name(info->name, name);
	return B_OK;
}

// The team's id when it is a team (a thread group's leader), else -1.
long
existing_team(team_id team)
{
	if (team == 0)
		return current_team();
	if (team < 0)
		return -1;
	long leader = status_value(read_proc_file(proc_path(team, "status")), "Tgid");
	return leader == team ? leader : -1;
}

}  // namespace

status_t
get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	return fill_thread_info(thread, info);
}

status_t
get_next_thread_info(team_id team, int32* cookie, thread_info* info)
{
	if (cookie == nullptr || info == nullptr)
		return B_BAD_VALUE;
	long id = existing_team(team);
	if (id < 0)
		return B_BAD_TEAM_ID;
	// The cookie is the last id given, so threads that end or start between
	// two calls never make the walk skip or repeat one that stays.
	std::set<thread_id> threads;
	if (DIR* tasks = opendir(proc_path(id, "task").c_str())) {
		while (dirent* entry = readdir(tasks)) {
			long thread = strtol(entry->d_name, nullptr, 10);
			if (thread > 0)
				threads.insert(thread_id(thread));
		}
		closedir(tasks);
	}
	for (auto it = threads.upper_bound(*cookie); it != threads.end(); ++it) {
		if (fill_thread_info(*it, info) == B_OK && info->team == id) {
			*cookie = *it;
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}

status_t
get_team_info(team_id team, team_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	long id = existing_team(team);
	if (id < 0)
		return B_BAD_TEAM_ID;
	std::string status = read_proc_file(proc_path(id, "status"));
	*info = team_info{};
	info->team = team_id(id);
	info->thread_count = int32(status_value(status, "Threads"));
	info->uid = uid_t(status_value(status, "Uid"));
	info->gid = gid_t(status_value(status, "Gid"));
	info->debugger_nub_thread = -1;
	info->debugger_nub_port = -1;

	std::string arguments = read_proc_file(proc_path(id, "cmdline"));
	info->argc = int32(std::count(arguments.begin(), arguments.end(), '\0'));
	if (!arguments.empty() && arguments.back() == '\0')
		arguments.pop_back();
	std::replace(arguments.begin(), arguments.end(), '\0', ' ');
	copy_name(info->args, arguments);

	std::istringstream maps(read_proc_file(proc_path(id, "maps")));
	std::set<std::string> images;
	for (std::string line; std::getline(maps, line);) {
		info->area_count++;
		std::istringstream fields(line);
		std::string range, permissions, offset, device, inode, path;
		fields >> range >> permissions >> offset >> device >> inode >> path;
		if (permissions.find('x') != std::string::npos && !path.empty() && path[0] == '/')
			images.insert(path);
	}
	info->image_count = int32(images.size());
	return B_OK;
}

status_t
set_thread_priority(thread_id id, int32 newPriority)
{
	int32 priority = clamp_priority(newPriority);
	if (std::shared_ptr<SpawnedThread> thread = lookup_thread(id)) {
		std::lock_guard<std::mutex> guard(thread->lock);
		int32 old = thread->priority;
		thread->priority = priority;
		return old;
	}
	thread_info info;
	if (fill_thread_info(id, &info) != B_OK)
		return B_BAD_THREAD_ID;
	if (info.team != current_team())
		return B_NOT_ALLOWED;
	std::lock_guard<std::mutex> guard(sThreadsLock);
	auto [entry, added] = sOtherPriorities.try_emplace(id, B_NORMAL_PRIORITY);
	int32 old = entry->second;
	entry->second = priority;
	return old;
}

// #pragma mark - the debugger and atomic values

void
debugger(const char* message)
{
	fprintf(stderr, "debugger: %s\n", message != nullptr ? message : "");
	fflush(stderr);
	raise(SIGTRAP);
}

int32
atomic_add(vint32* value, int32 addValue)
{
	return __atomic_fetch_add(value, addValue, __ATOMIC_SEQ_CST);
}

int32
atomic_and(vint32* value, int32 andValue)
{
	return __atomic_fetch_and(value, andValue, __ATOMIC_SEQ_CST);
}

int32
atomic_or(vint32* value, int32 orValue)
{
	return __atomic_fetch_or(value, orValue, __ATOMIC_SEQ_CST);
}

// #pragma mark - semaphores

namespace {

struct Semaphore {
	std::mutex lock;
	std::condition_variable changed;
	int32 count = 0;
	bool deleted = false;
	std::string name;
};

std::mutex& sSemsLock = *new std::mutex;
std::map<sem_id, std::shared_ptr<Semaphore>>& sSems = *new std::map<sem_id, std::shared_ptr<Semaphore>>;
sem_id sNextSem = 1;

std::shared_ptr<Semaphore>
lookup_sem(sem_id id)
{
	std::lock_guard<std::mutex> guard(sSemsLock);
	auto it = sSems.find(id);
	return it == sSems.end() ? nullptr : it->second;
}

// Marks the calling thread as waiting on a semaphore while it exists, for
// get_thread_info.
class WaitingOn {
public:
	explicit WaitingOn(sem_id sem)
		:
		fThread(find_thread(nullptr))
	{
		std::lock_guard<std::mutex> guard(sWaitersLock);
		sWaiters[fThread] = sem;
	}
	~WaitingOn()
	{
		std::lock_guard<std::mutex> guard(sWaitersLock);
		sWaiters.erase(fThread);
	}
	WaitingOn(const WaitingOn&) = delete;
	WaitingOn& operator=(const WaitingOn&) = delete;

private:
	thread_id fThread;
};

}  // namespace

sem_id
create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->count = count;
	sem->name = name != nullptr ? name : "";
	std::lock_guard<std::mutex> guard(sSemsLock);
	if (sNextSem == INT32_MAX)
		return B_NO_MORE_SEMS;
	sem_id id = sNextSem++;
	sSems[id] = sem;
	return id;
}

status_t
delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> sem;
	{
		std::lock_guard<std::mutex> guard(sSemsLock);
		auto it = sSems.find(id);
		if (it == sSems.end())
			return B_BAD_SEM_ID;
		sem = it->second;
		sSems.erase(it);
	}
	std::lock_guard<std::mutex> guard(sem->lock);
	sem->deleted = true;
	sem->changed.notify_all();
	return B_OK;
}

status_t
acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t
acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = lookup_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;

	bigtime_t deadline = B_INFINITE_TIMEOUT;
	if ((flags & B_ABSOLUTE_TIMEOUT) != 0)
		deadline = timeout;
	else if ((flags & B_RELATIVE_TIMEOUT) != 0 && timeout < B_INFINITE_TIMEOUT)
		deadline = timeout <= 0 ? 0 : system_time() + timeout;

	std::unique_lock<std::mutex> guard(sem->lock);
	std::optional<WaitingOn> waiting;
	while (!sem->deleted && sem->count < count) {
		if (!waiting)
			waiting.emplace(id);
		if (deadline == B_INFINITE_TIMEOUT) {
			sem->changed.wait(guard);
			continue;
		}
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			return (flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0 ? status_t(B_WOULD_BLOCK) : status_t(B_TIMED_OUT);
		sem->changed.wait_for(guard, std::chrono::microseconds(left));
	}
	if (sem->deleted)
		return B_BAD_SEM_ID;
	sem->count -= count;
	return B_OK;
}

status_t
release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t
release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = lookup_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(sem->lock);
	if (sem->count > INT32_MAX - count)
		return B_BAD_VALUE;
	sem->count += count;
	sem->changed.notify_all();
	return B_OK;
}

status_t
get_sem_count(sem_id id, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> sem = lookup_sem(id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(sem->lock);
	*count = sem->count;
	return B_OK;
}
