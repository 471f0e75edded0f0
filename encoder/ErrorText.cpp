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


static void
AppendEscaped(std::string* shown, unsigned char byte)
{
	static const char kHex[] = "0123456789abcdef";
	if (byte == '\n')
		*shown += "\\n";
	else if (byte == '\t')
		*shown += "\\t";
	else if (byte == '\r')
		*shown += "\\r";
	else {
		*shown += "\\x";
		*shown += kHex[byte >> 4];
		*shown += kHex[byte & 15];
	}
}


std::string
Printable(const std::string& text)
{
	std::string shown;
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char byte = static_cast<unsigned char>(text[i]);
		unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
		if (byte < 0x20 || byte == 0x7F) {
			AppendEscaped(&shown, byte);
		} else if (byte == 0xC2 && (next & 0xE0) == 0x80) {
			// The controls of UTF-8's second block, U+0080 to U+009F: a
			// terminal takes U+009B as the start of an escape sequence.
			AppendEscaped(&shown, byte);
			AppendEscaped(&shown, next);
			i++;
		} else {
			shown += text[i];
		}
	}
	return shown;
}
