#include "ProgressReport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Lines more often than this no bar needs, and each costs a system call.
static constexpr long kIntervalNanoseconds = 100 * 1000 * 1000;


// The descriptor that GOGO_PROGRESS_FD names, or -1 when it names none:
// the value must be a plain decimal number of an open descriptor.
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
	return fcntl(fd, F_GETFL) < 0 ? -1 : fd;
}


ProgressReport::ProgressReport()
	:
	fDescriptor(DescriptorFromEnvironment())
{
	if (fDescriptor < 0)
		return;
	int flags = fcntl(fDescriptor, F_GETFL);
	if ((flags & O_NONBLOCK) != 0)
		return;
	if (fcntl(fDescriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
		fDescriptor = -1;
		return;
	}
	fRestoredFlags = flags;
	fRestoredDescriptor = fDescriptor;
}


// The flag belongs to what the descriptor was opened as, which whoever
// started gogo may share (a terminal, for one): it is given back as it was.
ProgressReport::~ProgressReport()
{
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
