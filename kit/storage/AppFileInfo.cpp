/*
 * Turns the raw resources of an executable into plain values, strings, messages and bitmaps. SetTo
 * ties the object to a file and settles fCStatus, which the getters check before they look
 * anything up. From there they share one path: _Find fetches the bytes and their count, the getter
 * checks the count where the format fixes one, and the result is copied or converted into the
 * caller's storage.
 */
#include <AppFileInfo.h>

#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <private/storage/IconUtils.h>

#include <cstring>

namespace {

constexpr type_code kSignatureType = 'MIMS';
constexpr type_code kFlagsType = 'APPF';
constexpr type_code kVersionType = 'APPV';
constexpr type_code kTypesType = 'MSGG';
constexpr type_code kLargeIconType = 'ICON';
constexpr type_code kMiniIconType = 'MICN';

constexpr size_t kVersionRecordSize = 5 * 4 + 64 + 256;

// Built byte by byte, so the data needs no alignment and the host's byte order does not matter: 04
// 03 02 01 gives 0x01020304.
uint32
get32(const uint8* bytes)
{
	return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16)
		| (uint32(bytes[3]) << 24);
}

}	// namespace

BAppFileInfo::BAppFileInfo()
	:
	fResources(new BResources)
{
}

BAppFileInfo::BAppFileInfo(BFile* file)
	:
	BAppFileInfo()
{
	SetTo(file);
}

BAppFileInfo::~BAppFileInfo()
{
	delete fResources;
}

status_t
BAppFileInfo::SetTo(BFile* file)
{
	// Dropped first, so that a failure below leaves nothing of the former file to be found.
	fResources->Unset();
	status_t status = BNodeInfo::SetTo(file);
	if (status != B_OK)
		return status;
	status = fResources->SetTo(file);
	// A file whose resources cannot be read leaves the whole object unusable, even though the node
	// itself was accepted.
	if (status != B_OK) {
		fNode = nullptr;
		fCStatus = status;
	}
	return status;
}

// Null stands for a failed SetTo as well as for a missing resource, so the getters test fCStatus
// themselves first to report the two apart.
const void*
BAppFileInfo::_Find(type_code type, const char* name, size_t* size) const
{
	if (fCStatus != B_OK)
		return nullptr;
	return fResources->LoadResource(type, name, size);
}

status_t
BAppFileInfo::GetSignature(char* signature) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	signature[0] = '\0';
	if (fCStatus != B_OK)
		return fCStatus;
	size_t size = 0;
	const char* data = static_cast<const char*>(_Find(kSignatureType, "BEOS:APP_SIG", &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	// The search stops at size, as the data may lack its terminator. A length equal to
	// B_MIME_TYPE_LENGTH is refused too, since the terminator would no longer fit.
	size_t length = strnlen(data, size);
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_DATA;
	memcpy(signature, data, length);
	signature[length] = '\0';
	return B_OK;
}

status_t
BAppFileInfo::GetAppFlags(uint32* flags) const
{
	if (flags == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	size_t size = 0;
	const uint8* data = static_cast<const uint8*>(_Find(kFlagsType, "BEOS:APP_FLAGS", &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	if (size != 4)
		return B_BAD_DATA;
	*flags = get32(data);
	return B_OK;
}

status_t
BAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
	if (info == nullptr || (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND))
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	size_t size = 0;
	const uint8* data = static_cast<const uint8*>(_Find(kVersionType, "BEOS:APP_VERSION", &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	// The kind serves as the record's index: 0 for the application's, 340 bytes in for the
	// system's. A resource of just 340 bytes thus answers for the first and gives B_BAD_DATA for
	// the second.
	size_t at = size_t(kind) * kVersionRecordSize;
	if (size < at + kVersionRecordSize)
		return B_BAD_DATA;
	const uint8* record = data + at;
	info->major = get32(record);
	info->middle = get32(record + 4);
	info->minor = get32(record + 8);
	info->variety = get32(record + 12);
	info->internal = get32(record + 16);
	memcpy(info->short_info, record + 20, sizeof(info->short_info));
	memcpy(info->long_info, record + 20 + sizeof(info->short_info), sizeof(info->long_info));
	// A record from elsewhere may fill its strings to the last byte.
	info->short_info[sizeof(info->short_info) - 1] = '\0';
	info->long_info[sizeof(info->long_info) - 1] = '\0';
	return B_OK;
}

status_t
BAppFileInfo::GetSupportedTypes(BMessage* types) const
{
	if (types == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	size_t size = 0;
	const char* data = static_cast<const char*>(_Find(kTypesType, "BEOS:FILE_TYPES", &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	// A larger size would turn negative in the signed cast below.
	if (size > size_t(SSIZE_MAX))
		return B_BAD_DATA;
	return types->Unflatten(data, ssize_t(size));
}

status_t
BAppFileInfo::GetIcon(BBitmap* icon, icon_size size) const
{
	if (icon == nullptr || !is_icon_size(size))
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	size_t length = 0;
	const uint8* data = size == B_LARGE_ICON
		? static_cast<const uint8*>(_Find(kLargeIconType, "BEOS:L:STD_ICON", &length))
		: static_cast<const uint8*>(_Find(kMiniIconType, "BEOS:M:STD_ICON", &length));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	return icon_to_bitmap(data, length, size, icon);
}
