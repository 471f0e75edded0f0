#pragma once

// Waiting in the thread tests: for a condition that other threads make
// true, never for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

// False when the condition never came within a patient while (the test
// then fails instead of hanging).
inline bool
eventually(const std::function<bool()>& condition)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
