#pragma once

// BEntryList: anything that hands out file-system entries one after the
// other, as entries, as refs or as raw dirents. BDirectory is one.
//
// The three ways of walking share one position: an entry that one of them
// has handed out is not handed out again by another until Rewind(). At the
// end each answers as BDirectory says (B_ENTRY_NOT_FOUND for entries and
// refs, 0 for dirents). CountEntries() leaves the position where it was.

#include <SupportDefs.h>

#include <climits>

class BEntry;
struct dirent;
struct entry_ref;

class BEntryList {
public:
	BEntryList();
	virtual ~BEntryList();

	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) = 0;
	virtual status_t GetNextRef(entry_ref* ref) = 0;
	virtual int32 GetNextDirents(struct dirent* buffer, size_t length,
		int32 count = INT_MAX) = 0;
	virtual status_t Rewind() = 0;
	virtual int32 CountEntries() = 0;
};
