#include <MimeType.h>

#include <Bitmap.h>
#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <String.h>

#include <private/storage/IconUtils.h>
#include <private/storage/MimeDatabase.h>
#include <private/storage/MimeGuess.h>
#include <private/storage/OpenFile.h>
#include <private/storage/SnifferRule.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace db = mime_database;

namespace {

constexpr char kApplicationSupertype[] = "application/";

bool
file_exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

std::string
lower(std::string text)
{
	for (char& c : text)
		c = char(tolower(uint8(c)));
	return text;
}

// Copies text into a caller's buffer of B_MIME_TYPE_LENGTH bytes.
status_t
copy_out(const std::string& text, char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (text.size() >= B_MIME_TYPE_LENGTH) {
		buffer[0] = '\0';
		return B_BUFFER_OVERFLOW;
	}
	memcpy(buffer, text.c_str(), text.size() + 1);
	return B_OK;
}

// True when text is well-formed UTF-8 of characters that an XML document
// may hold. update-mime-database skips a package file that holds anything
// else and still succeeds, so such text would leave the type silently
// missing from the desktop's database.
bool
xml_text(const std::string& text)
{
	for (size_t i = 0; i < text.size();) {
		uint8 lead = uint8(text[i]);
		uint32 c;
		size_t length;
		if (lead < 0x80) {
			c = lead;
			length = 1;
		} else if (lead >= 0xc2 && lead <= 0xdf) {
			c = lead & 0x1f;
			length = 2;
		} else if (lead >= 0xe0 && lead <= 0xef) {
			c = lead & 0x0f;
			length = 3;
		} else if (lead >= 0xf0 && lead <= 0xf4) {
			c = lead & 0x07;
			length = 4;
		} else
			return false;
		if (text.size() - i < length)
			return false;
		for (size_t k = 1; k < length; k++) {
			uint8 next = uint8(text[i + k]);
			if ((next & 0xc0) != 0x80)
				return false;
			c = (c << 6) | (next & 0x3f);
		}
		// Overlong forms, surrogates, and code points past Unicode's end.
		if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10ffff))
			|| (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff)
			return false;
		if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
			return false;
		i += length;
	}
	return true;
}

bool
valid_text(const char* text)
{
	return text != nullptr && strlen(text) < B_MIME_TYPE_LENGTH && xml_text(text);
}

bool
valid_extension(const std::string& extension)
{
	if (extension.empty() || !xml_text(extension))
		return false;
	for (char c : extension) {
		if (c == '/' || uint8(c) < 0x20 || c == 0x7f)
			return false;
	}
	return true;
}

// The package that the kit wrote for type, if any.
bool
installed_package(const std::string& type, db::Package& package)
{
	std::string text;
	return db::read_file(db::package_path(type), text) == B_OK
		&& db::parse_package(text, package) && package.type == type;
}

}	// namespace

// Properties set on the object and not yet installed. An empty value set
// stands for the property's removal.
struct BMimeType::Pending {
	bool hasShortDescription = false;
	std::string shortDescription;
	bool hasLongDescription = false;
	std::string longDescription;
	bool hasPreferredApp = false;
	std::string preferredApp;
	bool hasExtensions = false;
	std::vector<std::string> extensions;
	bool hasSnifferRule = false;
	std::string snifferRule;
	bool hasIcon[2] = {false, false};	// large, mini
	std::vector<uint8> icon[2];
};

static int
icon_slot(icon_size size)
{
	return size == B_LARGE_ICON ? 0 : 1;
}

BMimeType::BMimeType()
	:
	fStatus(B_NO_INIT),
	fPending(new Pending)
{
}

BMimeType::BMimeType(const char* type)
	:
	BMimeType()
{
	SetTo(type);
}

BMimeType::~BMimeType()
{
	delete fPending;
}

status_t
BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void
BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
	*fPending = Pending();
}

status_t
BMimeType::InitCheck() const
{
	return fStatus;
}

const char*
BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : nullptr;
}

bool
BMimeType::IsValid() const
{
	return fStatus == B_OK;
}

