#pragma once

// Opening files without waiting in open(2). Opening a FIFO for reading
// waits for a writer, one for writing waits for a reader, and some devices
// wait for a carrier; a program that only wants to learn what a file is
// must never wait on that, nor read from anything but a regular file.
// Private to the kit.

#include <SupportDefs.h>

#include <sys/types.h>

namespace BPrivate {

// open(2) with flags and mode, relative to folder as openat(2) takes it
// (AT_FDCWD for none), that never waits: a FIFO opens at once and a
// device never becomes the controlling terminal. The descriptor it
// returns blocks again as one opened without O_NONBLOCK does, so that a
// regular file behaves exactly as before. Returns -1 with errno set on
// failure; interrupted opens are made again.
int open_without_blocking(int folder, const char* path, int flags, mode_t mode = 0);

// A regular file opened for reading, and nothing else: a FIFO, a device,
// a socket or a folder is closed again unread and gives -1, with errno
// EISDIR for a folder and EINVAL for the others.
int open_regular_for_reading(const char* path);

}	// namespace BPrivate
