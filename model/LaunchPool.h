#pragma once

// Threads that start several encoders at once. Starting a process holds
// the thread that starts it until the new program has replaced the copy
// of this one, which is most of what a launch costs; a run with many
// encoders at once whose encoders end quickly would wait on one thread
// for each of those in turn. The pool's threads, and the caller's own,
// share a batch of launches and return when every one is done.
//
// The threads are made with the first batch of more than one launch and
// end with the pool. RunAll is called from one thread at a time.

#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LaunchPool {
public:
	// At most helpers threads beside the caller's.
	explicit LaunchPool(int32 helpers);
	~LaunchPool();

	LaunchPool(const LaunchPool&) = delete;
	LaunchPool& operator=(const LaunchPool&) = delete;

	// Runs every job, several at once where threads are free; returns once
	// all have returned. Jobs must not throw.
	void RunAll(const std::vector<std::function<void()>>& jobs);

private:
	void _Help();
	// The next job of the batch not yet taken, or nullptr.
	const std::function<void()>* _Take();

	const int32 fHelpers;
	std::vector<std::thread> fThreads;
	std::mutex fLock;
	std::condition_variable fWork;
	std::condition_variable fDone;
	const std::vector<std::function<void()>>* fBatch = nullptr;
	size_t fNext = 0;
	size_t fUnfinished = 0;
	bool fQuitting = false;
};