bool
BMimeType::IsValid(const char* type)
{
	if (type == nullptr || type[0] == '\0' || strlen(type) >= B_MIME_TYPE_LENGTH)
		return false;
	// RFC 2045 tokens: no blanks, controls or tspecials; one slash between
	// a non-empty supertype and a non-empty subtype, or none at all.
	static const char kSpecials[] = "()<>@,;:\\\"[]?=";
	int slashes = 0;
	size_t length = strlen(type);
	for (size_t i = 0; i < length; i++) {
		uint8 c = uint8(type[i]);
		if (c == '/') {
			if (++slashes > 1 || i == 0 || i + 1 == length)
				return false;
			continue;
		}
		if (c <= 0x20 || c >= 0x7f || strchr(kSpecials, c) != nullptr)
			return false;
	}
	return true;
}

bool
BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t
BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	size_t slash = fType.find('/');
	if (slash == std::string::npos)
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, slash).c_str());
}

bool
BMimeType::operator==(const BMimeType& type) const
{
	return fStatus == B_OK && type.fStatus == B_OK && lower(fType) == lower(type.fType);
}

bool
BMimeType::operator==(const char* type) const
{
	return fStatus == B_OK && type != nullptr && lower(fType) == lower(type);
}

bool
BMimeType::IsInstalled() const
{
	if (fStatus != B_OK || IsSupertypeOnly())
		return false;
	if (file_exists(db::package_path(fType)))
		return true;
	// update-mime-database writes one file per type, its name in lower case.
	std::string compiled = "/mime/" + lower(fType) + ".xml";
	if (file_exists(db::data_home() + compiled))
		return true;
	for (const std::string& dir : db::data_dirs()) {
		if (file_exists(dir + compiled))
			return true;
	}
	return false;
}

status_t
BMimeType::Install()
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (IsSupertypeOnly())
		return B_BAD_VALUE;

	// What is installed already stays unless this object changes it.
	db::Package installed;
	bool hadPackage = installed_package(fType, installed);
	// A package file of that name that the kit did not write for this very
	// type (the user's own, or another type's whose name flattens alike)
	// is not ours to replace.
	if (!hadPackage && file_exists(db::package_path(fType)))
		return B_NOT_ALLOWED;
	db::Package package = hadPackage ? installed : db::Package();
	package.type = fType;
	const Pending& p = *fPending;
	if (p.hasShortDescription)
		package.shortDescription = p.shortDescription;
	if (p.hasLongDescription)
		package.longDescription = p.longDescription;
	if (p.hasPreferredApp)
		package.preferredApp = p.preferredApp;
	if (p.hasExtensions)
		package.extensions = p.extensions;
	if (p.hasSnifferRule)
		package.snifferRule = p.snifferRule;

	char desktopId[B_PATH_NAME_LENGTH];
	if (!package.preferredApp.empty()) {
		status_t status = GetDesktopFileId(package.preferredApp.c_str(), desktopId,
			sizeof(desktopId));
		if (status != B_OK)
			return status;
	}

	status_t status = B_OK;
	std::vector<int32> sizes;
	const icon_size kSizes[2] = {B_LARGE_ICON, B_MINI_ICON};
	auto recorded = [&](int32 size) {
		for (int32 s : installed.iconSizes) {
			if (s == size)
				return true;
		}
		return false;
	};
	// Nor an icon that the kit did not write, which Delete would then take
	// away as its own; checked before anything is written.
	for (int slot = 0; slot < 2; slot++) {
		if (p.hasIcon[slot] && !p.icon[slot].empty() && !recorded(kSizes[slot])
			&& file_exists(db::icon_path(fType, kSizes[slot])))
			return B_NOT_ALLOWED;
	}
	// Icons written here and recorded nowhere yet; should the package not
	// be written, they go again, or the next Install would refuse them.
	std::vector<std::string> written;
	auto takeBack = [&]() {
		for (const std::string& path : written)
			unlink(path.c_str());
	};
	for (int slot = 0; slot < 2; slot++) {
		int32 size = kSizes[slot];
		bool wasInstalled = recorded(size);
		if (!p.hasIcon[slot]) {
			if (wasInstalled)
				sizes.push_back(size);
			continue;
		}
		std::string path = db::icon_path(fType, size);
		if (p.icon[slot].empty()) {
			if (wasInstalled)
				unlink(path.c_str());
			continue;
		}
		// The PNG goes to a temporary name first, so that a desktop never
		// reads half an icon.
		status = db::make_folders(path.substr(0, path.rfind('/')));
		std::string temporary = path + ".new";
		if (status == B_OK)
			status = icon_to_png(p.icon[slot].data(), size, temporary);
		if (status == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
			status = status_from_errno(errno);
		if (status != B_OK) {
			unlink(temporary.c_str());
			takeBack();
			return status;
		}
		if (!wasInstalled)
			written.push_back(path);
		sizes.push_back(size);
	}
	package.iconSizes = sizes;
	// Desktops check the theme folder's time to know that their icon
	// caches are stale.
	utimensat(AT_FDCWD, (db::data_home() + "/icons/hicolor").c_str(), nullptr, 0);

	status = db::write_file_atomically(db::package_path(fType), db::format_package(package));
	if (status != B_OK) {
		takeBack();
		return status;
	}

	if (p.hasPreferredApp) {
		std::string text;
		status_t readStatus = db::read_file(db::mimeapps_path(), text);
		if (readStatus != B_OK && readStatus != B_ENTRY_NOT_FOUND)
			return readStatus;
		std::string changed = text;
		if (!package.preferredApp.empty())
			changed = db::set_default(text, fType, desktopId);
		else if (!installed.preferredApp.empty()) {
			char oldId[B_PATH_NAME_LENGTH];
			if (GetDesktopFileId(installed.preferredApp.c_str(), oldId, sizeof(oldId)) == B_OK)
				changed = db::remove_default(text, fType, oldId, nullptr);
		}
		if (changed != text) {
			status = db::write_file_atomically(db::mimeapps_path(), changed);
			if (status != B_OK)
				return status;
		}
	}

	*fPending = Pending();
	// What GuessMimeType knows of the database is read again at its next
	// call, rather than up to a second later.
	status_t refreshed = db::refresh_database();
	mime_guess::forget();
	return refreshed;
}

