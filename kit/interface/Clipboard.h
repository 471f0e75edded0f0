#pragma once

// BClipboard: the desktop's clipboard, as BeOS programs use it.
//
//	if (be_clipboard->Lock()) {
//		be_clipboard->Clear();
//		be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, length);
//		be_clipboard->Commit();
//		be_clipboard->Unlock();
//	}
//
// The data is a BMessage; what the desktop's other programs see (and
// give) is its "text/plain" entry, through the display server. Lock()
// reads the desktop's current text into Data() (unless this process put
// it there), Commit() hands Data()'s text to the desktop.
//
// Threads: any thread, between Lock() and Unlock(); the lock is
// recursive.

#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class BMessage;

class BClipboard {
public:
	explicit BClipboard(const char* name, bool transient = false);
	~BClipboard();

	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	const char* Name() const;

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Lock holder.
	status_t Clear();
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();
	// Owned by the clipboard; valid while locked.
	BMessage* Data() const;

	// How many times the data was committed in this process, and on the
	// desktop as far as this process can tell.
	uint32 LocalCount() const;
	uint32 SystemCount() const;

private:
	void _Refresh();

	std::string fName;
	mutable std::recursive_mutex fLock;
	std::unique_ptr<BMessage> fData;
	std::string fLastText; // what this process last committed or read
	uint32 fCount;
	std::atomic<thread_id> fOwner;
	std::atomic<int32> fLockCount;
};

extern BClipboard* be_clipboard;
