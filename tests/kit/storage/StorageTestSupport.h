#pragma once

// Helpers of the storage tests: whole files in and out, and outside
// programs run as a person would run them, without a shell.

#include <chrono>
#include <csignal>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline std::string
read_text(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void
write_text(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

inline void
copy_file(const std::string& from, const std::string& to)
{
	std::ifstream in(from, std::ios::binary);
	std::ofstream out(to, std::ios::binary);
	out << in.rdbuf();
}

// Runs the program named by words[0] (found on PATH) with the rest as its
// arguments; returns its exit code, with what it printed in output.
inline int
run(const std::vector<std::string>& words, std::string* output = nullptr)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return -1;
	pid_t pid = fork();
	if (pid == 0) {
		dup2(pipeFds[1], STDOUT_FILENO);
		dup2(pipeFds[1], STDERR_FILENO);
		close(pipeFds[0]);
		close(pipeFds[1]);
		std::vector<char*> argv;
		for (const std::string& w : words)
			argv.push_back(const_cast<char*>(w.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	close(pipeFds[1]);
	char buffer[4096];
	std::string text;
	ssize_t n;
	while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(n));
	close(pipeFds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	if (output != nullptr)
		*output = text;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a program printed, without the line end.
inline std::string
output_of(const std::vector<std::string>& words)
{
	std::string output;
	run(words, &output);
	while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
		output.pop_back();
	return output;
}

// Runs check in a child process and returns its exit code, or -1 when it
// has not ended within seconds (it is killed then): a call that blocks
// fails its test instead of hanging the run.
template<typename Check>
int
in_child_within(int seconds, Check check)
{
	pid_t pid = fork();
	if (pid == 0)
		_exit(check());
	if (pid < 0)
		return -2;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	int status = 0;
	while (waitpid(pid, &status, WNOHANG) == 0) {
		if (std::chrono::steady_clock::now() > deadline) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return -1;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// Runs check in a child process without root's rights (as "nobody"), so
// that permission checks apply even when the tests run as root; returns
// the child's exit code, 100 when the rights could not be dropped.
template<typename Check>
int
as_nobody(Check check)
{
	return in_child_within(120, [&]() {
		if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
				|| setresuid(65534, 65534, 65534) != 0))
			return 100;
		return check();
	});
}
