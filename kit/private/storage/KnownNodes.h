#pragma once

// Where the kit last saw nodes, by node_ref. Linux opens nothing by device
// and inode, so a node_ref alone (what R5's node monitor and its messages
// speak in) leads nowhere: the kit remembers the path of every node whose
// ref it handed out (BStatable::GetNodeRef, BEntry::GetNodeRef) and of
// every node and folder its node monitor reports, and answers from that.
// A remembered path is checked before it is given: one that names another
// node now is forgotten. The memory is bounded; the oldest go first.
// Private to the kit; any thread.

#include <Node.h>

#include <string>

namespace BPrivate {

void remember_node_path(const node_ref& ref, const std::string& path);
// The path that names the node now; false when none is known.
bool known_node_path(const node_ref& ref, std::string* path);

// The path of an open descriptor's node (through /proc/self/fd); false
// when the node has no name any more.
bool descriptor_path(int fd, std::string* path);

}  // namespace BPrivate
