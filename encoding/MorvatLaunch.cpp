#include "encoding/MorvatLaunch.h"

#include <Roster.h>

status_t
MorvatLaunch(const entry_ref* encoder, const std::vector<std::string>& arguments, team_id* team)
{
	std::vector<const char*> argv;
	argv.reserve(arguments.size() + 1);
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	return be_roster->Launch(encoder, int(arguments.size()), argv.data(), team);
}
