#pragma once

// The debugging macros of R5 programs. They are compiled in when the
// program defines DEBUG (to anything but 0, or to nothing) before it
// includes this header, and are nothing at all otherwise: without DEBUG
// their arguments are not even evaluated, so a release build pays nothing.
//
//	PRINT(("%s: %ld\n", name, count));   printf-style, double parentheses
//	SERIAL_PRINT(("..."));               the same, to standard error
//	TRACE();                             the file and line reached
//	PRINT_OBJECT(message);               its name, then its PrintToStream()
//	ASSERT(count > 0);                   stops in the debugger when false
//	ASSERT_WITH_MESSAGE(count > 0, "..."), DEBUGGER("..."), TRESPASS()
//	SET_DEBUG_ENABLED(false); IS_DEBUG_ENABLED(); DEBUG_ONLY(statement)
//
// PRINT writes to standard output, each call prefixed with the team (the
// program's name and its id) and the calling thread's name, as in
// "[Pendrel 4242: w>Pendrel] ...", so that the lines of several threads
// can be told apart; a call is written whole, never mixed with another
// thread's. R5 printed SERIAL_PRINT on the machine's serial port for a
// second computer to read; standard error is the nearest a Linux program
// has.
//
// A switch at run time, on at the start, silences everything but the
// compiled code: with SET_DEBUG_ENABLED(false) PRINT prints nothing and
// ASSERT and DEBUGGER do not stop. Any thread may call any of these.
//
// Stopping "in the debugger" is debugger() of <OS.h>: its message goes to
// standard error and the thread raises SIGTRAP, which ends the program
// when no debugger is attached.
//
// C programs include this header too, as they could on BeOS.

#include <BeBuild.h>
#include <OS.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the macros call; programs need not call them themselves.
bool _debugFlag(void);
// Sets the switch; returns what it was.
bool _setDebugFlag(bool enabled);
// PRINT and SERIAL_PRINT: nothing while the switch is off. Return what
// printf would (0 while off).
int _debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int _sPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// PRINT's output whatever the switch says.
int _xdebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A failed ASSERT: stops in the debugger with the file, the line and the
// expression, unless the switch is off. Returns 0 if the program goes on.
int _debuggerAssert(const char* file, int line, const char* expression);

#ifdef __cplusplus
}
#endif

// DEBUG counts as set when its value is not 0, and when it is defined
// empty (#define DEBUG): only then does (0 - DEBUG - 1) read as 1.
#if defined(DEBUG) && ((DEBUG + 0) != 0 || (0 - DEBUG - 1) == 1)

#define SET_DEBUG_ENABLED(FLAG) _setDebugFlag(FLAG)
#define IS_DEBUG_ENABLED() _debugFlag()

#define PRINT(ARGS) _debugPrintf ARGS
#define SERIAL_PRINT(ARGS) _sPrintf ARGS
#define PRINT_OBJECT(OBJ) \
	do { \
		if (_debugFlag()) { \
			_debugPrintf("%s\t", #OBJ); \
			(OBJ).PrintToStream(); \
		} \
	} while (0)
#define TRACE() _debugPrintf("%s:%d\n", __FILE__, __LINE__)
#define SERIAL_TRACE() _sPrintf("%s:%d\n", __FILE__, __LINE__)

#define DEBUGGER(MSG) ((void)(_debugFlag() ? (debugger(MSG), 0) : 0))
#ifndef ASSERT
#define ASSERT(E) ((void)(!(E) ? _debuggerAssert(__FILE__, __LINE__, #E) : 0))
#endif
#define ASSERT_WITH_MESSAGE(E, MSG) ((void)(!(E) ? _debuggerAssert(__FILE__, __LINE__, MSG) : 0))
#define TRESPASS() DEBUGGER("non si dovrebbe arrivare qui")
#define DEBUG_ONLY(ARG) ARG

#else

#define SET_DEBUG_ENABLED(FLAG) (void)0
// 0, not nothing: `if (IS_DEBUG_ENABLED())` compiles either way.
#define IS_DEBUG_ENABLED() 0

#define PRINT(ARGS) (void)0
#define SERIAL_PRINT(ARGS) (void)0
#define PRINT_OBJECT(OBJ) (void)0
#define TRACE() (void)0
#define SERIAL_TRACE() (void)0

#define DEBUGGER(MSG) (void)0
#ifndef ASSERT
#define ASSERT(E) (void)0
#endif
#define ASSERT_WITH_MESSAGE(E, MSG) (void)0
#define TRESPASS() (void)0
#define DEBUG_ONLY(ARG)

#endif
