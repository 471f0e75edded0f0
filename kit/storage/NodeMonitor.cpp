#include <NodeMonitor.h>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <private/storage/AttributeNames.h>
#include <private/storage/KnownNodes.h>
#include <private/storage/Mounts.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// How the watches are kept.
//
// inotify watches inodes, but finds them by path, and only a path leads
// from a node_ref to a node on Linux; KnownNodes gives that path once, and
// the monitor then holds each watched node by a descriptor that only names
// it (O_PATH), watched through /proc/self/fd: the watch and everything the
// monitor asks of the node afterwards (where it is now, its stat, its
// attributes, its entries) follow the node wherever it is moved. A node
// held so is not freed while held, so Linux never says that a removed
// folder is gone: the monitor also watches the folder of each node watched
// for its name, and takes the entry's removal from there.
//
// One thread reads every event of the process's one inotify instance, and
// the mount table's changes, and sends the messages with the monitor's
// lock held; watch_node and stop_watching take the same lock, so a target
// that was stopped is never sent anything after. Sending never blocks
// (BMessenger), so the lock is never held for long.

namespace {

constexpr uint32 kNameMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB;
constexpr uint32 kStatMask = IN_ATTRIB | IN_MODIFY;
constexpr uint32 kAttrMask = IN_ATTRIB;
constexpr uint32 kEntriesMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct Listener {
	BMessenger target;
	uint32 flags;
};

struct Watched {
	node_ref ref;
	int fd = -1;			// O_PATH
	int wd = -1;
	bool isDirectory = false;
	std::vector<Listener> listeners;
	int nameChildren = 0;	// nodes in this folder watched for their names
	// Where the node is: its folder and name, while watched for its name.
	bool located = false;
	node_ref parent;
	std::string name;
	struct stat st {};
	bool haveAttributes = false;
	std::map<std::string, std::string> attributes;	// raw values
	bool haveEntries = false;
	std::map<std::string, ino_t> entries;			// name to node

	uint32 Flags() const
	{
		uint32 flags = 0;
		for (const Listener& listener : listeners)
			flags |= listener.flags;
		return flags;
	}
};

struct Event {
	int wd;
	uint32 mask;
	uint32 cookie;
	std::string name;
};

// The messages of one batch of events, each sent once to each target.
class Outbox {
public:
	void Add(const std::string& key, const BMessenger& target, const BMessage& message)
	{
		for (const auto& [sentKey, sentTarget] : fSent) {
			if (sentKey == key && sentTarget == target)
				return;
		}
		fSent.emplace_back(key, target);
		fItems.emplace_back(target, message);
	}

	void AddTo(const Watched& node, uint32 flag, const std::string& key, const BMessage& message)
	{
		for (const Listener& listener : node.listeners) {
			if ((listener.flags & flag) != 0)
				Add(key, listener.target, message);
		}
	}

	// Sends everything; gives the targets that are gone (their looper
	// quit, their handler left it).
	std::vector<BMessenger> Send()
	{
		std::vector<BMessenger> gone;
		for (auto& [target, message] : fItems) {
			if (target.SendMessage(&message) != B_OK && !target.IsValid())
				gone.push_back(target);
		}
		fItems.clear();
		fSent.clear();
		return gone;
	}

private:
	std::vector<std::pair<std::string, BMessenger>> fSent;
	std::vector<std::pair<BMessenger, BMessage>> fItems;
};

int32
device_field(dev_t device)
{
	return int32(uint32(device));
}

BMessage
monitor_message(int32 opcode, dev_t device)
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", device_field(device));
	return message;
}

std::string
proc_path(int fd)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
	return path;
}

