#pragma once

// Starts the encoder with the given arguments, each passed as it stands
// (no program name first: the platform puts the executable's path there),
// with errorOutput, when it is not negative, as its standard error, and
// progress, when it is not negative, as the descriptor that its
// environment's GOGO_PROGRESS_FD names.
// Returns the launch's status; on success the new team is in *team and in
// *executable the executable that the roster's quit notice of that team
// will name.

#include <Entry.h>
#include <OS.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

status_t MorvatLaunch(const entry_ref* encoder, const std::vector<std::string>& arguments,
	int errorOutput, int progress, team_id* team, entry_ref* executable);
