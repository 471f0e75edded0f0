#include "model/SoundFolder.h"

#include <Directory.h>
#include <Entry.h>
#include <MimeType.h>
#include <Path.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

namespace {

bool
is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// Why a folder could not be entered, as the person reads it.
const char*
reason_text(status_t error)
{
	switch (error) {
		case B_PERMISSION_DENIED:
		case B_NOT_ALLOWED:
			return "accesso negato";
		case B_ENTRY_NOT_FOUND:
			return "la cartella non c'è più";
		case B_NAME_TOO_LONG:
			return "percorso troppo lungo";
		case B_NO_MORE_FDS:
			return "troppe cartelle aperte insieme";
		case B_NOT_A_DIRECTORY:
			return "non è più una cartella";
		default:
			return "impossibile leggerla";
	}
}

// The types of sound that gogo reads (through libsndfile), by the names
// the MIME database gives them and their aliases, as the desktop entry
// names them.
bool
gogo_reads(const BMimeType& type)
{
	static const char* const kReadable[] = {"audio/x-wav", "audio/wav", "audio/vnd.wave",
		"audio/x-aiff", "audio/aiff", "audio/x-aifc", "audio/x-aiffc", "audio/flac",
		"audio/x-flac", "audio/ogg", "audio/x-ogg", "audio/x-vorbis+ogg", "audio/vorbis",
		"audio/x-vorbis", "audio/x-opus+ogg", "audio/opus", "audio/x-flac+ogg"};
	for (const char* readable : kReadable) {
		if (strcasecmp(type.Type(), readable) == 0)
			return true;
	}
	return false;
}

// One walk of a folder tree, without recursion: each folder met is a frame
// of its own on a stack, holding the folder open (folders are entered from
// their parent's, so that a folder renamed meanwhile cannot lead
// elsewhere) and its entries in the order a person reads them.
class FolderWalk {
public:
	SoundFolder Run(const std::string& folder);

private:
	// An entry's name and its reading key, made once, lie in the frame's
	// text, one block for the whole folder rather than two strings a name.
	struct Entry {
		uint32 name;
		uint32 key;
		uint16 nameLength;
		uint16 keyLength;
		enum { FILE, FOLDER, LINK } kind;
	};
	struct Frame {
		std::unique_ptr<BDirectory> folder;
		std::string path;
		std::vector<Entry> entries;
		std::string text;
		size_t next = 0;

		void Add(const char* name, decltype(Entry::kind) kind)
		{
			const size_t length = strlen(name);
			const std::string key = reading_key(name);
			if (length > UINT16_MAX || key.size() > UINT16_MAX)
				return;
			entries.push_back({uint32(text.size()), uint32(text.size() + length),
				uint16(length), uint16(key.size()), kind});
			text.append(name, length);
			text += key;
		}
		std::string_view Name(const Entry& entry) const
		{
			return std::string_view(text).substr(entry.name, entry.nameLength);
		}
		std::string_view Key(const Entry& entry) const
		{
			return std::string_view(text).substr(entry.key, entry.keyLength);
		}
	};

	void _Enter(std::unique_ptr<BDirectory> folder, const std::string& path);
	void _NotEntered(const std::string& path, const char* reason);

	std::vector<Frame> fStack;
	SoundFolder fFound;
	bool fMetLink = false;
	SoundJudge fJudge;
};

void
FolderWalk::_Enter(std::unique_ptr<BDirectory> folder, const std::string& path)
{
	Frame frame{std::move(folder), path, {}, {}};
	BDirectory* listing = frame.folder.get();
	alignas(dirent) char buffer[32768];
	int32 count;
	while ((count = listing->GetNextDirents(reinterpret_cast<dirent*>(buffer), sizeof(buffer)))
		> 0) {
		const char* record = buffer;
		for (int32 i = 0; i < count; i++) {
			const dirent* entry = reinterpret_cast<const dirent*>(record);
			record += entry->d_reclen;
			if (entry->d_name[0] == '.')
				continue;
			// The kind the folder tells costs no look at the entry; only
			// where it tells nothing is the entry looked at.
			unsigned char kind = entry->d_type;
			if (kind == DT_UNKNOWN) {
				struct stat st;
				if (listing->GetStatFor(entry->d_name, &st) != B_OK)
					continue;
				kind = S_ISDIR(st.st_mode) ? DT_DIR
					: S_ISREG(st.st_mode) ? DT_REG
					: S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
			}
			if (kind == DT_DIR) {
				frame.Add(entry->d_name, Entry::FOLDER);
			} else if (kind == DT_REG) {
				frame.Add(entry->d_name, Entry::FILE);
			} else if (kind == DT_LNK) {
				// A link to a folder may lead in circles: only links to files.
				BEntry target;
				if (listing->FindEntry(entry->d_name, &target, true) == B_OK && target.IsFile())
					frame.Add(entry->d_name, Entry::LINK);
			}
		}
	}
	const Frame& sorted = frame;
	std::sort(frame.entries.begin(), frame.entries.end(),
		[&sorted](const Entry& a, const Entry& b) {
			int order = sorted.Key(a).compare(sorted.Key(b));
			return order != 0 ? order < 0 : sorted.Name(a) < sorted.Name(b);
		});
	fStack.push_back(std::move(frame));
}

void
FolderWalk::_NotEntered(const std::string& path, const char* reason)
{
	fFound.notEntered.push_back({path.empty() ? "/" : path, reason});
}

SoundFolder
FolderWalk::Run(const std::string& folder)
{
	const std::string top = folder == "/" ? "" : folder;
	auto start = std::make_unique<BDirectory>(folder.c_str());
	if (start->InitCheck() != B_OK) {
		_NotEntered(top, reason_text(start->InitCheck()));
		return std::move(fFound);
	}
	_Enter(std::move(start), top);
	while (!fStack.empty()) {
		Frame& frame = fStack.back();
		if (frame.next == frame.entries.size()) {
			fStack.pop_back();
			continue;
		}
		const Entry& entry = frame.entries[frame.next++];
		const std::string_view name = frame.Name(entry);
		std::string full;
		full.reserve(frame.path.size() + 1 + name.size());
		full.append(frame.path).append(1, '/').append(name);
		if (entry.kind == Entry::FOLDER) {
			// Below a path the system takes, no file can be named.
			if (full.size() > kMaxSoundPath) {
				_NotEntered(full, reason_text(B_NAME_TOO_LONG));
				continue;
			}
			auto below = std::make_unique<BDirectory>(frame.folder.get(),
				std::string(name).c_str());
			if (below->InitCheck() != B_OK)
				_NotEntered(full, reason_text(below->InitCheck()));
			else
				_Enter(std::move(below), full);
			continue;
		}
		if (!fJudge.IsSound(full))
			continue;
		// A link joins by the file it names, as a dropped link does.
		if (entry.kind == Entry::LINK) {
			BEntry resolved(full.c_str(), true);
			BPath target;
			if (resolved.GetPath(&target) == B_OK)
				full = target.Path();
			fMetLink = true;
		}
		fFound.files.push_back(std::move(full));
	}
	// A link to a file the walk takes anyway (link01.wav -> 01.wav) brings
	// it once, where it first comes in reading order.
	if (fMetLink) {
		std::unordered_set<std::string> seen;
		seen.reserve(fFound.files.size());
		std::erase_if(fFound.files,
			[&seen](const std::string& path) { return !seen.insert(path).second; });
	}
	return std::move(fFound);
}

}  // namespace

