#include "model/EncoderOutput.h"

#include <Message.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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

struct EncoderOutput::Shared {
	// Runs on the reading thread, which owns the read ends from here on.
	void Read(int errors, int progress);
	void ErrorBytes(const char* bytes, ssize_t count);
	void ProgressBytes(const char* bytes, ssize_t count);
	void PostProgress(double fraction, bool last);

	BMessenger target;
	int32 serial;
	RunShare share;

	std::mutex lock;
	std::condition_variable ended;
	bool done = false;
	std::string current;	// the error line being read
	std::string last;		// the last complete error line that held anything

	// The reading thread's own.
	std::string progressLine;
	bigtime_t lastPosted = 0;
	double lastFraction = -1;
	// A fraction that came too soon after the last one posted: it goes
	// when the interval is over, unless a newer one replaces it.
	double pending = -1;
};

void
EncoderOutput::Shared::ErrorBytes(const char* bytes, ssize_t count)
{
	std::lock_guard<std::mutex> guard(lock);
	for (ssize_t i = 0; i < count; i++) {
		if (bytes[i] == '\n') {
			std::string line = printable(current);
			if (!line.empty())
				last = line;
			current.clear();
		} else if (current.size() < kMaxLine) {
			current += bytes[i];
		}
	}
}

void
EncoderOutput::Shared::ProgressBytes(const char* bytes, ssize_t count)
{
	for (ssize_t i = 0; i < count; i++) {
		if (bytes[i] != '\n') {
			if (progressLine.size() < 64)
				progressLine += bytes[i];
			continue;
		}
		// "<frames done> <frames in all>"; a length not known tells
		// nothing of how far the file is.
		long long doneFrames = 0, allFrames = 0;
		if (sscanf(progressLine.c_str(), "%lld %lld", &doneFrames, &allFrames) == 2
			&& allFrames > 0 && doneFrames >= 0) {
			double fraction = doneFrames >= allFrames ? 1.0 : double(doneFrames) / allFrames;
			PostProgress(fraction, fraction >= 1.0);
		}
		progressLine.clear();
	}
}

void
EncoderOutput::Shared::PostProgress(double fraction, bool last)
{
	bigtime_t now = system_time();
	if (fraction == lastFraction)
		return;
	if (!last && now - lastPosted < kProgressInterval) {
		pending = fraction;
		return;
	}
	pending = -1;
	lastPosted = now;
	lastFraction = fraction;

	// The run's pace so far tells how long the rest takes; too early, it
	// tells nothing worth showing.
	int64 left = -1;
	double doneBytes = double(share.before) + fraction * double(share.file);
	bigtime_t elapsed = now - share.runStart;
	if (doneBytes > 0 && elapsed > 1000000 && share.total > 0) {
		double rest = double(share.total) - doneBytes;
		left = rest > 0 ? int64(double(elapsed) * rest / doneBytes) : 0;
	}
	BMessage progress(kMsgFileProgress);
	progress.AddInt32("serial", serial);
	progress.AddFloat("fraction", float(fraction));
	progress.AddInt64("left", left);
	target.SendMessage(&progress);
}

void
EncoderOutput::Shared::Read(int errors, int progress)
{
	char buffer[4096];
	pollfd ends[2] = {{errors, POLLIN, 0}, {progress, POLLIN, 0}};
	int open = 2;
	while (open > 0) {
		int timeout = -1;
		if (pending >= 0) {
			bigtime_t wait = lastPosted + kProgressInterval - system_time();
			timeout = wait > 0 ? int((wait + 999) / 1000) : 0;
		}
		int ready = poll(ends, 2, timeout);
		if (ready < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		if (ready == 0) {
			PostProgress(pending, true);
			continue;
		}
		for (pollfd& end : ends) {
			if (end.fd < 0 || end.revents == 0)
				continue;
			ssize_t count = read(end.fd, buffer, sizeof(buffer));
			if (count < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (count <= 0) {
				close(end.fd);
				end.fd = -1;
				open--;
				continue;
			}
			if (end.fd == errors)
				ErrorBytes(buffer, count);
			else
				ProgressBytes(buffer, count);
		}
	}
	for (pollfd& end : ends) {
		if (end.fd >= 0)
			close(end.fd);
	}
	std::lock_guard<std::mutex> guard(lock);
	// A last line without its line feed counts too.
	std::string line = printable(current);
	if (!line.empty())
		last = line;
	current.clear();
	done = true;
	ended.notify_all();
}

EncoderOutput::EncoderOutput(BMessenger progressTarget, int32 serial, const RunShare& share)
	:
	fShared(std::make_shared<Shared>()),
	fStatus(B_ERROR),
	fErrorWriteEnd(-1),
	fProgressWriteEnd(-1)
{
	fShared->target = progressTarget;
	fShared->serial = serial;
	fShared->share = share;
	int errors[2], progress[2];
	if (pipe2(errors, O_CLOEXEC) != 0) {
		fStatus = status_from_errno(errno);
		return;
	}
	if (pipe2(progress, O_CLOEXEC) != 0) {
		fStatus = status_from_errno(errno);
		close(errors[0]);
		close(errors[1]);
		return;
	}
	fErrorWriteEnd = errors[1];
	fProgressWriteEnd = progress[1];
	std::shared_ptr<Shared> shared = fShared;
	int errorsRead = errors[0], progressRead = progress[0];
	try {
		// Started now, it simply waits until the encoder writes or ends.
		std::thread([shared, errorsRead, progressRead] {
			shared->Read(errorsRead, progressRead);
		}).detach();
		fStatus = B_OK;
	} catch (...) {
		for (int fd : {errors[0], errors[1], progress[0], progress[1]})
			close(fd);
		fErrorWriteEnd = fProgressWriteEnd = -1;
		fStatus = B_NO_MORE_THREADS;
	}
}

EncoderOutput::~EncoderOutput()
{
	Launched();
}

status_t
EncoderOutput::InitCheck() const
{
	return fStatus;
}

int
EncoderOutput::ErrorWriteEnd() const
{
	return fErrorWriteEnd;
}

int
EncoderOutput::ProgressWriteEnd() const
{
	return fProgressWriteEnd;
}

void
EncoderOutput::Launched()
{
	for (int* fd : {&fErrorWriteEnd, &fProgressWriteEnd}) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}

std::string
EncoderOutput::LastLine(bigtime_t timeout)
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
