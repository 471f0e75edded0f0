// A small program that the roster's tests launch. What it does comes from
// the environment, since its arguments are what the tests look at:
//
//   ROSTER_CHILD_MODE  "record" (the default): write the report and exit 0;
//                      "sleep": wait until killed;
//                      "exit": exit at once with ROSTER_CHILD_CODE;
//                      "segv": crash on SIGSEGV, as a faulty program does.
//   ROSTER_CHILD_OUT   where "record" writes its arguments, each ended by a
//                      NUL, and beside it (".info") one line each for its
//                      open descriptors, its blocked signals and SIGPIPE's
//                      disposition. Both are renamed into place when
//                      complete, so a reader never sees half a report.
//   ROSTER_CHILD_WRITE descriptor numbers, separated by blanks, to each of
//                      which "record" writes the line "fd N" (N the
//                      number) once its report is taken.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {

bool
WriteWhole(const std::string& path, const std::string& contents)
{
	std::string temporary = path + ".part";
	FILE* file = fopen(temporary.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
	written = fclose(file) == 0 && written;
	return written && rename(temporary.c_str(), path.c_str()) == 0;
}

std::string
OpenDescriptors()
{
	std::string list;
	DIR* folder = opendir("/proc/self/fd");
	if (folder == nullptr)
		return "?";
	int own = dirfd(folder);
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] == '.' || atoi(entry->d_name) == own)
			continue;
		list += std::string(entry->d_name) + " ";
	}
	closedir(folder);
	return list;
}

} // namespace


int
main(int argc, char** argv)
{
	const char* mode = getenv("ROSTER_CHILD_MODE");
	if (mode != nullptr && strcmp(mode, "sleep") == 0) {
		for (;;)
			pause();
	}
	if (mode != nullptr && strcmp(mode, "exit") == 0) {
		const char* code = getenv("ROSTER_CHILD_CODE");
		return code != nullptr ? atoi(code) : 0;
	}
	if (mode != nullptr && strcmp(mode, "segv") == 0) {
		// A sanitizer's runtime would catch the signal and exit in its own
		// way; a plain program dies of it.
		signal(SIGSEGV, SIG_DFL);
		raise(SIGSEGV);
		return 4;
	}

	const char* out = getenv("ROSTER_CHILD_OUT");
	if (out == nullptr)
		return 2;

	// The report is taken before anything here opens a file.
	std::string info = "fds " + OpenDescriptors() + "\n";
	sigset_t blocked;
	sigprocmask(SIG_SETMASK, nullptr, &blocked);
	std::string mask;
	for (int signal = 1; signal < NSIG; signal++) {
		if (sigismember(&blocked, signal) == 1)
			mask += std::to_string(signal) + " ";
	}
	info += "blocked " + mask + "\n";
	struct sigaction pipe;
	sigaction(SIGPIPE, nullptr, &pipe);
	info += std::string("sigpipe ") + (pipe.sa_handler == SIG_IGN ? "ignored" : "default") + "\n";

	if (const char* numbers = getenv("ROSTER_CHILD_WRITE")) {
		char* end;
		for (long number = strtol(numbers, &end, 10); end != numbers;
				number = strtol(numbers, &end, 10)) {
			numbers = end;
			std::string line = "fd " + std::to_string(number) + "\n";
			if (write(int(number), line.data(), line.size()) != ssize_t(line.size()))
				return 5;
		}
	}

	std::string arguments;
	for (int i = 0; i < argc; i++) {
		arguments += argv[i];
		arguments += '\0';
	}
	if (!WriteWhole(std::string(out) + ".info", info) || !WriteWhole(out, arguments))
		return 3;
	return 0;
}
