/*
 * Turns the arguments and the optional descriptors into the arrays that the roster's Launch takes,
 * and returns its status.
 */
#include "model/MorvatLaunch.h"

#include "model/EncoderOutput.h"

#include <Roster.h>

status_t
MorvatLaunch(const entry_ref* encoder, const std::vector<std::string>& arguments,
	int errorOutput, int progress, team_id* team, entry_ref* executable)
{
	std::vector<const char*> argv;
	argv.reserve(arguments.size() + 1);
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	// The closing null is not counted: two arguments fill three slots, and Launch is told 2.
	argv.push_back(nullptr);
	std::vector<launch_descriptor> descriptors;
	if (errorOutput >= 0)
		descriptors.push_back({errorOutput, 2});
	if (progress >= 0)
		descriptors.push_back({progress, EncoderOutput::kProgressDescriptor});
	return be_roster->Launch(encoder, int(arguments.size()), argv.data(), descriptors.data(),
		int32(descriptors.size()), team, executable);
}
