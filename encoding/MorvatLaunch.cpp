/*
 * Builds the null-ended array of C strings that the roster's launch takes and, when given a
 * descriptor, ties it to the child's standard error.
 */
#include "encoding/MorvatLaunch.h"

#include <Roster.h>

status_t
MorvatLaunch(const entry_ref* encoder, const std::vector<std::string>& arguments,
	int errorOutput, team_id* team, entry_ref* executable)
{
	// The pointers borrow from arguments, which must stay unchanged until Launch() returns.
	std::vector<const char*> argv;
	argv.reserve(arguments.size() + 1);
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	const launch_descriptor standardError = {errorOutput, 2};
	// The count leaves out the closing null; a negative errorOutput passes no descriptor.
	return be_roster->Launch(encoder, int(arguments.size()), argv.data(),
		errorOutput >= 0 ? &standardError : nullptr, errorOutput >= 0 ? 1 : 0, team,
		executable);
}
