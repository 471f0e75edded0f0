#pragma once

// Runs the built gogo as a separate process, the way the program (or a
// person at a shell) does: arguments passed one by one, no shell between.
// What it prints goes to files in a folder of the runner's own, so that
// the folders a test inspects hold only what gogo made.

#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include "TempDir.h"

struct GogoResult {
	bool exited = false;		// false: ended by a signal, or still running
	int status = -1;			// exit status when exited
	int signal = 0;				// the signal that ended it otherwise
	std::string out;
	std::string err;
};

struct GogoOptions {
	bool asNobody = false;		// drop root rights, so permissions apply
	rlim_t fileSizeLimit = RLIM_INFINITY;	// bytes
	mode_t umask = 022;
	// As on a file system that cannot make files without a name.
	bool withoutUnnamedFiles = false;
	// Ended, as SIGKILL ends it, the moment it asks to rename a file.
	bool dieAtRename = false;
	// What to run; the gogo that was built when empty. Found on the PATH
	// when it has no slash.
	std::string program;
	// NAME=value entries added to the environment it inherits. HOME and
	// XDG_DATA_HOME are a folder of the runner's own unless given here, so
	// that the trash that -delete fills is never the user's (nor the
	// build's test desktop) and goes away with the run.
	std::vector<std::string> environment;
	// The folder it runs in, where a bare file name is looked for; the
	// test's own when empty.
	std::string folder;
};

class GogoProcess {
public:
	GogoProcess() = default;
	~GogoProcess();		// kills it if it still runs
	GogoProcess(const GogoProcess&) = delete;
	GogoProcess& operator=(const GogoProcess&) = delete;

	bool Start(const std::vector<std::string>& arguments, const GogoOptions& options = {});
	pid_t Pid() const { return fPid; }
	// Waits (up to a generous time-out) for the process to end.
	GogoResult Wait();

private:
	TempDir fLogs;
	pid_t fPid = -1;
};

GogoResult RunGogo(const std::vector<std::string>& arguments, const GogoOptions& options = {});

// True when this test can make a process that file permissions apply to.
bool CanDropRights();

// True when withoutUnnamedFiles and dieAtRename can be had here.
bool CanFilterSystemCalls();

// Copies the built gogo into folder and returns the copy's path: a process
// without root rights may not reach the build tree, but can reach that
// copy once folder is open to everyone.
std::string CopyGogoInto(const std::string& folder);
