#pragma once

// BStatable: what every file-system node can say of itself (its stat
// record) and the few of those properties a program may change: its
// permission bits, owner and group. BNode is one, and so every BFile.
//
// Errors come from errno: a change the user may not make gives
// B_PERMISSION_DENIED, a node that is not open B_FILE_ERROR.

#include <SupportDefs.h>

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

struct node_ref;

class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	// The node's device and inode. The kit also keeps where the node is,
	// so that watch_node() (NodeMonitor.h) can watch it by this ref.
	status_t GetNodeRef(node_ref* ref) const;

	// The permission bits alone (S_IRWXU and the rest, set-ID and sticky
	// bits included), without the file type.
	status_t GetPermissions(mode_t* permissions) const;
	status_t SetPermissions(mode_t permissions);
	status_t GetOwner(uid_t* owner) const;
	status_t SetOwner(uid_t owner);
	status_t GetGroup(gid_t* group) const;
	status_t SetGroup(gid_t group);

private:
	// Where the node is now, for GetNodeRef; false when it cannot be told.
	virtual bool _NodePath(std::string* path) const;
	// The changes, made on the node itself; uid_t(-1) and gid_t(-1) leave
	// the owner or the group as it is.
	virtual status_t _SetMode(mode_t mode) = 0;
	virtual status_t _SetOwnership(uid_t owner, gid_t group) = 0;
};
