#pragma once

// Starts the encoder with the given arguments, each passed as it stands
// (no program name first: the platform puts the executable's path there).
// Returns the launch's status; on success the new team is in *team.

#include <Entry.h>
#include <OS.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

status_t MorvatLaunch(const entry_ref* encoder, const std::vector<std::string>& arguments,
	team_id* team);
