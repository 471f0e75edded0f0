/*
 * Runs a batch of jobs on the calling thread and on helper threads that sleep between batches.
 * RunAll publishes the batch under fLock, takes jobs from it alongside the helpers, then waits.
 * fNext hands out each index once, while fUnfinished counts jobs that have not returned, so a
 * batch with nothing left to take may still be running.
 */
#include "model/LaunchPool.h"

#include <algorithm>
#include <system_error>

#include <csignal>

#include <pthread.h>

LaunchPool::LaunchPool(int32 helpers)
	:
	fHelpers(std::max<int32>(0, helpers))
{
}

LaunchPool::~LaunchPool()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuitting = true;
	}
	fWork.notify_all();
	for (std::thread& thread : fThreads)
		thread.join();
}

void
LaunchPool::RunAll(const std::vector<std::function<void()>>& jobs)
{
	if (jobs.empty())
		return;
	// Once a single helper exists, later batches make no more, even if fewer than fHelpers could
	// be started.
	if (jobs.size() > 1 && fThreads.empty()) {
		// A pool that cannot have its threads still runs its jobs, on the
		// caller's thread alone.
		for (int32 i = 0; i < fHelpers; i++) {
			try {
				fThreads.emplace_back(&LaunchPool::_Help, this);
			} catch (const std::system_error&) {
				break;
			}
			pthread_setname_np(fThreads.back().native_handle(), "LaunchPool");
		}
	}
	{
		std::lock_guard<std::mutex> guard(fLock);
		fBatch = &jobs;
		fNext = 0;
		fUnfinished = jobs.size();
	}
	if (jobs.size() > 1)
		fWork.notify_all();

	while (const std::function<void()>* job = _Take()) {
		(*job)();
		std::lock_guard<std::mutex> guard(fLock);
		fUnfinished--;
	}
	std::unique_lock<std::mutex> guard(fLock);
	// Helpers run jobs through pointers into the caller's vector, so it must outlive the last of
	// them.
	fDone.wait(guard, [this] { return fUnfinished == 0; });
	fBatch = nullptr;
}

const std::function<void()>*
LaunchPool::_Take()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fBatch == nullptr || fNext >= fBatch->size())
		return nullptr;
	return &(*fBatch)[fNext++];
}

void
LaunchPool::_Help()
{
	// The program's signals are for the threads that expect them.
	sigset_t all;
	sigfillset(&all);
	pthread_sigmask(SIG_BLOCK, &all, nullptr);
	for (;;) {
		const std::function<void()>* job;
		{
			std::unique_lock<std::mutex> guard(fLock);
			fWork.wait(guard, [&] {
				return fQuitting || (fBatch != nullptr && fNext < fBatch->size());
			});
			if (fQuitting)
				return;
			job = &(*fBatch)[fNext++];
		}
		(*job)();
		std::lock_guard<std::mutex> guard(fLock);
		if (--fUnfinished == 0)
			fDone.notify_one();
	}
}
