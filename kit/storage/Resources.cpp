/*
 * Keeps a file's resources in one in-memory list, which SetTo fills through load_archive and the
 * other calls search in order. Pointers and names given to callers point into that list, so they
 * live only as long as its contents. Has, Get and Load calls answer from whatever the list holds,
 * while ReadResource also checks fStatus first.
 */
#include <Resources.h>

#include <File.h>

#include <private/storage/ResourceArchive.h>

#include <cstring>
#include <vector>

using resource_archive::Resource;

struct BResources::Archive {
	std::vector<Resource> resources;

	// A linear search in which the first match wins, so a second resource with the same type and
	// id is reachable only through the index-based GetResourceInfo calls.
	const Resource* Find(type_code type, int32 id) const
	{
		for (const Resource& r : resources) {
			if (r.type == type && r.id == id)
				return &r;
		}
		return nullptr;
	}

	const Resource* Find(type_code type, const char* name) const
	{
		if (name == nullptr)
			return nullptr;
		for (const Resource& r : resources) {
			if (r.type == type && r.name == name)
				return &r;
		}
		return nullptr;
	}
};

namespace {

// Each output is optional. The name is lent from the entry, not copied for the caller.
void
report(const Resource& r, type_code* type, int32* id, const char** name, size_t* length)
{
	if (type != nullptr)
		*type = r.type;
	if (id != nullptr)
		*id = r.id;
	if (name != nullptr)
		*name = r.name.c_str();
	if (length != nullptr)
		*length = r.data.size();
}

// On a failed lookup *outSize keeps its old value, so callers must test the returned pointer
// before using the size.
const void*
bytes_of(const Resource* r, size_t* outSize)
{
	if (r == nullptr)
		return nullptr;
	if (outSize != nullptr)
		*outSize = r->data.size();
	// An empty resource still exists; hand out a pointer that is not NULL.
	static const uint8 kEmpty = 0;
	return r->data.empty() ? &kEmpty : r->data.data();
}

}	// namespace

BResources::BResources()
	:
	fArchive(new Archive),
	fStatus(B_NO_INIT)
{
}

// Delegating creates the archive before SetTo uses it. A constructor returns no status, so callers
// learn the outcome from InitCheck.
BResources::BResources(BFile* file, bool clobber)
	:
	BResources()
{
	SetTo(file, clobber);
}

BResources::~BResources()
{
	delete fArchive;
}

status_t
BResources::SetTo(BFile* file, bool clobber)
{
	// Dropping the old contents first means that even a refused call invalidates pointers handed
	// out earlier.
	Unset();
	if (clobber)
		return fStatus = B_NOT_SUPPORTED;
	if (file == nullptr)
		return fStatus = B_BAD_VALUE;
	if (file->InitCheck() != B_OK)
		return fStatus = file->InitCheck();
	return fStatus = resource_archive::load_archive(file, fArchive->resources);
}

void
BResources::Unset()
{
	fArchive->resources.clear();
	fStatus = B_NO_INIT;
}

status_t
BResources::InitCheck() const
{
	return fStatus;
}

bool
BResources::HasResource(type_code type, int32 id)
{
	return fArchive->Find(type, id) != nullptr;
}

bool
BResources::HasResource(type_code type, const char* name)
{
	return fArchive->Find(type, name) != nullptr;
}

bool
BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (byIndex < 0 || size_t(byIndex) >= fArchive->resources.size())
		return false;
	report(fArchive->resources[size_t(byIndex)], typeFound, idFound, nameFound, lengthFound);
	return true;
}

bool
BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (andIndex < 0)
		return false;
	int32 index = 0;
	for (const Resource& r : fArchive->resources) {
		if (r.type != byType)
			continue;
		// Counts matches of this type only. With types A, B, A and andIndex 1, the first A is
		// number 0, B is skipped, and the second A is returned.
		if (index++ == andIndex) {
			report(r, nullptr, idFound, nameFound, lengthFound);
			return true;
		}
	}
	return false;
}

// Here the int32 is an id, not a position; the missing idFound argument is what selects this
// overload.
bool
BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
	size_t* lengthFound)
{
	const Resource* r = fArchive->Find(byType, andId);
	if (r == nullptr)
		return false;
	report(*r, nullptr, nullptr, nameFound, lengthFound);
	return true;
}

bool
BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound,
	size_t* lengthFound)
{
	const Resource* r = fArchive->Find(byType, andName);
	if (r == nullptr)
		return false;
	report(*r, nullptr, idFound, nullptr, lengthFound);
	return true;
}

const void*
BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	return bytes_of(fArchive->Find(type, id), outSize);
}

const void*
BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	return bytes_of(fArchive->Find(type, name), outSize);
}

status_t
BResources::ReadResource(type_code type, int32 id, void* data, off_t offset, size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	const Resource* r = fArchive->Find(type, id);
	if (r == nullptr)
		return B_ENTRY_NOT_FOUND;
	if (offset < 0 || (data == nullptr && length > 0))
		return B_BAD_VALUE;
	// Reading at or past the end succeeds and copies nothing. The check also keeps the subtraction
	// below from wrapping.
	if (uint64(offset) >= r->data.size())
		return B_OK;
	// With 10 bytes of data, offset 6 and length 8, min(8, 4) copies 4 bytes. The caller isn't
	// told the count.
	size_t count = min_c(length, r->data.size() - size_t(offset));
	if (count > 0)
		memcpy(data, r->data.data() + offset, count);
	return B_OK;
}
