// The functions behind <Debug.h>'s macros. Each print is one locked stdio
// call sequence, so the lines of two threads never interleave; stdout is
// flushed at once, since a program that stops in the debugger next would
// otherwise lose what it printed last.

#include <Debug.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<bool> sDebugEnabled{true};

// "[Pendrel 4242: w>Pendrel] ": the team's name and id, the thread's name.
void
print_prefix(FILE* stream)
{
	thread_info info;
	const char* thread = "?";
	if (get_thread_info(find_thread(nullptr), &info) == B_OK)
		thread = info.name;
	fprintf(stream, "[%s %d: %s] ", program_invocation_short_name, int(current_team()), thread);
}

int
print(FILE* stream, const char* format, va_list arguments)
{
	if (format == nullptr)
		return 0;
	flockfile(stream);
	print_prefix(stream);
	int written = vfprintf(stream, format, arguments);
	fflush(stream);
	funlockfile(stream);
	return written;
}

}  // namespace

bool
_debugFlag(void)
{
	return sDebugEnabled.load(std::memory_order_relaxed);
}

bool
_setDebugFlag(bool enabled)
{
	return sDebugEnabled.exchange(enabled, std::memory_order_relaxed);
}

int
_debugPrintf(const char* format, ...)
{
	if (!_debugFlag())
		return 0;
	va_list arguments;
	va_start(arguments, format);
	int written = print(stdout, format, arguments);
	va_end(arguments);
	return written;
}

int
_sPrintf(const char* format, ...)
{
	if (!_debugFlag())
		return 0;
	va_list arguments;
	va_start(arguments, format);
	int written = print(stderr, format, arguments);
	va_end(arguments);
	return written;
}

int
_xdebugPrintf(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int written = print(stdout, format, arguments);
	va_end(arguments);
	return written;
}

int
_debuggerAssert(const char* file, int line, const char* expression)
{
	if (!_debugFlag())
		return 0;
	char message[1024];
	snprintf(message, sizeof(message), "ASSERT non verificato: %s, riga %d: %s",
		file != nullptr ? file : "?", line, expression != nullptr ? expression : "");
	debugger(message);
	return 0;
}
