#pragma once

// What one encoder tells while it runs: its error output (the last line
// of which is gogo's reason when it fails) and its progress lines (the
// frames done and in all, on the descriptor named by GOGO_PROGRESS_FD).
// Both are pipes that the encoder gets at its launch, read to their end by
// a thread of their own, so that an encoder that writes much never waits
// on the program.
//
// The progress goes on to the progress window as kMsgFileProgress
// messages, at most kProgressInterval apart and always for the last line,
// with the time the whole run still needs, estimated from the bytes of
// the run's files done so far and the time that took.
//
// The reading thread holds the state it shares with this object, so the
// object may go while an encoder's child still holds a pipe open: the
// thread then ends by itself at the pipes' end.

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

// The progress window's message: "serial" (int32, which file), "fraction"
// (float, 0 to 1) and "left" (int64, microseconds the run still needs; -1
// while that cannot be told).
enum : uint32 { kMsgFileProgress = 'fPRG' };

// Where a file stands in its run, for the estimate of the time left.
struct RunShare {
	bigtime_t runStart;	// when the run began
	off_t before;		// bytes of the run's files done before this one
	off_t file;			// this file's bytes
	off_t total;		// bytes of every file of the run
};

class EncoderOutput {
public:
	EncoderOutput(BMessenger progressTarget, int32 serial, const RunShare& share);
	~EncoderOutput();

	EncoderOutput(const EncoderOutput&) = delete;
	EncoderOutput& operator=(const EncoderOutput&) = delete;

	// B_OK when the pipes could be made; without them the encoder is
	// launched with the program's own standard error and tells nothing.
	status_t InitCheck() const;

	// The descriptors the encoder is to get: as its standard error, and
	// as the one GOGO_PROGRESS_FD names.
	int ErrorWriteEnd() const;
	int ProgressWriteEnd() const;

	// After the launch: lets go of this process's copies of the write ends
	// (so that the pipes end with the encoder).
	void Launched();

	// The last line the encoder wrote to its error output, without its
	// line feed and without control characters; waits for the end of the
	// output at most timeout microseconds, since the encoder has ended
	// when this is asked.
	std::string LastLine(bigtime_t timeout);

	// The longest line kept, in bytes: a reason, not a log.
	static constexpr size_t kMaxLine = 1024;
	static constexpr bigtime_t kProgressInterval = 100000;
	// The descriptor number the encoder finds its progress pipe under.
	static constexpr int kProgressDescriptor = 3;

private:
	struct Shared;
	std::shared_ptr<Shared> fShared;
	status_t fStatus;
	int fErrorWriteEnd;
	int fProgressWriteEnd;
};
