#pragma once

// Which MP3 each file of a run makes, by the encoder's own naming rule, so
// that a run never replaces an MP3 that it wrote itself: two files of one
// name in two folders with one output folder, or "take.wav" and
// "take.aiff" side by side, would otherwise leave only the second.

#include <SupportDefs.h>

#include <string>
#include <unordered_map>
#include <vector>

class OutputNames {
public:
	// outputFolder as the options page gives it: empty for "beside each
	// input".
	explicit OutputNames(const std::string& outputFolder);
	// With an output folder that keeps the inputs' folders: each MP3 goes
	// to the output folder plus its input's folder below the deepest one
	// holding every input of the run.
	OutputNames(const std::string& outputFolder, const std::vector<std::string>& inputs);

	// The folder the MP3 of the input goes to, as gogo is to be told
	// (links not followed); empty for "beside the input".
	std::string FolderFor(const std::string& input) const;

	// The MP3 that the encoder makes of the input at path: its folder as it
	// resolves (links followed, where it exists) and the encoder's name.
	std::string Mp3For(const std::string& input);

	// The first two inputs, by index, that make one MP3; false when every
	// input makes an MP3 of its own.
	struct Clash {
		int32 first;
		int32 second;
		std::string mp3;
	};
	// The same file listed twice (one path once links are followed) is no
	// clash: it is encoded once.
	bool FindClash(const std::vector<std::string>& inputs, Clash* clash);

	// Whether two inputs name one file, their links followed.
	static bool SameFile(const std::string& a, const std::string& b);

private:
	static std::string FileOf(const std::string& input);
	std::string _Resolved(const std::string& folder);

	std::string fOutputFolder;
	bool fKeepFolders = false;
	std::string fBase;
	// Folders as given, resolved: a list's files mostly share a few.
	std::unordered_map<std::string, std::string> fResolved;
};
