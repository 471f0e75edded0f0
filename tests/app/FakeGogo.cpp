// A stand-in for the encoder, for the program's tests. It is built as
// "gogo" beside the test programs, where the program looks for its encoder
// by default.
//
// In the folder named by PENDREL_FAKE_GOGO_DIR each start takes the next
// number N and records, in the file "run-N", its process id and then its
// arguments (argv[1] on), each ended by a NUL. What it then does depends on
// PENDREL_FAKE_GOGO_MODE: "wait" (the default) waits until a file
// "release-N" appears, then exits 0; "exit" exits 0 at once; "fail" says
// "gogo: INPUT: REASON" on stderr (the reason from PENDREL_FAKE_GOGO_REASON)
// and exits 1 at once; "late" exits 1 at once, leaving a child of its own
// that holds stderr and says the reason ("gogo: INPUT: motivo tardivo")
// 300 ms later; "segv" crashes at once; "progress" writes progress
// lines as gogo does to the descriptor GOGO_PROGRESS_FD names ("0 100",
// then "50 100", then after a second and a half "100 100") and then waits
// as "wait" does. A list of modes separated
// by commas gives run N the N-th, the last one for every run after it;
// PENDREL_FAKE_GOGO_FAIL makes the input whose path ends with it fail.
// Without the folder it exits 0 at once.
//
// A waiting one also ends when its folder goes, or after five minutes:
// one started as a test ended, too late for the test to let it go, would
// otherwise outlive it and hold the test runner's output open.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int
main(int argc, char** argv)
{
	const char* folder = getenv("PENDREL_FAKE_GOGO_DIR");
	if (folder == nullptr)
		return 0;
	const char* modeText = getenv("PENDREL_FAKE_GOGO_MODE");
	std::string modes = modeText != nullptr ? modeText : "wait";

	// Claim a number, then publish the record whole under its final name.
	int number = 1;
	std::string claim;
	for (;; number++) {
		claim = std::string(folder) + "/claim-" + std::to_string(number);
		int fd = open(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
		if (fd >= 0) {
			close(fd);
			break;
		}
		if (number > 100000)
			return 2;
	}
	std::string record = std::to_string(getpid());
	record.push_back('\0');
	for (int i = 1; i < argc; i++) {
		record += argv[i];
		record.push_back('\0');
	}
	std::string run = std::string(folder) + "/run-" + std::to_string(number);
	std::string partial = run + ".partial";
	FILE* file = fopen(partial.c_str(), "wb");
	if (file == nullptr)
		return 2;
	fwrite(record.data(), 1, record.size(), file);
	fclose(file);
	rename(partial.c_str(), run.c_str());

	std::string mode = modes;
	for (int n = 1; n < number && mode.find(',') != std::string::npos; n++)
		mode.erase(0, mode.find(',') + 1);
	mode = mode.substr(0, mode.find(','));
	// One file fails whatever its run's number, for runs side by side
	// whose numbers come in any order.
	const char* failing = getenv("PENDREL_FAKE_GOGO_FAIL");
	if (failing != nullptr && argc > 1 && std::string(argv[argc - 1]).ends_with(failing))
		mode = "fail";

	if (mode == "exit")
		return 0;
	if (mode == "fail") {
		const char* reason = getenv("PENDREL_FAKE_GOGO_REASON");
		fprintf(stderr, "gogo: %s: %s\n", argc > 1 ? argv[argc - 1] : "",
			reason != nullptr ? reason : "file inesistente");
		return 1;
	}
	if (mode == "late") {
		if (fork() == 0) {
			std::this_thread::sleep_for(std::chrono::milliseconds(300));
			fprintf(stderr, "gogo: %s: motivo tardivo\n", argc > 1 ? argv[argc - 1] : "");
			_exit(0);
		}
		return 1;
	}
	if (mode == "segv") {
		signal(SIGSEGV, SIG_DFL);
		raise(SIGSEGV);
	}
	if (mode == "progress") {
		const char* descriptor = getenv("GOGO_PROGRESS_FD");
		int fd = descriptor != nullptr ? atoi(descriptor) : -1;
		auto say = [fd](const char* line) {
			if (fd >= 0 && write(fd, line, strlen(line)) < 0)
				return;
		};
		say("0 100\n");
		say("50 100\n");
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		say("100 100\n");
	}
	std::string release = std::string(folder) + "/release-" + std::to_string(number);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
	struct stat st;
	while (stat(release.c_str(), &st) != 0) {
		if (stat(folder, &st) != 0 || std::chrono::steady_clock::now() > deadline)
			return 3;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return 0;
}
