#include "ProgressReport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Lines more often than this no bar needs, and each costs a system call.
static constexpr long kIntervalNanoseconds = 100 * 1000 * 1000;


// The descriptor that GOGO_PROGRESS_FD names, or -1 when it names none:
// the value must be a plain decimal number of a descriptor open for
// writing.
static int
DescriptorFromEnvironment()
{
	const char* value = getenv("GOGO_PROGRESS_FD");
	if (value == nullptr || *value == '\0')
		return -1;
	long number = 0;
	for (const char* c = value; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return -1;
		number = number * 10 + (*c - '0');
		if (number > 1000000000)
			return -1;
	}
	int fd = static_cast<int>(number);
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
		return -1;
	return fd;
}


ProgressReport::ProgressReport()
{
	int fd = DescriptorFromEnvironment();
	if (fd < 0)
		return;
	// A pipe opened anew through its name in /proc is a description of
	// gogo's own, which can be made non-blocking without touching the one
	// that whoever started gogo holds, and perhaps gave other encoders.
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
		std::string path = "/proc/self/fd/" + std::to_string(fd);
		int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
		if (own >= 0) {
			fDescriptor = own;
			fOwnDescriptor = own;
			return;
		}
		// Nobody reads the pipe any more.
		if (errno == ENXIO)
			return;
	}
	// Else the shared description itself, which is given back as it was
	// when gogo ends (for a terminal, say).
	int flags = fcntl(fd, F_GETFL);
	if ((flags & O_NONBLOCK) == 0) {
		if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
			return;
		fRestoredFlags = flags;
		fRestoredDescriptor = fd;
	}
	fDescriptor = fd;
}


ProgressReport::~ProgressReport()
{
	if (fOwnDescriptor >= 0)
		close(fOwnDescriptor);
	if (fRestoredDescriptor >= 0)
		fcntl(fRestoredDescriptor, F_SETFL, fRestoredFlags);
}


void
ProgressReport::Start(long long total)
{
	if (fDescriptor < 0)
		return;
	fTotal = total > 0 ? total : 0;
	clock_gettime(CLOCK_MONOTONIC_COARSE, &fLastTime);
	_Write(0);
}


void
ProgressReport::Update(long long done)
{
	if (fDescriptor < 0 || (fTotal > 0 && done >= fTotal))
		return;
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
	long long elapsed = (now.tv_sec - fLastTime.tv_sec) * 1000000000LL
		+ (now.tv_nsec - fLastTime.tv_nsec);
	if (elapsed < kIntervalNanoseconds)
		return;
	fLastTime = now;
	_Write(done);
}


void
ProgressReport::Finish(long long done)
{
	if (fDescriptor < 0)
		return;
	// The whole is what was read: the header may have promised more (a
	// file cut short) or said nothing.
	fTotal = done;
	_Write(done);
}


void
ProgressReport::_Write(long long done)
{
	char line[48];
	int length = snprintf(line, sizeof line, "%lld %lld\n", done, fTotal);
	ssize_t written;
	do {
		written = write(fDescriptor, line, static_cast<size_t>(length));
	} while (written < 0 && errno == EINTR);
	// A full pipe drops the line; a reader that is gone, or a descriptor
	// that takes no writes, takes no more.
	if (written < 0 && errno != EAGAIN)
		fDescriptor = -1;
}
