#include <private/storage/KnownNodes.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// Enough for every folder a program shows and watches at once; a program
// that walks a whole volume asking for refs forgets the early ones.
constexpr size_t kCapacity = 8192;

struct KnownNodes {
	std::mutex lock;
	std::map<node_ref, std::string> paths;
	std::deque<node_ref> order;		// oldest first; may hold refs already gone
};

KnownNodes&
known()
{
	static KnownNodes* sKnown = new KnownNodes();
	return *sKnown;
}

}  // namespace

void
remember_node_path(const node_ref& ref, const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return;
	KnownNodes& nodes = known();
	std::lock_guard<std::mutex> lock(nodes.lock);
	auto [it, added] = nodes.paths.insert_or_assign(ref, path);
	(void)it;
	if (!added)
		return;
	nodes.order.push_back(ref);
	while (nodes.order.size() > kCapacity) {
		nodes.paths.erase(nodes.order.front());
		nodes.order.pop_front();
	}
}

bool
known_node_path(const node_ref& ref, std::string* path)
{
	std::string candidate;
	{
		KnownNodes& nodes = known();
		std::lock_guard<std::mutex> lock(nodes.lock);
		auto it = nodes.paths.find(ref);
		if (it == nodes.paths.end())
			return false;
		candidate = it->second;
	}
	struct stat st;
	if (lstat(candidate.c_str(), &st) != 0 || st.st_dev != ref.device || st.st_ino != ref.node) {
		KnownNodes& nodes = known();
		std::lock_guard<std::mutex> lock(nodes.lock);
		auto it = nodes.paths.find(ref);
		if (it != nodes.paths.end() && it->second == candidate)
			nodes.paths.erase(it);
		return false;
	}
	*path = candidate;
	return true;
}

bool
descriptor_path(int fd, std::string* path)
{
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char buffer[4096];
	ssize_t length = readlink(link, buffer, sizeof(buffer) - 1);
	if (length <= 0 || buffer[0] != '/')
		return false;
	buffer[length] = '\0';
	// A node without a name any more reads as "<old path> (deleted)";
	// fstat tells that apart from a name that really ends so.
	struct stat st;
	if (fstat(fd, &st) == 0 && st.st_nlink == 0)
		return false;
	path->assign(buffer, size_t(length));
	return true;
}

}  // namespace BPrivate
