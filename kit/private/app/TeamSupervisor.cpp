// How children are started and reaped.
//
// posix_spawn in the C library starts the child with a vfork-like clone and
// waits until it has either executed the program or failed to; a failure
// comes back as posix_spawn's result and the failed child has already been
// reaped by the library. So Spawn() is synchronous and leaves nothing
// behind when it fails.
//
// The child's descriptors are set by file actions, which the child carries
// out one after the other before it executes the program. A handed
// descriptor cannot always be duplicated to its child number straight
// away: that number may be another handed descriptor's, still to be
// duplicated, or two may swap. Then every handed descriptor is first
// duplicated to a number that no entry uses, then from there to its child
// number (when none sits on a child number, straight there); then
// every number from 3 up that is not a child number is closed, one by one
// below the highest child number and all at once above it. The
// duplicates are made in the child alone, so the parent's descriptors
// stay as they were.
//
// Every supervised child gets a pidfd, added to an epoll set by the thread
// that supervises it, so that a new child costs the watching thread no
// wake-up. One thread, started with the first child, waits on the set.
// When a pidfd turns readable the child has ended: the thread reaps that
// pid alone (waitpid on it, which cannot reach anyone else's child: the
// pid stays ours until we reap it), drops it from the table and only then
// runs its hook, outside the table's lock, so a hook may call back into
// the supervisor. Where pidfds are not available a thread per child waits
// in waitpid on its pid.

#include <private/app/TeamSupervisor.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BPrivate {

namespace {

int
OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
	return int(syscall(SYS_pidfd_open, pid, 0));
#else
	(void)pid;
	errno = ENOSYS;
	return -1;
#endif
}

int
Reap(team_id team)
{
	int status = 0;
	pid_t result;
	do {
		result = waitpid(team, &status, 0);
	} while (result < 0 && errno == EINTR);
	return result == team ? status : -1;
}

// The highest descriptor number plus one that this process, and so a child
// it starts, may open.
int
DescriptorLimit()
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
		|| limit.rlim_cur > rlim_t(INT_MAX))
		return INT_MAX;
	return int(limit.rlim_cur);
}

// The file actions that close every number from 3 up that is not a
// child's: one by one below the highest child number, all at once above.
int
CloseTheRest(posix_spawn_file_actions_t* actions, const std::set<int>& children,
	int highestChild)
{
	int error = 0;
	for (int number = 3; number < highestChild && error == 0; number++) {
		// Closing a number that is not open is no error for posix_spawn.
		if (children.count(number) == 0)
			error = posix_spawn_file_actions_addclose(actions, number);
	}
	if (error == 0)
		error = posix_spawn_file_actions_addclosefrom_np(actions, highestChild + 1);
	return error;
}

// The file actions that give the child the standard three, less those
// replaced, and each handed descriptor under its number; see the top of
// this file for their order.
int
AddDescriptorActions(posix_spawn_file_actions_t* actions,
	const TeamSupervisor::Descriptor* descriptors, int32 count)
{
	if (count == 0)
		return posix_spawn_file_actions_addclosefrom_np(actions, 3);

	std::set<int> used;
	std::set<int> children;
	int highestChild = 2;
	for (int32 i = 0; i < count; i++) {
		used.insert(descriptors[i].parent);
		used.insert(descriptors[i].child);
		children.insert(descriptors[i].child);
		highestChild = std::max(highestChild, descriptors[i].child);
	}

	// When no handed descriptor has a child number, each goes straight to
	// its number: no duplicate overwrites one still to be duplicated.
	bool crossing = false;
	for (int32 i = 0; i < count; i++)
		crossing = crossing || children.count(descriptors[i].parent) != 0;
	int error = 0;
	if (!crossing) {
		for (int32 i = 0; i < count && error == 0; i++) {
			error = posix_spawn_file_actions_adddup2(actions, descriptors[i].parent,
				descriptors[i].child);
		}
		return error != 0 ? error : CloseTheRest(actions, children, highestChild);
	}

	// The numbers in between: from 3 up, none that an entry uses, so that
	// duplicating to one overwrites nothing still needed.
	std::vector<int> between;
	for (int number = 3; int32(between.size()) < count; number++) {
		if (used.count(number) == 0)
			between.push_back(number);
	}

	for (int32 i = 0; i < count && error == 0; i++)
		error = posix_spawn_file_actions_adddup2(actions, descriptors[i].parent, between[i]);
	for (int32 i = 0; i < count && error == 0; i++)
		error = posix_spawn_file_actions_adddup2(actions, between[i], descriptors[i].child);
	return error != 0 ? error : CloseTheRest(actions, children, highestChild);
}

void
BlockAllSignals()
{
	// The supervisor's threads have no business with the program's
	// signals; leaving them blocked here lets the threads that expect
	// them receive them.
	sigset_t all;
	sigfillset(&all);
	pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

} // namespace


struct TeamSupervisor::State {
	struct Child {
		int pidFd;
		ExitHook hook;
	};

	void Loop();

	mutable std::mutex lock;
	std::map<team_id, Child> children;	// those watched through a pidfd
	int32 waiting = 0;					// those watched by a thread each
	int epollFd = -1;
	bool looping = false;
};


void
TeamSupervisor::State::Loop()
{
	BlockAllSignals();
	epoll_event ready[16];
	for (;;) {
		int count = epoll_wait(epollFd, ready, 16, -1);
		for (int i = 0; i < count; i++) {
			const team_id team = team_id(ready[i].data.u64);
			Child child;
			{
				std::lock_guard<std::mutex> guard(lock);
				auto found = children.find(team);
				if (found == children.end())
					continue;
				child = std::move(found->second);
				children.erase(found);
			}
			// Closing the pidfd takes it out of the set.
			int status = Reap(team);
			close(child.pidFd);
			child.hook(team, status);
		}
	}
}