status_t
BMimeType::Delete()
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	db::Package package;
	if (!installed_package(fType, package))
		return IsInstalled() ? status_t(B_NOT_ALLOWED) : status_t(B_ENTRY_NOT_FOUND);

	// The default application first: should that fail, everything else is
	// still there to try again.
	if (!package.preferredApp.empty()) {
		char desktopId[B_PATH_NAME_LENGTH];
		std::string text;
		if (GetDesktopFileId(package.preferredApp.c_str(), desktopId, sizeof(desktopId)) == B_OK
			&& db::read_file(db::mimeapps_path(), text) == B_OK) {
			bool removed = false;
			std::string changed = db::remove_default(text, fType, desktopId, &removed);
			if (removed) {
				status_t status = db::write_file_atomically(db::mimeapps_path(), changed);
				if (status != B_OK)
					return status;
			}
		}
	}
	for (int32 size : package.iconSizes) {
		std::string path = db::icon_path(fType, size);
		if (unlink(path.c_str()) != 0 && errno != ENOENT)
			return status_from_errno(errno);
	}
	if (!package.iconSizes.empty())
		utimensat(AT_FDCWD, (db::data_home() + "/icons/hicolor").c_str(), nullptr, 0);
	if (unlink(db::package_path(fType).c_str()) != 0 && errno != ENOENT)
		return status_from_errno(errno);
	*fPending = Pending();
	// What GuessMimeType knows of the database is read again at its next
	// call, rather than up to a second later.
	status_t refreshed = db::refresh_database();
	mime_guess::forget();
	return refreshed;
}

status_t
BMimeType::GetSnifferRule(BString* result) const
{
	if (result == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	std::string rule;
	if (fPending->hasSnifferRule) {
		rule = fPending->snifferRule;
	} else {
		db::Package package;
		if (!installed_package(fType, package))
			return B_ENTRY_NOT_FOUND;
		rule = package.snifferRule;
	}
	result->SetTo(rule.c_str());
	return B_OK;
}

status_t
BMimeType::SetSnifferRule(const char* rule)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	std::string text = rule != nullptr ? rule : "";
	if (!text.empty() && CheckSnifferRule(text.c_str(), nullptr) != B_OK)
		return B_BAD_MIME_SNIFFER_RULE;
	fPending->hasSnifferRule = true;
	fPending->snifferRule = text;
	return _WriteThrough();
}

status_t
BMimeType::CheckSnifferRule(const char* rule, BString* parseError)
{
	std::string error;
	sniffer_rule::Rule parsed;
	if (rule == nullptr)
		error = "there is no rule";
	else if (!xml_text(rule))
		error = "a rule is UTF-8 text without control characters";
	else
		sniffer_rule::parse(rule, parsed, &error);
	if (parseError != nullptr)
		parseError->SetTo(error.c_str());
	return error.empty() ? status_t(B_OK) : status_t(B_BAD_MIME_SNIFFER_RULE);
}

