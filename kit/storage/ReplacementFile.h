#pragma once

// BReplacementFile: a file's new contents, written so that the old file
// stays whole until the new one is complete on the disk, and so that a
// process killed at any moment leaves nothing behind. Beyond R5.
//
//	BReplacementFile file(path);
//	if (file.InitCheck() == B_OK && file.Write(data, size) == ssize_t(size)
//		&& file.Commit() == B_OK)
//		... saved
//
// The new contents go to a file without a name in the target's folder
// (O_TMPFILE); Commit gives it a name and renames it over the target, so
// that the path names the old file or the complete new one and never
// anything between. Where the file system has no unnamed files, the new
// file has a hidden name from the start, ".NAME.kit-replacing-XXXXXX".
// Its owner holds a lock on it for as long as it lives, and SetTo removes
// every such file of its folder whose owner is gone, so a killed process
// leaves nothing that the next save there does not clear. A folder that
// may be written to but not read serves.
//
// The replaced file's permission bits (the set-ID bits too), its owner
// where the user may give it away (as root) and its group where the user
// may set it carry over to the new one; where the group cannot, its
// rights become the others', so that the group the new file has gains
// nothing. The new file is private until then. A file the user may not
// write is refused (B_PERMISSION_DENIED), as a save that opens it for
// writing is, even where the folder would allow a rename over it. When
// the folder takes no new file but the file at the path exists and may be
// written, it is written in place as a plain save does: emptied at SetTo,
// written, and synced by Commit. The old contents are gone in that case
// from SetTo on.
//
// A link at the path is followed: the file it names is replaced and the
// link stays. Attributes (a type through BNodeInfo) may be set on the new
// file before Commit.
//
// Any thread may use a BReplacementFile; one object must not be used by
// two threads at once.

#include <File.h>

class BReplacementFile : public BFile {
public:
	BReplacementFile();
	// Prepares to replace the file at path, or to create it. A link at
	// path is followed: the file it names is replaced and the link stays.
	explicit BReplacementFile(const char* path);
	// Discards what was written unless Commit() succeeded.
	~BReplacementFile() override;

	BReplacementFile(const BReplacementFile&) = delete;
	BReplacementFile& operator=(const BReplacementFile&) = delete;

	// InitCheck() then says whether the replacement can be made: B_OK;
	// B_PERMISSION_DENIED for a file this user may not write;
	// B_IS_A_DIRECTORY for a folder; B_NOT_ALLOWED for a FIFO, a device or
	// a socket, which no file replaces; B_ENTRY_NOT_FOUND when the folder
	// does not exist; the status of the system's error otherwise.
	status_t SetTo(const char* path);

	// Write() writes the new contents, as every BFile's does. A write that
	// fails or falls short makes Commit fail, so that a file cut short by
	// a full disk never takes the old one's place.
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

	// Syncs and puts the new contents in place; B_OK only when they are
	// complete on the disk under the path. Releases the file either way:
	// a failed Commit leaves the old file as it was (when replacing) and
	// no hidden file. The one failure that comes after the rename, the
	// folder's sync, leaves the new file in place, not known to be on the
	// disk yet.
	status_t Commit();

private:
	enum replacing_mode {
		kNotReplacing,
		kReplacing,		// a new file, put in place at Commit
		kInPlace		// the target itself, emptied
	};
	class Replacement;

	status_t _Prepare(const char* path);
	status_t _OpenNew();
	status_t _OpenInPlace();
	status_t _Refuse(status_t status);
	void _NoteWrite(ssize_t written, size_t size);
	void _Discard();

	replacing_mode fReplacing;
	Replacement* fReplacement;	// the target's folder and the new file
	bool fReplacesOld;			// a file is there to replace
	status_t fWriteStatus;		// the first write's failure, or B_OK
};
