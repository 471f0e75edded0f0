#include <VolumeRoster.h>

#include <Volume.h>
#include <private/storage/Mounts.h>

#include <cerrno>

#include <sys/stat.h>

BVolumeRoster::BVolumeRoster()
	:
	fNext(0)
{
	Rewind();
}

BVolumeRoster::~BVolumeRoster()
{
}

status_t
BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	// A volume unmounted since the walk began is passed over.
	while (fNext < fDevices.size()) {
		if (volume->SetTo(fDevices[fNext++]) == B_OK)
			return B_OK;
	}
	return B_BAD_VALUE;
}

void
BVolumeRoster::Rewind()
{
	fDevices.clear();
	for (const BPrivate::Mount& mount : BPrivate::read_mounts())
		fDevices.push_back(mount.device);
	fNext = 0;
}

status_t
BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	// The device the root's own files show, as an entry_ref there has it.
	struct stat root;
	if (stat("/", &root) != 0)
		return status_from_errno(errno);
	return volume->SetTo(root.st_dev);
}
