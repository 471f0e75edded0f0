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
