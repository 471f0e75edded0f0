/*
 * Works out the path of the MP3 that each input makes and finds two inputs that would make the
 * same one. FolderFor chooses the folder, _Resolved follows its links, and Mp3For joins that to
 * the encoder's name for the leaf. FindClash compares the resulting strings, so one folder must
 * always come out spelled one way.
 */
#include "model/OutputNames.h"

#include "encoder/OutputName.h"

#include <Entry.h>
#include <Path.h>

OutputNames::OutputNames(const std::string& outputFolder)
	:
	fOutputFolder(outputFolder)
{
}

OutputNames::OutputNames(const std::string& outputFolder, const std::vector<std::string>& inputs)
	:
	fOutputFolder(outputFolder),
	fKeepFolders(!outputFolder.empty()),
	fBase(common_folder(inputs))
{
}

std::string
OutputNames::FolderFor(const std::string& input) const
{
	if (fOutputFolder.empty())
		return std::string();
	return fKeepFolders ? kept_folder(fOutputFolder, fBase, input) : fOutputFolder;
}

std::string
OutputNames::_Resolved(const std::string& folder)
{
	// An answer is kept as long as the object lives, so a link changed later is not noticed.
	auto known = fResolved.find(folder);
	if (known != fResolved.end())
		return known->second;
	// A folder that does not resolve (missing, say) is taken as written:
	// the encoder fails on every file there, and none replaces another.
	std::string resolved = folder;
	BEntry entry(folder.c_str(), true);
	BPath path;
	if (entry.InitCheck() == B_OK && entry.GetPath(&path) == B_OK)
		resolved = path.Path();
	// The size test keeps the root: "/music/" becomes "/music", but "/" stays.
	while (resolved.size() > 1 && resolved.back() == '/')
		resolved.pop_back();
	fResolved.emplace(folder, resolved);
	return resolved;
}

std::string
OutputNames::Mp3For(const std::string& input)
{
	size_t slash = input.rfind('/');
	std::string leaf = slash == std::string::npos ? input : input.substr(slash + 1);
	std::string folder = !fOutputFolder.empty() ? FolderFor(input)
		: slash == std::string::npos ? "."
		: slash == 0 ? "/"
		: input.substr(0, slash);
	std::string resolved = _Resolved(folder);
	// The root is dropped before the slash is added, giving "/a.mp3" rather than "//a.mp3".
	return (resolved == "/" ? "" : resolved) + "/" + gogo_output_name(leaf);
}

bool
OutputNames::FindClash(const std::vector<std::string>& inputs, Clash* clash)
{
	std::unordered_map<std::string, int32> made;
	made.reserve(inputs.size());
	for (int32 i = 0; i < int32(inputs.size()); i++) {
		std::string mp3 = Mp3For(inputs[i]);
		// When the path is already there, emplace keeps the earlier index, and that one is
		// reported as first.
		auto [where, fresh] = made.emplace(mp3, i);
		// The same file listed twice makes its MP3 once: no clash.
		if (!fresh && !SameFile(inputs[where->second], inputs[i])) {
			*clash = {where->second, i, mp3};
			return true;
		}
	}
	return false;
}

std::string
OutputNames::FileOf(const std::string& input)
{
	BEntry entry(input.c_str(), true);
	BPath path;
	if (entry.InitCheck() == B_OK && entry.GetPath(&path) == B_OK)
		return path.Path();
	return input;
}

bool
OutputNames::SameFile(const std::string& a, const std::string& b)
{
	return a == b || FileOf(a) == FileOf(b);
}