status_t
BMimeType::_WriteThrough()
{
	if (!file_exists(db::package_path(fType)))
		return B_OK;
	return Install();
}

status_t
BMimeType::GetShortDescription(char* description) const
{
	if (description == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (fPending->hasShortDescription) {
		if (fPending->shortDescription.empty())
			return B_ENTRY_NOT_FOUND;
		return copy_out(fPending->shortDescription, description);
	}
	db::Package package;
	if (!installed_package(fType, package) || package.shortDescription.empty())
		return B_ENTRY_NOT_FOUND;
	return copy_out(package.shortDescription, description);
}

status_t
BMimeType::SetShortDescription(const char* description)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (!valid_text(description))
		return B_BAD_VALUE;
	fPending->hasShortDescription = true;
	fPending->shortDescription = description;
	return _WriteThrough();
}

status_t
BMimeType::GetLongDescription(char* description) const
{
	if (description == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (fPending->hasLongDescription) {
		if (fPending->longDescription.empty())
			return B_ENTRY_NOT_FOUND;
		return copy_out(fPending->longDescription, description);
	}
	db::Package package;
	if (!installed_package(fType, package) || package.longDescription.empty())
		return B_ENTRY_NOT_FOUND;
	return copy_out(package.longDescription, description);
}

status_t
BMimeType::SetLongDescription(const char* description)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (!valid_text(description))
		return B_BAD_VALUE;
	fPending->hasLongDescription = true;
	fPending->longDescription = description;
	return _WriteThrough();
}

status_t
BMimeType::GetPreferredApp(char* signature, app_verb verb) const
{
	if (signature == nullptr || verb != B_OPEN)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (fPending->hasPreferredApp) {
		if (fPending->preferredApp.empty())
			return B_ENTRY_NOT_FOUND;
		return copy_out(fPending->preferredApp, signature);
	}
	// The desktop's default decides, whoever set it; a desktop file that is
	// not the one of the signature the kit recorded maps back by the inverse
	// of GetDesktopFileId.
	std::string text;
	std::string desktopId;
	if (db::read_file(db::mimeapps_path(), text) != B_OK
		|| !db::find_default(text, fType, desktopId) || desktopId.empty())
		return B_ENTRY_NOT_FOUND;
	db::Package package;
	char recordedId[B_PATH_NAME_LENGTH];
	if (installed_package(fType, package) && !package.preferredApp.empty()
		&& GetDesktopFileId(package.preferredApp.c_str(), recordedId, sizeof(recordedId)) == B_OK
		&& desktopId == recordedId)
		return copy_out(package.preferredApp, signature);
	const std::string suffix = ".desktop";
	if (desktopId.size() > suffix.size()
		&& desktopId.compare(desktopId.size() - suffix.size(), suffix.size(), suffix) == 0)
		desktopId.erase(desktopId.size() - suffix.size());
	return copy_out(kApplicationSupertype + desktopId, signature);
}

status_t
BMimeType::SetPreferredApp(const char* signature, app_verb verb)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (verb != B_OPEN)
		return B_BAD_VALUE;
	char id[B_PATH_NAME_LENGTH];
	if (signature != nullptr && GetDesktopFileId(signature, id, sizeof(id)) != B_OK)
		return B_BAD_VALUE;
	fPending->hasPreferredApp = true;
	fPending->preferredApp = signature != nullptr ? signature : "";
	return _WriteThrough();
}

