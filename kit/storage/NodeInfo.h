#pragma once

// BNodeInfo: the file-type information of a node, kept in its attributes.
//
// The type is stored twice: as the attribute "BEOS:TYPE" (B_MIME_STRING_TYPE,
// the string with its terminator), which the kit reads, and as the
// freedesktop attribute "user.mime_type" (the bare string), which desktop
// tools read. GetType falls back to the freedesktop attribute for files
// that only a desktop tool has typed.
//
// The BNodeInfo does not own its node, which must outlive it. The thread
// rules are the node's.

#include <File.h>
#include <Mime.h>


class BNodeInfo {
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// type holds B_MIME_TYPE_LENGTH bytes.
	virtual status_t GetType(char* type) const;
	// NULL removes the type.
	virtual status_t SetType(const char* type);

protected:
	BNode* fNode;
	status_t fCStatus;
};
