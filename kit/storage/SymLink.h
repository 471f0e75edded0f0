#pragma once

// BSymLink: a symbolic link, opened as a node of its own (never followed)
// to read where it points.
//
// The link is held by a descriptor that only names it (O_PATH), as BNode
// holds FIFOs and devices: it answers GetStat with the link's own stat,
// and, since Linux keeps no user attributes on links, it reads none
// (B_ENTRY_NOT_FOUND) and takes none (B_PERMISSION_DENIED). A BSymLink set
// to an entry that is not a link opens all the same; ReadLink then answers
// B_BAD_VALUE. Any thread may use a BSymLink; one object must not be used
// by two threads at once.

#include <Node.h>

#include <string>

class BDirectory;
class BPath;

class BSymLink : public BNode {
public:
	BSymLink();
	BSymLink(const BSymLink& link);
	explicit BSymLink(const entry_ref* ref);
	explicit BSymLink(const BEntry* entry);
	explicit BSymLink(const char* path);
	// path is relative to directory (an absolute one is B_BAD_VALUE).
	BSymLink(const BDirectory* directory, const char* path);
	~BSymLink() override;

	BSymLink& operator=(const BSymLink& link);

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* directory, const char* path);
	void Unset();

	// Copies what the link holds into buffer, cut to size - 1 bytes and
	// NUL-terminated; returns the count of bytes copied (without the NUL).
	ssize_t ReadLink(char* buffer, size_t size);
	// The path the link points to, taken from directoryPath (the folder
	// that holds the link) when the link is relative; returns its length.
	ssize_t MakeLinkedPath(const char* directoryPath, BPath* path);
	ssize_t MakeLinkedPath(const BDirectory* directory, BPath* path);
	bool IsAbsolute();

private:
	friend class BDirectory;

	// Opens the entry at path relative to folder (AT_FDCWD: the working
	// directory) without following it; returns and keeps the status.
	status_t _OpenLink(int folder, const char* path);
	// The whole of what the link holds.
	status_t _Contents(std::string* contents);
};
