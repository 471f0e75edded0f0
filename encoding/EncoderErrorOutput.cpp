#include "encoding/EncoderErrorOutput.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

struct EncoderErrorOutput::Shared {
	// Runs on the reading thread, which owns the read end from here on.
	void Read(int readEnd);

	std::mutex lock;
	std::condition_variable ended;
	bool done = false;
	std::string current;	// the line being read
	std::string last;		// the last complete line that held anything
};

namespace {

// A line as a reason shows it: one line, no control characters.
std::string
printable(const std::string& line)
{
	std::string shown;
	for (char c : line) {
		uint8 byte = uint8(c);
		if (byte == '\t')
			shown += ' ';
		else if (byte >= 0x20 && byte != 0x7f)
			shown += c;
	}
	size_t end = shown.find_last_not_of(' ');
	shown.resize(end == std::string::npos ? 0 : end + 1);
	return shown;
}

}  // namespace

void
EncoderErrorOutput::Shared::Read(int readEnd)
{
	char buffer[4096];
	for (;;) {
		ssize_t count = read(readEnd, buffer, sizeof(buffer));
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			break;
		std::lock_guard<std::mutex> guard(lock);
		for (ssize_t i = 0; i < count; i++) {
			if (buffer[i] == '\n') {
				std::string line = printable(current);
				if (!line.empty())
					last = line;
				current.clear();
			} else if (current.size() < kMaxLine) {
				current += buffer[i];
			}
		}
	}
	close(readEnd);
	std::lock_guard<std::mutex> guard(lock);
	// A last line without its line feed counts too.
	std::string line = printable(current);
	if (!line.empty())
		last = line;
	current.clear();
	done = true;
	ended.notify_all();
}

EncoderErrorOutput::EncoderErrorOutput()
	:
	fShared(std::make_shared<Shared>()),
	fStatus(B_ERROR),
	fWriteEnd(-1)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0) {
		fStatus = status_from_errno(errno);
		return;
	}
	fWriteEnd = ends[1];
	std::shared_ptr<Shared> shared = fShared;
	int readEnd = ends[0];
	try {
		// Started now, it simply waits until the encoder writes or ends.
		std::thread([shared, readEnd] { shared->Read(readEnd); }).detach();
		fStatus = B_OK;
	} catch (...) {
		close(ends[0]);
		close(ends[1]);
		fWriteEnd = -1;
		fStatus = B_NO_MORE_THREADS;
	}
}

EncoderErrorOutput::~EncoderErrorOutput()
{
	if (fWriteEnd >= 0)
		close(fWriteEnd);
}

status_t
EncoderErrorOutput::InitCheck() const
{
	return fStatus;
}

int
EncoderErrorOutput::WriteEnd() const
{
	return fWriteEnd;
}

void
EncoderErrorOutput::Launched()
{
	if (fWriteEnd >= 0)
		close(fWriteEnd);
	fWriteEnd = -1;
}

std::string
EncoderErrorOutput::LastLine(bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(fShared->lock);
	fShared->ended.wait_for(guard, std::chrono::microseconds(timeout),
		[this] { return fShared->done; });
	if (!fShared->done) {
		std::string line = printable(fShared->current);
		if (!line.empty())
			return line;
	}
	return fShared->last;
}
