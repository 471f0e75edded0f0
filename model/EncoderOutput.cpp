#include "model/EncoderOutput.h"

#include "model/RunMessages.h"

#include <Message.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/epoll.h>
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
	void ErrorBytes(const char* bytes, ssize_t count);
	void ProgressBytes(const char* bytes, ssize_t count);
	// One pipe has ended; with the other, the output is over.
	void PipeEnded();

	BMessenger run;
	int32 serial = 0;

	mutable std::mutex lock;
	int open = 2;
	bool tellEnd = false;	// the run waits for kMsgOutputEnded
	std::string current;	// the error line being read
	std::string last;		// the last complete error line that held anything

	// The reader's own.
	std::string progressLine;
	double lastFraction = -1;
};

namespace {

// One end of an encoder's pipes as the reader holds it.
struct Endpoint {
	std::shared_ptr<EncoderOutput::Shared> shared;
	int fd;
	bool progress;
};

// The process's one reader of every encoder's pipes: a thread that sleeps
// in epoll until one of them holds something or ends. Made with the first
// encoder, never ended: it holds nothing while no encoder runs.
class OutputReader {
public:
	static OutputReader* Get()
	{
		static OutputReader* sReader = new OutputReader();
		return sReader->fPoll >= 0 ? sReader : nullptr;
	}

	bool Add(const std::shared_ptr<EncoderOutput::Shared>& shared, int fd, bool progress)
	{
		auto endpoint = std::make_unique<Endpoint>(Endpoint{shared, fd, progress});
		epoll_event event = {};
		event.events = EPOLLIN;
		event.data.ptr = endpoint.get();
		std::lock_guard<std::mutex> guard(fLock);
		if (epoll_ctl(fPoll, EPOLL_CTL_ADD, fd, &event) != 0)
			return false;
		fEndpoints.insert(std::move(endpoint));
		return true;
	}

private:
	OutputReader()
		:
		fPoll(epoll_create1(EPOLL_CLOEXEC))
	{
		if (fPoll < 0)
			return;
		try {
			std::thread([this] { _Run(); }).detach();
		} catch (...) {
			close(fPoll);
			fPoll = -1;
		}
	}

	void _Run()
	{
		char buffer[4096];
		epoll_event events[32];
		for (;;) {
			int ready = epoll_wait(fPoll, events, 32, -1);
			if (ready < 0) {
				if (errno == EINTR)
					continue;
				return;
			}
			for (int i = 0; i < ready; i++) {
				Endpoint* endpoint = static_cast<Endpoint*>(events[i].data.ptr);
				ssize_t count = read(endpoint->fd, buffer, sizeof(buffer));
				if (count < 0 && (errno == EINTR || errno == EAGAIN))
					continue;
				if (count <= 0) {
					epoll_ctl(fPoll, EPOLL_CTL_DEL, endpoint->fd, nullptr);
					close(endpoint->fd);
					endpoint->shared->PipeEnded();
					_Forget(endpoint);
					continue;
				}
				if (endpoint->progress)
					endpoint->shared->ProgressBytes(buffer, count);
				else
					endpoint->shared->ErrorBytes(buffer, count);
			}
		}
	}

	void _Forget(Endpoint* endpoint)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = std::find_if(fEndpoints.begin(), fEndpoints.end(),
			[endpoint](const std::unique_ptr<Endpoint>& held) { return held.get() == endpoint; });
		if (found != fEndpoints.end())
			fEndpoints.erase(found);
	}

	int fPoll;
	std::mutex fLock;
	// What epoll hands back, owned here while its pipe is open.
	std::set<std::unique_ptr<Endpoint>> fEndpoints;
};

}  // namespace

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
			if (fraction != lastFraction) {
				lastFraction = fraction;
				BMessage message(kMsgFileProgress);
				message.AddInt32("serial", serial);
				message.AddFloat("fraction", float(fraction));
				run.SendMessage(&message);
			}
		}
		progressLine.clear();
	}
}

void
EncoderOutput::Shared::PipeEnded()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		if (--open > 0)
			return;
		// A last line without its line feed counts too.
		std::string line = printable(current);
		if (!line.empty())
			last = line;
		current.clear();
		if (!tellEnd)
			return;
	}
	BMessage ended(kMsgOutputEnded);
	ended.AddInt32("serial", serial);
	run.SendMessage(&ended);
}

EncoderOutput::EncoderOutput(BMessenger run, int32 serial)
	:
	fShared(std::make_shared<Shared>()),
	fStatus(B_ERROR),
	fErrorWriteEnd(-1),
	fProgressWriteEnd(-1)
{
	fShared->run = run;
	fShared->serial = serial;
	OutputReader* reader = OutputReader::Get();
	if (reader == nullptr) {
		fStatus = B_NO_MORE_THREADS;
		return;
	}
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
	// From here on the reader owns the read ends.
	bool added = reader->Add(fShared, errors[0], false);
	if (!added) {
		close(errors[0]);
		fShared->open--;
	}
	if (!reader->Add(fShared, progress[0], true)) {
		close(progress[0]);
		fShared->open--;
		added = false;
	}
	fStatus = added ? B_OK : B_ERROR;
	if (!added) {
		close(fErrorWriteEnd);
		close(fProgressWriteEnd);
		fErrorWriteEnd = fProgressWriteEnd = -1;
	}
}

void
EncoderOutput::NameProgressDescriptor()
{
	char descriptor[16];
	snprintf(descriptor, sizeof(descriptor), "%d", kProgressDescriptor);
	setenv("GOGO_PROGRESS_FD", descriptor, 1);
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

bool
EncoderOutput::EndedOrTell()
{
	std::lock_guard<std::mutex> guard(fShared->lock);
	if (fShared->open == 0)
		return true;
	fShared->tellEnd = true;
	return false;
}

std::string
EncoderOutput::LastLine() const
{
	std::lock_guard<std::mutex> guard(fShared->lock);
	if (fShared->open > 0) {
		std::string line = printable(fShared->current);
		if (!line.empty())
			return line;
	}
	return fShared->last;
}
