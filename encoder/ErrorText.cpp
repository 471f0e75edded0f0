#include "ErrorText.h"

#include <cerrno>
#include <cstring>

std::string
CauseOf(int error)
{
	switch (error) {
		case ENOENT:
			return "file inesistente";
		case EACCES:
		case EPERM:
			return "permesso negato";
		case EISDIR:
			return "è una cartella";
		case ENOTDIR:
			return "una parte del percorso non è una cartella";
		case ENOSPC:
			return "disco pieno";
		case EDQUOT:
			return "quota del disco superata";
		case EROFS:
			return "il disco è di sola lettura";
		case EFBIG:
			return "file troppo grande";
		case ENAMETOOLONG:
			return "nome troppo lungo";
		case ELOOP:
			return "troppi collegamenti simbolici";
		case EIO:
			return "errore di input/output";
		case EEXIST:
			return "il file esiste già";
		case EBUSY:
		case ETXTBSY:
			return "il file è in uso";
		case EMFILE:
		case ENFILE:
			return "troppi file aperti";
		case ENOMEM:
			return "memoria esaurita";
		case EMLINK:
			return "troppi collegamenti al file";
		case ESTALE:
			return "il file sul server non è più valido";
		case ENOTSUP:
			return "operazione non supportata";
	}
	// The C library's texts are English, and sometimes cryptic; an error
	// met too rarely to have a text of its own is named by its symbol,
	// which a search finds.
	const char* symbol = strerrorname_np(error);
	if (symbol != nullptr)
		return std::string("errore di sistema ") + symbol;
	return "errore di sistema " + std::to_string(error);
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