std::string
parent_of(const std::string& path, std::string* leaf)
{
	size_t slash = path.rfind('/');
	if (leaf != nullptr)
		*leaf = path.substr(slash + 1);
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string
child_path(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

bool
stat_differs(const struct stat& a, const struct stat& b)
{
	return a.st_mode != b.st_mode || a.st_uid != b.st_uid || a.st_gid != b.st_gid
		|| a.st_size != b.st_size || a.st_nlink != b.st_nlink
		|| a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec
		|| a.st_atim.tv_sec != b.st_atim.tv_sec || a.st_atim.tv_nsec != b.st_atim.tv_nsec;
}

// The node's attributes as Linux holds them, user namespace only.
std::map<std::string, std::string>
read_attributes(int fd)
{
	std::map<std::string, std::string> attributes;
	std::string path = proc_path(fd);
	std::vector<char> names;
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = listxattr(path.c_str(), nullptr, 0);
		if (size <= 0)
			return attributes;
		names.resize(size_t(size) + 1);
		ssize_t listed = listxattr(path.c_str(), names.data(), names.size());
		if (listed >= 0) {
			names.resize(size_t(listed));
			break;
		}
		if (errno != ERANGE)
			return attributes;
		names.clear();
	}
	for (size_t at = 0; at < names.size();) {
		std::string xattrName(names.data() + at, strnlen(names.data() + at, names.size() - at));
		at += xattrName.size() + 1;
		const char* name = attribute_name_of_xattr(xattrName.c_str());
		if (name == nullptr || name[0] == '\0')
			continue;
		std::string value;
		for (int attempt = 0; attempt < 8; attempt++) {
			ssize_t size = getxattr(path.c_str(), xattrName.c_str(), nullptr, 0);
			if (size < 0)
				break;
			value.resize(size_t(size) + 1);
			ssize_t read = getxattr(path.c_str(), xattrName.c_str(), &value[0], value.size());
			if (read >= 0) {
				value.resize(size_t(read));
				attributes[name] = value;
				break;
			}
			if (errno != ERANGE)
				break;
		}
	}
	return attributes;
}

class NodeMonitor {
public:
	static NodeMonitor& Default()
	{
		static NodeMonitor* sMonitor = new NodeMonitor();
		return *sMonitor;
	}

	status_t Watch(const node_ref* ref, uint32 flags, const BMessenger& target);
	status_t StopWatching(const BMessenger& target);

private:
	status_t _Start();
	void _Run();
	// StopWatching() with the lock held.
	void _Forget(const BMessenger& target);
	void _ReadEvents();
	void _MountsChanged();

	Watched* _Find(const node_ref& ref);
	Watched* _FindByWd(int wd);
	// Holds the node at path (which must be ref) and watches it.
	Watched* _Hold(const node_ref& ref, const std::string& path, status_t* status);
	Watched* _HoldPath(const std::string& path);
	void _Update(Watched* node);
	void _Drop(Watched* node);
	// Learns where the node is and watches its folder; false when it has
	// no name any more.
	bool _Locate(Watched* node, std::string* path = nullptr);
	void _Unlocate(Watched* node);
	// Follows a node watched for its name to where it is now; false when
	// it has no name any more.
	bool _Relocate(Watched* node, std::string* path = nullptr);
	void _ReadEntries(Watched* node);
	bool _Path(const Watched* node, std::string* path) const;

	void _EntryCreated(Watched* folder, const std::string& name, Outbox& outbox);
	void _EntryRemoved(Watched* folder, const std::string& name, Outbox& outbox);
	void _EntryMoved(Watched* from, const std::string& fromName, Watched* to,
		const std::string& toName, Outbox& outbox);
	void _EntryLeft(Watched* folder, const std::string& name, Outbox& outbox);
	void _SelfMoved(Watched* node, Outbox& outbox);
	void _NodeGone(Watched* node, Outbox& outbox);
	void _Changed(Watched* node, uint32 mask, Outbox& outbox);

	std::mutex fLock;
	int fInotify = -1;
	int fMountTable = -1;
	bool fStarted = false;
	std::map<node_ref, std::unique_ptr<Watched>> fNodes;
	std::map<int, node_ref> fByWd;
	std::vector<BMessenger> fMountTargets;
	std::vector<BPrivate::Mount> fMounts;
};

status_t
NodeMonitor::_Start()
{
	if (fStarted)
		return B_OK;
	fInotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	if (fInotify < 0)
		return status_from_errno(errno);
	fMountTable = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
	fMounts = BPrivate::read_mounts();
	fStarted = true;
	std::thread([this] { _Run(); }).detach();
	return B_OK;
}

void
NodeMonitor::_Run()
{
	for (;;) {
		struct pollfd fds[2] = {{fInotify, POLLIN, 0}, {fMountTable, POLLPRI, 0}};
		int count = poll(fds, fMountTable >= 0 ? 2 : 1, -1);
		if (count < 0) {
			if (errno == EINTR)
				continue;
			return;
		}
		if ((fds[0].revents & POLLIN) != 0)
			_ReadEvents();
		if (fMountTable >= 0 && (fds[1].revents & (POLLPRI | POLLERR)) != 0)
			_MountsChanged();
	}
}

void
NodeMonitor::_ReadEvents()
{
	std::vector<Event> events;
	alignas(struct inotify_event) char buffer[64 * 1024];
	for (;;) {
		ssize_t length = read(fInotify, buffer, sizeof(buffer));
		if (length <= 0) {
			if (length < 0 && errno == EINTR)
				continue;
			// A rename queues its two halves one after the other; should
			// the read come between them, the second is waited for a
			// moment, so that a move is not taken for a removal.
			if (!events.empty() && (events.back().mask & IN_MOVED_FROM) != 0) {
				struct pollfd fd = {fInotify, POLLIN, 0};
				if (poll(&fd, 1, 20) > 0)
					continue;
			}
			break;
		}
		for (ssize_t at = 0; at < length;) {
			const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
			events.push_back(Event{event->wd, event->mask, event->cookie,
				event->len > 0 ? std::string(event->name) : std::string()});
			at += ssize_t(sizeof(struct inotify_event) + event->len);
		}
	}

	std::lock_guard<std::mutex> lock(fLock);
	Outbox outbox;
	std::vector<bool> taken(events.size(), false);
	for (size_t i = 0; i < events.size(); i++) {
		if (taken[i])
			continue;
		const Event& event = events[i];
		Watched* node = _FindByWd(event.wd);
		if (node == nullptr)
			continue;
		if ((event.mask & IN_IGNORED) != 0) {
			// The system dropped the watch: the node is gone, or its
			// volume went away.
			node->wd = -1;
			_NodeGone(node, outbox);
			continue;
		}
		if (!event.name.empty()) {
			if ((event.mask & IN_CREATE) != 0)
				_EntryCreated(node, event.name, outbox);
			else if ((event.mask & IN_DELETE) != 0)
				_EntryRemoved(node, event.name, outbox);
			else if ((event.mask & IN_MOVED_FROM) != 0) {
				size_t pair = i + 1;
				while (pair < events.size()
					&& !((events[pair].mask & IN_MOVED_TO) != 0
						&& events[pair].cookie == event.cookie))
					pair++;
				Watched* to = pair < events.size() ? _FindByWd(events[pair].wd) : nullptr;
				if (to != nullptr) {
					taken[pair] = true;
					_EntryMoved(node, event.name, to, events[pair].name, outbox);
				} else
					_EntryLeft(node, event.name, outbox);
			} else if ((event.mask & IN_MOVED_TO) != 0)
				_EntryCreated(node, event.name, outbox);
			// Looked up again: a removal may have let the folder go.
			Watched* folder = _FindByWd(event.wd);
			if (folder != nullptr && (folder->Flags() & B_WATCH_STAT) != 0
				&& (event.mask & kEntriesMask) != 0)
				_Changed(folder, IN_MODIFY, outbox);
			continue;
		}
		if ((event.mask & IN_MOVE_SELF) != 0)
			_SelfMoved(node, outbox);
		else if ((event.mask & IN_DELETE_SELF) != 0)
			_NodeGone(node, outbox);
		else if ((event.mask & (IN_ATTRIB | IN_MODIFY)) != 0)
			_Changed(node, event.mask, outbox);
	}
	for (const BMessenger& gone : outbox.Send())
		_Forget(gone);
}

void
NodeMonitor::_MountsChanged()
{
	std::vector<BPrivate::Mount> mounts = BPrivate::read_mounts();
	std::lock_guard<std::mutex> lock(fLock);
	auto has = [](const std::vector<BPrivate::Mount>& list, dev_t device) {
		for (const BPrivate::Mount& mount : list) {
			if (mount.device == device)
				return true;
		}
		return false;
	};
	std::vector<BMessage> messages;
	for (const BPrivate::Mount& mount : mounts) {
		if (has(fMounts, mount.device))
			continue;
		BMessage message(B_NODE_MONITOR);
		message.AddInt32("opcode", B_DEVICE_MOUNTED);
		message.AddInt32("new device", device_field(mount.device));
		// The folder the volume covers, as its parent lists it: stat
		// would answer for the new volume's root.
		std::string leaf;
		std::string parent = parent_of(mount.mountPoint, &leaf);
		struct stat st;
		if (mount.mountPoint != "/" && stat(parent.c_str(), &st) == 0) {
			message.AddInt32("device", device_field(st.st_dev));
			int64 covered = -1;
			if (DIR* folder = opendir(parent.c_str())) {
				while (struct dirent* entry = readdir(folder)) {
					if (leaf == entry->d_name) {
						covered = int64(entry->d_ino);
						break;
					}
				}
				closedir(folder);
			}
			message.AddInt64("directory", covered);
		}
		messages.push_back(message);
	}
	for (const BPrivate::Mount& mount : fMounts) {
		if (has(mounts, mount.device))
			continue;
		BMessage message(B_NODE_MONITOR);
		message.AddInt32("opcode", B_DEVICE_UNMOUNTED);
		message.AddInt32("device", device_field(mount.device));
		messages.push_back(message);
	}
	fMounts = std::move(mounts);
	std::vector<BMessenger> gone;
	for (BMessage& message : messages) {
		for (const BMessenger& target : fMountTargets) {
			if (target.SendMessage(&message) != B_OK && !target.IsValid())
				gone.push_back(target);
		}
	}
	for (const BMessenger& target : gone)
		_Forget(target);
}

Watched*
NodeMonitor::_Find(const node_ref& ref)
{
	auto it = fNodes.find(ref);
	return it == fNodes.end() ? nullptr : it->second.get();
}

Watched*
NodeMonitor::_FindByWd(int wd)
{
	auto it = fByWd.find(wd);
	return it == fByWd.end() ? nullptr : _Find(it->second);
}

Watched*
NodeMonitor::_Hold(const node_ref& ref, const std::string& path, status_t* status)
{
	if (Watched* node = _Find(ref))
		return node;
	int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != ref.device || st.st_ino != ref.node) {
		*status = fd < 0 ? status_from_errno(errno) : status_t(B_ENTRY_NOT_FOUND);
		if (fd >= 0)
			close(fd);
		return nullptr;
	}
	auto node = std::make_unique<Watched>();
	node->ref = ref;
	node->fd = fd;
	node->isDirectory = S_ISDIR(st.st_mode);
	node->st = st;
	Watched* held = node.get();
	fNodes[ref] = std::move(node);
	*status = B_OK;
	return held;
}

