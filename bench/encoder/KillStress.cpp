// Kills gogo with SIGKILL at random moments of short encodes, the way the
// program skips a file or stops a run, and counts what the kills leave in
// the folder: after each kill, and after one more encode, which must
// clear every leftover. Half of the encodes replace an older MP3, half
// make a new one; the final name must hold, after every kill, either what
// it held before or the whole MP3.
//
//   bench_kill_stress GOGO INPUT KILLS [--without-unnamed-files]
//
// INPUT's folder is the output folder, and should hold nothing else. The
// last option runs gogo as on a file system that cannot make files
// without a name, where its output has a hidden name from the start.
// Exits with 1 when anything is left or an MP3 was damaged.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "SystemCallFilters.h"
#include "encoder/OutputName.h"


static std::string
ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}


static bool
Exists(const std::string& path)
{
	return access(path.c_str(), F_OK) == 0;
}


// The names in folder other than the input and the MP3.
static std::vector<std::string>
Leftovers(const std::string& folder, const std::string& input, const std::string& mp3)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return names;
	while (struct dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name != "." && name != ".." && name != input && name != mp3)
			names.push_back(name);
	}
	closedir(dir);
	return names;
}


// Starts gogo on input, its output thrown away.
static pid_t
Start(const std::string& gogo, const std::string& input, bool withoutUnnamedFiles)
{
	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		if (withoutUnnamedFiles && !DenyUnnamedFiles())
			_exit(125);
		execl(gogo.c_str(), gogo.c_str(), input.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	return child;
}


static int
Finish(pid_t child)
{
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


int
main(int argc, char** argv)
{
	if (argc < 4 || argc > 5 || (argc == 5 && strcmp(argv[4], "--without-unnamed-files") != 0)) {
		fprintf(stderr, "usage: bench_kill_stress GOGO INPUT KILLS [--without-unnamed-files]\n");
		return 2;
	}
	const std::string gogo = argv[1];
	const std::string input = argv[2];
	const int kills = atoi(argv[3]);
	const bool withoutUnnamedFiles = argc == 5;

	size_t slash = input.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : input.substr(0, slash);
	const std::string leaf = slash == std::string::npos ? input : input.substr(slash + 1);
	const std::string name = gogo_output_name(leaf);
	const std::string mp3Path = folder + "/" + name;

	// A whole encode: the MP3 that every complete run makes, and its
	// length in time, over which the kills are spread.
	unlink(mp3Path.c_str());
	auto start = std::chrono::steady_clock::now();
	int status = Finish(Start(gogo, input, withoutUnnamedFiles));
	auto took = std::chrono::steady_clock::now() - start;
	if (status != 0) {
		fprintf(stderr, "bench_kill_stress: gogo failed (%d) on %s\n", status, input.c_str());
		return 1;
	}
	const std::string mp3 = ReadFile(mp3Path);
	const std::string older = "an older MP3";

	std::mt19937 random(std::random_device{}());
	long long span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 11 / 10;
	std::uniform_int_distribution<long long> moment(0, span);
	int leftBehind = 0;
	size_t mostAtOnce = 0;
	int damaged = 0;
	for (int kill = 0; kill < kills; kill++) {
		bool replacing = kill % 2 == 0;
		if (replacing) {
			std::ofstream(mp3Path, std::ios::binary | std::ios::trunc) << older;
		} else {
			unlink(mp3Path.c_str());
		}
		pid_t child = Start(gogo, input, withoutUnnamedFiles);
		std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
		::kill(child, SIGKILL);
		Finish(child);

		if (Exists(mp3Path)) {
			std::string now = ReadFile(mp3Path);
			if (now != mp3 && !(replacing && now == older))
				damaged++;
		} else if (replacing) {
			damaged++;
		}
		size_t found = Leftovers(folder, leaf, name).size();
		if (found > 0)
			leftBehind++;
		if (found > mostAtOnce)
			mostAtOnce = found;
	}

	status = Finish(Start(gogo, input, withoutUnnamedFiles));
	std::vector<std::string> left = Leftovers(folder, leaf, name);
	bool whole = ReadFile(mp3Path) == mp3;

	printf("  kills                                    %6d  (at random moments of %.0f ms runs)\n",
		kills, double(span) / 1000);
	printf("  kills after which a hidden file lay      %6d  (at most %zu at once)\n", leftBehind,
		mostAtOnce);
	printf("  final names damaged or lost              %6d\n", damaged);
	printf("  files left after one more encode         %6zu\n", left.size());
	for (const std::string& leftover : left)
		printf("    %s\n", leftover.c_str());
	if (status != 0 || !whole)
		printf("  the last encode failed (%d) or its MP3 is not whole\n", status);
	return left.empty() && damaged == 0 && status == 0 && whole ? 0 : 1;
}
