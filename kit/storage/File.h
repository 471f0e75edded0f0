#pragma once

// BFile: a regular file opened for its data and, as every BNode, for its
// attributes.
//
// The open mode is one of B_READ_ONLY, B_WRITE_ONLY and B_READ_WRITE, with
// any of B_CREATE_FILE (create a missing file), B_ERASE_FILE (empty it),
// B_FAIL_IF_EXISTS (with B_CREATE_FILE: fail when it exists) and
// B_OPEN_AT_END (every write appends). The values are those of open(2).
//
// Linux refuses to open a running program for writing. A program stores
// its settings as attributes of its own executable, and attributes do not
// need write access to the data, so a file that is busy that way and is
// opened for writing without B_ERASE_FILE is opened for reading instead:
// InitCheck is B_OK, attributes can be written, IsWritable is false and a
// data write returns B_NOT_ALLOWED.
//
// Opening never waits: a FIFO opens at once, even with no writer, and a
// device never becomes the controlling terminal. The descriptor is then
// made blocking again, so reads and writes behave as they always do. A
// program that wants only regular files can therefore ask
//
//	BFile file(path, B_READ_ONLY);
//	if (file.InitCheck() == B_OK && file.IsFile())
//		...
//
// and never block: IsFile() and GetStat() answer for the open descriptor,
// not for whatever the path names by then.
//
// Any thread may use a BFile; one object must not be used by two threads
// at once.

#include <DataIO.h>
#include <Node.h>

#include <fcntl.h>

#ifndef B_READ_ONLY
#define B_READ_ONLY O_RDONLY
#define B_WRITE_ONLY O_WRONLY
#define B_READ_WRITE O_RDWR
#define B_FAIL_IF_EXISTS O_EXCL
#define B_CREATE_FILE O_CREAT
#define B_ERASE_FILE O_TRUNC
#define B_OPEN_AT_END O_APPEND
#define B_OPEN_MODE_MASK O_ACCMODE
#endif

class BFile : public BNode, public BPositionIO {
public:
	BFile();
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	BFile(const BFile& file);
	~BFile() override;

	BFile& operator=(const BFile& file);

	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	void Unset();

	bool IsReadable() const;
	bool IsWritable() const;

	// Read and Write move the file position (Write appends with
	// B_OPEN_AT_END). Write returns the count written, which is less than
	// size only when the device refused the rest, or an error code.
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	friend class BReplacementFile;

	status_t _OpenFile(const char* path, uint32 openMode);
	status_t _NotWritable() const;

	uint32 fMode;
	bool fDataWritable;
};
