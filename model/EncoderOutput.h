#pragma once

// What one encoder tells while it runs: its error output (the last line
// of which is gogo's reason when it fails) and its progress lines (the
// frames done and in all, on the descriptor named by GOGO_PROGRESS_FD).
// Both are pipes that the encoder gets at its launch. One reader of the
// process's own reads every encoder's pipes to their end, so that an
// encoder that writes much never waits on the program, and no thread is
// made for a file.
//
// The progress goes on to the run as kMsgFileProgress messages (see
// model/RunMessages.h) with "serial" and "fraction", one for each line gogo
// writes (gogo paces them); the run works out what its view shows.
//
// The reader holds the state it shares with this object, so the object
// may go while an encoder's child still holds a pipe open: the pipes then
// end by themselves.

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

// To the run: "serial" (int32), whose encoder's output has ended.
enum : uint32 { kMsgOutputEnded = 'rOUT' };

class EncoderOutput {
public:
	EncoderOutput(BMessenger run, int32 serial);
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

	// Whether both pipes have ended; when not, the run hears
	// kMsgOutputEnded once they have (and only then: an encoder that ended
	// well tells nothing more).
	bool EndedOrTell();
	// The last line the encoder wrote to its error output, without its
	// line feed and without control characters: the last complete one, or
	// the one being written when the output has not ended.
	std::string LastLine() const;

	// The longest line kept, in bytes: a reason, not a log.
	static constexpr size_t kMaxLine = 1024;
	// The descriptor number the encoder finds its progress pipe under.
	static constexpr int kProgressDescriptor = 3;
	// Names kProgressDescriptor in the environment the encoders inherit
	// (GOGO_PROGRESS_FD). setenv beside another thread's getenv can crash
	// it: called while the process has one thread.
	static void NameProgressDescriptor();

	struct Shared;

private:
	std::shared_ptr<Shared> fShared;
	status_t fStatus;
	int fErrorWriteEnd;
	int fProgressWriteEnd;
};
