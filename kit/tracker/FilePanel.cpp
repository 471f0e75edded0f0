#include <FilePanel.h>

#include <private/tracker/FilePanelWindow.h>
#include <Path.h>

using BPrivate::FilePanelWindow;

namespace {

// Holds the panel's window locked for one call. The window may be gone:
// quitting the application quits every window, panels' too, so the panel
// reaches its window only through a messenger, which knows.
class Locked {
public:
	Locked(const BMessenger& messenger, BWindow* window)
		:
		fWindow(window),
		fLocked(messenger.LockTarget())
	{
	}
	~Locked()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	explicit operator bool() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};

}

BRefFilter::~BRefFilter() = default;

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
	uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter* filter,
	bool modal, bool hideWhenDone)
	:
	fWindow(new FilePanelWindow(this, mode, target, directory, nodeFlavors,
		allowMultipleSelection, message, filter, modal, hideWhenDone)),
	fWindowMessenger(fWindow),
	fMode(mode),
	fNextSelected(0)
{
	// A new window stays locked by the thread that made it until it runs.
	// Run the panel's window now, hidden, as BeOS did: that gives the lock
	// back, so that a panel made on one thread can be shown and deleted
	// from another, as a program's window shows the panels that were made
	// while the application built it.
	fWindow->Run();
}

BFilePanel::~BFilePanel()
{
	if (fWindowMessenger.LockTarget())
		fWindow->Quit();
}

void
BFilePanel::Show()
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->ShowPanel();
}

void
BFilePanel::Hide()
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->HidePanel();
}

bool
BFilePanel::IsShowing() const
{
	Locked lock(fWindowMessenger, fWindow);
	return lock && !fWindow->IsHidden();
}

void
BFilePanel::WasHidden()
{
}

void
BFilePanel::SelectionChanged()
{
}

void
BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
	if (target != nullptr && message != nullptr)
		target->SendMessage(message);
}

BWindow*
BFilePanel::Window() const
{
	return fWindow;
}

BMessenger
BFilePanel::Messenger() const
{
	Locked lock(fWindowMessenger, fWindow);
	return lock ? fWindow->Target() : BMessenger();
}

BRefFilter*
BFilePanel::RefFilter() const
{
	Locked lock(fWindowMessenger, fWindow);
	return lock ? fWindow->Filter() : nullptr;
}

file_panel_mode
BFilePanel::PanelMode() const
{
	return fMode;
}

void
BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock && ref != nullptr)
		fWindow->FolderRef(ref);
}

void
BFilePanel::SetTarget(BMessenger target)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetTarget(target);
}

void
BFilePanel::SetMessage(BMessage* message)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetReplyMessage(message);
}

void
BFilePanel::SetRefFilter(BRefFilter* filter)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetFilter(filter);
}

void
BFilePanel::SetSaveText(const char* text)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetSaveText(text);
}

void
BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetButtonLabel(button, label);
}

bool
BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	BPath path;
	if (entry == nullptr || entry->GetPath(&path) != B_OK)
		return false;
	return SetPanelDirectory(path.Path());
}

bool
BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	BPath path;
	if (ref == nullptr || path.SetTo(ref) != B_OK)
		return false;
	return SetPanelDirectory(path.Path());
}

bool
BFilePanel::SetPanelDirectory(const char* path)
{
	if (path == nullptr)
		return false;
	Locked lock(fWindowMessenger, fWindow);
	return lock && fWindow->GoTo(path);
}

void
BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetHideWhenDone(hideWhenDone);
}

bool
BFilePanel::HidesWhenDone() const
{
	Locked lock(fWindowMessenger, fWindow);
	return lock && fWindow->HidesWhenDone();
}

void
BFilePanel::Refresh()
{
	Locked lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->Reload();
}

void
BFilePanel::Rewind()
{
	fNextSelected = 0;
}

status_t
BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	Locked lock(fWindowMessenger, fWindow);
	if (!lock)
		return B_ERROR;
	status_t status = fWindow->SelectedRef(fNextSelected, ref);
	if (status == B_OK)
		fNextSelected++;
	return status;
}
