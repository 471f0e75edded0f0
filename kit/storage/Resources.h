#pragma once

// BResources: the resources of a file, read from the resource archive that
// the file carries (an executable in its ELF section, see
// ResourceArchive.cpp, or a file that is an archive as a whole).
//
// SetTo reads the whole archive at once and checks every bound; a file
// that is corrupt, truncated or carries no archive gives an error status
// and leaves the object empty. The kit reads resources and never writes
// them: the resource compiler in tools/ builds archives.
//
// Pointers and names handed out stay valid until the next SetTo or Unset,
// or the object's end. One thread at a time.

#include <File.h>
#include <SupportDefs.h>

#include <sys/types.h>

class BResources {
public:
	BResources();
	// clobber would start an empty archive for writing, which the kit does
	// not do: it gives B_NOT_SUPPORTED.
	explicit BResources(BFile* file, bool clobber = false);
	virtual ~BResources();

	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	status_t SetTo(BFile* file, bool clobber = false);
	void Unset();
	status_t InitCheck() const;

	bool HasResource(type_code type, int32 id);
	bool HasResource(type_code type, const char* name);

	// The index-th resource of the archive, of any type.
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	// The index-th resource of one type.
	bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
		size_t* lengthFound);
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
		size_t* lengthFound);

	// The resource's bytes, or NULL when there is none.
	const void* LoadResource(type_code type, int32 id, size_t* outSize);
	const void* LoadResource(type_code type, const char* name, size_t* outSize);

	// Copies at most length bytes from offset into data.
	status_t ReadResource(type_code type, int32 id, void* data, off_t offset, size_t length);

private:
	struct Archive;

	Archive* fArchive;
	status_t fStatus;
};
