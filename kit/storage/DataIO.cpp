/*
 * Gives positioned streams their sequential calls, and implements such a stream over a block of
 * memory. Read and Write ask the subclass for its position, move the bytes with ReadAt or WriteAt,
 * then seek past what was moved. In BMemoryIO the readable length can change, but the capacity
 * stays as constructed.
 */
#include <DataIO.h>

#include <cstring>

// The position advances by the count really moved, so a short read continues where it stopped; an
// error or the end of the data leaves it alone.
ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return ssize_t(position);
	ssize_t read = ReadAt(position, buffer, size);
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return ssize_t(position);
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

status_t
BPositionIO::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

status_t
BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Only the subclass knows its end; the default finds it by seeking,
	// which a const object may not do.
	return B_NOT_SUPPORTED;
}

BMemoryIO::BMemoryIO(void* data, size_t length)
	:
	fData(static_cast<uint8*>(data)),
	fLength(length),
	fCapacity(length),
	fPosition(0),
	fReadOnly(false)
{
}

BMemoryIO::BMemoryIO(const void* data, size_t length)
	:
	fData(static_cast<uint8*>(const_cast<void*>(data))),
	fLength(length),
	fCapacity(length),
	fPosition(0),
	fReadOnly(true)
{
}

ssize_t
BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	// Tested before the subtraction below, which would otherwise wrap round. With 10 bytes, a read
	// of 5 at 8 gives 2.
	if (uint64(position) >= fLength)
		return 0;
	size_t count = min_c(size, fLength - size_t(position));
	if (count > 0)
		memcpy(buffer, fData + position, count);
	return ssize_t(count);
}

ssize_t
BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	if (uint64(position) >= fCapacity)
		return size == 0 ? 0 : B_DEVICE_FULL;
	size_t count = min_c(size, fCapacity - size_t(position));
	if (count > 0)
		memcpy(fData + position, buffer, count);
	// A write beyond the length extends it: 3 bytes at 6 turn a length of 4 into 9, and bytes 4
	// and 5 keep what the block held.
	if (size_t(position) + count > fLength)
		fLength = size_t(position) + count;
	return ssize_t(count);
}

off_t
BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t base;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = fPosition; break;
		case SEEK_END: base = off_t(fLength); break;
		default: return B_BAD_VALUE;
	}
	// Checked before adding, so the sum cannot overflow: from 10, a move of -11 is refused. A
	// position past the end is accepted, and reads there return 0.
	if ((position < 0 && position < -base) || (position > 0 && base > INT64_MAX - position))
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t
BMemoryIO::Position() const
{
	return fPosition;
}

status_t
BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || uint64(size) > fCapacity)
		return B_BAD_VALUE;
	fLength = size_t(size);
	return B_OK;
}

status_t
BMemoryIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = off_t(fLength);
	return B_OK;
}
