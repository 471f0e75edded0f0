// Starts a program and tells, from outside, when the X server maps its
// window of the given title: the time from just before the program starts
// until the server's MapNotify for that window, read from the root
// window's structure events (no polling of the window tree). A window is
// mapped before anything is drawn in it (the server keeps no drawing of an
// unmapped window), so the map is not yet the program's first frame: with
// -d the tool waits also until a pixel of the window shows the colour the
// program's frame gives it, read back from the server (XGetImage) every
// millisecond. A program that puts its whole frame with one image, as the
// kit and the bare floor do, tells by that one pixel that its frame is on
// the screen. The program goes on running afterwards, the tool's child, so
// that its caller can watch it idle; the tool ends it when asked (SIGTERM
// or SIGINT), and kills it when it does not end in time, so that no wait
// of the caller's hangs.
//
//	bench_map_wait [-t SECONDS] [-l SECONDS] [-d X,Y,RRGGBB] [-u USER] TITLE PROGRAM [ARGUMENT...]
//
// -t: how long to wait for the window (and its frame), and for the program
// to end once asked (default 10); -l: how long the program may run once
// shown before the tool ends it by itself (default 300); -d: the pixel, in
// the window's own pixels, and the colour (hexadecimal) that tell the
// frame is drawn; it must be a colour the screen did not show there
// before; -u: the user the program runs as, for a tool started as root
// (the libraries beneath keep caches for users, not for root). Prints "PID MICROSECONDS" on stdout once the window maps, or with
// -d once it is drawn. Exits 0 when the program showed its window and then
// ended in time, 1 when it showed none in time or ended first, 2 on a
// usage or display error, 3 when it had to be killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
#include <grp.h>
#include <pwd.h>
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

// The window, or the one of its descendants (a window manager puts the
// program's window in a frame of its own), that bears the title; None when
// none does.
Window
Titled(Display* display, Window window, const char* title, int depth)
{
	if (TitleOf(display, window) == title)
		return window;
	if (depth == 0)
		return None;
	Window root, parent;
	Window* children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, window, &root, &parent, &children, &count))
		return None;
	Window found = None;
	for (unsigned int i = 0; i < count && found == None; i++)
		found = Titled(display, children[i], title, depth - 1);
	if (children != nullptr)
		XFree(children);
	return found;
}

// A channel of a pixel, by its mask in the visual, as eight bits.
unsigned long
Channel(unsigned long pixel, unsigned long mask)
{
	if (mask == 0)
		return 0;
	while ((mask & 1) == 0) {
		mask >>= 1;
		pixel >>= 1;
	}
	pixel &= mask;
	return mask == 0xff ? pixel : pixel * 0xff / mask;
}

// The colour (0xRRGGBB) of a pixel of the window, or -1 when it cannot be
// read (the window went, or the pixel is off the screen).
long
ColourAt(Display* display, Window window, int x, int y)
{
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (image == nullptr)
		return -1;
	unsigned long pixel = XGetPixel(image, 0, 0);
	long colour = long(Channel(pixel, image->red_mask) << 16
		| Channel(pixel, image->green_mask) << 8 | Channel(pixel, image->blue_mask));
	XDestroyImage(image);
	return colour;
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
	fprintf(stderr, "usage: bench_map_wait [-t SECONDS] [-l SECONDS] [-d X,Y,RRGGBB] [-u USER] TITLE"
		" PROGRAM [ARGUMENT...]\n");
	return 2;
}

}	// namespace

int
main(int argc, char** argv)
{
	int timeout = 10;
	int life = 300;
	bool drawn = false;
	int pixelX = 0, pixelY = 0;
	unsigned long colour = 0;
	const passwd* user = nullptr;
	int option;
	while ((option = getopt(argc, argv, "+t:l:d:u:")) != -1) {
		switch (option) {
			case 'u':
				if ((user = getpwnam(optarg)) == nullptr) {
					fprintf(stderr, "bench_map_wait: no user %s\n", optarg);
					return 2;
				}
				break;
			case 't': timeout = atoi(optarg); break;
			case 'l': life = atoi(optarg); break;
			case 'd': {
				int used = 0;
				if (sscanf(optarg, "%d,%d,%6lx%n", &pixelX, &pixelY, &colour, &used) != 3
					|| optarg[used] != 0 || pixelX < 0 || pixelY < 0)
					return Usage();
				drawn = true;
				break;
			}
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
		if (user != nullptr && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0
				|| setuid(user->pw_uid) != 0)) {
			perror("bench_map_wait: cannot become the user");
			_exit(127);
		}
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

	// Until the window maps (and, with -d, is drawn), the program ends, a
	// signal asks the tool to stop, or the time-out.
	long long mapped = 0;
	Window window = None;
	bool asked = false;
	long long deadline = start + (long long)timeout * 1000000;
	while (mapped == 0 && !asked && !reaped()) {
		while (XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			if (window == None && event.type == MapNotify)
				window = Titled(display, event.xmap.window, title, 2);
		}
		if (window != None
			&& (!drawn || ColourAt(display, window, pixelX, pixelY) == long(colour)))
			mapped = NowMicroseconds();
		if (mapped != 0)
			break;
		long long left = deadline - NowMicroseconds();
		if (left <= 0)
			break;
		// Mapped: the frame is looked for again in a millisecond.
		int wait = window != None ? 1 : int(left / 1000) + 1;
		pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalFd, POLLIN, 0}};
		if (poll(ready, 2, wait) < 0 && errno != EINTR)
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
	} else if (!ended && window != None) {
		fprintf(stderr, "bench_map_wait: window \"%s\" mapped, but not drawn in %d s\n", title,
			timeout);
		result = 1;
	} else if (!ended) {
		fprintf(stderr, "bench_map_wait: no window \"%s\" mapped in %d s\n", title, timeout);
		result = 1;
	} else {
		fprintf(stderr, "bench_map_wait: %s ended before its window showed\n", program[0]);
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