TeamSupervisor::TeamSupervisor(watch_method method)
	:
	fState(new State)
{
	if (method == kWatchPidFds)
		fState->epollFd = epoll_create1(EPOLL_CLOEXEC);
}


TeamSupervisor&
TeamSupervisor::Default()
{
	// Never destroyed: see the header.
	static TeamSupervisor* sDefault = new TeamSupervisor(kWatchPidFds);
	return *sDefault;
}


bool
TeamSupervisor::ValidDescriptors(const Descriptor* descriptors, int32 count)
{
	if (count < 0 || (count > 0 && descriptors == nullptr))
		return false;
	int limit = DescriptorLimit();
	std::set<int> children;
	for (int32 i = 0; i < count; i++) {
		const Descriptor& descriptor = descriptors[i];
		if (descriptor.parent < 0 || descriptor.child < 0 || descriptor.child >= limit
			|| !children.insert(descriptor.child).second)
			return false;
		if (fcntl(descriptor.parent, F_GETFD) < 0)
			return false;
	}
	return true;
}


status_t
TeamSupervisor::Spawn(const char* path, const char* const* argv, team_id* team)
{
	return Spawn(path, argv, nullptr, 0, team);
}


status_t
TeamSupervisor::Spawn(const char* path, const char* const* argv,
	const Descriptor* descriptors, int32 count, team_id* team)
{
	if (path == nullptr || argv == nullptr || argv[0] == nullptr || team == nullptr
		|| !ValidDescriptors(descriptors, count))
		return B_BAD_VALUE;

	posix_spawn_file_actions_t actions;
	posix_spawnattr_t attributes;
	if (posix_spawn_file_actions_init(&actions) != 0)
		return B_NO_MEMORY;
	if (posix_spawnattr_init(&attributes) != 0) {
		posix_spawn_file_actions_destroy(&actions);
		return B_NO_MEMORY;
	}

	// Most of the kit's descriptors are close-on-exec, but not necessarily
	// those of the libraries beneath it; a child gets the standard three
	// and what it is handed.
	int error = AddDescriptorActions(&actions, descriptors, count);

	// The calling thread may block signals (the kit's own threads do) or
	// the program may ignore some (SIGPIPE); none of that is the child's.
	sigset_t none, all;
	sigemptyset(&none);
	sigfillset(&all);
	sigdelset(&all, SIGKILL);
	sigdelset(&all, SIGSTOP);
	if (error == 0)
		error = posix_spawnattr_setsigmask(&attributes, &none);
	if (error == 0)
		error = posix_spawnattr_setsigdefault(&attributes, &all);
	if (error == 0)
		error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	pid_t pid = -1;
	if (error == 0)
		error = posix_spawn(&pid, path, &actions, &attributes, const_cast<char* const*>(argv), environ);

	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);

	if (error != 0)
		return error == ETXTBSY ? B_BUSY : status_from_errno(error);
	*team = pid;
	return B_OK;
}


status_t
TeamSupervisor::Supervise(team_id team, ExitHook hook)
{
	if (team <= 0 || !hook)
		return B_BAD_VALUE;

	int pidFd = fState->epollFd >= 0 ? OpenPidFd(team) : -1;
	if (pidFd >= 0) {
		std::lock_guard<std::mutex> guard(fState->lock);
		if (!fState->looping) {
			try {
				std::thread(&State::Loop, fState).detach();
			} catch (const std::system_error&) {
				close(pidFd);
				return B_NO_MORE_THREADS;
			}
			fState->looping = true;
		}
		if (!fState->children.emplace(team, State::Child{pidFd, std::move(hook)}).second) {
			close(pidFd);
			return B_BAD_VALUE;
		}
		// In the set under the table's lock: the thread that sees the end
		// finds the child in the table.
		epoll_event watched{};
		watched.events = EPOLLIN;
		watched.data.u64 = uint64_t(team);
		if (epoll_ctl(fState->epollFd, EPOLL_CTL_ADD, pidFd, &watched) == 0)
			return B_OK;
		// Not watched through the set after all: a thread of its own.
		auto added = fState->children.find(team);
		hook = std::move(added->second.hook);
		fState->children.erase(added);
		close(pidFd);
	}

	// No pidfd for this child (an old kernel, no descriptors left, or a
	// supervisor made to work without): a thread waits for it instead. This also covers a child that is gone
	// already, whose hook must still run, and on another thread than the
	// caller's, which may hold locks that the hook takes.
	State* state = fState;
	{
		std::lock_guard<std::mutex> guard(fState->lock);
		fState->waiting++;
	}
	try {
		std::thread([state, team, hook = std::move(hook)]() {
			BlockAllSignals();
			int status = Reap(team);
			{
				std::lock_guard<std::mutex> guard(state->lock);
				state->waiting--;
			}
			hook(team, status);
		}).detach();
	} catch (const std::system_error&) {
		std::lock_guard<std::mutex> guard(fState->lock);
		fState->waiting--;
		return B_NO_MORE_THREADS;
	}
	return B_OK;
}


int32
TeamSupervisor::CountSupervised() const
{
	std::lock_guard<std::mutex> guard(fState->lock);
	return int32(fState->children.size()) + fState->waiting;
}

} // namespace BPrivate
