/* OS.h from C, as an R5 C program included it: a worker thread, what the
 * kernel tells of it and of the main thread, the atomic functions and the
 * clock. */

#include <OS.h>

#include <string.h>

#include "Check.h"

/* Only the worker adds to it; main reads it once the worker waits, when the 1000 additions are
   done. */
static vint32 sCounter = 0;

/* Counts, then blocks on the semaphore whose id data points to, so that main can look at a live
   but idle thread. The 7 is what wait_for_thread hands back. */
static status_t
worker(void* data)
{
	sem_id go = *(sem_id*)data;
	int i;
	for (i = 0; i < 1000; i++)
		atomic_add(&sCounter, 1);
	acquire_sem(go);
	return 7;
}

int
main(void)
{
	int failures = 0;
	int tries = 0;
	/* An address in main's own stack, to compare with the limits reported for it. */
	char* here = (char*)__builtin_frame_address(0);
	thread_info info;
	team_info team;
	int32 cookie = 0;
	int seenMain = 0, seenWorker = 0;
	status_t result = B_ERROR;
	bigtime_t start, deadline;
	vint32 flags = 0x0f;
	sem_id go = create_sem(0, "go");
	thread_id main_thread = find_thread(NULL);
	/* A spawned thread stays suspended until resume_thread, so its first state can be checked
	   without a race. */
	thread_id thread = spawn_thread(worker, "r5 worker", B_LOW_PRIORITY, &go);

	R5_CHECK(failures, thread > 0 && go > 0);
	R5_CHECK(failures, get_thread_info(thread, &info) == B_OK);
	R5_CHECK(failures, strcmp(info.name, "r5 worker") == 0);
	R5_CHECK(failures, info.state == B_THREAD_SUSPENDED && info.priority == B_LOW_PRIORITY);
	R5_CHECK(failures, info.team == current_team());

	R5_CHECK(failures, get_thread_info(main_thread, &info) == B_OK);
	R5_CHECK(failures, info.thread == main_thread && info.team == current_team());
	R5_CHECK(failures, info.name[0] != '\0' && info.state == B_THREAD_RUNNING);
	R5_CHECK(failures, (char*)info.stack_base < here && here < (char*)info.stack_end);
	/* The call returns the priority from before the change. */
	R5_CHECK(failures, set_thread_priority(main_thread, B_DISPLAY_PRIORITY) == B_NORMAL_PRIORITY);
	R5_CHECK(failures, get_thread_info(main_thread, &info) == B_OK && info.priority == B_DISPLAY_PRIORITY);

	R5_CHECK(failures, resume_thread(thread) == B_OK);
	/* Once it waits for the semaphore, it says so. */
	do {
		/* Polls each millisecond, at most 5000 times, so a worker that never blocks cannot hang
		   the test. */
		snooze(1000);
		R5_CHECK(failures, get_thread_info(thread, &info) == B_OK);
	} while (info.state != B_THREAD_WAITING && failures == 0 && ++tries < 5000);
	R5_CHECK(failures, info.sem == go && sCounter == 1000);

	/* Team 0 means the calling team; the cookie starts at 0 and keeps the place between calls. */
	while (get_next_thread_info(0, &cookie, &info) == B_OK) {
		seenMain |= info.thread == main_thread;
		seenWorker |= info.thread == thread;
	}
	R5_CHECK(failures, seenMain && seenWorker);
	R5_CHECK(failures, get_team_info(0, &team) == B_OK);
	R5_CHECK(failures, team.team == current_team() && team.thread_count >= 2 && team.argc == 1);
	R5_CHECK(failures, strstr(team.args, "r5_c_os") != NULL && team.image_count >= 1);

	release_sem(go);
	R5_CHECK(failures, wait_for_thread(thread, &result) == B_OK && result == 7);
	R5_CHECK(failures, get_thread_info(thread, &info) == B_BAD_THREAD_ID);

	/* The atomic functions return the old value: 0x0f becomes 0x3f, then 0x21, then 0x20. */
	R5_CHECK(failures, atomic_or(&flags, 0x30) == 0x0f && flags == 0x3f);
	R5_CHECK(failures, atomic_and(&flags, 0x21) == 0x3f && flags == 0x21);
	R5_CHECK(failures, atomic_add(&flags, -1) == 0x21 && flags == 0x20);

	start = system_time();
	deadline = start + 20000;
	R5_CHECK(failures, snooze_until(deadline, B_SYSTEM_TIMEBASE) == B_OK);
	R5_CHECK(failures, system_time() >= deadline);
	/* The unknown timebase is refused even though the deadline has passed. */
	R5_CHECK(failures, snooze_until(deadline, 1) == B_BAD_VALUE);
	delete_sem(go);
	return failures == 0 ? 0 : 1;
}
