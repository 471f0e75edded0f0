#pragma once

// BApplication: the program's own looper, run on main's thread, and the
// first to hear of the documents the program was started with.
//
// Run() posts, ahead of anything queued, one B_REFS_RECEIVED holding a
// "refs" entry_ref for each command-line argument (after argv[0]) that
// names an existing entry (links followed; arguments that name nothing
// are left out, and no message is sent when none is left), then
// B_READY_TO_RUN; so RefsReceived() sees the start-up documents while
// IsLaunching() is still true, and ReadyToRun() follows. IsLaunching()
// turns false when ReadyToRun() returns. The arguments are read from
// /proc/self/cmdline, since main() does not hand them over; that is how
// the desktop passes the documents to open.
//
// Run() first makes sure the desktop knows the program: where no desktop
// entry exists for the signature, it writes a hidden one that runs this
// executable (see private/app/DesktopRegistration.h).
//
// Quitting: B_QUIT_REQUESTED calls QuitRequested(); the default asks every
// window in turn, each on its own thread (a synchronous B_QUIT_REQUESTED,
// answered by the window's QuitRequested(); a window that agrees quits),
// and agrees only when every window did, stopping at the first refusal.
// A window whose thread has not started is asked on the application's
// thread, with its lock held. When QuitRequested() agrees, Run() returns;
// the program then deletes the application. While the application exists,
// SIGTERM, SIGHUP and SIGINT arrive as B_QUIT_REQUESTED too (another
// program's request to quit, on BeOS); one more of them while that request
// is being handled ends the process as the signal would (see
// private/app/QuitSignalRelay.h). A display that goes away under the
// program (its X server ended) sends B_QUIT_REQUESTED as well, with the
// kit's B_KIT_DISPLAY_LOST_FIELD (AppDefs.h) true: the program can no
// longer be reached, and quits as it would at the user's request (see
// server/DisplayServer.h); a QuitRequested() of its own reads the field
// through CurrentMessage(). Before any of these quit requests is answered,
// the alerts that wait in BAlert::Go() are answered as their escape button
// would be (Alert.h), so that no window's thread is held when it is asked.

#include <Looper.h>
#include <Messenger.h>
#include <OS.h>

#include <atomic>
#include <string>

struct app_info;
class BWindow;

class BApplication : public BLooper {
public:
	// signature must be an "application/..." MIME type; InitCheck() tells.
	// One application per process. On main's thread.
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }

	// Runs the loop on the calling thread until the application quits;
	// returns that thread's id (or the InitCheck() error). On main's
	// thread, once.
	thread_id Run() override;
	// On the application's thread: Run() returns once the current message
	// is handled. From another thread: the same, without waiting. The
	// application is not deleted.
	void Quit() override;
	// On the application's thread.
	bool QuitRequested() override;

	// Hooks, on the application's thread.
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AppActivated(bool active);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// Any thread.
	bool IsLaunching() const { return fLaunching.load(); }
	const char* Signature() const { return fSignature.c_str(); }
	// ref is the running executable itself, never a link it was started
	// through; the signature is the application's.
	status_t GetAppInfo(app_info* info) const;

	// The windows that exist now (every BWindow registers itself). Any
	// thread; a window pointer is safe to use only with that window locked.
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	void _Init(const char* signature, status_t* error);
	void _PostLaunchMessages();

	std::string fSignature;
	status_t fInitStatus;
	std::atomic<bool> fLaunching;
};

extern BApplication* be_app;
