// Starts a program and tells, from outside, when the X server maps its
// window of the given title: the time from just before the program starts
// until the server's MapNotify for that window, read from the root
// window's structure events (no polling of the window tree). The program
// goes on running afterwards, the tool's child, so that its caller can
// watch it idle; the tool ends it when asked (SIGTERM or SIGINT), and
// kills it when it does not end in time, so that no wait of the caller's
// hangs.
//
//	bench_map_wait [-t SECONDS] [-l SECONDS] TITLE PROGRAM [ARGUMENT...]
//
// -t: how long to wait for the window, and for the program to end once
// asked (default 10); -l: how long the program may run once mapped before
// the tool ends it by itself (default 300). Prints "PID MICROSECONDS" on
// stdout once the window maps. Exits 0 when the program showed its window
// and then ended in time, 1 when it showed none in time or ended first, 2
// on a usage or display error, 3 when it had to be killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long
NowMicroseconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string
TitleOf(Display* display, Window window)
{
	static Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
	static Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
	std::string title;
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format,
			&count, &after, &data) == Success && data != nullptr) {
		if (type == utf8 && format == 8)
			title.assign(reinterpret_cast<char*>(data), count);
		XFree(data);
		if (!title.empty())
			return title;
	}
	char* name = nullptr;
	if (XFetchName(display, window, &name) && name != nullptr) {
		title = name;
		XFree(name);
	}
	return title;
}

// Whether the window, or one of its descendants (a window manager puts the
// program's window in a frame of its own), bears the title.
bool
BearsTitle(Display* display, Window window, const char* title, int depth)
{
	if (TitleOf(display, window) == title)
		return true;
	if (depth == 0)
		return false;
	Window root, parent;
	Window* children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, window, &root, &parent, &children, &count))
		return false;
	bool found = false;
	for (unsigned int i = 0; i < count && !found; i++)
		found = BearsTitle(display, children[i], title, depth - 1);
	if (children != nullptr)
		XFree(children);
	return found;
}

// Xlib's default handlers end the process on an error; a window that goes
// before its title is read is no error here.
int
IgnoreError(Display*, XErrorEvent*)
{
	return 0;
}

int
Usage()
{
	fprintf(stderr, "usage: bench_map_wait [-t SECONDS] [-l SECONDS] TITLE PROGRAM [ARGUMENT...]\n");
	return 2;
}

}	// namespace

int
main(int argc, char** argv)
{
	int timeout = 10;
	int life = 300;
	int option;
	while ((option = getopt(argc, argv, "+t:l:")) != -1) {
		switch (option) {
			case 't': timeout = atoi(optarg); break;
			case 'l': life = atoi(optarg); break;
			default: return Usage();
		}
	}
	if (argc - optind < 2 || timeout <= 0 || life <= 0)
		return Usage();
	const char* title = argv[optind];
	char** program = argv + optind + 1;

	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		fprintf(stderr, "bench_map_wait: cannot open the display\n");
		return 2;
	}
	XSetErrorHandler(IgnoreError);
	fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
	// Top-level windows are the root's children; selected before the
	// program starts, so that no map can be missed.
	XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
	XSync(display, False);

	// The signals come through a descriptor, beside the X connection; the
	// program gets the mask the tool was started with.
	sigset_t signals, original;
	sigemptyset(&signals);
	sigaddset(&signals, SIGCHLD);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGINT);
	sigprocmask(SIG_BLOCK, &signals, &original);
	int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	if (signalFd < 0) {
		perror("bench_map_wait: signalfd");
		return 2;
	}

	long long start = NowMicroseconds();
	pid_t child = fork();
	if (child < 0) {
		perror("bench_map_wait: fork");
		return 2;
	}
	if (child == 0) {
		sigprocmask(SIG_SETMASK, &original, nullptr);
		execvp(program[0], program);
		fprintf(stderr, "bench_map_wait: %s: %s\n", program[0], strerror(errno));
		_exit(127);
	}

	// The program's end, once asked or by itself: true when it ended in
	// time, after it is reaped either way.
	bool ended = false;
	auto reaped = [&]() {
		int status;
		if (!ended && waitpid(child, &status, WNOHANG) == child)
			ended = true;
		return ended;
	};
	auto drainSignals = [&]() {
		bool asked = false;
		signalfd_siginfo info;
		while (read(signalFd, &info, sizeof(info)) == sizeof(info)) {
			if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT)
				asked = true;
		}
		return asked;
	};
	fcntl(signalFd, F_SETFL, O_NONBLOCK);

	// Until the window maps, the program ends, a signal asks the tool to
	// stop, or the time-out.
	long long mapped = 0;
	bool asked = false;
	long long deadline = start + (long long)timeout * 1000000;
	while (mapped == 0 && !asked && !reaped()) {
		while (mapped == 0 && XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			if (event.type == MapNotify
				&& BearsTitle(display, event.xmap.window, title, 2))
				mapped = NowMicroseconds();
		}
		if (mapped != 0)
			break;
		long long left = deadline - NowMicroseconds();
		if (left <= 0)
			break;
		pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalFd, POLLIN, 0}};
		if (poll(ready, 2, int(left / 1000) + 1) < 0 && errno != EINTR)
			break;
		if ((ready[0].revents & (POLLERR | POLLHUP)) != 0) {
			fprintf(stderr, "bench_map_wait: the display went away\n");
			break;
		}
		asked = drainSignals();
	}
	XCloseDisplay(display);

	int result = 0;
	if (mapped != 0) {
		printf("%d %lld\n", int(child), mapped - start);
		fflush(stdout);
		// Runs until asked to end, or for its life at most.
		deadline = mapped + (long long)life * 1000000;
		while (!asked && !reaped()) {
			long long left = deadline - NowMicroseconds();
			if (left <= 0)
				break;
			pollfd ready = {signalFd, POLLIN, 0};
			poll(&ready, 1, int(left / 1000) + 1);
			asked = drainSignals();
		}
	} else if (!ended) {
		fprintf(stderr, "bench_map_wait: no window \"%s\" mapped in %d s\n", title, timeout);
		result = 1;
	} else {
		fprintf(stderr, "bench_map_wait: %s ended before its window mapped\n", program[0]);
		result = 1;
	}

	if (!reaped()) {
		kill(child, SIGTERM);
		deadline = NowMicroseconds() + (long long)timeout * 1000000;
		while (!reaped()) {
			long long left = deadline - NowMicroseconds();
			if (left <= 0)
				break;
			pollfd ready = {signalFd, POLLIN, 0};
			poll(&ready, 1, int(left / 1000) + 1);
			drainSignals();
		}
	}
	if (!reaped()) {
		fprintf(stderr, "bench_map_wait: %s did not end on SIGTERM in %d s; killed\n", program[0],
			timeout);
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
		result = 3;
	}
	return result;
}
