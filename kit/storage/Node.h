#pragma once

// BNode: a file-system node (file, folder or link target) opened for its
// attributes.
//
// Attributes are Linux extended attributes in the "user." namespace, one
// per attribute: "gogo_location" is stored as "user.gogo_location". Each
// value starts with the attribute's 4-byte type code, most significant byte
// first (so that getfattr shows 'CSTR' as "CSTR"), followed by the data.
// A write at offset 0 replaces the whole attribute; a write further in keeps
// what is there and fills any gap with zeros.
//
// Errors come from errno: no such attribute gives B_ENTRY_NOT_FOUND, a node
// that is not open B_FILE_ERROR, a file system without user attributes
// B_NOT_SUPPORTED, no permission B_PERMISSION_DENIED. A value too short to
// hold a type code (written by some other tool) reads as B_BAD_DATA.
//
// A BNode keeps an open descriptor of the node, so it keeps addressing the
// same node when the entry is renamed. A FIFO, a device or a socket is
// never opened for its data: opening a FIFO waits for a writer, or wakes
// one that waits for a reader. Such a node is held by a descriptor that
// only names it (O_PATH); it answers GetStat, and as Linux keeps no user
// attributes on such nodes, it reads none (B_ENTRY_NOT_FOUND) and takes
// none (B_PERMISSION_DENIED). Any thread may use a BNode, but one
// object must not be used by two threads at once.

#include <Statable.h>
#include <fs_attr.h>
#include <SupportDefs.h>

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

class BEntry;
struct entry_ref;

// A node by its device and inode, as the node monitor names what it
// watches; BStatable::GetNodeRef makes one. Linux's device numbers do not
// fit R5's int32: messages carry the low 32 bits (see NodeMonitor.h), and
// equality here looks at the whole number.
struct node_ref {
	node_ref() : device(0), node(0) {}
	node_ref(dev_t device, ino_t node) : device(device), node(node) {}

	bool operator==(const node_ref& other) const
	{
		return device == other.device && node == other.node;
	}
	bool operator!=(const node_ref& other) const { return !(*this == other); }
	bool operator<(const node_ref& other) const
	{
		return device != other.device ? device < other.device : node < other.node;
	}

	dev_t device;
	ino_t node;
};

class BNode : public BStatable {
public:
	BNode();
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	explicit BNode(const char* path);
	BNode(const BNode& node);
	virtual ~BNode();

	BNode& operator=(const BNode& node);

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	void Unset();

	status_t GetStat(struct stat* st) const override;
	status_t Sync();

	// Returns the count of bytes written (length) or an error code;
	// B_BUFFER_OVERFLOW when the value would end past the 64 KiB that
	// Linux stores in one attribute.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset,
		const void* buffer, size_t length);
	// Copies at most length bytes of the attribute's data, starting at
	// offset, and returns how many it copied (0 past the end) or an error
	// code. The type is not checked, as on BeOS; GetAttrInfo answers it.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset,
		void* buffer, size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t GetAttrInfo(const char* name, attr_info* info) const;

	// Walks the node's attribute names, one per call, into a buffer of
	// B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last. The list
	// is taken at the first call after construction or RewindAttrs.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

private:
	status_t _SetMode(mode_t mode) override;
	status_t _SetOwnership(uid_t owner, gid_t group) override;

	friend class BDirectory;
	friend class BFile;
	friend class BNodeInfo;
	friend class BReplacementFile;
	friend class BSymLink;

	// Opens the node at path for its attributes (see above) and takes the
	// descriptor; returns and keeps the status.
	status_t _OpenNode(const char* path);
	// Takes an open descriptor (closing the one held before).
	void _Adopt(int fd);
	// The status for a node held only by its name: the attribute calls
	// answer it without asking the descriptor, which cannot be asked.
	status_t _PathOnlyStatus(bool writing) const;
	// Closes the node and keeps status as the reason.
	void _Fail(status_t status);
	int _Descriptor() const { return fFd; }
	bool _NodePath(std::string* path) const override;

	// The raw extended attribute "user.<name>", without a type code; for
	// attributes that desktop tools share with us ("mime_type").
	ssize_t _ReadRawAttr(const char* name, void* buffer, size_t length) const;
	status_t _WriteRawAttr(const char* name, const void* buffer, size_t length);

	int fFd;
	bool fPathOnly;		// fFd is an O_PATH descriptor of a FIFO, device or socket
	status_t fCStatus;
	char* fAttrNames;       // the list that GetNextAttrName walks
	size_t fAttrNamesSize;
	size_t fAttrCursor;
};
