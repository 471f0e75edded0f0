#pragma once

// gogo's rule for the name of the MP3 it makes, in a library of its own so
// that the program, which must know before a run which MP3 each of its
// files will make, follows the very rule that gogo does.

#include <string>
#include <vector>

// The name of the MP3 that gogo makes of an input file named leaf (the
// name alone, no folder).
std::string gogo_output_name(const std::string& leaf);

// The deepest folder that holds every one of the inputs (absolute paths);
// "/" when they share no other.
std::string common_folder(const std::vector<std::string>& inputs);

// Where the MP3 of input goes when the output folder keeps the inputs'
// folders: the output folder, then the input's folder relative to base
// (common_folder of the run's inputs).
std::string kept_folder(const std::string& output, const std::string& base,
	const std::string& input);
