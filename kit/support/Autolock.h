#pragma once

// BAutolock: holds a BLocker or a BLooper's lock for as long as it lives.
// It locks in its constructor and, when that succeeded (IsLocked()),
// unlocks in its destructor. The lock must outlive it.

#include <Locker.h>
#include <Looper.h>

class BAutolock {
public:
	explicit BAutolock(BLocker* locker)
		:
		fLocker(locker),
		fLooper(nullptr),
		fLocked(locker != nullptr && locker->Lock())
	{
	}

	explicit BAutolock(BLocker& locker)
		:
		BAutolock(&locker)
	{
	}

	explicit BAutolock(BLooper* looper)
		:
		fLocker(nullptr),
		fLooper(looper),
		fLocked(looper != nullptr && looper->Lock())
	{
	}

	~BAutolock()
	{
		if (!fLocked)
			return;
		if (fLocker != nullptr)
			fLocker->Unlock();
		else
			fLooper->Unlock();
	}

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fLocked; }

private:
	BLocker* fLocker;
	BLooper* fLooper;
	bool fLocked;
};
