#pragma once

// The node monitor: B_NODE_MONITOR messages to a messenger when a watched
// node changes (its name, its stat, its attributes, the entries of a
// folder) and when volumes are mounted and unmounted.
//
// watch_node(node, flags, target) adds flags to what target hears of node
// (calling it again adds more); B_STOP_WATCHING stops all of it, and
// stop_watching(target) stops everything target watches. No message is
// sent to a target for a node after the call that stops it returns (those
// already queued stay queued). Mounts are watched with a null node and
// B_WATCH_MOUNT. Watches end with the process; a target that went away is
// dropped at its next message.
//
// Each message has "opcode" (int32) and these fields, as on R5: "device"
// int32, "directory", "node", "from directory" and "to directory" int64,
// "name" a string, "new device" int32.
//   B_ENTRY_CREATED    device, directory, node, name
//   B_ENTRY_REMOVED    device, directory, node, name
//   B_ENTRY_MOVED      device, from directory, to directory, node, name
//                      (the new name)
//   B_STAT_CHANGED     device, node
//   B_ATTR_CHANGED     device, node, "attr" (the attribute's name)
//   B_DEVICE_MOUNTED   new device, device and directory (the folder it
//                      covers)
//   B_DEVICE_UNMOUNTED device
// A folder watched with B_WATCH_DIRECTORY tells of entries made in it,
// removed from it, renamed in it and moved between it and other watched
// folders. A node watched with B_WATCH_NAME tells where it was moved and
// that it was removed, wherever it goes, its folders watched or not. An
// entry moved in from a folder the kit does not watch comes as
// B_ENTRY_CREATED, one moved out to such a folder as B_ENTRY_REMOVED,
// unless the node itself is watched: then its new place is known and the
// message is B_ENTRY_MOVED. A target that watches both a folder and a
// node in it hears of each change once. B_STAT_CHANGED comes for a change
// of the mode, owner, size, link count, modification or access time (a
// folder's change with its entries); B_ATTR_CHANGED once for each
// attribute written or removed.
//
// Linux device numbers are wider than R5's int32: "device" holds the low
// 32 bits, which tells apart every device that a desktop mounts; a ref
// made from a message (entry_ref(device, directory, name)) resolves, as
// the kit remembers the folders it reports.
//
// Built on inotify and /proc/self/mountinfo, read by one thread of the kit
// for every watch, made with the first. Any thread may call these.

#include <Messenger.h>
#include <Node.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;

enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
	B_WATCH_MOUNT = 0x0010
};

// The "opcode" of a B_NODE_MONITOR message.
enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
	B_DEVICE_MOUNTED = 6,
	B_DEVICE_UNMOUNTED = 7
};

// B_BAD_VALUE for a null node with flags other than B_WATCH_MOUNT and
// B_STOP_WATCHING, or an invalid target; B_ENTRY_NOT_FOUND for a node the
// kit cannot find (its ref came from no BNode, BEntry or message of the
// kit, or it is gone); B_NO_MORE_FDS when the system takes no more
// watches.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper = NULL);

status_t stop_watching(BMessenger target);
status_t stop_watching(const BHandler* handler, const BLooper* looper = NULL);
