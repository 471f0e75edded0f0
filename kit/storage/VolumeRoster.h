#pragma once

// BVolumeRoster: walks the mounted volumes, each device once, in the order
// they were mounted, and knows the boot volume, which on Linux is the one
// mounted on "/". The walk reads the mount table when it begins (at the
// roster's making and at each Rewind()), so a volume mounted during a
// walk is met by the next one.
//
// R5's roster could also watch for volumes being mounted and unmounted;
// this kit has no node monitor to tell of it, and leaves that out.
//
// A roster belongs to the thread that walks it.

#include <SupportDefs.h>

#include <sys/types.h>

#include <vector>

class BVolume;

class BVolumeRoster {
public:
	BVolumeRoster();
	virtual ~BVolumeRoster();

	// The next volume, B_BAD_VALUE after the last (or for NULL).
	status_t GetNextVolume(BVolume* volume);
	void Rewind();
	status_t GetBootVolume(BVolume* volume);

private:
	std::vector<dev_t> fDevices;
	size_t fNext;
};
