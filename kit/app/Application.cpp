/*
 * Runs the application object from construction to quitting and keeps the process-wide list of
 * windows. Construction checks the signature, claims be_app and sets up the signal and
 * lost-display notices; Run() then queues the launch messages and enters the loop, whose messages
 * DispatchMessage() turns into hook calls. Windows add and remove themselves in a list guarded by
 * one mutex, and QuitRequested() works from a copy of it to ask each in turn whether it may close.
 */
#include <Application.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Roster.h>
#include <private/app/DesktopRegistration.h>
#include <private/app/MessagingPrivate.h>
#include <private/app/QuitRequests.h>
#include <private/app/QuitSignalRelay.h>
#include <private/app/WindowList.h>
#include <private/interface/TextEngine.h>
#include <server/DisplayServer.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

BApplication* be_app = nullptr;

namespace {

// The pointer serves WindowAt(); quitting goes by the token, which can be looked up again to learn
// whether the looper still exists.
struct WindowEntry {
	BWindow* window;
	int32 token;
};

// Never destroyed: windows may still unregister while the process exits.
std::mutex& sWindowsLock = *new std::mutex;
std::vector<WindowEntry>& sWindows = *new std::vector<WindowEntry>;

std::vector<WindowEntry>
windows_snapshot()
{
	// The copy lets QuitRequested() wait for windows without holding the lock. A window that
	// closes takes the same lock to unregister, and would otherwise block.
	std::lock_guard<std::mutex> guard(sWindowsLock);
	return sWindows;
}

// The process's arguments as the kernel recorded them, argv[0] first.
std::vector<std::string>
command_line()
{
	std::ifstream file("/proc/self/cmdline", std::ios::binary);
	std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::string> arguments;
	size_t start = 0;
	// Each argument ends in a zero byte: "prog\0a\0" gives "prog" and "a". An empty argument is
	// kept as an empty string, so positions stay true.
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		arguments.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

}  // namespace

void
BPrivate::add_window_looper(BWindow* window, BLooper* looper)
{
	if (looper == nullptr)
		return;
	std::lock_guard<std::mutex> guard(sWindowsLock);
	sWindows.push_back({window, LooperAccess::TokenOf(looper)});
}

void
BPrivate::remove_window_looper(BLooper* looper)
{
	if (looper == nullptr)
		return;
	std::lock_guard<std::mutex> guard(sWindowsLock);
	int32 token = LooperAccess::TokenOf(looper);
	// Matched by token alone, so the window pointer is not needed here; a token not in the list
	// changes nothing.
	std::erase_if(sWindows, [token](const WindowEntry& entry) { return entry.token == token; });
}

BApplication::BApplication(const char* signature)
	: BLooper(signature),
	  fInitStatus(B_NO_INIT),
	  fLaunching(true)
{
	_Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature),
	  fInitStatus(B_NO_INIT),
	  fLaunching(true)
{
	_Init(signature, error);
}

void
BApplication::_Init(const char* signature, status_t* error)
{
	// The prefix is compared without regard to case, and its 12 characters are the length of
	// "application/". The length test leaves room for the closing null within B_MIME_TYPE_LENGTH.
	if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0
		|| strlen(signature) >= B_MIME_TYPE_LENGTH) {
		fInitStatus = B_BAD_VALUE;
	} else if (be_app != nullptr) {
		// One application per process: a second object gets this status and leaves be_app with the
		// first.
		fInitStatus = B_NOT_ALLOWED;
	} else {
		fSignature = signature;
		fInitStatus = B_OK;
		be_app = this;
		be_app_messenger = BMessenger(this);
		BPrivate::set_application(_Token(), signature);
		// Before the application's first thread.
		server::DisplayServer::PrepareProcess();
		BPrivate::start_quit_signal_relay(be_app_messenger);
		// The target is set before the hook that relies on it, so a display lost right after has
		// somewhere to report.
		BPrivate::set_lost_display_target(be_app_messenger);
		server::DisplayServer::SetDisplayLostHook(BPrivate::quit_for_lost_display);
		// Every window needs the fonts, and the first would load them only
		// once the display is open: they load now, on a thread of their
		// own, while the application starts and the display opens. The
		// engine is never unloaded, so the thread needs no one to wait
		// for it.
		std::thread(BPrivate::text::Prepare).detach();
	}
	if (error != nullptr)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	// An object whose construction failed never became be_app and must not tear down what belongs
	// to the one that did. The relay stops before the messenger is cleared.
	if (be_app == this) {
		BPrivate::stop_quit_signal_relay();
		BPrivate::set_lost_display_target(BMessenger());
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

void
BApplication::_PostLaunchMessages()
{
	// Posted to the front in reverse: the refs come first, then
	// B_READY_TO_RUN, then whatever was queued before Run().
	_PostFirst(new BMessage(B_READY_TO_RUN));

	std::vector<std::string> arguments = command_line();
	BMessage* refs = new BMessage(B_REFS_RECEIVED);
	// Starts at 1 to pass over the program's name. Arguments that name an existing entry become
	// refs, with links followed; the others, such as switches, are left out.
	for (size_t i = 1; i < arguments.size(); i++) {
		if (arguments[i].empty())
			continue;
		BEntry entry(arguments[i].c_str(), true);
		entry_ref ref;
		if (entry.Exists() && entry.GetRef(&ref) == B_OK)
			refs->AddRef("refs", &ref);
	}
	if (refs->IsEmpty())
		delete refs;
	else
		_PostFirst(refs);
}

thread_id
BApplication::Run()
{
	// A failed construction shows up here as the error status in place of a thread id; the loop is
	// never entered.
	if (fInitStatus != B_OK)
		return fInitStatus;
	BPrivate::register_with_desktop(fSignature.c_str());
	_PostLaunchMessages();
	// The application is locked by main's thread since its construction;
	// the loop takes the lock message by message.
	while (IsLocked())
		Unlock();
	_Loop();
	return find_thread(nullptr);
}

void
BApplication::Quit()
{
	_EndLoop();
}

bool
BApplication::QuitRequested()
{
	// Asks in the order of registration and stops at the first refusal: if the second of three
	// windows says no, the third is never asked.
	for (const WindowEntry& entry : windows_snapshot()) {
		BMessenger window = BMessenger::_FromTokens(current_team(), entry.token, entry.token, false);
		if (!window.IsValid())
			continue;
		// A window whose thread runs must answer on that thread, so it gets a message and this
		// call waits for the reply. One without a running thread could not reply, and is asked
		// directly below.
		if (BPrivate::looper_thread_by_token(entry.token) >= 0) {
			BMessage reply;
			if (window.SendMessage(B_QUIT_REQUESTED, &reply) != B_OK)
				continue;
			// A window that went away without answering did not refuse.
			bool agreed = true;
			// Only a B_REPLY whose "result" is false counts as a refusal; a reply without that
			// field leaves agreed true.
			if (reply.what == B_REPLY)
				reply.FindBool("result", &agreed);
			if (!agreed)
				return false;
			continue;
		}
		if (!window.LockTarget())
			continue;
		BLooper* looper = BPrivate::looper_by_token(entry.token);
		if (looper == nullptr)
			continue;
		if (!looper->QuitRequested()) {
			looper->Unlock();
			return false;
		}
		// Quit() needs the looper locked, which LockTarget() has done. The window goes at once,
		// before the later ones are asked.
		looper->Quit();
	}
	return true;
}

// Empty hooks for subclasses to override; DispatchMessage() calls them on the loop's thread.
void BApplication::ReadyToRun() {}
void BApplication::ArgvReceived(int32 /*argc*/, char** /*argv*/) {}
void BApplication::AppActivated(bool /*active*/) {}
void BApplication::RefsReceived(BMessage* /*message*/) {}
void BApplication::AboutRequested() {}
void BApplication::Pulse() {}

void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only messages meant for the application itself reach the hooks; those for its other handlers
	// take the looper's usual way.
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			ReadyToRun();
			// Cleared only after the hook returns, so fLaunching is still true during ReadyToRun()
			// and for the refs queued ahead of it.
			fLaunching = false;
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ARGV_RECEIVED: {
			int32 argc = 0;
			message->FindInt32("argc", &argc);
			std::vector<char*> argv;
			const char* argument;
			// Stops at the first missing string, and the hook gets the number found: an "argc" of
			// 3 with two strings arrives as 2. The pointers refer to the message's own data and
			// last no longer than it does.
			for (int32 i = 0; i < argc && message->FindString("argv", i, &argument) == B_OK; i++)
				argv.push_back(const_cast<char*>(argument));
			argv.push_back(nullptr);
			ArgvReceived(int32(argv.size() - 1), argv.data());
			break;
		}
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_APP_ACTIVATED: {
			// A message without the field counts as an activation.
			bool active = true;
			message->FindBool("active", &active);
			AppActivated(active);
			break;
		}
		case B_PULSE:
			Pulse();
			break;
		case BPrivate::kQuitRequestedBySignal: {
			// As the loop handles B_QUIT_REQUESTED; after a no, the next
			// signal asks again.
			message->what = B_QUIT_REQUESTED;
			bool quit;
			{
				// The inner block ends the asking object's life before the answer is acted on, so
				// it covers the question alone.
				BPrivate::AskingToQuit asking(this);
				quit = QuitRequested();
			}
			if (quit)
				Quit();
			else
				BPrivate::quit_signal_refused();
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

status_t
BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	status_t status = be_roster->GetRunningAppInfo(current_team(), info);
	if (status != B_OK)
		return status;
	// The roster's entry is completed with what this object knows itself: its signature, cut to
	// the field's size if need be, and its looper's thread.
	snprintf(info->signature, sizeof(info->signature), "%s", fSignature.c_str());
	info->thread = Thread();
	return B_OK;
}

int32
BApplication::CountWindows() const
{
	std::lock_guard<std::mutex> guard(sWindowsLock);
	return int32(sWindows.size());
}

BWindow*
BApplication::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> guard(sWindowsLock);
	// An index out of range, negative ones included, gives null, so a caller can count up until
	// then. Indices shift down when an earlier window unregisters.
	if (index < 0 || size_t(index) >= sWindows.size())
		return nullptr;
	return sWindows[size_t(index)].window;
}
