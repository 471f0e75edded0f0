/*
 * Answers questions about a node's kind, permission bits, owner and group from one GetStat per
 * call, and turns the setters into the two virtual calls _SetMode and _SetOwnership. Nothing is
 * kept here between calls, so two answers in a row may describe different moments of the node.
 */
#include <Statable.h>

#include <Node.h>

#include <private/storage/KnownNodes.h>

BStatable::~BStatable() = default;

namespace {

// A GetStat that fails counts as no, so false from all three of IsFile, IsDirectory and IsSymLink
// can mean that the node could not be asked.
template<typename Test>
bool
stat_says(const BStatable& node, Test test)
{
	struct stat st;
	return node.GetStat(&st) == B_OK && test(st.st_mode);
}

// Copies one field of the node's stat record into *value.
template<typename Value, typename Field>
status_t
stat_field(const BStatable& node, Value* value, Field field)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = node.GetStat(&st);
	// On failure *value keeps what the caller had in it.
	if (status == B_OK)
		*value = field(st);
	return status;
}

}  // namespace

bool
BStatable::IsFile() const
{
	return stat_says(*this, [](mode_t mode) { return S_ISREG(mode); });
}

bool
BStatable::IsDirectory() const
{
	return stat_says(*this, [](mode_t mode) { return S_ISDIR(mode); });
}

bool
BStatable::IsSymLink() const
{
	return stat_says(*this, [](mode_t mode) { return S_ISLNK(mode); });
}

status_t
BStatable::GetPermissions(mode_t* permissions) const
{
	// A regular file's st_mode of 0100644 loses its type bits here and gives 0644.
	return stat_field(*this, permissions, [](const struct stat& st) { return st.st_mode & ~S_IFMT; });
}

status_t
BStatable::SetPermissions(mode_t permissions)
{
	return _SetMode(permissions & ~S_IFMT);
}

status_t
BStatable::GetOwner(uid_t* owner) const
{
	return stat_field(*this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t
BStatable::SetOwner(uid_t owner)
{
	return _SetOwnership(owner, gid_t(-1));
}

status_t
BStatable::GetGroup(gid_t* group) const
{
	return stat_field(*this, group, [](const struct stat& st) { return st.st_gid; });
}

status_t
BStatable::SetGroup(gid_t group)
{
	return _SetOwnership(uid_t(-1), group);
}

bool
BStatable::_NodePath(std::string*) const
{
	return false;
}

status_t
BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	ref->device = st.st_dev;
	ref->node = st.st_ino;
	// A node that cannot tell its path still gets its ref and B_OK; it is only not remembered for
	// watching.
	std::string path;
	if (_NodePath(&path))
		BPrivate::remember_node_path(*ref, path);
	return B_OK;
}
