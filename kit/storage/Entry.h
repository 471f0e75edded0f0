#pragma once

// entry_ref and BEntry: a reference to a file-system entry.
//
// On Linux an entry_ref is the device and inode of the entry's directory
// and the entry's leaf name, as on BeOS; it also keeps the directory's path
// as it was when the ref was made, because Linux cannot open a directory by
// its inode. Two refs are equal when device, directory and name are; the
// kept path does not take part.

#include <SupportDefs.h>

#include <sys/types.h>

class BPath;
class BDirectory;

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	entry_ref& operator=(const entry_ref& other);
	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;

	status_t set_name(const char* name);

	// The directory's path as it was when the ref was made; null when not
	// known. The kit uses it to resolve the ref; a flattened ref carries it.
	const char* directory_path() const { return fDirectoryPath; }
	status_t set_directory_path(const char* path);

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};
