/*
 * Reads, writes and removes a node's MIME type through a BNode that SetTo borrows. GetType and
 * SetType go on only while fCStatus is B_OK, which also guarantees that fNode is not null. Both
 * turn to the kit's attribute first and the desktop one second.
 */
#include <NodeInfo.h>

#include <Node.h>
#include <TypeConstants.h>

#include <cstring>

namespace {

constexpr char kTypeAttribute[] = "BEOS:TYPE";
constexpr char kDesktopTypeAttribute[] = "mime_type";

}	// namespace

BNodeInfo::BNodeInfo()
	:
	fNode(nullptr),
	fCStatus(B_NO_INIT)
{
}

BNodeInfo::BNodeInfo(BNode* node)
	:
	BNodeInfo()
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo()
{
}

status_t
BNodeInfo::SetTo(BNode* node)
{
	// Cleared before the checks, so a refused node never leaves the previous one in use.
	fNode = nullptr;
	if (node == nullptr)
		return fCStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fCStatus = node->InitCheck();
	fNode = node;
	return fCStatus = B_OK;
}

status_t
BNodeInfo::InitCheck() const
{
	return fCStatus;
}

status_t
BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	type[0] = '\0';
	if (fCStatus != B_OK)
		return fCStatus;

	char buffer[B_MIME_TYPE_LENGTH];
	ssize_t length = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, buffer,
		sizeof(buffer));
	if (length == B_ENTRY_NOT_FOUND)
		length = fNode->_ReadRawAttr(kDesktopTypeAttribute, buffer, sizeof(buffer));
	if (length < 0)
		return status_t(length);

	// The stored string may or may not carry its terminator; one that
	// does not fit the caller's buffer with it is refused whole.
	size_t end = strnlen(buffer, size_t(length));
	// At most sizeof(buffer) bytes are read, so a longer value fills the buffer without a
	// terminator and end equals its size.
	if (end >= sizeof(buffer))
		return B_BAD_DATA;
	memcpy(type, buffer, end);
	type[end] = '\0';
	return B_OK;
}

status_t
BNodeInfo::SetType(const char* type)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (type == nullptr) {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		// A missing attribute counts as removed, so the desktop attribute is still dealt with.
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		return fNode->_WriteRawAttr(kDesktopTypeAttribute, nullptr, 0);
	}
	if (!BMimeType::IsValid(type))
		return B_BAD_VALUE;
	size_t length = strlen(type);
	// The terminator is stored too: "text/plain" takes 11 bytes here and 10 in the desktop
	// attribute.
	ssize_t written = fNode->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type, length + 1);
	if (written < 0)
		return status_t(written);
	return fNode->_WriteRawAttr(kDesktopTypeAttribute, type, length);
}
