/*
 * Shares window frames between processes through one small text file each, named by process ID.
 * keep_instance_frame writes or removes this process's file, other_instances_frames reads the
 * rest, and clear_place only computes from the frames handed to it. No lock is used: a frame is
 * written to a side file and renamed into place. Without a folder, no frames are read and none is
 * kept.
 */
#include "model/InstancePlaces.h"

#include <FindDirectory.h>
#include <Path.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of the frames, made when missing; empty when none can be had.
std::string
places_folder()
{
	std::string folder;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/') {
		folder = std::string(runtime) + "/pendrel";
	} else {
		BPath state;
		if (find_directory(B_USER_STATE_DIRECTORY, &state, true) != B_OK)
			return std::string();
		folder = std::string(state.Path()) + "/pendrel";
	}
	// mkdir makes one level at a time, so the parent comes first; a folder already there is fine.
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return std::string();
	folder += "/finestre";
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return std::string();
	return folder;
}

}  // namespace

std::vector<BRect>
other_instances_frames()
{
	std::vector<BRect> frames;
	const std::string folder = places_folder();
	DIR* listing = folder.empty() ? nullptr : opendir(folder.c_str());
	if (listing == nullptr)
		return frames;
	const pid_t self = getpid();
	while (dirent* entry = readdir(listing)) {
		char* end = nullptr;
		long pid = strtol(entry->d_name, &end, 10);
		// The whole name must be a number, which passes over "." and ".." and also a half-written
		// "123.nuovo".
		if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self)
			continue;
		const std::string path = folder + "/" + entry->d_name;
		// Signal 0 only asks whether the process exists; a failure other than ESRCH, such as
		// EPERM, keeps the file.
		if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
			unlink(path.c_str());
			continue;
		}
		FILE* file = fopen(path.c_str(), "re");
		if (file == nullptr)
			continue;
		float left, top, right, bottom;
		if (fscanf(file, "%f %f %f %f", &left, &top, &right, &bottom) == 4)
			frames.push_back(BRect(left, top, right, bottom));
		fclose(file);
	}
	closedir(listing);
	return frames;
}

void
keep_instance_frame(BRect frame)
{
	const std::string folder = places_folder();
	if (folder.empty())
		return;
	const std::string path = folder + "/" + std::to_string(getpid());
	if (!frame.IsValid()) {
		unlink(path.c_str());
		return;
	}
	// Whole or not at all: another instance may be reading it.
	const std::string partial = path + ".nuovo";
	FILE* file = fopen(partial.c_str(), "we");
	if (file == nullptr)
		return;
	bool written = fprintf(file, "%g %g %g %g\n", frame.left, frame.top, frame.right,
		frame.bottom) > 0;
	// fclose flushes the buffer, so a full disk may show only here; it comes first in the test so
	// that the file is closed even after a failed fprintf.
	written = fclose(file) == 0 && written;
	if (!written || rename(partial.c_str(), path.c_str()) != 0)
		unlink(partial.c_str());
}

BRect
clear_place(BRect frame, const std::vector<BRect>& others, BRect screen)
{
	auto taken = [&others](BRect place) {
		for (const BRect& other : others) {
			if (other.LeftTop() == place.LeftTop())
				return true;
		}
		return false;
	};
	BRect place = frame;
	// Only top left corners count: with others at (100, 100) and (120, 120), a frame at (100, 100)
	// ends at (140, 140). The limit ends the search when every spot tried is taken.
	for (int tries = 0; tries < 1000 && taken(place); tries++) {
		place.OffsetBy(20, 20);
		// Off the screen's edge: from the top left corner of the screen's
		// room again, one step in.
		if (screen.IsValid() && (place.right > screen.right || place.bottom > screen.bottom))
			place.OffsetTo(screen.left + 20 * (tries % 10 + 1), screen.top + 20 * (tries % 10 + 1));
	}
	if (screen.IsValid()) {
		place.OffsetBy(std::min(0.0f, screen.right - place.right),
			std::min(0.0f, screen.bottom - place.bottom));
		// Done last, so a frame larger than the screen keeps its top left corner visible.
		place.OffsetBy(std::max(0.0f, screen.left - place.left),
			std::max(0.0f, screen.top - place.top));
	}
	return place;
}
