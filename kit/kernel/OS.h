#pragma once

// The kernel's threads, teams, semaphores and clock, as BeOS programs know
// them, on Linux.
//
// A team is a process: team_id is its pid. A thread_id is the Linux thread
// id (gettid) of a thread, so find_thread(NULL) answers for any thread,
// whether the kit started it or not. Semaphores are counting semaphores
// private to the process, named by a sem_id that is never reused, so that
// a stale id fails with B_BAD_SEM_ID instead of reaching another one.

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 port_id;

typedef status_t (*thread_func)(void* data);

#define B_INFINITE_TIMEOUT (9223372036854775807LL)

#define B_OS_NAME_LENGTH 32

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

// Flags of acquire_sem_etc and release_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x01,
	B_TIMEOUT = 0x08,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10,
	B_DO_NOT_RESCHEDULE = 0x02
};

// Microseconds on a monotonic clock; any thread.
bigtime_t system_time();

// Sleeps the calling thread for the given microseconds; any thread.
status_t snooze(bigtime_t microseconds);

// The calling thread's id when name is NULL. Other threads are found by the
// name given to spawn_thread(); B_NAME_NOT_FOUND when there is none.
thread_id find_thread(const char* name);

// The calling process's team.
team_id current_team();

// Ends a team at once (SIGKILL). B_OK, or B_BAD_TEAM_ID when no such team
// can be signalled. Any thread.
status_t kill_team(team_id team);

// Threads. spawn_thread creates a suspended thread; resume_thread starts
// it; wait_for_thread waits for its end and gives its function's result.
// A thread's result is kept until someone waits for it, so waiting after
// the thread has ended still works. Any thread may call these; only
// threads made by spawn_thread can be resumed, waited for or renamed.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
status_t rename_thread(thread_id thread, const char* name);

// Semaphores; any thread. delete_sem wakes every waiter with B_BAD_SEM_ID.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// timeout is relative with B_RELATIVE_TIMEOUT, an absolute system_time()
// with B_ABSOLUTE_TIMEOUT; a zero relative timeout only tries
// (B_WOULD_BLOCK when it cannot take the count at once).
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);
