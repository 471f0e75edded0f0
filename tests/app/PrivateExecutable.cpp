// The program keeps its settings as attributes of its own executable file
// and installs its list type in the user's MIME database when it starts.
// Tests that ctest runs at once from one executable, for one user, would
// see each other's settings and race on one database. So before anything
// else runs, each test process copies its executable into a fresh folder
// (the copy carries no attributes: a first start), links the fake encoder
// beside it as "gogo", where the program looks by default, points
// XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_STATE_HOME (where the log of runs
// goes) into that folder, and runs the copy in
// its own place. The copy removes its folder when it ends; a folder left
// by a process that crashed is removed by the next one.
//
// The copy also runs in a mount namespace of its own where the system
// allows one (root), so that a test can make its executable read-only for
// itself alone: CI runs as root, for whom permissions make nothing
// read-only. The namespace is made before any thread starts, so every
// thread of the program shares it.

#include "PrivateExecutable.h"

#include <filesystem>
#include <string>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kFolderVariable[] = "PENDREL_PRIVATE_FOLDER";

std::string
executable_path()
{
	char path[4096];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length < 0)
		return std::string();
	path[length] = '\0';
	return path;
}

// The folders are named after the process that owns them, which keeps
// its id across the exec.
void
remove_abandoned(const fs::path& parent)
{
	std::error_code ignored;
	for (const fs::directory_entry& entry : fs::directory_iterator(parent, ignored)) {
		pid_t owner = pid_t(atoi(entry.path().filename().c_str()));
		if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
			fs::remove_all(entry.path(), ignored);
	}
}

bool
copy_file(const std::string& from, const std::string& to)
{
	int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return false;
	int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
	if (out < 0) {
		close(in);
		return false;
	}
	struct stat info;
	bool copied = fstat(in, &info) == 0;
	for (off_t left = copied ? info.st_size : 0; copied && left > 0;) {
		ssize_t done = copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
		if (done <= 0)
			copied = false;
		else
			left -= done;
	}
	close(in);
	return close(out) == 0 && copied;
}

void
remove_own_folder()
{
	const char* folder = getenv(kFolderVariable);
	if (folder == nullptr || fs::path(folder).filename() != std::to_string(getpid()))
		return;
	umount2(executable_path().c_str(), MNT_DETACH);
	std::error_code ignored;
	fs::remove_all(folder, ignored);
}

// Runs before main. glibc hands the constructors of the executable the
// program's arguments.
__attribute__((constructor)) void
run_from_private_executable(int, char** argv, char**)
{
	if (getenv(kFolderVariable) != nullptr) {
		atexit(remove_own_folder);
		return;
	}
	std::string original = executable_path();
	if (original.empty())
		return;
	fs::path parent = fs::path(original).parent_path() / "private";
	std::error_code error;
	fs::create_directories(parent, error);
	remove_abandoned(parent);
	fs::path folder = parent / std::to_string(getpid());
	fs::remove_all(folder, error);
	if (!fs::create_directory(folder, error))
		return;
	std::string copy = (folder / fs::path(original).filename()).string();
	fs::path gogo = fs::path(original).parent_path() / "gogo";
	if (!copy_file(original, copy)
		|| symlink(gogo.c_str(), (folder / "gogo").c_str()) != 0
		|| !fs::create_directory(folder / "data", error)
		|| !fs::create_directory(folder / "config", error)
		|| !fs::create_directory(folder / "state", error)
		|| !fs::create_directory(folder / "runtime", error)) {
		fs::remove_all(folder, error);
		return;
	}
	setenv(kFolderVariable, folder.c_str(), 1);
	setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
	setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
	// Where the instances tell each other where their windows stand.
	setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);

	if (unshare(CLONE_NEWNS) == 0)
		mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
	execv(copy.c_str(), argv);
	// Run from the shared executable rather than not at all.
	unsetenv(kFolderVariable);
	fs::remove_all(folder, error);
}

} // namespace

std::string
private_folder()
{
	const char* folder = getenv(kFolderVariable);
	return folder != nullptr ? folder : std::string();
}

bool
make_private_executable_read_only()
{
	if (private_folder().empty())
		return false;
	std::string executable = executable_path();
	if (mount(executable.c_str(), executable.c_str(), nullptr, MS_BIND, nullptr) != 0)
		return false;
	if (mount(nullptr, executable.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)
		!= 0) {
		umount2(executable.c_str(), MNT_DETACH);
		return false;
	}
	return true;
}
