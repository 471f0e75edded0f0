#include "ErrorText.h"

#include <cctype>
#include <cerrno>
#include <cstring>

std::string
CauseOf(int error)
{
	switch (error) {
		case ENOENT:
			return "no such file";
		case EACCES:
		case EPERM:
			return "permission denied";
		case EISDIR:
			return "is a folder";
		case ENOTDIR:
			return "a part of the path is not a folder";
		case ENOSPC:
			return "no space left on the disk";
		case EDQUOT:
			return "disk quota exceeded";
		case EROFS:
			return "the disk is read-only";
		case EFBIG:
			return "file too large";
		case ENAMETOOLONG:
			return "name too long";
		case ELOOP:
			return "too many symbolic links";
		case EIO:
			return "input/output error";
	}
	std::string text = strerror(error);
	if (!text.empty())
		text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
	return text;
}
