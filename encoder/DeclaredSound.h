#pragma once

// Where the sound of a WAV (RIFF, RIFX, RF64) or AIFF file lies by what
// its header says, to tell a file cut short (a copy broken off, a
// download that stopped) from a whole one: libsndfile reads such a file
// as far as it goes and does not say that anything is missing.

#include <sys/types.h>

struct DeclaredSound {
	off_t begin = 0;	// bytes from the start of the file
	off_t end = 0;		// where the header says the sound ends
};

// False where the file is of none of those kinds, or its header does not
// give the sound's length (a writer that streamed it put a stand-in).
bool FindDeclaredSound(int fd, DeclaredSound* sound);
