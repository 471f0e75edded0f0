#include "encoder/OutputName.h"


// The last extension gives way to ".mp3"; a name whose only dot is its
// first character (".hidden") has no extension, and keeps it whole.
std::string
gogo_output_name(const std::string& leaf)
{
	size_t dot = leaf.rfind('.');
	if (dot == std::string::npos || dot == 0)
		return leaf + ".mp3";
	return leaf.substr(0, dot) + ".mp3";
}

std::string
common_folder(const std::vector<std::string>& inputs)
{
	std::string common;
	bool first = true;
	for (const std::string& input : inputs) {
		size_t slash = input.rfind('/');
		std::string folder = slash == std::string::npos || slash == 0 ? "" : input.substr(0, slash);
		if (first) {
			common = folder;
			first = false;
			continue;
		}
		// Shortened, a folder at a time, until it holds this one too.
		while (!common.empty()
			&& !(folder == common || folder.compare(0, common.size() + 1, common + "/") == 0)) {
			size_t up = common.rfind('/');
			common.resize(up == std::string::npos ? 0 : up);
		}
	}
	return common.empty() ? "/" : common;
}

std::string
kept_folder(const std::string& output, const std::string& base, const std::string& input)
{
	size_t slash = input.rfind('/');
	std::string folder = slash == std::string::npos ? "" : input.substr(0, slash);
	std::string below;
	const std::string start = base == "/" ? "" : base;
	if (folder.size() > start.size() && folder.compare(0, start.size(), start) == 0
		&& folder[start.size()] == '/')
		below = folder.substr(start.size());
	std::string kept = output;
	while (kept.size() > 1 && kept.back() == '/')
		kept.pop_back();
	return below.empty() ? kept : (kept == "/" ? "" : kept) + below;
}
