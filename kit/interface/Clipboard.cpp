/*
 * Keeps a BMessage in step with the display server's clipboard text. The outermost Lock() calls
 * _Refresh(), which reloads fData only when the desktop's text differs from fLastText; Commit()
 * sends the text entry back and records it there. Clear(), Commit(), Revert() and Data() refuse a
 * thread that does not hold the lock.
 */
#include <Clipboard.h>

#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>

#include <server/DisplayServer.h>

namespace {

const char* const kTextType = "text/plain";

BClipboard sSystemClipboard("system");

}

BClipboard* be_clipboard = &sSystemClipboard;

BClipboard::BClipboard(const char* name, bool)
	:
	fName(name != nullptr ? name : ""),
	fData(std::make_unique<BMessage>()),
	fCount(0),
	fOwner(-1),
	fLockCount(0)
{
}

BClipboard::~BClipboard() = default;

const char*
BClipboard::Name() const
{
	return fName.c_str();
}

bool
BClipboard::Lock()
{
	fLock.lock();
	// Only the outermost lock refreshes, so a nested one cannot wipe edits not yet committed.
	if (fLockCount++ == 0) {
		fOwner = find_thread(nullptr);
		_Refresh();
	}
	return true;
}

void
BClipboard::Unlock()
{
	// A recursive_mutex may be unlocked only by the thread that owns it, so other callers are
	// turned away.
	if (fLockCount <= 0 || fOwner != find_thread(nullptr))
		return;
	// The owner is cleared while the mutex is still held; later, it could overwrite the next
	// holder's id.
	if (--fLockCount == 0)
		fOwner = -1;
	fLock.unlock();
}

bool
BClipboard::IsLocked() const
{
	return fLockCount > 0 && fOwner == find_thread(nullptr);
}

void
BClipboard::_Refresh()
{
	// Text another program put on the desktop's clipboard replaces ours.
	std::string text = server::DisplayServer::Get()->ClipboardText();
	if (text == fLastText)
		return;
	fLastText = text;
	fData->MakeEmpty();
	if (!text.empty())
		fData->AddData(kTextType, B_MIME_TYPE, text.data(), ssize_t(text.size()));
}

status_t
BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	return B_OK;
}

status_t
BClipboard::Commit()
{
	return Commit(false);
}

status_t
BClipboard::Commit(bool)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	const void* data = nullptr;
	ssize_t size = 0;
	std::string text;
	// Without a text entry, text stays empty and the desktop is given an empty string.
	if (fData->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK && data != nullptr && size > 0)
		text.assign(static_cast<const char*>(data), size_t(size));
	server::DisplayServer::Get()->SetClipboardText(text);
	fLastText = text;
	fCount++;
	return B_OK;
}

status_t
BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fLastText.clear();
	fLastText.push_back('\0'); // differs from any text: read the desktop's again
	_Refresh();
	return B_OK;
}

BMessage*
BClipboard::Data() const
{
	return IsLocked() ? fData.get() : nullptr;
}

uint32
BClipboard::LocalCount() const
{
	return fCount;
}

uint32
BClipboard::SystemCount() const
{
	return fCount;
}