Watched*
NodeMonitor::_HoldPath(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return nullptr;
	status_t status;
	return _Hold(node_ref(st.st_dev, st.st_ino), path, &status);
}

bool
NodeMonitor::_Path(const Watched* node, std::string* path) const
{
	return BPrivate::descriptor_path(node->fd, path);
}

// Sets the inotify watch to what the node's listeners and its watched
// entries need, and drops a node that nobody needs.
void
NodeMonitor::_Update(Watched* node)
{
	uint32 flags = node->Flags();
	uint32 mask = 0;
	if ((flags & B_WATCH_NAME) != 0)
		mask |= kNameMask;
	if ((flags & B_WATCH_STAT) != 0)
		mask |= kStatMask;
	if ((flags & B_WATCH_ATTR) != 0)
		mask |= kAttrMask;
	// A folder's stat changes with its entries, which only the entries'
	// events tell.
	if ((flags & B_WATCH_DIRECTORY) != 0 || node->nameChildren > 0
		|| ((flags & B_WATCH_STAT) != 0 && node->isDirectory))
		mask |= kEntriesMask;
	if (mask == 0) {
		_Drop(node);
		return;
	}
	mask |= IN_DELETE_SELF;
	if ((flags & B_WATCH_NAME) != 0 && !node->located)
		_Locate(node);
	else if ((flags & B_WATCH_NAME) == 0 && node->located)
		_Unlocate(node);
	if ((flags & B_WATCH_DIRECTORY) != 0 && !node->haveEntries)
		_ReadEntries(node);
	if ((flags & B_WATCH_ATTR) != 0 && !node->haveAttributes) {
		node->attributes = read_attributes(node->fd);
		node->haveAttributes = true;
	}
	int wd = inotify_add_watch(fInotify, proc_path(node->fd).c_str(), mask);
	if (wd >= 0) {
		if (node->wd >= 0 && node->wd != wd)
			fByWd.erase(node->wd);
		node->wd = wd;
		fByWd[wd] = node->ref;
	}
}

