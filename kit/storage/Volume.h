#pragma once

// BVolume: a mounted file system, known by its device: the dev_t that
// stat(2) and entry_ref give the files on it, so BVolume(ref.device) is
// the volume a file lives on. Every question is asked of the system when
// it is asked, so a volume answers for what is mounted now; one that has
// been unmounted since answers as best it can (B_BAD_VALUE, false, 0).
//
// On Linux: a device mounted in several places (bind mounts) is one
// volume, seen where its whole file system is mounted. Its name is its
// label where the system knows one (/dev/disk/by-label), else the name of
// the folder it is mounted on ("/" for the root). It is persistent unless
// it lives in memory (tmpfs) or shows the kernel's state (proc, sysfs),
// and shared when a network holds it. It knows attributes (and with them
// MIME types, which the kit keeps in attributes) when its files take
// extended attributes of the user; it knows no queries (kit/README.md
// says why). Capacity() and FreeBytes() ask statvfs(3), which waits for a
// network volume that does not answer.
//
// A BVolume is a small value; any thread.

#include <Mime.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/types.h>

class BBitmap;
class BDirectory;

class BVolume {
public:
	BVolume();
	explicit BVolume(dev_t device);
	BVolume(const BVolume& volume);
	virtual ~BVolume();

	BVolume& operator=(const BVolume& volume);
	// The same device; two volumes set to nothing are equal too.
	bool operator==(const BVolume& volume) const;
	bool operator!=(const BVolume& volume) const;

	// B_OK once set to a mounted device, B_NO_INIT before, B_BAD_VALUE
	// for a device that is not mounted.
	status_t InitCheck() const;
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const;
	// The folder the volume is mounted on.
	status_t GetRootDirectory(BDirectory* directory) const;
	// Bytes, or an error status (negative).
	off_t Capacity() const;
	// What a program of the user may still write.
	off_t FreeBytes() const;

	// name holds at least B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* name) const;
	// Linux renames a volume only with its owner's tools: B_NOT_SUPPORTED.
	status_t SetName(const char* name);
	// The kit draws no volume icons: B_NOT_SUPPORTED.
	status_t GetIcon(BBitmap* icon, icon_size which) const;

	bool IsRemovable() const;
	bool IsReadOnly() const;
	bool IsPersistent() const;
	bool IsShared() const;
	bool KnowsMime() const;
	bool KnowsAttr() const;
	bool KnowsQuery() const;

private:
	dev_t fDevice;
	status_t fStatus;
};
