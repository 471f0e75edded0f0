#include "DeclaredSound.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>

// Enough for any real file's chunks before its sound; a damaged header
// must not keep gogo walking.
static const int kMostChunks = 4096;


static uint64_t
Unsigned(const unsigned char* bytes, int count, bool bigEndian)
{
	uint64_t value = 0;
	for (int i = 0; i < count; i++)
		value |= uint64_t(bytes[bigEndian ? i : count - 1 - i]) << (8 * (count - 1 - i));
	return value;
}


// Lengths that writers which could not go back to the header put there
// in place of one: nothing, all ones, and the one sox uses.
static bool
IsStandIn(uint64_t size)
{
	return size == 0 || size == 0xFFFFFFFF || size == 0x7FFFF000;
}


bool
FindDeclaredSound(int fd, DeclaredSound* sound)
{
	unsigned char head[12];
	if (pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head)))
		return false;
	bool bigEndian;
	bool rf64 = false;
	const char* soundChunk;
	if (memcmp(head + 8, "WAVE", 4) == 0 && (memcmp(head, "RIFF", 4) == 0
			|| memcmp(head, "RIFX", 4) == 0 || memcmp(head, "RF64", 4) == 0)) {
		bigEndian = head[3] == 'X';
		rf64 = head[1] == 'F';
		soundChunk = "data";
	} else if (memcmp(head, "FORM", 4) == 0
		&& (memcmp(head + 8, "AIFF", 4) == 0 || memcmp(head + 8, "AIFC", 4) == 0)) {
		bigEndian = true;
		soundChunk = "SSND";
	} else {
		return false;
	}

	// RF64 gives the sound's real length in its first chunk, "ds64".
	uint64_t rf64Length = 0;
	uint64_t offset = sizeof(head);
	for (int i = 0; i < kMostChunks; i++) {
		unsigned char chunk[24];
		ssize_t got = pread(fd, chunk, sizeof(chunk), static_cast<off_t>(offset));
		if (got < 8)
			return false;
		uint64_t size = Unsigned(chunk + 4, 4, bigEndian);
		if (rf64 && memcmp(chunk, "ds64", 4) == 0 && got >= 24)
			rf64Length = Unsigned(chunk + 16, 8, false);
		if (memcmp(chunk, soundChunk, 4) == 0) {
			if (rf64 && size == 0xFFFFFFFF)
				size = rf64Length;
			if (IsStandIn(size) || size > uint64_t(INT64_MAX) - offset - 8)
				return false;
			sound->begin = static_cast<off_t>(offset + 8);
			sound->end = static_cast<off_t>(offset + 8 + size);
			return true;
		}
		// Chunks start at even offsets.
		offset += 8 + size + (size & 1);
	}
	return false;
}