void
NodeMonitor::_Drop(Watched* node)
{
	if (node->located)
		_Unlocate(node);
	if (node->wd >= 0) {
		inotify_rm_watch(fInotify, node->wd);
		fByWd.erase(node->wd);
	}
	close(node->fd);
	fNodes.erase(node->ref);
}

bool
NodeMonitor::_Locate(Watched* node, std::string* where)
{
	std::string path;
	if (!_Path(node, &path) || path == "/")
		return false;
	std::string name;
	std::string folderPath = parent_of(path, &name);
	Watched* folder = _HoldPath(folderPath);
	if (folder == nullptr)
		return false;
	node->located = true;
	node->parent = folder->ref;
	node->name = name;
	if (folder->nameChildren++ == 0)
		_Update(folder);
	if (where != nullptr)
		*where = path;
	return true;
}

void
NodeMonitor::_Unlocate(Watched* node)
{
	node->located = false;
	Watched* folder = _Find(node->parent);
	if (folder != nullptr && --folder->nameChildren == 0)
		_Update(folder);
}

bool
NodeMonitor::_Relocate(Watched* node, std::string* path)
{
	// The new folder is held before the old one is let go, so that a
	// folder that stays keeps its watch.
	node_ref oldParent = node->parent;
	node->located = false;
	bool located = _Locate(node, path);
	Watched* folder = _Find(oldParent);
	if (folder != nullptr && --folder->nameChildren == 0)
		_Update(folder);
	return located;
}

