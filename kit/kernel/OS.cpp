#include <OS.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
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
	thread_id id = -1;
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
spawn_thread(thread_func function, const char* name, int32 /*priority*/, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	auto thread = std::make_shared<SpawnedThread>();
	thread->function = function;
	thread->data = data;
	thread->name = name != nullptr ? name : "";

	// The new thread learns its own id and then waits to be resumed; the
	// caller gets the id only once it is known.
	try {
		std::thread([thread] {
			{
				std::unique_lock<std::mutex> guard(thread->lock);
				thread->id = find_thread(nullptr);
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
	while (!sem->deleted && sem->count < count) {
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
