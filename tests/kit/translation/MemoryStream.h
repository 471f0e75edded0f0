#pragma once

// A stream over a growing block of memory, where the tests let translators
// write what they make. It can be told to fail every write past a size, as
// a full disk does.

#include <DataIO.h>

#include <cstring>
#include <vector>

class MemoryStream : public BPositionIO {
public:
	MemoryStream() = default;
	explicit MemoryStream(std::vector<uint8> bytes) : fBytes(std::move(bytes)) {}

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		if (position < 0)
			return B_BAD_VALUE;
		if (size_t(position) >= fBytes.size())
			return 0;
		size_t count = std::min(size, fBytes.size() - size_t(position));
		memcpy(buffer, fBytes.data() + position, count);
		return ssize_t(count);
	}
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (position < 0)
			return B_BAD_VALUE;
		if (size_t(position) + size > fLimit)
			return B_DEVICE_FULL;
		if (fBytes.size() < size_t(position) + size)
			fBytes.resize(size_t(position) + size);
		memcpy(fBytes.data() + position, buffer, size);
		return ssize_t(size);
	}
	off_t Seek(off_t position, uint32 mode) override
	{
		off_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? fPosition : off_t(fBytes.size());
		if (base + position < 0)
			return B_BAD_VALUE;
		fPosition = base + position;
		return fPosition;
	}
	off_t Position() const override { return fPosition; }

	const std::vector<uint8>& Bytes() const { return fBytes; }
	void FailPast(size_t limit) { fLimit = limit; }

private:
	std::vector<uint8> fBytes;
	off_t fPosition = 0;
	size_t fLimit = SIZE_MAX;
};
