#pragma once

// BRoster and be_roster: starting programs and documents, and telling
// watchers when the programs it started quit.
//
// The roster knows the programs that this process launched through it,
// not every program of the desktop. Launch() starts an executable with
// posix_spawn: argv[0] is the executable's path, then the arguments exactly
// as given, with no shell between. Whether the program could be executed
// is known when Launch() returns: a missing file, a folder or a file
// without execute permission gives an error and starts nothing.
//
// Documents and MIME types go to the user's preferred application through
// the desktop's opener, xdg-open, found on PATH. The opener, not the type,
// decides which application that is: it looks at the document (or the
// URL's scheme) itself. An opener launch is a launch like any other: the
// team is the opener's, and its quit is the opener's.
//
// Every launched program is supervised; when it ends, it is reaped and
// every watcher that asked for B_REQUEST_QUIT gets B_SOME_APP_QUIT with
// "be:ref" (the executable's entry_ref), "be:team" (int32) and
// "be:signature" (a string, empty: Linux programs carry none we could
// read). Watchers that asked for B_REQUEST_LAUNCHED get B_SOME_APP_LAUNCHED
// with the same fields after each successful launch, always before the
// quit of that team. A watcher removed with StopWatching() gets nothing
// sent after StopWatching() returns.
//
// Beyond R5, B_SOME_APP_QUIT also tells how the team ended, in fields of
// the kit's own, so that a program can tell a failed or crashed child
// from one that succeeded:
//   "kit:exit_status" (int32, B_KIT_EXIT_STATUS_FIELD): the status the
//       program exited with, present only when it exited by itself;
//   "kit:signal" (int32, B_KIT_SIGNAL_FIELD): the number of the signal
//       that ended it, present only when a signal did.
// At most one of them is there, and neither when the roster could not
// learn how the team ended (something else in this process reaped it).
//
// A launch may also hand the program descriptors of this process under
// numbers of its own (launch_descriptor): a pipe as its standard error,
// say, so that the caller reads what the program reports.
//
// Every method may be called from any thread.

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BList;
class BMessage;

// The fields of B_SOME_APP_QUIT that tell how the team ended (see above).
constexpr const char* B_KIT_EXIT_STATUS_FIELD = "kit:exit_status";
constexpr const char* B_KIT_SIGNAL_FIELD = "kit:signal";

// A descriptor of this process that a launched program gets under a
// number of its own, as a dup2 file action of posix_spawn gives it.
struct launch_descriptor {
	int parent;	// open in this process, and left open here
	int child;	// the number the program has it under
};

struct app_info {
	app_info();
	~app_info();

	thread_id thread;
	team_id team;
	port_id port;	// always -1: teams have no message port here
	uint32 flags;
	entry_ref ref;	// the executable
	char signature[B_MIME_TYPE_LENGTH];
};

// What a watcher asks to be told of.
enum {
	B_REQUEST_LAUNCHED = 0x00000001,
	B_REQUEST_QUIT = 0x00000002,
	B_REQUEST_ACTIVATED = 0x00000004
};

class BRoster {
public:
	constexpr BRoster() {}
	~BRoster() {}

	// Starts the executable at ref (links followed) with the arguments.
	// B_ENTRY_NOT_FOUND for a missing file, B_IS_A_DIRECTORY for a folder,
	// B_PERMISSION_DENIED without execute permission,
	// B_LAUNCH_FAILED_EXECUTABLE for a file the system cannot execute,
	// B_BAD_VALUE for a null ref or argument.
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* team = NULL) const;
	// As above, and the program gets each of the descriptorCount
	// descriptors under its child number. It still gets this process's
	// 0, 1 and 2 where none of the descriptors takes their number, and no
	// other descriptor of this process. A negative number, a child number
	// given twice or beyond what a process may open, or a parent
	// descriptor that is not open gives B_BAD_VALUE and starts nothing; a
	// count of 0 needs no descriptors. On B_OK, *executable (when given)
	// is the executable that was started, links resolved: the ref that the
	// team's B_SOME_APP_LAUNCHED and B_SOME_APP_QUIT carry in "be:ref",
	// whatever becomes of the links afterwards.
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		const launch_descriptor* descriptors, int32 descriptorCount,
		team_id* team = NULL, entry_ref* executable = NULL) const;
	// Opens a document. An executable file is started, with the refs of a
	// B_REFS_RECEIVED initial message as its arguments; anything else goes
	// to the opener. Other initial messages cannot cross to another
	// program and are ignored.
	status_t Launch(const entry_ref* document, const BMessage* initialMessage = NULL,
		team_id* team = NULL) const;
	// Opens each argument (a URL or a document's path) with the user's
	// preferred application, one opener each; *team is the first opener's.
	// An argument that starts with '-' would be taken for an option by the
	// opener and is refused (B_BAD_VALUE) before anything starts; so is a
	// launch without arguments, since the opener needs something to open
	// (B_NOT_SUPPORTED). Without an opener on PATH:
	// B_LAUNCH_FAILED_APP_NOT_FOUND.
	status_t Launch(const char* mimeType, int argc, const char* const* args,
		team_id* team = NULL) const;
	// As above, with the refs of a B_REFS_RECEIVED initial message as the
	// documents to open.
	status_t Launch(const char* mimeType, BMessage* initialMessage = NULL,
		team_id* team = NULL) const;

	// Adds a watcher, or changes the mask of one already watching (matched
	// by messenger equality). B_BAD_VALUE for an invalid messenger.
	status_t StartWatching(BMessenger target,
		uint32 eventMask = B_REQUEST_LAUNCHED | B_REQUEST_QUIT) const;
	// B_BAD_VALUE when the messenger was not watching.
	status_t StopWatching(BMessenger target) const;

	// This process, or a program this roster launched that still runs:
	// its executable and ids. B_BAD_TEAM_ID for any other team. The
	// signature is this application's own for this process, and for a
	// launched program the one its executable's resources hold (empty
	// when they hold none).
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
	// The first running program of that signature (compared without
	// regard to case), or of the executable at ref: B_ERROR when none
	// runs, B_BAD_VALUE for a null argument.
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(entry_ref* ref, app_info* info) const;
	// Adds the teams (as team_id cast to void*) of the programs that run:
	// this process first, then those this roster launched; only those of
	// the signature, for the second. The list is
	// added to, not emptied.
	void GetAppList(BList* teams) const;
	void GetAppList(const char* signature, BList* teams) const;

	// The application that opens a type: the type's preferred application
	// (the desktop's default, BMimeType::GetPreferredApp), else its
	// supertype's; an application signature names that application
	// itself. The application is found by its desktop entry's program, or
	// is this very program when the signature is its own.
	// B_LAUNCH_FAILED_NO_PREFERRED_APP when the type has none,
	// B_LAUNCH_FAILED_APP_NOT_FOUND when the application cannot be found,
	// B_BAD_VALUE for a null argument or an invalid type.
	status_t FindApp(const char* mimeType, entry_ref* app) const;
	// The application that opens the file: the file itself when it is an
	// executable, else the application of its type (BNodeInfo::GetType,
	// else the type guessed from its name and contents). Links followed;
	// B_ENTRY_NOT_FOUND for a missing file.
	status_t FindApp(entry_ref* file, entry_ref* app) const;
	// The first running program launched from the executable at ref (this
	// process included), or B_ERROR.
	team_id TeamFor(const entry_ref* ref) const;
	bool IsRunning(const entry_ref* ref) const;
};

extern const BRoster* be_roster;
