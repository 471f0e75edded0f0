#pragma once

// The error output of one encoder: a pipe whose write end the encoder gets
// as its standard error, read to its end by a thread of its own, so that
// an encoder that writes much never waits on the program. What is kept is
// the last line it wrote, which is where gogo says why it failed.
//
// The reading thread holds the state it shares with this object, so the
// object may go while an encoder's child still holds the pipe open: the
// thread then ends by itself at the pipe's end.

#include <OS.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

class EncoderErrorOutput {
public:
	EncoderErrorOutput();
	~EncoderErrorOutput();

	EncoderErrorOutput(const EncoderErrorOutput&) = delete;
	EncoderErrorOutput& operator=(const EncoderErrorOutput&) = delete;

	// B_OK when the pipe could be made; without it the encoder is launched
	// with the program's own standard error and says nothing to it.
	status_t InitCheck() const;

	// The descriptor that the encoder is to get as its standard error.
	int WriteEnd() const;

	// After the launch: lets go of this process's copy of the write end
	// (so that the pipe ends with the encoder) and starts reading.
	void Launched();

	// The last line the encoder wrote, without its line feed and without
	// control characters; waits for the end of the output at most timeout
	// microseconds, since the encoder has ended when this is asked.
	std::string LastLine(bigtime_t timeout);

	// The longest line kept, in bytes: a reason, not a log.
	static constexpr size_t kMaxLine = 1024;

private:
	struct Shared;
	std::shared_ptr<Shared> fShared;
	status_t fStatus;
	int fWriteEnd;
};