void
NodeMonitor::_ReadEntries(Watched* node)
{
	node->entries.clear();
	node->haveEntries = true;
	int fd = open(proc_path(node->fd).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	DIR* folder = fdopendir(fd);
	if (folder == nullptr) {
		close(fd);
		return;
	}
	while (struct dirent* entry = readdir(folder)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		// What stat says, which is what GetNodeRef gives: on some file
		// systems (overlays) the folder's record says otherwise.
		struct stat st;
		if (fstatat(dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
			node->entries[entry->d_name] = st.st_ino;
	}
	closedir(folder);
}

void
NodeMonitor::_EntryCreated(Watched* folder, const std::string& name, Outbox& outbox)
{
	std::string folderPath;
	if (!_Path(folder, &folderPath))
		return;
	std::string path = child_path(folderPath, name);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return;	// gone again already: its removal follows
	if (folder->haveEntries)
		folder->entries[name] = st.st_ino;
	BPrivate::remember_node_path(folder->ref, folderPath);
	BPrivate::remember_node_path(node_ref(st.st_dev, st.st_ino), path);
	BMessage message = monitor_message(B_ENTRY_CREATED, folder->ref.device);
	message.AddInt64("directory", int64(folder->ref.node));
	message.AddInt64("node", int64(st.st_ino));
	message.AddString("name", name.c_str());
	outbox.AddTo(*folder, B_WATCH_DIRECTORY, "created:" + std::to_string(st.st_ino), message);
}

void
NodeMonitor::_EntryRemoved(Watched* folder, const std::string& name, Outbox& outbox)
{
	ino_t removed = 0;
	auto entry = folder->entries.find(name);
	if (entry != folder->entries.end()) {
		removed = entry->second;
		folder->entries.erase(entry);
	}
	// A node watched for its name that was this entry.
	Watched* gone = nullptr;
	for (auto& [ref, node] : fNodes) {
		if (node->located && node->parent == folder->ref && node->name == name) {
			struct stat st;
			if (fstat(node->fd, &st) == 0 && st.st_nlink > 0 && !S_ISDIR(st.st_mode))
				continue;	// another link of it was removed
			removed = ref.node;
			gone = node.get();
			break;
		}
	}
	BMessage message = monitor_message(B_ENTRY_REMOVED, folder->ref.device);
	message.AddInt64("directory", int64(folder->ref.node));
	message.AddInt64("node", int64(removed));
	message.AddString("name", name.c_str());
	outbox.AddTo(*folder, B_WATCH_DIRECTORY, "removed:" + std::to_string(removed), message);
	// Last: letting the node go may let its folder go too.
	if (gone != nullptr)
		_NodeGone(gone, outbox);
}

void
NodeMonitor::_EntryMoved(Watched* from, const std::string& fromName, Watched* to,
	const std::string& toName, Outbox& outbox)
{
	std::string toPath;
	if (!_Path(to, &toPath))
		return;
	std::string path = child_path(toPath, toName);
	ino_t moved = 0;
	auto entry = from->entries.find(fromName);
	if (entry != from->entries.end()) {
		moved = entry->second;
		from->entries.erase(entry);
	}
	struct stat st;
	if (lstat(path.c_str(), &st) == 0)
		moved = st.st_ino;
	if (to->haveEntries)
		to->entries[toName] = moved;
	BPrivate::remember_node_path(to->ref, toPath);
	BPrivate::remember_node_path(node_ref(to->ref.device, moved), path);

	BMessage message = monitor_message(B_ENTRY_MOVED, from->ref.device);
	message.AddInt64("from directory", int64(from->ref.node));
	message.AddInt64("to directory", int64(to->ref.node));
	message.AddInt64("node", int64(moved));
	message.AddString("name", toName.c_str());
	std::string key = "moved:" + std::to_string(moved) + ":" + std::to_string(to->ref.node)
		+ ":" + toName;
	outbox.AddTo(*from, B_WATCH_DIRECTORY, key, message);
	outbox.AddTo(*to, B_WATCH_DIRECTORY, key, message);
	if (Watched* node = _Find(node_ref(from->ref.device, moved))) {
		outbox.AddTo(*node, B_WATCH_NAME, key, message);
		if (node->located)
			_Relocate(node);
	}
}

// An entry moved out of the folder to one the kit does not watch.
void
NodeMonitor::_EntryLeft(Watched* folder, const std::string& name, Outbox& outbox)
{
	ino_t moved = 0;
	auto entry = folder->entries.find(name);
	if (entry != folder->entries.end()) {
		moved = entry->second;
		folder->entries.erase(entry);
	}
	Watched* node = nullptr;
	for (auto& [ref, watched] : fNodes) {
		if ((moved != 0 && ref.node == moved && ref.device == folder->ref.device)
			|| (watched->located && watched->parent == folder->ref && watched->name == name)) {
			node = watched.get();
			break;
		}
	}
	std::string path;
	if (node != nullptr && _Path(node, &path)) {
		// Where it went is known through the node's own descriptor.
		moved = node->ref.node;
		std::string newName;
		std::string toPath = parent_of(path, &newName);
		struct stat st;
		if (stat(toPath.c_str(), &st) == 0) {
			BPrivate::remember_node_path(node_ref(st.st_dev, st.st_ino), toPath);
			BPrivate::remember_node_path(node->ref, path);
			BMessage message = monitor_message(B_ENTRY_MOVED, folder->ref.device);
			message.AddInt64("from directory", int64(folder->ref.node));
			message.AddInt64("to directory", int64(st.st_ino));
			message.AddInt64("node", int64(moved));
			message.AddString("name", newName.c_str());
			std::string key = "moved:" + std::to_string(moved) + ":"
				+ std::to_string(st.st_ino) + ":" + newName;
			outbox.AddTo(*folder, B_WATCH_DIRECTORY, key, message);
			outbox.AddTo(*node, B_WATCH_NAME, key, message);
			if (node->located)
				_Relocate(node);
			return;
		}
	}
	BMessage message = monitor_message(B_ENTRY_REMOVED, folder->ref.device);
	message.AddInt64("directory", int64(folder->ref.node));
	message.AddInt64("node", int64(moved));
	message.AddString("name", name.c_str());
	outbox.AddTo(*folder, B_WATCH_DIRECTORY, "removed:" + std::to_string(moved), message);
}

void
NodeMonitor::_SelfMoved(Watched* node, Outbox& outbox)
{
	if (!node->located)
		return;
	node_ref oldParent = node->parent;
	std::string oldName = node->name;
	std::string path;
	if (!_Relocate(node, &path))
		return;
	if (node->parent == oldParent && node->name == oldName)
		return;	// told already, from its folder
	BPrivate::remember_node_path(node->ref, path);
	BMessage message = monitor_message(B_ENTRY_MOVED, node->ref.device);
	message.AddInt64("from directory", int64(oldParent.node));
	message.AddInt64("to directory", int64(node->parent.node));
	message.AddInt64("node", int64(node->ref.node));
	message.AddString("name", node->name.c_str());
	outbox.AddTo(*node, B_WATCH_NAME, "moved:" + std::to_string(node->ref.node) + ":"
		+ std::to_string(node->parent.node) + ":" + node->name, message);
}

// The node has no name any more: its listeners for the name hear of it,
// and the kit lets it go.
void
NodeMonitor::_NodeGone(Watched* node, Outbox& outbox)
{
	BMessage message = monitor_message(B_ENTRY_REMOVED, node->ref.device);
	message.AddInt64("directory", int64(node->located ? node->parent.node : 0));
	message.AddInt64("node", int64(node->ref.node));
	if (node->located)
		message.AddString("name", node->name.c_str());
	outbox.AddTo(*node, B_WATCH_NAME, "removed:" + std::to_string(node->ref.node), message);
	// Nodes watched for their names in a folder that is gone are gone as
	// well; their own watches tell them so.
	node->listeners.clear();
	node->nameChildren = 0;
	for (auto& [ref, other] : fNodes) {
		if (other->located && other->parent == node->ref)
			other->located = false;
	}
	_Drop(node);
}

void
NodeMonitor::_Changed(Watched* node, uint32 mask, Outbox& outbox)
{
	struct stat st;
	if (fstat(node->fd, &st) != 0)
		return;
	if (st.st_nlink == 0 && !node->isDirectory) {
		_NodeGone(node, outbox);
		return;
	}
	std::string key = std::to_string(node->ref.node);
	if (stat_differs(st, node->st)) {
		node->st = st;
		BMessage message = monitor_message(B_STAT_CHANGED, node->ref.device);
		message.AddInt64("node", int64(node->ref.node));
		outbox.AddTo(*node, B_WATCH_STAT, "stat:" + key, message);
	}
	if ((mask & IN_ATTRIB) == 0 || !node->haveAttributes)
		return;
	std::map<std::string, std::string> attributes = read_attributes(node->fd);
	std::set<std::string> changed;
	for (const auto& [name, value] : attributes) {
		auto before = node->attributes.find(name);
		if (before == node->attributes.end() || before->second != value)
			changed.insert(name);
	}
	for (const auto& [name, value] : node->attributes) {
		if (attributes.find(name) == attributes.end())
			changed.insert(name);
	}
	node->attributes = std::move(attributes);
	for (const std::string& name : changed) {
		BMessage message = monitor_message(B_ATTR_CHANGED, node->ref.device);
		message.AddInt64("node", int64(node->ref.node));
		message.AddString("attr", name.c_str());
		outbox.AddTo(*node, B_WATCH_ATTR, "attr:" + key + ":" + name, message);
	}
}

status_t
NodeMonitor::Watch(const node_ref* ref, uint32 flags, const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(fLock);
	if ((flags & B_WATCH_MOUNT) != 0 || (ref == nullptr && flags == B_STOP_WATCHING)) {
		bool stop = flags == B_STOP_WATCHING;
		for (auto it = fMountTargets.begin(); it != fMountTargets.end(); ++it) {
			if (*it == target) {
				if (stop)
					fMountTargets.erase(it);
				stop = true;
				break;
			}
		}
		if (!stop) {
			if (!target.IsValid())
				return B_BAD_VALUE;
			status_t status = _Start();
			if (status != B_OK)
				return status;
			fMountTargets.push_back(target);
		}
		flags &= ~uint32(B_WATCH_MOUNT);
		if (ref == nullptr || flags == B_STOP_WATCHING)
			return B_OK;
	}
	if (ref == nullptr)
		return B_BAD_VALUE;

	if (flags == B_STOP_WATCHING) {
		Watched* node = _Find(*ref);
		if (node == nullptr)
			return B_OK;
		for (auto it = node->listeners.begin(); it != node->listeners.end(); ++it) {
			if (it->target == target) {
				node->listeners.erase(it);
				_Update(node);
				break;
			}
		}
		return B_OK;
	}
	if (!target.IsValid())
		return B_BAD_VALUE;
	status_t status = _Start();
	if (status != B_OK)
		return status;
	Watched* node = _Find(*ref);
	if (node == nullptr) {
		std::string path;
		if (!BPrivate::known_node_path(*ref, &path))
			return B_ENTRY_NOT_FOUND;
		node = _Hold(*ref, path, &status);
		if (node == nullptr)
			return status;
	}
	bool found = false;
	for (Listener& listener : node->listeners) {
		if (listener.target == target) {
			listener.flags |= flags;
			found = true;
		}
	}
	if (!found)
		node->listeners.push_back(Listener{target, flags});
	_Update(node);
	if (node->wd < 0) {
		status = errno == ENOSPC || errno == EMFILE ? status_t(B_NO_MORE_FDS)
			: status_from_errno(errno);
		_Drop(node);
		return status;
	}
	return B_OK;
}

status_t
NodeMonitor::StopWatching(const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(fLock);
	_Forget(target);
	return B_OK;
}

void
NodeMonitor::_Forget(const BMessenger& target)
{
	for (auto it = fMountTargets.begin(); it != fMountTargets.end();) {
		if (*it == target)
			it = fMountTargets.erase(it);
		else
			++it;
	}
	std::vector<node_ref> touched;
	for (auto& [ref, node] : fNodes) {
		for (auto it = node->listeners.begin(); it != node->listeners.end(); ++it) {
			if (it->target == target) {
				node->listeners.erase(it);
				touched.push_back(ref);
				break;
			}
		}
	}
	// Updating may drop nodes (and the folders held for them): each is
	// looked up again.
	for (const node_ref& ref : touched) {
		if (Watched* node = _Find(ref))
			_Update(node);
	}
}

}  // namespace

status_t
watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	return NodeMonitor::Default().Watch(node, flags, target);
}

status_t
watch_node(const node_ref* node, uint32 flags, const BHandler* handler, const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return watch_node(node, flags, target);
}

status_t
stop_watching(BMessenger target)
{
	return NodeMonitor::Default().StopWatching(target);
}

status_t
stop_watching(const BHandler* handler, const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return stop_watching(target);
}