// What a name says of its file's type: a sound, something else, or
// nothing ("registrazione", or an extension the database does not know).
SoundJudge::verdict
SoundJudge::_ByName(std::string_view name)
{
	size_t dot = name.rfind('.');
	if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
		BMimeType type;
		if (BMimeType::GuessMimeType(std::string(name).c_str(), &type) != B_OK
			|| strcmp(type.Type(), "application/octet-stream") == 0)
			return UNKNOWN;
		return gogo_reads(type) ? SOUND : OTHER;
	}
	// The files of a folder mostly share one extension: the last one asked
	// answers without a look-up.
	std::string_view extension = name.substr(dot + 1);
	if (extension.size() == fLastExtension.size()
		&& strncasecmp(extension.data(), fLastExtension.data(), extension.size()) == 0)
		return fLastVerdict;
	std::string lower(extension);
	for (char& c : lower)
		c = char(std::tolower(uint8_t(c)));
	auto known = fByExtension.find(lower);
	if (known == fByExtension.end()) {
		BMimeType type;
		std::string probe = "x." + lower;
		verdict found = UNKNOWN;
		if (BMimeType::GuessMimeType(probe.c_str(), &type) == B_OK
			&& strcmp(type.Type(), "application/octet-stream") != 0)
			found = gogo_reads(type) ? SOUND : OTHER;
		known = fByExtension.emplace(lower, found).first;
	}
	fLastExtension = known->first;
	fLastVerdict = known->second;
	return known->second;
}

bool
SoundJudge::IsSound(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string_view name(path);
	if (slash != std::string::npos)
		name.remove_prefix(slash + 1);
	// By its name first, which costs no reading; only a name that says
	// nothing has the file itself looked at.
	verdict byName = _ByName(name);
	if (byName != UNKNOWN)
		return byName == SOUND;
	BMimeType type;
	entry_ref ref;
	return get_ref_for_path(path.c_str(), &ref) == B_OK
		&& BMimeType::GuessMimeType(&ref, &type) == B_OK && gogo_reads(type);
}


std::string
reading_key(const std::string& name)
{
	// Letters without regard to case; a run of digits by its value: a
	// digit (so that it sorts among the other characters as its first
	// digit would), the count of its digits without leading zeros, then
	// those digits. The keys then compare byte by byte as a person reads.
	std::string key;
	key.reserve(name.size() + 8);
	for (size_t i = 0; i < name.size();) {
		if (!is_digit(name[i])) {
			key += char(std::tolower(uint8_t(name[i])));
			i++;
			continue;
		}
		size_t start = i;
		while (i < name.size() && is_digit(name[i]))
			i++;
		size_t first = start;
		while (first + 1 < i && name[first] == '0')
			first++;
		const size_t digits = i - first;
		key += '0';
		key += char(uint8_t(digits >> 8));
		key += char(uint8_t(digits & 0xff));
		key.append(name, first, digits);
	}
	return key;
}

bool
reads_before(const std::string& a, const std::string& b)
{
	int order = reading_key(a).compare(reading_key(b));
	// Alike but for case or leading zeros: a fixed order all the same.
	return order != 0 ? order < 0 : a < b;
}

SoundFolder
sound_files_in(const std::string& folder)
{
	return FolderWalk().Run(folder);
}
