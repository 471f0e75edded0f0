#include <private/app/QuitSignalRelay.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr size_t kSignalCount = std::size(kQuitSignals);
// Written to the pipe to end the relay's thread; signals are never 0.
constexpr char kStopByte = 0;

// What the handler touches: one lock-free flag and the pipe's write end.
// The pipe is made once and never closed, since a handler on another
// thread may still be writing to it as the relay stops.
std::atomic<bool> sRequestInHand{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int sWakeRead = -1;
int sWakeWrite = -1;
// A child forked without exec keeps the handler and the pipe but not the
// relay's thread: its signals are its own, never its parent's requests.
std::atomic<pid_t> sRelayProcess{-1};
static_assert(std::atomic<pid_t>::is_always_lock_free);

struct Relay {
	std::thread thread;
	struct sigaction previous[kSignalCount];
	bool installed[kSignalCount] = {};
};

// A plain pointer, never destroyed with the statics: a process may end by
// exit() while its application exists (from a library, or a program's
// own call), and a joinable thread destroyed then would abort it.
std::mutex sRelayLock;
Relay* sRelay = nullptr;

void
on_quit_signal(int signal)
{
	const int savedErrno = errno;
	if (getpid() == sRelayProcess.load() && !sRequestInHand.exchange(true)) {
		const char byte = char(signal);
		// The pipe has room: one byte at most is in it at a time, besides
		// the stop byte.
		(void)!write(sWakeWrite, &byte, 1);
	} else {
		// A second request, or one in a forked child: the signal stays
		// blocked until this handler returns, and is then taken with its
		// default action.
		struct sigaction fallback = {};
		fallback.sa_handler = SIG_DFL;
		sigemptyset(&fallback.sa_mask);
		sigaction(signal, &fallback, nullptr);
		raise(signal);
	}
	errno = savedErrno;
}

void
relay_requests(BMessenger application)
{
	for (;;) {
		pollfd wake = {sWakeRead, POLLIN, 0};
		if (poll(&wake, 1, -1) < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		char byte;
		ssize_t got = read(sWakeRead, &byte, 1);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got <= 0 || byte == kStopByte)
			return;
		// When the application is gone the request stays in hand, and the
		// next signal ends the process.
		application.SendMessage(BPrivate::kQuitRequestedBySignal);
	}
}

bool
make_pipe()
{
	if (sWakeRead >= 0)
		return true;
	int ends[2];
	if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
		return false;
	sWakeRead = ends[0];
	sWakeWrite = ends[1];
	return true;
}

bool
is_default(int signal)
{
	struct sigaction current;
	if (sigaction(signal, nullptr, &current) != 0)
		return false;
	return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

}  // namespace

void
BPrivate::start_quit_signal_relay(const BMessenger& application)
{
	std::lock_guard<std::mutex> guard(sRelayLock);
	if (sRelay != nullptr || !make_pipe())
		return;
	// What an earlier relay of this process left behind.
	char stale;
	while (read(sWakeRead, &stale, 1) > 0) {
	}
	sRequestInHand = false;
	sRelayProcess = getpid();

	auto relay = std::make_unique<Relay>();
	try {
		relay->thread = std::thread(relay_requests, application);
	} catch (const std::system_error&) {
		return;
	}
	struct sigaction action = {};
	action.sa_handler = on_quit_signal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	for (size_t i = 0; i < kSignalCount; i++) {
		if (is_default(kQuitSignals[i]))
			relay->installed[i] = sigaction(kQuitSignals[i], &action, &relay->previous[i]) == 0;
	}
	sRelay = relay.release();
}

void
BPrivate::stop_quit_signal_relay()
{
	std::lock_guard<std::mutex> guard(sRelayLock);
	if (sRelay == nullptr)
		return;
	for (size_t i = 0; i < kSignalCount; i++) {
		if (sRelay->installed[i])
			sigaction(kQuitSignals[i], &sRelay->previous[i], nullptr);
	}
	ssize_t written;
	do {
		written = write(sWakeWrite, &kStopByte, 1);
	} while (written < 0 && errno == EINTR);
	sRelay->thread.join();
	delete sRelay;
	sRelay = nullptr;
}

void
BPrivate::quit_signal_refused()
{
	sRequestInHand = false;
}
