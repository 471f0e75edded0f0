// Runs a command with its output thrown away and prints, on one line,
// its wall time in seconds, its user time in seconds, its peak resident
// memory in KiB and the number of read calls it made (what a reader that
// takes a file in small pieces costs); exits with the command's status.
//
//   bench_measure COMMAND [ARGUMENT...]

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int
main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: bench_measure COMMAND [ARGUMENT...]\n");
		return 2;
	}
	auto start = std::chrono::steady_clock::now();
	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		execvp(argv[1], argv + 1);
		_exit(127);
	}
	// The count is the kernel's, read while the ended child is not yet
	// reaped.
	siginfo_t ended = {};
	long long reads = -1;
	if (child > 0 && waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) == 0) {
		std::ifstream io("/proc/" + std::to_string(child) + "/io");
		std::string key;
		long long value;
		while (io >> key >> value) {
			if (key == "syscr:")
				reads = value;
		}
	}
	int status = 0;
	struct rusage usage = {};
	if (child < 0 || wait4(child, &status, 0, &usage) != child) {
		perror("bench_measure");
		return 1;
	}
	double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
	printf("%.3f %.3f %ld %lld\n", wall, user, usage.ru_maxrss, reads);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
