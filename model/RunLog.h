#pragma once

// The log of every file of every run, for the user to look back at:
// $XDG_STATE_HOME/pendrel/codifiche.log (~/.local/state/pendrel/), one line
// a file, with the moment, the outcome, the wave, the MP3 and, for a
// failure, the encoder's reason, tab between them. The file is only ever
// appended to and keeps about its last megabyte: a line that takes it past
// that moves the older lines to codifiche.log.1.
//
// The lines are written by a thread of the log's own, made with the first
// line, so that a log that is slow or cannot be written never holds up a
// run. What cannot be written is dropped, and the first reason is kept
// for the program to tell, once a start. Instances that write at once
// take turns by a lock on the log, and only the file that was measured is
// moved aside.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class RunLog {
public:
	enum outcome { ENCODED, FAILED, SKIPPED, STOPPED, LEFT };

	// The program's one log.
	static RunLog& Default();

	// Any thread; returns at once.
	void Record(outcome result, const std::string& wave, const std::string& mp3,
		const std::string& reason = std::string());

	// Waits until every line recorded so far has been written (or dropped).
	void Flush();

	// Why the log could not be written, with its path, the first time a
	// write failed since the program started and only once; empty when it
	// was written or that was told already.
	std::string TakeProblem();

	static constexpr off_t kKeptBytes = 1 << 20;
	// Lines waiting beyond this many are dropped: a log stuck on a dead
	// disk must not grow the program's memory.
	static constexpr size_t kMaxWaiting = 10000;
	// How long the thread gathers lines before it writes them, in
	// microseconds.
	static constexpr int64_t kGathering = 200000;

private:
	RunLog();
	~RunLog() = delete;

	void _Run();
	void _Write(const std::string& line);
	void _Failed(const std::string& path, int error);

	std::mutex fLock;
	std::condition_variable fChanged;
	std::condition_variable fWritten;
	std::deque<std::string> fWaiting;
	bool fWriting = false;
	bool fFlushing = false;
	bool fStarted = false;
	std::string fProblem;
	bool fProblemTold = false;
};
