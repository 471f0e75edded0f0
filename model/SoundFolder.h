#pragma once

// The sound files of a folder, for a folder dropped on the list, handed to
// the program or chosen in the add panel: every file below it, its
// subfolders included, whose type is a sound (by its name, or by its
// first bytes when the name says nothing), in the order a person reads
// the names ("traccia 2" before "traccia 10"). Hidden files and folders
// are left out, and so are links to folders (they may lead in circles); a
// link to a sound file gives the file it names, once. Any depth is walked;
// the folders that could not be entered (no right to read them, a path
// longer than the system takes, no descriptor left) are told back.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Whether a file is a sound that gogo reads: by its name first, which costs
// no reading, and by its first bytes only where the name says nothing
// ("registrazione"). What the MIME database says of each extension is
// asked once a judge, not for each of thousands of files.
class SoundJudge {
public:
	bool IsSound(const std::string& path);

private:
	enum verdict { SOUND, OTHER, UNKNOWN };
	verdict _ByName(std::string_view name);

	std::unordered_map<std::string, verdict> fByExtension;
	std::string fLastExtension;
	verdict fLastVerdict = UNKNOWN;
};

struct SoundFolder {
	std::vector<std::string> files;
	// Each folder not entered, with the reason.
	std::vector<std::pair<std::string, std::string>> notEntered;
};

// The longest path a file may have (4,096 bytes with its NUL).
inline constexpr size_t kMaxSoundPath = 4095;

SoundFolder sound_files_in(const std::string& folder);

// Whether a comes before b when a person reads them: runs of digits are
// taken by their value, letters without regard to case.
bool reads_before(const std::string& a, const std::string& b);
// The key by which names sort so, byte by byte: made once a name.
std::string reading_key(const std::string& name);
