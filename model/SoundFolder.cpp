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
	struct Entry {
		std::string name;
		enum { FILE, FOLDER, LINK } kind;
	};
	struct Frame {
		std::unique_ptr<BDirectory> folder;
		std::string path;
		std::vector<Entry> entries;
		size_t next = 0;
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
	Frame frame{std::move(folder), path, {}};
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
				frame.entries.push_back({entry->d_name, Entry::FOLDER});
			} else if (kind == DT_REG) {
				frame.entries.push_back({entry->d_name, Entry::FILE});
			} else if (kind == DT_LNK) {
				// A link to a folder may lead in circles: only links to files.
				BEntry target;
				if (listing->FindEntry(entry->d_name, &target, true) == B_OK && target.IsFile())
					frame.entries.push_back({entry->d_name, Entry::LINK});
			}
		}
	}
	std::sort(frame.entries.begin(), frame.entries.end(),
		[](const Entry& a, const Entry& b) { return reads_before(a.name, b.name); });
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
		std::string full = frame.path + "/" + entry.name;
		if (entry.kind == Entry::FOLDER) {
			// Below a path the system takes, no file can be named.
			if (full.size() > kMaxSoundPath) {
				_NotEntered(full, reason_text(B_NAME_TOO_LONG));
				continue;
			}
			auto below = std::make_unique<BDirectory>(frame.folder.get(), entry.name.c_str());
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
SoundJudge::_ByName(const std::string& name)
{
	BMimeType type;
	size_t dot = name.rfind('.');
	if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
		if (BMimeType::GuessMimeType(name.c_str(), &type) != B_OK
			|| strcmp(type.Type(), "application/octet-stream") == 0)
			return UNKNOWN;
		return gogo_reads(type) ? SOUND : OTHER;
	}
	std::string extension = name.substr(dot + 1);
	for (char& c : extension)
		c = char(std::tolower(uint8_t(c)));
	auto known = fByExtension.find(extension);
	if (known != fByExtension.end())
		return known->second;
	std::string probe = "x." + extension;
	verdict found = UNKNOWN;
	if (BMimeType::GuessMimeType(probe.c_str(), &type) == B_OK
		&& strcmp(type.Type(), "application/octet-stream") != 0)
		found = gogo_reads(type) ? SOUND : OTHER;
	fByExtension.emplace(extension, found);
	return found;
}

bool
SoundJudge::IsSound(const std::string& path)
{
	size_t slash = path.rfind('/');
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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


bool
reads_before(const std::string& a, const std::string& b)
{
	size_t i = 0, j = 0;
	while (i < a.size() && j < b.size()) {
		if (is_digit(a[i]) && is_digit(b[j])) {
			// The values of the two runs: without their leading zeros, the
			// longer run is the greater; of equal length, the first digit
			// that differs decides.
			size_t startA = i, startB = j;
			while (i < a.size() && is_digit(a[i]))
				i++;
			while (j < b.size() && is_digit(b[j]))
				j++;
			size_t skipA = startA, skipB = startB;
			while (skipA + 1 < i && a[skipA] == '0')
				skipA++;
			while (skipB + 1 < j && b[skipB] == '0')
				skipB++;
			if (i - skipA != j - skipB)
				return i - skipA < j - skipB;
			int order = a.compare(skipA, i - skipA, b, skipB, j - skipB);
			if (order != 0)
				return order < 0;
			continue;
		}
		int ca = std::tolower(uint8_t(a[i])), cb = std::tolower(uint8_t(b[j]));
		if (ca != cb)
			return ca < cb;
		i++;
		j++;
	}
	if (a.size() - i != b.size() - j)
		return a.size() - i < b.size() - j;
	// Alike but for case or leading zeros: a fixed order all the same.
	return a < b;
}

SoundFolder
sound_files_in(const std::string& folder)
{
	return FolderWalk().Run(folder);
}
