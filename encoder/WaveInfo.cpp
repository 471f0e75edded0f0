#include "WaveInfo.h"

#include <cstdint>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>
#include <utility>

// A damaged header must not keep gogo walking: far more chunks, and
// entries in a list, than any real file has.
static const int kMostChunks = 4096;

static const size_t kMostInfoValueBytes = 1 << 20;

struct InfoKey {
	char id[5];
	int key;
};

// The entries libsndfile reads and writes for these fields.
static const InfoKey kKeys[] = {
	{ "INAM", SF_STR_TITLE },
	{ "IART", SF_STR_ARTIST },
	{ "IPRD", SF_STR_ALBUM },
	{ "ICRD", SF_STR_DATE },
	{ "ITRK", SF_STR_TRACKNUMBER },
	{ "IGNR", SF_STR_GENRE },
	{ "ICMT", SF_STR_COMMENT },
};


static uint64_t
Unsigned(const unsigned char* bytes, int count, bool bigEndian)
{
	uint64_t value = 0;
	for (int i = 0; i < count; i++)
		value |= uint64_t(bytes[bigEndian ? i : count - 1 - i]) << (8 * (count - 1 - i));
	return value;
}


// The value of the entry whose contents start at offset and run for size
// bytes, as far as the list and the file hold them; false when it is to
// be left out.
static bool
ReadValue(int fd, uint64_t offset, uint64_t size, std::string* value)
{
	size_t wanted = size < kMostInfoValueBytes ? static_cast<size_t>(size) : kMostInfoValueBytes;
	value->resize(wanted);
	ssize_t got = pread(fd, value->data(), wanted, static_cast<off_t>(offset));
	value->resize(got > 0 ? static_cast<size_t>(got) : 0);
	size_t end = value->find('\0');
	if (end != std::string::npos) {
		value->resize(end);
		return true;
	}
	return size <= kMostInfoValueBytes;
}


static void
ReadList(int fd, uint64_t offset, uint64_t end, bool bigEndian,
	std::vector<std::pair<int, std::string>>* values)
{
	for (int i = 0; i < kMostChunks && end - offset >= 8; i++) {
		unsigned char head[8];
		if (pread(fd, head, sizeof(head), static_cast<off_t>(offset)) != static_cast<ssize_t>(sizeof(head)))
			return;
		uint64_t size = Unsigned(head + 4, 4, bigEndian);
		uint64_t room = end - offset - 8;
		for (const InfoKey& key : kKeys) {
			if (memcmp(head, key.id, 4) != 0)
				continue;
			std::string value;
			if (!ReadValue(fd, offset + 8, size < room ? size : room, &value))
				break;
			// Only the last of a kind is kept, so that a file of many
			// long values cannot make gogo hold them all.
			bool replaced = false;
			for (auto& [known, text] : *values) {
				if (known == key.key) {
					text = std::move(value);
					replaced = true;
				}
			}
			if (!replaced)
				values->emplace_back(key.key, std::move(value));
			break;
		}
		// Entries, like chunks, start at even offsets.
		if (size + (size & 1) >= room)
			return;
		offset += 8 + size + (size & 1);
	}
}


bool
ReadWaveInfo(int fd, std::vector<std::pair<int, std::string>>* values)
{
	unsigned char head[12];
	if (pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head)))
		return false;
	if (memcmp(head + 8, "WAVE", 4) != 0 || (memcmp(head, "RIFF", 4) != 0
			&& memcmp(head, "RIFX", 4) != 0 && memcmp(head, "RF64", 4) != 0))
		return false;
	bool bigEndian = head[3] == 'X';
	bool rf64 = head[1] == 'F';

	// The list usually follows the sound, whose length an RF64 file
	// gives in its first chunk, "ds64".
	uint64_t rf64Length = 0;
	uint64_t offset = sizeof(head);
	for (int i = 0; i < kMostChunks; i++) {
		unsigned char chunk[24];
		ssize_t got = pread(fd, chunk, sizeof(chunk), static_cast<off_t>(offset));
		if (got < 8)
			break;
		uint64_t size = Unsigned(chunk + 4, 4, bigEndian);
		if (rf64 && memcmp(chunk, "ds64", 4) == 0 && got >= 24)
			rf64Length = Unsigned(chunk + 16, 8, false);
		if (rf64 && memcmp(chunk, "data", 4) == 0 && size == 0xFFFFFFFF)
			size = rf64Length;
		if (size > uint64_t(INT64_MAX) - offset - 9)
			break;
		if (memcmp(chunk, "LIST", 4) == 0 && got >= 12 && size >= 4 && memcmp(chunk + 8, "INFO", 4) == 0)
			ReadList(fd, offset + 12, offset + 8 + size, bigEndian, values);
		offset += 8 + size + (size & 1);
	}
	return true;
}
