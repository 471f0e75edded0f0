/*
 * Checks that KernelKit.h alone brings threads and atomics, by letting a thread count.
 */
#include <KernelKit.h>

#include "Check.h"

static status_t
count_to_three(void* data)
{
	int32* counter = static_cast<int32*>(data);
	for (int i = 0; i < 3; i++)
		atomic_add(counter, 1);
	return B_OK;
}

int
UsesKernelKit()
{
	int failures = 0;
	// Lives on this stack while the thread adds to it, so the wait below must come before the
	// return.
	vint32 counter = 0;
	thread_id thread = spawn_thread(count_to_three, "counter", B_NORMAL_PRIORITY,
		const_cast<int32*>(&counter));
	R5_CHECK(failures, thread > 0);
	status_t result = B_ERROR;
	R5_CHECK(failures, resume_thread(thread) == B_OK);
	R5_CHECK(failures, wait_for_thread(thread, &result) == B_OK && result == B_OK);
	R5_CHECK(failures, counter == 3);
	return failures;
}
