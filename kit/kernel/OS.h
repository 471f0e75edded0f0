#pragma once

// The kernel's threads, teams, semaphores and clock, as BeOS programs know
// them, on Linux.
//
// A team is a process: team_id is its pid. A thread_id is the Linux thread
// id (gettid) of a thread, so find_thread(NULL) answers for any thread,
// whether the kit started it or not. Semaphores are counting semaphores
// private to the process, named by a sem_id that is never reused, so that
// a stale id fails with B_BAD_SEM_ID instead of reaching another one.
//
// C programs include this header too, as they could on BeOS.

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 sem_id;
typedef int32 port_id;

typedef status_t (*thread_func)(void* data);

#define B_INFINITE_TIMEOUT (9223372036854775807LL)

#define B_OS_NAME_LENGTH 32

// BeOS's page size, which is also the page size of the x86-64 Linux that
// the kit runs on; sysconf(_SC_PAGESIZE) answers for other machines.
#define B_PAGE_SIZE 4096

// The only time base of snooze_until: system_time()'s clock.
#define B_SYSTEM_TIMEBASE 0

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

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
	sem_id sem;            // the kit semaphore it waits on (B_THREAD_WAITING), else -1
	bigtime_t user_time;   // microseconds
	bigtime_t kernel_time; // microseconds
	void* stack_base;      // the lowest address of its stack, NULL when unknown
	void* stack_end;       // just past the highest
} thread_info;

typedef struct {
	team_id team;
	int32 thread_count;
	int32 image_count; // files mapped executable: the program and its libraries
	int32 area_count;  // memory mappings
	thread_id debugger_nub_thread; // always -1
	port_id debugger_nub_port;     // always -1
	int32 argc;
	char args[64];     // the command line, arguments separated by spaces
	uid_t uid;
	gid_t gid;
} team_info;

// What get_system_info() tells of the machine. R5's machines had at most
// eight processors; this kit's hold up to 64 here, and a machine with more
// shows its first 64.
#define B_MAX_CPU_COUNT 64

typedef int32 machine_id[2];

typedef struct {
	bigtime_t active_time; // microseconds this processor has not been idle since boot
} cpu_info;

typedef enum cpu_types {
	B_CPU_UNKNOWN = 0,
	B_CPU_INTEL_X86 = 0x1000,
	B_CPU_AMD_X86 = 0x1100,
	B_CPU_X86_VENDOR_MASK = 0x1F00
} cpu_type;

typedef enum platform_types {
	B_BEBOX_PLATFORM = 0,
	B_MAC_PLATFORM,
	B_AT_CLONE_PLATFORM
} platform_type;

// The counts are the whole machine's, as on R5: every process is a team
// and every thread of every process a thread. The kit's semaphores belong
// to each team and Linux has no ports: those four counts are 0.
typedef struct {
	machine_id id;               // from /etc/machine-id; 0 when there is none
	bigtime_t boot_time;         // microseconds since 1970, when the machine started
	int32 cpu_count;             // processors online, at most B_MAX_CPU_COUNT
	enum cpu_types cpu_type;     // by the processor's vendor; B_CPU_UNKNOWN off x86
	int32 cpu_revision;          // family << 8 | model << 4 | stepping, on x86
	cpu_info cpu_infos[B_MAX_CPU_COUNT];
	int64 cpu_clock_speed;       // Hz, the fastest the processors go; 0 when unknown
	int64 bus_clock_speed;       // always 0: Linux does not tell
	enum platform_types platform_type;
	int32 max_pages;             // the memory, in pages of B_PAGE_SIZE
	int32 used_pages;            // what is not available to new programs
	int32 page_faults;           // since boot; stays at the largest int32
	int32 max_sems;
	int32 used_sems;
	int32 max_ports;
	int32 used_ports;
	int32 max_threads;
	int32 used_threads;
	int32 max_teams;
	int32 used_teams;
	char kernel_name[256];       // "Linux" and its release
	char kernel_build_date[B_OS_NAME_LENGTH];
	char kernel_build_time[B_OS_NAME_LENGTH];
	int64 kernel_version;        // the release as 0xMMmmpp: 6.1.3 is 0x060103
	bigtime_t _busy_wait_time;
	int32 pad[4];
} system_info;

#ifdef __cplusplus
extern "C" {
#endif

// Microseconds on a monotonic clock; any thread.
bigtime_t system_time(void);

// Sleeps the calling thread for the given microseconds; any thread.
status_t snooze(bigtime_t microseconds);

// Sleeps until system_time() reaches the given time; timeBase must be
// B_SYSTEM_TIMEBASE (B_BAD_VALUE otherwise). Any thread.
status_t snooze_until(bigtime_t time, int timeBase);

// The calling thread's id when name is NULL. Other threads are found by the
// name given to spawn_thread(); B_NAME_NOT_FOUND when there is none.
thread_id find_thread(const char* name);

// The calling process's team.
team_id current_team(void);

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

// What the system knows of any thread, the main thread and threads the
// kit did not make included: the name given to spawn_thread() (else the
// system's name of the thread, the program's name for the main thread),
// its state (B_THREAD_SUSPENDED until resumed, B_THREAD_WAITING with sem
// while it waits on a kit semaphore), its priority and times. Threads of
// other teams are answered from what Linux shows of them. B_BAD_THREAD_ID
// when no such thread runs. Any thread.
status_t get_thread_info(thread_id thread, thread_info* info);
// Walks the threads of a team (0: the calling team) in id order: start
// with *cookie at 0; B_BAD_VALUE after the last, B_BAD_TEAM_ID when there
// is no such team.
status_t get_next_thread_info(team_id team, int32* cookie, thread_info* info);
// team 0 is the calling team.
status_t get_team_info(team_id team, team_info* info);
// Gives a thread of the calling team a new priority (kept within 1 and
// B_REAL_TIME_PRIORITY) and returns the old one, or B_BAD_THREAD_ID. The
// priority is the kit's record, what get_thread_info reports; Linux's
// scheduling is left alone, since an unprivileged process can lower its
// threads' priority but never raise it back. B_NOT_ALLOWED for a thread of
// another team.
status_t set_thread_priority(thread_id thread, int32 newPriority);

// Stops the program in the debugger with a message: the message goes to
// standard error and the thread raises SIGTRAP, which a debugger catches
// and which ends the program when none is attached. Returns if a debugger
// lets the thread go on.
void debugger(const char* message);

// Atomic read-modify-write of a 32-bit value, visible to every thread;
// each returns the value from before.
int32 atomic_add(vint32* value, int32 addValue);
int32 atomic_and(vint32* value, int32 andValue);
int32 atomic_or(vint32* value, int32 orValue);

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

// The machine's processors, memory and load as system_info above tells
// them; B_BAD_VALUE for NULL. Any thread.
status_t get_system_info(system_info* info);

#ifdef __cplusplus
}
#endif