status_t
BMimeType::GetFileExtensions(BMessage* extensions) const
{
	if (extensions == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	std::vector<std::string> list;
	if (fPending->hasExtensions)
		list = fPending->extensions;
	else {
		db::Package package;
		if (!installed_package(fType, package))
			return B_ENTRY_NOT_FOUND;
		list = package.extensions;
	}
	extensions->MakeEmpty();
	for (const std::string& extension : list) {
		status_t status = extensions->AddString("extensions", extension.c_str());
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

status_t
BMimeType::SetFileExtensions(const BMessage* extensions)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	std::vector<std::string> list;
	if (extensions != nullptr) {
		const char* extension;
		for (int32 i = 0; extensions->FindString("extensions", i, &extension) == B_OK; i++) {
			std::string text = extension;
			if (!text.empty() && text[0] == '.')
				text.erase(0, 1);
			if (!valid_extension(text))
				return B_BAD_VALUE;
			list.push_back(text);
		}
	}
	fPending->hasExtensions = true;
	fPending->extensions = list;
	return _WriteThrough();
}

status_t
BMimeType::GetIcon(BBitmap* icon, icon_size size) const
{
	if (icon == nullptr || !is_icon_size(size))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return B_NO_INIT;
	int slot = icon_slot(size);
	if (fPending->hasIcon[slot]) {
		const std::vector<uint8>& pixels = fPending->icon[slot];
		if (pixels.empty())
			return B_ENTRY_NOT_FOUND;
		return icon_to_bitmap(pixels.data(), pixels.size(), size, icon);
	}
	db::Package package;
	bool installed = false;
	if (installed_package(fType, package)) {
		for (int32 s : package.iconSizes)
			installed |= s == size;
	}
	if (!installed)
		return B_ENTRY_NOT_FOUND;
	std::vector<uint8> pixels;
	status_t status = icon_from_png(db::icon_path(fType, size), size, pixels);
	if (status != B_OK)
		return status;
	return icon_to_bitmap(pixels.data(), pixels.size(), size, icon);
}

status_t
BMimeType::SetIcon(const BBitmap* icon, icon_size size)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (!is_icon_size(size))
		return B_BAD_VALUE;
	std::vector<uint8> pixels;
	if (icon != nullptr) {
		status_t status = icon_from_bitmap(icon, size, pixels);
		if (status != B_OK)
			return status;
	}
	int slot = icon_slot(size);
	fPending->hasIcon[slot] = true;
	fPending->icon[slot] = pixels;
	return _WriteThrough();
}

status_t
BMimeType::GetDesktopFileId(const char* signature, char* id, size_t idSize)
{
	if (signature == nullptr || id == nullptr || idSize == 0 || !IsValid(signature))
		return B_BAD_VALUE;
	size_t prefix = sizeof(kApplicationSupertype) - 1;
	if (strncasecmp(signature, kApplicationSupertype, prefix) != 0 || signature[prefix] == '\0')
		return B_BAD_VALUE;
	std::string result;
	for (const char* c = signature + prefix; *c != '\0'; c++)
		result += isalnum(uint8(*c)) || *c == '.' || *c == '-' || *c == '_' ? *c : '_';
	result += ".desktop";
	if (result.size() >= idSize)
		return B_BUFFER_OVERFLOW;
	memcpy(id, result.c_str(), result.size() + 1);
	return B_OK;
}

// ----- Guessing a file's type

namespace {

constexpr char kUnknownType[] = "application/octet-stream";
constexpr char kDirectoryType[] = "application/x-vnd.Be-directory";

// The type that the bytes say, or the freedesktop fallback, or unknown.
std::string
type_of_data(const void* data, size_t length, const std::vector<std::string>& candidates)
{
	std::string type = mime_guess::type_for_data(data, length, candidates);
	// Bytes that confirm none of the types that the name fits leave the
	// choice to the name, which is the more specific of the two.
	if (!candidates.empty()
		&& std::find(candidates.begin(), candidates.end(), type) == candidates.end())
		return candidates.front();
	if (type.empty())
		type = mime_guess::text_fallback(data, length);
	return type.empty() ? std::string(kUnknownType) : type;
}

// The first bytes of the regular file at path that the magic rules look
// at. Anything else than a regular file is neither waited on nor read: it
// is opened without waiting, and looked at before any byte is read.
status_t
read_first_bytes(const char* path, std::vector<uint8>& bytes)
{
	bytes.clear();
	int fd;
	do
		fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	while (fd < 0 && errno == EINTR);
	// A lease that another process holds; the kit's opener waits for a
	// regular file only, as long as the lease is being broken.
	if (fd < 0 && errno == EWOULDBLOCK)
		fd = BPrivate::open_regular_for_reading(path);
	if (fd < 0)
		return status_from_errno(errno);
	struct stat st;
	status_t status = B_OK;
	if (fstat(fd, &st) != 0)
		status = status_from_errno(errno);
	else if (!S_ISREG(st.st_mode))
		status = S_ISDIR(st.st_mode) ? status_t(B_IS_A_DIRECTORY) : status_t(B_BAD_TYPE);
	if (status != B_OK) {
		close(fd);
		return status;
	}
	// A regular file is read as if it had been opened to wait; the size
	// spares the read that would find its end.
	bytes.resize(std::min<size_t>(mime_guess::sniff_length(), size_t(std::max<off_t>(st.st_size, 0))));
	size_t done = 0;
	bool blocking = false;
	while (done < bytes.size()) {
		ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno == EAGAIN && !blocking) {
			int flags = fcntl(fd, F_GETFL);
			blocking = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
			if (blocking)
				continue;
		}
		if (n <= 0)
			break;
		done += size_t(n);
	}
	close(fd);
	bytes.resize(done);
	return B_OK;
}

// Whether the node at path may have a type of its own, by one look at the
// names of its attributes: most files in a folder have none, and reading
// the two attributes that BNodeInfo looks for would cost two.
bool
may_have_own_type(const char* path)
{
	char names[1024];
	ssize_t length = listxattr(path, names, sizeof(names));
	if (length < 0)
		return errno == ERANGE;
	static const char kTypeAttribute[] = "user.BEOS:TYPE";
	static const char kDesktopTypeAttribute[] = "user.mime_type";
	for (ssize_t at = 0; at < length;) {
		const char* name = names + at;
		size_t nameLength = strnlen(name, size_t(length - at));
		if (strcmp(name, kTypeAttribute) == 0 || strcmp(name, kDesktopTypeAttribute) == 0)
			return true;
		at += ssize_t(nameLength) + 1;
	}
	return false;
}

// Sets type to what was found, or leaves it as it was when the database
// named a type that is not valid.
status_t
set_guess(BMimeType* type, const std::string& found)
{
	if (!BMimeType::IsValid(found.c_str()))
		return B_BAD_DATA;
	return type->SetTo(found.c_str());
}

}	// namespace

