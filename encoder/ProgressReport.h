#pragma once

// Tells whoever started gogo how far the encoding is, on the descriptor
// named by the environment variable GOGO_PROGRESS_FD, in lines of
//
//	<frames done> <frames in all>\n
//
// (decimal, <frames in all> 0 when the file does not say): "0 N" at the
// start, a line at most every tenth of a second while encoding, and
// "N N" when the MP3 is complete, before it takes its final name.
//
// The reader is a program drawing a bar, and must never hold up the
// encoding: gogo writes without blocking (to a pipe through a description
// of its own, so that the starter's stays as it was), a line the pipe has
// no room for is dropped (a line is shorter than PIPE_BUF, so it goes in
// whole or not at all), and once the reader is gone nothing more is
// written. Without the variable, or when it names no descriptor open for
// writing, nothing at all is done.

#include <ctime>

class ProgressReport {
public:
	// Takes the descriptor from the environment. Made before gogo opens
	// a file of its own, so that a stale number cannot name the input or
	// the MP3.
	ProgressReport();
	~ProgressReport();
	ProgressReport(const ProgressReport&) = delete;
	ProgressReport& operator=(const ProgressReport&) = delete;

	// Reports the start; total is the frames the input says it holds, 0
	// when unknown.
	void Start(long long total);
	// Reports done frames if a tenth of a second went by since the last
	// line (costs a coarse clock reading otherwise); the whole is left to
	// Finish().
	void Update(long long done);
	// Reports done frames, which is now the whole, as the last line.
	void Finish(long long done);

private:
	void _Write(long long done);

	int fDescriptor = -1;		// -1: nothing to report to
	int fOwnDescriptor = -1;		// opened here, closed at the end
	int fRestoredDescriptor = -1;	// made non-blocking here, to be given back
	int fRestoredFlags = 0;
	long long fTotal = 0;
	struct timespec fLastTime = {};
};
