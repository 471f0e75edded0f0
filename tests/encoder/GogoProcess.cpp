#include "GogoProcess.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "SystemCallFilters.h"

static const uid_t kNobody = 65534;


static std::string
ReadAll(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}


GogoProcess::~GogoProcess()
{
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
}


bool
GogoProcess::Start(const std::vector<std::string>& arguments, const GogoOptions& options)
{
	std::vector<char*> argv;
	std::string program = options.program.empty() ? GOGO_PATH : options.program;
	argv.push_back(program.data());
	std::vector<std::string> copies = arguments;
	for (std::string& word : copies)
		argv.push_back(word.data());
	argv.push_back(nullptr);

	// The logs folder must be reachable by the child after it dropped
	// its rights.
	chmod(fLogs.Path().c_str(), 0777);
	std::string outPath = fLogs / "out";
	std::string errPath = fLogs / "err";
	// Open to everyone, as the logs are, for a gogo without root rights.
	std::string home = fLogs / "home";
	mkdir(home.c_str(), 0777);
	chmod(home.c_str(), 0777);

	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
		if (out < 0 || err < 0)
			_exit(127);
		dup2(out, STDOUT_FILENO);
		dup2(err, STDERR_FILENO);
		umask(options.umask);
		if (options.fileSizeLimit != RLIM_INFINITY) {
			struct rlimit limit = { options.fileSizeLimit, options.fileSizeLimit };
			setrlimit(RLIMIT_FSIZE, &limit);
		}
		// Opened before the rights go and run through the descriptor: the
		// user dropped to need not reach the build tree, which may lie
		// below a private folder (a clone in root's home or in mktemp -d).
		// A program named without a folder (lame) is looked up on PATH.
		int binary = -1;
		if (strchr(argv[0], '/') != nullptr) {
			binary = open(argv[0], O_RDONLY | O_CLOEXEC);
			if (binary < 0)
				_exit(127);
		}
		if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
			_exit(127);
		if (options.asNobody && getuid() == 0) {
			if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
				_exit(126);
		}
		if ((options.withoutUnnamedFiles && !DenyUnnamedFiles())
			|| (options.dieAtRename && !DieAtRename()))
			_exit(125);
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
		for (const std::string& entry : options.environment) {
			size_t equals = entry.find('=');
			setenv(entry.substr(0, equals).c_str(),
				equals == std::string::npos ? "" : entry.substr(equals + 1).c_str(), 1);
		}
		if (binary >= 0)
			fexecve(binary, argv.data(), environ);
		else
			execvp(argv[0], argv.data());
		_exit(127);
	}
	return true;
}


GogoResult
GogoProcess::Wait()
{
	GogoResult result;
	if (fPid <= 0)
		return result;
	// Generous: a loaded machine and a sanitizer build are slow, and a
	// hung encoder must still end the test.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
	int status = 0;
	for (;;) {
		pid_t done = waitpid(fPid, &status, WNOHANG);
		if (done == fPid)
			break;
		if (std::chrono::steady_clock::now() > deadline) {
			kill(fPid, SIGKILL);
			waitpid(fPid, &status, 0);
			result.err = "(time-out: gogo did not end)";
			fPid = -1;
			return result;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	fPid = -1;
	if (WIFEXITED(status)) {
		result.exited = true;
		result.status = WEXITSTATUS(status);
	} else if (WIFSIGNALED(status)) {
		result.signal = WTERMSIG(status);
	}
	result.out = ReadAll(fLogs / "out");
	result.err = ReadAll(fLogs / "err");
	return result;
}


GogoResult
RunGogo(const std::vector<std::string>& arguments, const GogoOptions& options)
{
	GogoProcess process;
	if (!process.Start(arguments, options))
		return GogoResult();
	return process.Wait();
}


bool
CanDropRights()
{
	if (getuid() != 0)
		return true;
	pid_t child = fork();
	if (child == 0)
		_exit(setgid(kNobody) == 0 && setuid(kNobody) == 0 ? 0 : 1);
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


bool
CanFilterSystemCalls()
{
	pid_t child = fork();
	if (child == 0)
		_exit(DenyUnnamedFiles() && DieAtRename() ? 0 : 1);
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


std::string
CopyGogoInto(const std::string& folder)
{
	std::string copy = folder + "/gogo";
	std::filesystem::copy_file(GOGO_PATH, copy, std::filesystem::copy_options::overwrite_existing);
	chmod(copy.c_str(), 0755);
	return copy;
}
