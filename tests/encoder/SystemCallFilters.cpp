#include "SystemCallFilters.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

#if defined(__x86_64__)
#define KNOWN_PROCESSOR
static const unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
#define KNOWN_PROCESSOR
static const unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#endif

#ifdef KNOWN_PROCESSOR

// The low half of a call's 64-bit argument, on these little-endian machines.
static unsigned
Argument(int index)
{
	return static_cast<unsigned>(offsetof(struct seccomp_data, args) + index * sizeof(__u64));
}


static sock_filter
Load(unsigned offset)
{
	return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}


static sock_filter
Return(unsigned action)
{
	return BPF_STMT(BPF_RET | BPF_K, action);
}


// Jumps over skip instructions when the accumulator equals value.
static sock_filter
SkipIfEqual(unsigned value, unsigned char skip)
{
	return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, skip, 0);
}


static sock_filter
SkipUnlessEqual(unsigned value, unsigned char skip)
{
	return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip);
}


// Installs program behind a check of the processor, which lets the calls
// of any other through.
static bool
Install(const std::vector<sock_filter>& program)
{
	std::vector<sock_filter> whole = {
		Load(offsetof(struct seccomp_data, arch)),
		SkipIfEqual(kArchitecture, 1),
		Return(SECCOMP_RET_ALLOW),
		Load(offsetof(struct seccomp_data, nr)),
	};
	whole.insert(whole.end(), program.begin(), program.end());
	struct sock_fprog filter = { static_cast<unsigned short>(whole.size()), whole.data() };
	return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
		&& prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

#endif	// KNOWN_PROCESSOR


bool
DenyUnnamedFiles()
{
#ifdef KNOWN_PROCESSOR
	// O_TMPFILE carries O_DIRECTORY; the bit of its own tells it apart.
	const unsigned tmpfile = O_TMPFILE & ~O_DIRECTORY;
	std::vector<sock_filter> program = {
		// openat2 hides its flags behind a pointer: it is refused whole,
		// which the C library's open takes in its stride.
		SkipUnlessEqual(__NR_openat2, 1),
		Return(SECCOMP_RET_ERRNO | ENOSYS),
#ifdef __NR_open
		SkipUnlessEqual(__NR_openat, 2),
		Load(Argument(2)),
		BPF_STMT(BPF_JMP | BPF_JA, 2),
		SkipUnlessEqual(__NR_open, 1),
		Load(Argument(1)),
#else
		SkipUnlessEqual(__NR_openat, 1),
		Load(Argument(2)),
#endif
		// The accumulator holds the flags of an open here, or a call's
		// number, which has no such high bit.
		BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, tmpfile, 0, 1),
		Return(SECCOMP_RET_ERRNO | EOPNOTSUPP),
		Return(SECCOMP_RET_ALLOW),
	};
	return Install(program);
#else
	return false;
#endif
}


bool
DieAtRename()
{
#ifdef KNOWN_PROCESSOR
	std::vector<sock_filter> program;
	const unsigned calls[] = {
		__NR_renameat2,
#ifdef __NR_renameat
		__NR_renameat,
#endif
#ifdef __NR_rename
		__NR_rename,
#endif
	};
	for (unsigned call : calls) {
		program.push_back(SkipUnlessEqual(call, 1));
		program.push_back(Return(SECCOMP_RET_KILL_PROCESS));
	}
	program.push_back(Return(SECCOMP_RET_ALLOW));
	return Install(program);
#else
	return false;
#endif
}
