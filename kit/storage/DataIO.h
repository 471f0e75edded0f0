#pragma once

// BDataIO and BPositionIO: the two stream interfaces of the kit. A BDataIO
// reads and writes in sequence; a BPositionIO can also read and write at a
// given offset and move its position. BFile is a BPositionIO, and BMemoryIO
// lets the same readers run over a block of memory (the resource reader
// does so in its tests and its fuzz target).
//
// Every call returns the count of bytes moved, or a negative status code.

#include <SupportDefs.h>

#include <sys/types.h>

#include <cstdio>

class BDataIO {
public:
	BDataIO() = default;
	virtual ~BDataIO() = default;

	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;

	virtual ssize_t Read(void* buffer, size_t size) = 0;
	virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

class BPositionIO : public BDataIO {
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position
	// or a negative status.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

// A fixed block of memory seen as a stream. The block belongs to the caller
// and must outlive the object; a block given as const cannot be written.
class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	uint8* fData;
	size_t fLength;     // bytes that can be read
	size_t fCapacity;   // bytes the block holds
	off_t fPosition;
	bool fReadOnly;
};