status_t
BMimeType::GuessMimeType(const entry_ref* file, BMimeType* type)
{
	if (file == nullptr || file->name == nullptr || file->name[0] == '\0'
		|| strchr(file->name, '/') != nullptr || type == nullptr)
		return B_BAD_VALUE;
	// The ref is resolved as BEntry resolves it, the kept folder path being
	// a hint that must still name the ref's folder; but without the links
	// of that path resolved, which costs more than the rest of a guess.
	const char* folder = file->directory_path();
	if (folder == nullptr || folder[0] != '/')
		return B_ENTRY_NOT_FOUND;
	struct stat st;
	if (stat(folder, &st) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(st.st_mode) || st.st_dev != file->device || st.st_ino != file->directory)
		return B_ENTRY_NOT_FOUND;
	std::string path = folder;
	if (path.back() != '/')
		path += '/';
	path += file->name;
	// A link is followed, as BNode follows it.
	if (stat(path.c_str(), &st) != 0)
		return status_from_errno(errno);

	// The node's own type is what the user or a program said it is. Linux
	// keeps no user attributes on other nodes than files and folders.
	if ((S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && may_have_own_type(path.c_str())) {
		BNode node(path.c_str());
		BNodeInfo info(&node);
		char own[B_MIME_TYPE_LENGTH];
		if (info.GetType(own) == B_OK && IsValid(own))
			return set_guess(type, mime_guess::canonical_type(own));
	}

	if (S_ISDIR(st.st_mode))
		return set_guess(type, kDirectoryType);
	if (!S_ISREG(st.st_mode)) {
		const char* kind = S_ISFIFO(st.st_mode) ? "inode/fifo"
			: S_ISCHR(st.st_mode) ? "inode/chardevice"
			: S_ISBLK(st.st_mode) ? "inode/blockdevice"
			: S_ISSOCK(st.st_mode) ? "inode/socket" : kUnknownType;
		return set_guess(type, kind);
	}

	std::vector<std::string> byName = mime_guess::types_for_name(file->name);
	if (byName.size() == 1)
		return set_guess(type, byName.front());
	std::vector<uint8> bytes;
	status_t status = read_first_bytes(path.c_str(), bytes);
	if (status != B_OK) {
		// The file was replaced meanwhile by something that is not read;
		// its name still says what it can.
		if (!byName.empty())
			return set_guess(type, byName.front());
		return status;
	}
	return set_guess(type, type_of_data(bytes.data(), bytes.size(), byName));
}

status_t
BMimeType::GuessMimeType(const void* buffer, int32 length, BMimeType* type)
{
	if (type == nullptr || length < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	return set_guess(type, type_of_data(buffer, size_t(length), {}));
}

status_t
BMimeType::GuessMimeType(const char* filename, BMimeType* type)
{
	if (filename == nullptr || type == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> byName = mime_guess::types_for_name(filename);
	return set_guess(type, byName.empty() ? std::string(kUnknownType) : byName.front());
}
