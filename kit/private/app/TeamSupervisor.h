#pragma once

// The roster's process half: starting programs and learning of their end.
//
// Spawn() starts a program with posix_spawn: no shell, the argument vector
// as given, the signal mask cleared and every signal at its default action,
// and no file descriptor but 0, 1 and 2 handed down, or, where the caller
// hands the child descriptors of its own, 0, 1 and 2 less those it
// replaces, plus the handed ones under their numbers. A program that cannot
// be executed is reported by Spawn() itself, and nothing keeps running.
//
// Supervise() watches one child that Spawn() started and calls a hook once
// it has ended and been reaped. Children are watched by their own pid only
// (a pidfd each, all polled by one thread of the supervisor's own; a
// waiting thread per child where the kernel has no pidfds), never with
// waitpid(-1), so children that other parts of the process started are
// left to whoever started them.
//
// This is kit-internal; programs use BRoster. The one supervisor lives for
// the whole process and is never destroyed, so that its thread can still
// be running while static objects are torn down at exit.

#include <OS.h>
#include <SupportDefs.h>

#include <functional>

namespace BPrivate {

class TeamSupervisor {
public:
	// Runs on the supervisor's thread after the child has been reaped.
	// waitStatus is as waitpid() gives it, or -1 when something else in
	// the process reaped the child first. It must not block for long: the
	// ends of other children wait behind it.
	typedef std::function<void(team_id team, int waitStatus)> ExitHook;

	// How children are waited for: a pidfd each, polled by one thread
	// (where the kernel has pidfds), or a waiting thread per child.
	enum watch_method {
		kWatchPidFds,
		kWatchThreadPerChild
	};

	// A descriptor of this process that the child gets under the number
	// child; it stays open here.
	struct Descriptor {
		int parent;
		int child;
	};

	// The one supervisor the roster uses.
	static TeamSupervisor& Default();

	// Another supervisor, for tests of the method that Default() falls
	// back on. Supervisors are never destroyed.
	explicit TeamSupervisor(watch_method method);

	// Starts the program at path with argv (argv[0] included, null
	// terminated) and the process's environment. On B_OK *team holds the
	// new child's id; otherwise nothing was started and nothing needs to
	// be reaped. Any thread.
	status_t Spawn(const char* path, const char* const* argv, team_id* team);
	// As above, and the child gets each of the count descriptors under its
	// child number, in place of what it would have had there. B_BAD_VALUE,
	// before anything starts, for a table that ValidDescriptors() refuses.
	status_t Spawn(const char* path, const char* const* argv,
		const Descriptor* descriptors, int32 count, team_id* team);

	// Whether a table of descriptors can be handed to a child: no negative
	// number, no child number twice or beyond what a process may open, and
	// every parent descriptor open. A count of 0 needs no table.
	static bool ValidDescriptors(const Descriptor* descriptors, int32 count);

	// Watches a child that Spawn() returned; the hook runs once, after the
	// child has ended and been reaped, even when it had ended already.
	// Each child may be supervised once. Any thread.
	status_t Supervise(team_id team, ExitHook hook);

	// The number of children being watched; any thread.
	int32 CountSupervised() const;

private:
	~TeamSupervisor() = delete;

	struct State;
	State* fState;
};

} // namespace BPrivate
