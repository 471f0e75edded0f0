#pragma once

// How the kit's attribute names become Linux extended attribute names, for
// BNode and the readers that look at attributes directly.

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <cstring>
#include <string>

constexpr size_t kAttributeNameLength = B_ATTR_NAME_LENGTH;

// Linux limits an extended attribute's full name to 255 bytes, the
// namespace prefix included.
constexpr size_t kXattrNameMax = 255;
constexpr char kUserNamespace[] = "user.";

inline status_t
attribute_xattr_name(const char* name, std::string& xattrName)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (length >= kAttributeNameLength || length + sizeof(kUserNamespace) - 1 > kXattrNameMax)
		return B_NAME_TOO_LONG;
	xattrName = kUserNamespace;
	xattrName += name;
	return B_OK;
}

// The attribute name of a listed extended attribute name, or null when it
// lies outside the user namespace.
inline const char*
attribute_name_of_xattr(const char* xattrName)
{
	size_t prefix = sizeof(kUserNamespace) - 1;
	if (strncmp(xattrName, kUserNamespace, prefix) != 0)
		return nullptr;
	return xattrName + prefix;
}
