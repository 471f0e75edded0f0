#pragma once

// What R5's build header told a program of the system it was built for:
// the release, and the words that marked a declaration as exported from,
// or imported into, a shared library.
//
// On Linux a shared library exports every symbol of default visibility
// and imports without marking, so every one of those words is empty; a
// program written for R5 compiles here unchanged. C programs include this
// header too.

#define B_BEOS_VERSION_4 0x0400
#define B_BEOS_VERSION_4_5 0x0450
#define B_BEOS_VERSION_5 0x0500

// The kit stands for R5, the last release programs were written for.
#define B_BEOS_VERSION B_BEOS_VERSION_5
#define B_BEOS_VERSION_MAUI B_BEOS_VERSION_5

#define _EXPORT
#define _IMPORT
#define _PACKAGE

// The per-library spellings of the same marks (_IMPEXP_BE for libbe,
// and so on), which R5's own headers and some programs used.
#define _IMPEXP_ROOT
#define _IMPEXP_BE
#define _IMPEXP_TRACKER
#define _IMPEXP_MEDIA
#define _IMPEXP_TRANSLATION
#define _IMPEXP_DEVICE
#define _IMPEXP_NET
#define _IMPEXP_MAIL
#define _IMPEXP_GL
#define _IMPEXP_GAME
#define _IMPEXP_MIDI
#define _IMPEXP_MIDI2
#define _IMPEXP_TEXTENCODING
#define _IMPEXP_KERNEL

// A structure laid out without padding, as on-disk and wire formats need.
#define _PACKED __attribute__((packed))
