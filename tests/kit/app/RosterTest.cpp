// BRoster as a program uses it: launch a small test program, watch for its
// quit through a looper, kill it, launch documents through an opener.

#include <AppDefs.h>
#include <Entry.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Path.h>
#include <Roster.h>
#include <private/app/TeamSupervisor.h>

#include "RosterTestSupport.h"

#include <TempDir.h>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace rostertest;

namespace {

// One roster message copied out of its BMessage, filled on the looper's thread and later read by
// the test. The two optionals stay empty when the message lacks the field, so that "ended with
// status 0" and "how it ended is not known" remain different answers.
struct Notice {
	uint32 what;
	team_id team;
	entry_ref ref;
	bool hasSignature;
	std::optional<int32> exitStatus;
	std::optional<int32> signal;
};

// A watcher: a looper that keeps every roster notice it receives.
class NoticeLog : public BLooper {
public:
	NoticeLog()
		:
		BLooper("notice log")
	{
	}

	// Runs on the looper's own thread. The fields are gathered before the lock is taken, so a test
	// that is waiting or counting is held up only for the push. Messages other than the two roster
	// notices go on to BLooper.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_SOME_APP_QUIT && message->what != B_SOME_APP_LAUNCHED) {
			BLooper::MessageReceived(message);
			return;
		}
		// The start values are those a missing field leaves behind: team -1, an empty ref, no
		// signature and two empty optionals.
		Notice notice{message->what, -1, entry_ref(), false, {}, {}};
		message->FindInt32("be:team", &notice.team);
		message->FindRef("be:ref", &notice.ref);
		const char* signature;
		// Only the presence of the signature is kept: the pointer leads into the message, which
		// does not outlive this call.
		notice.hasSignature = message->FindString("be:signature", &signature) == B_OK;
		int32 number;
		if (message->FindInt32(B_KIT_EXIT_STATUS_FIELD, &number) == B_OK)
			notice.exitStatus = number;
		if (message->FindInt32(B_KIT_SIGNAL_FIELD, &number) == B_OK)
			notice.signal = number;
		// The notice is added under the same lock that WaitFor() holds while it searches, so a
		// wake-up cannot slip in between its search and its sleep.
		std::lock_guard<std::mutex> guard(fLock);
		fNotices.push_back(notice);
		fChanged.notify_all();
	}

	// Waits for a notice of that kind for the team; false after the
	// patience runs out.
	bool WaitFor(uint32 what, team_id team, Notice* found = nullptr)
	{
		// The whole log is searched at the start and at each wake-up, so a notice that came before
		// the call is found at once. Nothing is taken out: a second wait for the same kind and
		// team succeeds on the same notice, and with several matches the oldest is the one
		// returned.
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, kPatience, [&] {
			for (const Notice& notice : fNotices) {
				if (notice.what == what && notice.team == team) {
					if (found != nullptr)
						*found = notice;
					return true;
				}
			}
			return false;
		});
	}

	// Hands out a copy, so that a test can walk through it while the looper's thread goes on
	// adding notices.
	std::vector<Notice> Notices()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fNotices;
	}

	// Counts in the copy from Notices() and takes no lock itself: fLock is not recursive, and
	// holding it here across that call would deadlock. The answer is a snapshot, so a test first
	// waits for a notice that shows the others are in.
	size_t Count(uint32 what)
	{
		size_t count = 0;
		for (const Notice& notice : Notices())
			count += notice.what == what ? 1 : 0;
		return count;
	}

private:
	// Guards fNotices, which the looper's thread writes and the test's thread reads.
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Notice> fNotices;
};

// A running watcher for the length of one test.
class Watching {
public:
	// The looper runs before the roster gets its messenger, so notices are handled from the first
	// one on. The check is an EXPECT because GoogleTest's fatal assertions return from the
	// function and cannot be used in a constructor.
	explicit Watching(uint32 mask = B_REQUEST_LAUNCHED | B_REQUEST_QUIT)
		:
		fLog(new NoticeLog)
	{
		fLog->Run();
		fMessenger = BMessenger(fLog);
		EXPECT_EQ(be_roster->StartWatching(fMessenger, mask), B_OK);
	}

	// Watching ends before the looper does, so the roster is not left with a target that is gone.
	// The result is not looked at, since a test may have stopped this watcher already. Quit()
	// needs the looper locked and deletes it, which is why there is neither an Unlock() nor a
	// delete.
	~Watching()
	{
		be_roster->StopWatching(fMessenger);
		fLog->Lock();
		fLog->Quit();
	}

	// Lets a test write watcher->WaitFor(...) and reach the log directly.
	NoticeLog* operator->() { return fLog; }
	const BMessenger& Messenger() const { return fMessenger; }

private:
	// Made with new and deleted by its own Quit(), so it must not be a plain member or be held by
	// a smart pointer.
	NoticeLog* fLog;
	BMessenger fMessenger;
};

// Gives each test its own folder and a ref to the small test program, and sets the environment
// that tells this program what to do. The launched children take that environment over, so a test
// picks their behaviour with setenv() before it calls Launch().
class RosterTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The tests compare paths as strings and refs with each other, so symbolic links in the
		// temporary folder's path are resolved once, here. realpath() allocates the result, which
		// is freed after the copy.
		char* real = realpath(fTemp.Path().c_str(), nullptr);
		fRoot = real;
		free(real);
		fReport = fRoot + "/report";
		// Environment variables outlast a test within the process, so both are set anew each time:
		// a "sleep" left by the previous test would otherwise make the next child wait until
		// killed instead of writing its report.
		setenv("ROSTER_CHILD_OUT", fReport.c_str(), 1);
		setenv("ROSTER_CHILD_MODE", "record", 1);
		ASSERT_EQ(get_ref_for_path(ROSTER_CHILD_PATH, &fChild), B_OK);
	}

	// A copy of the test program under another name, so that a notice
	// shows which executable ended.
	entry_ref CopyOfChild(const std::string& name)
	{
		// The name may contain folders, as "bin/xdg-open" does, so these are made first. It has to
		// be a copy and not a link: the roster's notices name the file that a link leads to, which
		// would be the same for every name.
		std::string path = fRoot + "/" + name;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		std::filesystem::copy_file(ROSTER_CHILD_PATH, path,
			std::filesystem::copy_options::overwrite_existing);
		chmod(path.c_str(), 0755);
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		return ref;
	}

	TempDir fTemp;
	std::string fRoot;
	// Where the child in "record" mode writes its arguments; its other findings go beside it,
	// under the same name with ".info" added.
	std::string fReport;
	entry_ref fChild;
};

} // namespace


TEST_F(RosterTest, LaunchPassesArgumentsVerbatimAndReportsTheQuit)
{
	Watching watcher;
	std::vector<std::string> many;
	// Even places hold words and odd ones are empty: "word 0", "", "word 2", "" and so on. An
	// empty argument that was dropped, or two that were joined, would shift the rest and show in
	// the comparison.
	for (int i = 0; i < 300; i++)
		many.push_back(i % 2 ? "" : "word " + std::to_string(i));
	const std::vector<std::vector<std::string>> cases = {
		{},
		{"/path/with blanks/file.wav"},
		{"-b", "128", "\"quoted\"", "it's", "", "  ", "a\"b", "$PATH", "*.wav", "|", "\\"},
		many,
	};
	for (const auto& arguments : cases) {
		SCOPED_TRACE(std::to_string(arguments.size()) + " arguments");
		// Removes the previous round's report, so that a child that wrote nothing cannot pass with
		// old contents.
		unlink(fReport.c_str());
		std::vector<const char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(argument.c_str());

		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(&fChild, int(argv.size()), argv.data(), &team), B_OK);
		ASSERT_GT(team, 0);

		Notice quit;
		ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
		EXPECT_EQ(quit.ref, fChild);
		EXPECT_STREQ(quit.ref.name, fChild.name);
		EXPECT_TRUE(quit.hasSignature);
		// Asked right after the notice and without waiting, so the child has to be reaped before
		// its quit is announced.
		EXPECT_EQ(ChildState(team), 0) << "a zombie is left behind";

		// The caller passes only the arguments proper; Launch() itself puts the program's path in
		// front as argv[0].
		std::vector<std::string> expected{ROSTER_CHILD_PATH};
		expected.insert(expected.end(), arguments.begin(), arguments.end());
		EXPECT_EQ(ReadArguments(fReport), expected);
	}

	// Each launch was announced before its quit.
	std::vector<Notice> notices = watcher->Notices();
	// Four cases give eight notices. Each round waits for its quit before the next launch, so the
	// pairs cannot interleave: 0 and 1 belong to the first team, 2 and 3 to the second.
	ASSERT_EQ(notices.size(), 2 * cases.size());
	for (size_t i = 0; i < notices.size(); i += 2) {
		EXPECT_EQ(notices[i].what, uint32(B_SOME_APP_LAUNCHED));
		EXPECT_EQ(notices[i + 1].what, uint32(B_SOME_APP_QUIT));
		EXPECT_EQ(notices[i].team, notices[i + 1].team);
	}
}


TEST_F(RosterTest, KillTeamLeadsToTheQuitNotice)
{
	Watching watcher(B_REQUEST_QUIT);
	setenv("ROSTER_CHILD_MODE", "sleep", 1);
	// The copy has a ref of its own, so the quit notice below can be told from one that names the
	// original program.
	entry_ref sleeper = CopyOfChild("sleeper");
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&sleeper, 0, nullptr, &team), B_OK);
	EXPECT_EQ(be_roster->TeamFor(&sleeper), team);
	app_info info;
	ASSERT_EQ(be_roster->GetRunningAppInfo(team, &info), B_OK);
	EXPECT_EQ(info.ref, sleeper);
	EXPECT_EQ(info.team, team);

	EXPECT_EQ(kill_team(team), B_OK);
	Notice quit;
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
	EXPECT_EQ(quit.ref, sleeper);
	EXPECT_NE(quit.ref, fChild);
	EXPECT_EQ(ChildState(team), 0);
	EXPECT_FALSE(be_roster->IsRunning(&sleeper));
	// Once the quit is announced the team is forgotten, and asking for it is an error and no
	// longer gives the old data.
	EXPECT_EQ(be_roster->GetRunningAppInfo(team, &info), B_BAD_TEAM_ID);
	// The child was launched while this watcher was in place, but its mask asked for quits only.
	EXPECT_EQ(watcher->Count(B_SOME_APP_LAUNCHED), 0u);
}


TEST_F(RosterTest, StoppedWatcherGetsNothingMore)
{
	// Three watchers see the same launch: one is stopped before the quit, one keeps both kinds,
	// and one asked for launches alone.
	Watching stopping;
	Watching staying;
	Watching launchesOnly(B_REQUEST_LAUNCHED);
	setenv("ROSTER_CHILD_MODE", "sleep", 1);
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, &team), B_OK);
	ASSERT_TRUE(stopping->WaitFor(B_SOME_APP_LAUNCHED, team));

	ASSERT_EQ(be_roster->StopWatching(stopping.Messenger()), B_OK);
	// A messenger that no longer watches is refused. The destructor of "stopping" makes the same
	// call once more and ignores the answer.
	EXPECT_EQ(be_roster->StopWatching(stopping.Messenger()), B_BAD_VALUE);
	kill_team(team);

	// The staying watcher's notice is sent together with any other, so
	// once it is in, the others would be too.
	ASSERT_TRUE(staying->WaitFor(B_SOME_APP_QUIT, team));
	// Shows that this watcher does receive what it asked for, so that its quit count of 0 below
	// means something.
	ASSERT_TRUE(launchesOnly->WaitFor(B_SOME_APP_LAUNCHED, team));
	EXPECT_EQ(stopping->Count(B_SOME_APP_QUIT), 0u);
	EXPECT_EQ(launchesOnly->Count(B_SOME_APP_QUIT), 0u);

	// Watching again with a narrower mask replaces the old one.
	ASSERT_EQ(be_roster->StartWatching(staying.Messenger(), B_REQUEST_QUIT), B_OK);
	ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, &team), B_OK);
	kill_team(team);
	ASSERT_TRUE(staying->WaitFor(B_SOME_APP_QUIT, team));
	// There were two launches by now. The one notice counted here is from the first, before the
	// mask was narrowed; the one counted for the stopped watcher came before it was stopped.
	EXPECT_EQ(staying->Count(B_SOME_APP_LAUNCHED), 1u);
	EXPECT_EQ(stopping->Count(B_SOME_APP_LAUNCHED), 1u);

	EXPECT_EQ(be_roster->StartWatching(BMessenger(), B_REQUEST_QUIT), B_BAD_VALUE);
}


TEST_F(RosterTest, FailedLaunchesReturnAnErrorAndStartNothing)
{
	Watching watcher;
	const std::string plain = fRoot + "/plain";
	// A script that would create the report if it ran. It has no execute permission, and the check
	// for a missing report at the end shows that nothing ran it all the same.
	std::ofstream(plain) << "#!/bin/sh\ntouch " << fReport << "\n";
	chmod(plain.c_str(), 0644);
	const std::string unformatted = fRoot + "/unformatted";
	std::ofstream(unformatted) << "not a program\n";
	chmod(unformatted.c_str(), 0755);
	mkdir((fRoot + "/folder").c_str(), 0755);
	symlink("missing", (fRoot + "/dangling").c_str());

	struct Case {
		const char* leaf;
		status_t expected;	// B_ERROR: any error will do
	};
	const Case cases[] = {
		{"missing", B_ENTRY_NOT_FOUND},
		{"dangling", B_ENTRY_NOT_FOUND},
		{"folder", B_ERROR},
		{"plain", B_ERROR},
		{"unformatted", B_ERROR},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.leaf);
		entry_ref ref;
		// A ref names a folder and an entry in it, so one can be made for an entry that does not
		// exist. The failure has to come from Launch().
		ASSERT_EQ(get_ref_for_path((fRoot + "/" + c.leaf).c_str(), &ref), B_OK);
		const char* argv[] = {"argument"};
		team_id team = -1;
		status_t status = be_roster->Launch(&ref, 1, argv, &team);
		EXPECT_NE(status, B_OK);
		if (c.expected != B_ERROR) {
			EXPECT_EQ(status, c.expected);
		}
		// A failed launch leaves the caller's variable as it was.
		EXPECT_EQ(team, -1);
	}
	const char* withNull[] = {"one", nullptr};
	EXPECT_EQ(be_roster->Launch(&fChild, 2, withNull), B_BAD_VALUE);
	// The cast picks the overload that takes a ref; a bare nullptr would fit the one that takes a
	// type as well.
	EXPECT_EQ(be_roster->Launch(static_cast<const entry_ref*>(nullptr), 0, nullptr), B_BAD_VALUE);

	// One good launch afterwards: its quit is the only notice there is.
	setenv("ROSTER_CHILD_MODE", "exit", 1);
	team_id marker = -1;
	ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, &marker), B_OK);
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, marker));
	std::vector<Notice> notices = watcher->Notices();
	// The marker's launch and its quit. A notice left by one of the failed launches would make it
	// more than two.
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].team, marker);
	EXPECT_EQ(notices[1].team, marker);
	EXPECT_TRUE(ZombieChildren().empty());
	EXPECT_FALSE(std::ifstream(fReport).good());
}


TEST_F(RosterTest, DocumentsAndTypesGoToTheOpener)
{
	// A stand-in for the desktop's opener that records what it was asked.
	entry_ref opener = CopyOfChild("bin/xdg-open");
	// Copied at once, since the setenv() below may invalidate the pointer that getenv() gave.
	const char* savedPath = getenv("PATH");
	std::string saved = savedPath != nullptr ? savedPath : "";
	// The first entry is a relative one; the opener is still expected to be found under its full
	// path in the test's own folder.
	setenv("PATH", ("relative:" + fRoot + "/bin:/usr/bin:/bin").c_str(), 1);

	Watching watcher(B_REQUEST_QUIT);
	const std::string document = fRoot + "/leggimi";
	std::ofstream(document) << "readme";
	entry_ref documentRef;
	ASSERT_EQ(get_ref_for_path(document.c_str(), &documentRef), B_OK);
	const std::string openerPath = fRoot + "/bin/xdg-open";

	struct Case {
		const char* label;
		std::function<status_t(team_id*)> launch;
		std::vector<std::string> expected;
	};
	const std::string url = "http://example.org/page with blank";
	const Case cases[] = {
		{"type with a URL",
			[&](team_id* team) {
				const char* argv[] = {url.c_str()};
				return be_roster->Launch("text/html", 1, argv, team);
			},
			{openerPath, url}},
		{"document",
			[&](team_id* team) { return be_roster->Launch(&documentRef, nullptr, team); },
			{openerPath, document}},
		{"type with a refs message",
			[&](team_id* team) {
				BMessage refs(B_REFS_RECEIVED);
				refs.AddRef("refs", &documentRef);
				return be_roster->Launch("text/plain", &refs, team);
			},
			{openerPath, document}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		unlink(fReport.c_str());
		team_id team = -1;
		ASSERT_EQ(c.launch(&team), B_OK);
		Notice quit;
		ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
		// The team that ran is the opener, so the notice names it and not the document or the type
		// that was asked for.
		EXPECT_EQ(quit.ref, opener);
		EXPECT_EQ(ReadArguments(fReport), c.expected);
	}

	// What the opener would take for an option, or nothing to open at all,
	// starts nothing; neither does a missing opener.
	const char* option[] = {"--manual"};
	EXPECT_EQ(be_roster->Launch("text/html", 1, option), B_BAD_VALUE);
	EXPECT_NE(be_roster->Launch("text/html", 0, nullptr), B_OK);
	EXPECT_NE(be_roster->Launch("text/html"), B_OK);
	// The only folder on PATH now does not exist, so no opener can be found, not even one
	// installed on the system.
	setenv("PATH", (fRoot + "/nothing-here").c_str(), 1);
	const char* page[] = {"http://example.org/"};
	EXPECT_EQ(be_roster->Launch("text/html", 1, page), B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch(&documentRef), B_LAUNCH_FAILED_APP_NOT_FOUND);
	setenv("PATH", saved.c_str(), 1);

	entry_ref missing;
	ASSERT_EQ(get_ref_for_path((fRoot + "/missing").c_str(), &missing), B_OK);
	// PATH is back in place by now, so the error speaks of the missing document and not of a
	// missing opener.
	EXPECT_EQ(be_roster->Launch(&missing), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(watcher->Count(B_SOME_APP_QUIT), std::size(cases));
}


TEST_F(RosterTest, AnExecutableDocumentStartsWithItsRefsAsArguments)
{
	Watching watcher(B_REQUEST_QUIT);
	entry_ref first, second;
	ASSERT_EQ(get_ref_for_path((fRoot + "/one.wav").c_str(), &first), B_OK);
	ASSERT_EQ(get_ref_for_path((fRoot + "/two words.wav").c_str(), &second), B_OK);
	std::ofstream(fRoot + "/one.wav") << "x";
	std::ofstream(fRoot + "/two words.wav") << "x";
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &first);
	refs.AddRef("refs", &second);

	team_id team = -1;
	// The ref is an executable, so it is started itself and not handed to the opener. The refs
	// become paths in the order they were added, and the name with a blank stays one argument.
	ASSERT_EQ(be_roster->Launch(&fChild, &refs, &team), B_OK);
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team));
	std::vector<std::string> expected{ROSTER_CHILD_PATH, fRoot + "/one.wav", fRoot + "/two words.wav"};
	EXPECT_EQ(ReadArguments(fReport), expected);
}


TEST_F(RosterTest, KnowsItsOwnTeam)
{
	app_info info;
	ASSERT_EQ(be_roster->GetRunningAppInfo(getpid(), &info), B_OK);
	EXPECT_EQ(info.team, getpid());
	BPath path(&info.ref);
	char own[PATH_MAX];
	// readlink() does not end its result with a NUL, so one byte is kept free for the one added
	// below.
	ssize_t length = readlink("/proc/self/exe", own, sizeof(own) - 1);
	ASSERT_GT(length, 0);
	own[length] = '\0';
	EXPECT_STREQ(path.Path(), own);
	EXPECT_EQ(be_roster->TeamFor(&info.ref), getpid());
	EXPECT_EQ(be_roster->GetRunningAppInfo(getpid(), nullptr), B_BAD_VALUE);
	// Process 1 exists, but it is neither this program nor a team that the roster launched.
	EXPECT_EQ(be_roster->GetRunningAppInfo(1, &info), B_BAD_TEAM_ID);
}


TEST_F(RosterTest, QuitNoticeTellsHowTheTeamEnded)
{
	Watching watcher(B_REQUEST_QUIT);
	struct Case {
		const char* label;
		const char* mode;
		const char* code;
		bool killed;	// ended by kill_team once it runs
		std::optional<int32> exitStatus;
		std::optional<int32> signal;
	};
	// Exactly one of the two optionals is set in each row: a program that exits has a status and
	// no signal, one that is killed or crashes has a signal and no status.
	const Case cases[] = {
		{"failure", "exit", "3", false, 3, {}},
		{"success", "exit", "0", false, 0, {}},
		{"killed", "sleep", "0", true, {}, SIGKILL},
		{"crashed", "segv", "0", false, {}, SIGSEGV},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		setenv("ROSTER_CHILD_MODE", c.mode, 1);
		setenv("ROSTER_CHILD_CODE", c.code, 1);
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, &team), B_OK);
		if (c.killed) {
			EXPECT_EQ(kill_team(team), B_OK);
		}
		Notice quit;
		ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
		// Optionals are equal when both are empty or both hold the same value, so "success" needs
		// a status of 0 that is really there and a missing one fails.
		EXPECT_EQ(quit.exitStatus, c.exitStatus);
		EXPECT_EQ(quit.signal, c.signal);
		EXPECT_EQ(quit.ref, fChild);
	}
}


TEST_F(RosterTest, QuitNoticeOfATeamReapedElsewhereTellsNothingOfItsEnd)
{
	// The supervisor runs the exit hooks one after the other on its thread.
	// While the hook of a child of the test's own waits, the test reaps the
	// roster's child itself: the roster then learns of the end, but not how
	// it came.
	Watching watcher(B_REQUEST_QUIT);
	// Shared with the hook, which may outlive a test that failed half way.
	struct Gate {
		// Guards both flags. The one condition serves both directions: the hook announces that it
		// is in, the test that the hook may go on.
		std::mutex lock;
		std::condition_variable changed;
		bool inHook = false;
		bool released = false;

		// May be called more than once: the test calls it at the right moment, and the Releaser
		// again at the end.
		void Release()
		{
			std::lock_guard<std::mutex> guard(lock);
			released = true;
			changed.notify_all();
		}
	};
	auto gate = std::make_shared<Gate>();
	// A failing ASSERT returns from the test early. The destructor then still opens the gate;
	// without it the supervisor's thread would wait in the hook for good.
	struct Releaser {
		std::shared_ptr<Gate> gate;
		~Releaser() { gate->Release(); }
	} releaser{gate};

	setenv("ROSTER_CHILD_MODE", "sleep", 1);
	BPrivate::TeamSupervisor& supervisor = BPrivate::TeamSupervisor::Default();
	const char* argv[] = {ROSTER_CHILD_PATH, nullptr};
	team_id blocker = -1;
	// Started through the supervisor and not the roster, because the test needs to put its own
	// hook on this child's end.
	ASSERT_EQ(supervisor.Spawn(ROSTER_CHILD_PATH, argv, &blocker), B_OK);
	// The hook holds the shared pointer by value, which keeps the gate alive even when the test
	// has already returned.
	ASSERT_EQ(supervisor.Supervise(blocker, [gate](team_id, int) {
		std::unique_lock<std::mutex> guard(gate->lock);
		gate->inHook = true;
		gate->changed.notify_all();
		gate->changed.wait(guard, [&] { return gate->released; });
	}), B_OK);
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, &team), B_OK);

	// The order matters: the roster's child may be killed only once the hook is known to be
	// waiting. Killed earlier, it could be reaped by the supervisor, which would then know how it
	// ended.
	kill(blocker, SIGKILL);
	{
		std::unique_lock<std::mutex> guard(gate->lock);
		ASSERT_TRUE(gate->changed.wait_for(guard, kPatience, [&] { return gate->inHook; }));
	}
	kill(team, SIGKILL);
	int status = 0;
	// Getting the team's own id back proves that the test collected the status itself, and a
	// status can be collected only once.
	ASSERT_EQ(waitpid(team, &status, 0), team);
	ASSERT_TRUE(WIFSIGNALED(status));
	gate->Release();

	Notice quit;
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
	EXPECT_EQ(quit.exitStatus, std::nullopt);
	EXPECT_EQ(quit.signal, std::nullopt);
	EXPECT_FALSE(be_roster->IsRunning(&fChild));
}


namespace {

// The numbers of the child's open descriptors, from its report's line.
std::set<int>
NumbersOf(const std::string& line)
{
	// Reading stops at the first word that is not a number: "0 1 2 5" gives {0, 1, 2, 5}, and the
	// "?" that the child reports when it cannot list its descriptors gives an empty set.
	std::set<int> numbers;
	std::istringstream words(line);
	int number;
	while (words >> number)
		numbers.insert(number);
	return numbers;
}

// What is left to read in a pipe whose write ends are all closed.
std::string
ReadAll(int fd)
{
	// read() returns 0 only when no write end is open any more. The caller has to close its own
	// ends first, and the child must have ended, or this would block.
	std::string contents;
	char buffer[256];
	ssize_t length;
	while ((length = read(fd, buffer, sizeof(buffer))) > 0)
		contents.append(buffer, length);
	return contents;
}

} // namespace


TEST_F(RosterTest, HandedDescriptorsArriveUnderTheirNumbersAndNoOthers)
{
	Watching watcher(B_REQUEST_QUIT);
	// A descriptor that is not handed over, open across exec here: the
	// child must not have it, even below a number that it is handed.
	int leaked = open("/dev/null", O_RDONLY);
	// With 0 to 2 taken, this descriptor cannot pass for one of the standard ones, which the child
	// is expected to have.
	ASSERT_GE(leaked, 3);

	// The tables are made of the write ends of pipes: the first pipe's are
	// close-on-exec, as the kit's own descriptors are, the second's not.
	struct Case {
		const char* label;
		int pipes;
		std::function<std::vector<launch_descriptor>(const std::vector<int>& ends)> table;
	};
	// Each entry names the descriptor here first and the number in the child second. The rows go
	// from no table at all to tables in which one entry's target is another entry's source.
	const Case cases[] = {
		{"none", 0, [](const auto&) { return std::vector<launch_descriptor>{}; }},
		{"standard error", 1,
			[](const auto& ends) { return std::vector<launch_descriptor>{{ends[0], 2}}; }},
		{"under 5", 1, [](const auto& ends) { return std::vector<launch_descriptor>{{ends[0], 5}}; }},
		{"above the leaked one", 1,
			[&](const auto& ends) { return std::vector<launch_descriptor>{{ends[0], leaked + 4}}; }},
		{"under the number of another's parent", 2,
			[](const auto& ends) { return std::vector<launch_descriptor>{{ends[0], 5}, {ends[1], ends[0]}}; }},
		{"swapped", 2,
			[](const auto& ends) {
				// Each target is the other's source. With ends 4 and 6, copying 4 onto 6 first
				// would destroy the original 6 before it could be copied onto 4, so simple copies
				// in turn do not work.
				return std::vector<launch_descriptor>{{ends[0], ends[1]}, {ends[1], ends[0]}};
			}},
		{"in place of the standard ones", 2,
			[](const auto& ends) { return std::vector<launch_descriptor>{{ends[0], 1}, {ends[1], 0}}; }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		std::vector<int> readEnds, writeEnds;
		for (int i = 0; i < c.pipes; i++) {
			int ends[2];
			ASSERT_EQ(pipe2(ends, i == 0 ? O_CLOEXEC : 0), 0);
			readEnds.push_back(ends[0]);
			writeEnds.push_back(ends[1]);
		}
		std::vector<launch_descriptor> table = c.table(writeEnds);
		// The child has the standard three besides what it is handed: a table with target 5 gives
		// {0, 1, 2, 5}, while target 2 replaces standard error and adds no number.
		std::set<int> expected{0, 1, 2};
		std::string numbers;
		for (const launch_descriptor& entry : table) {
			expected.insert(entry.child);
			numbers += std::to_string(entry.child) + " ";
		}
		// The child writes "fd N" to each of these numbers and exits with 5 if a write fails, so
		// its status 0 below shows that every number could be written to. For an empty table the
		// list is empty and it writes nothing.
		setenv("ROSTER_CHILD_WRITE", numbers.c_str(), 1);
		unlink(fReport.c_str());

		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, table.empty() ? nullptr : table.data(),
			int32(table.size()), &team), B_OK);
		Notice quit;
		ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
		EXPECT_EQ(quit.exitStatus, std::optional<int32>(0)) << "the child could not write";
		EXPECT_EQ(NumbersOf(ReadInfo(fReport, "fds")), expected);

		// Each pipe got the line written to the number its end was handed
		// under; the ends are still open here.
		for (int end : writeEnds) {
			// Launch() leaves the caller's descriptors open. They are closed here because
			// ReadAll() below would otherwise never see the end of the pipe.
			EXPECT_NE(fcntl(end, F_GETFD), -1);
			close(end);
		}
		for (int i = 0; i < c.pipes; i++) {
			std::string lines;
			for (const launch_descriptor& entry : table) {
				// In the swapped case, pipe 0 must hold the line with the number of pipe 1's end,
				// and the other way round: this shows that the right pipe arrived, not just an
				// open descriptor.
				if (entry.parent == writeEnds[i])
					lines += "fd " + std::to_string(entry.child) + "\n";
			}
			EXPECT_EQ(ReadAll(readEnds[i]), lines) << "pipe " << i;
			close(readEnds[i]);
		}
	}
	// Left set, it would make children of later tests write to numbers they were not handed, and
	// exit with 5 before their report is written.
	unsetenv("ROSTER_CHILD_WRITE");
	close(leaked);
}


TEST_F(RosterTest, BadDescriptorTablesStartNothing)
{
	Watching watcher;
	int ends[2];
	ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
	// Duplicated and closed again, to get a plausible number that is not open.
	int closed = dup(ends[0]);
	ASSERT_GE(closed, 0);
	close(closed);
	struct rlimit limit;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
	// The soft limit is one more than the highest descriptor number allowed, so it is itself the
	// first that is out of range. An unlimited value does not fit an int and is cut to INT_MAX.
	const int beyond = limit.rlim_cur < rlim_t(INT_MAX) ? int(limit.rlim_cur) : INT_MAX;

	struct Case {
		const char* label;
		std::vector<launch_descriptor> table;
		int32 count;	// -1: the table's size
	};
	const Case cases[] = {
		{"negative parent", {{-1, 5}}, -1},
		{"negative child", {{ends[1], -2}}, -1},
		{"a child number twice", {{ends[1], 5}, {ends[0], 6}, {ends[0], 5}}, -1},
		{"standard error twice", {{ends[1], 2}, {ends[1], 2}}, -1},
		{"a parent that is not open", {{closed, 5}}, -1},
		{"beyond what a process may open", {{ends[1], beyond}}, -1},
		{"a negative count", {{ends[1], 5}}, -2},
		{"no table for a count", {}, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		team_id team = -1;
		entry_ref executable;
		// Since -1 stands for the table's size, the row that tests a negative count uses -2. The
		// last row has an empty table, which is passed as a null pointer with a count of 1.
		int32 count = c.count == -1 ? int32(c.table.size()) : c.count;
		EXPECT_EQ(be_roster->Launch(&fChild, 0, nullptr, c.table.empty() ? nullptr : c.table.data(),
			count, &team, &executable), B_BAD_VALUE);
		EXPECT_EQ(team, -1);
		// Like the team, the ref for the executable stays untouched when the launch is refused.
		EXPECT_EQ(executable, entry_ref());
	}
	close(ends[0]);
	close(ends[1]);

	// One good launch afterwards: its notices are the only ones there are.
	setenv("ROSTER_CHILD_MODE", "exit", 1);
	team_id marker = -1;
	ASSERT_EQ(be_roster->Launch(&fChild, 0, nullptr, nullptr, 0, &marker), B_OK);
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, marker));
	std::vector<Notice> notices = watcher->Notices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].team, marker);
	EXPECT_EQ(notices[1].team, marker);
	EXPECT_FALSE(std::ifstream(fReport).good());
}


TEST_F(RosterTest, LaunchTellsTheExecutableItsNoticesCarry)
{
	// The program is started through a link, which then points elsewhere
	// while it runs: the notices still name what was started.
	Watching watcher;
	entry_ref first = CopyOfChild("first");
	entry_ref second = CopyOfChild("second");
	const std::string link = fRoot + "/encoder";
	// The target is relative and so is looked up in the link's own folder, where both copies lie.
	ASSERT_EQ(symlink("first", link.c_str()), 0);
	entry_ref linkRef;
	ASSERT_EQ(get_ref_for_path(link.c_str(), &linkRef), B_OK);
	setenv("ROSTER_CHILD_MODE", "sleep", 1);

	team_id team = -1;
	entry_ref executable;
	ASSERT_EQ(be_roster->Launch(&linkRef, 0, nullptr, nullptr, 0, &team, &executable), B_OK);
	// The link is turned to the second copy while the child still sleeps. Resolving it again at
	// the quit would give "second", so the ref has to be the one settled at the launch.
	ASSERT_EQ(unlink(link.c_str()), 0);
	ASSERT_EQ(symlink("second", link.c_str()), 0);
	EXPECT_EQ(kill_team(team), B_OK);

	Notice launched, quit;
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_LAUNCHED, team, &launched));
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, &quit));
	EXPECT_EQ(executable, quit.ref);
	EXPECT_EQ(executable, launched.ref);
	EXPECT_EQ(executable, first);
	EXPECT_NE(executable, second);
	EXPECT_STREQ(executable.name, "first");
}


TEST_F(RosterTest, TheAppListHoldsThisProgramAndTheRunningChildrenBySignature)
{
	// The copy is called "sleeper" and is still found under this signature, so the signature does
	// not come from the file's name.
	const char* const kSignature = "application/x-vnd.pendrel-roster-child";
	Watching watcher(B_REQUEST_QUIT);
	setenv("ROSTER_CHILD_MODE", "sleep", 1);
	entry_ref sleeper = CopyOfChild("sleeper");
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&sleeper, 0, nullptr, &team), B_OK);

	// Collects the ids from either form of GetAppList(), null meaning the one without a signature.
	// The list's items are the team ids themselves stored as pointers, so they are cast back and
	// never followed.
	auto teams = [](const char* signature) {
		BList list;
		if (signature == nullptr)
			be_roster->GetAppList(&list);
		else
			be_roster->GetAppList(signature, &list);
		std::vector<team_id> ids;
		for (int32 i = 0; i < list.CountItems(); i++)
			ids.push_back(team_id(intptr_t(list.ItemAt(i))));
		return ids;
	};
	// The order counts here: this program comes first, then the child.
	EXPECT_EQ(teams(nullptr), (std::vector<team_id>{getpid(), team}));
	// Compared without regard to case, as MIME types are.
	EXPECT_EQ(teams("Application/X-Vnd.Pendrel-Roster-Child"), std::vector<team_id>{team});
	EXPECT_TRUE(teams("application/x-vnd.pendrel-nessuno").empty());

	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &info), B_OK);
	EXPECT_EQ(info.team, team);
	EXPECT_EQ(info.ref, sleeper);
	EXPECT_STREQ(info.signature, kSignature);
	ASSERT_EQ(be_roster->GetAppInfo(&sleeper, &info), B_OK);
	EXPECT_EQ(info.team, team);
	// An unknown signature and a null one give different errors.
	EXPECT_EQ(be_roster->GetAppInfo("application/x-vnd.pendrel-nessuno", &info), B_ERROR);
	EXPECT_EQ(be_roster->GetAppInfo(static_cast<const char*>(nullptr), &info), B_BAD_VALUE);

	// A list is added to, never emptied.
	BList list;
	list.AddItem(reinterpret_cast<void*>(intptr_t(1)));
	be_roster->GetAppList(kSignature, &list);
	// The item put in by hand and the one running child.
	EXPECT_EQ(list.CountItems(), 2);

	EXPECT_EQ(kill_team(team), B_OK);
	ASSERT_TRUE(watcher->WaitFor(B_SOME_APP_QUIT, team, nullptr));
	EXPECT_EQ(teams(nullptr), std::vector<team_id>{getpid()});
	EXPECT_TRUE(teams(kSignature).empty());
	EXPECT_EQ(be_roster->GetAppInfo(kSignature, &info), B_ERROR);
	EXPECT_EQ(be_roster->GetAppInfo(&sleeper, &info), B_ERROR);
}


TEST_F(RosterTest, FindAppGoesFromATypeOrAFileToTheApplicationThatOpensIt)
{
	// The desktop's database of the test's own: two applications with
	// desktop entries, one run by its path (with a blank in it, quoted),
	// one found on PATH; one entry whose program is gone.
	const std::string data = fRoot + "/data";
	const std::string config = fRoot + "/config";
	const std::string bin = fRoot + "/bin";
	std::filesystem::create_directories(data + "/applications");
	std::filesystem::create_directories(config);
	std::filesystem::create_directories(bin);
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	// The system's type database, for a type guessed from a file.
	setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	std::string oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
	setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

	entry_ref editor = CopyOfChild("programmi/il redattore");
	entry_ref reader = CopyOfChild("bin/lettore");
	// The id is both the file's name and the entry's Name. The list of defaults below refers to it
	// with ".desktop" added, so the two must agree.
	auto entry = [&](const std::string& id, const std::string& exec) {
		std::ofstream(data + "/applications/" + id + ".desktop")
			<< "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << exec << "\n";
	};
	// Without the inner quotes the command would be split at the blank, and the program would be
	// taken to be ".../programmi/il".
	entry("x-vnd.pendrel-redattore", "\"" + fRoot + "/programmi/il redattore\" %F");
	entry("x-vnd.pendrel-lettore", "lettore %f");
	// No file is ever made at this path: the entry is found, but its program is not.
	entry("x-vnd.pendrel-sparito", fRoot + "/programmi/sparito %F");
	// The line for plain "text" is the fallback for a whole supertype: text/x-pendrel-altro has no
	// line of its own and so gets the reader, while text/x-pendrel-prova has one and gets the
	// editor.
	std::ofstream(config + "/mimeapps.list") << "[Default Applications]\n"
		"text/x-pendrel-prova=x-vnd.pendrel-redattore.desktop\n"
		"text=x-vnd.pendrel-lettore.desktop\n"
		"image/x-pendrel-sparita=x-vnd.pendrel-sparito.desktop\n";

	struct Case {
		const char* type;
		status_t status;
		const entry_ref* app;
	};
	const Case cases[] = {
		{"text/x-pendrel-prova", B_OK, &editor},
		// No application of its own: its supertype's.
		{"text/x-pendrel-altro", B_OK, &reader},
		// A signature names its application.
		{"application/x-vnd.pendrel-lettore", B_OK, &reader},
		{"image/x-pendrel-nessuna", B_LAUNCH_FAILED_NO_PREFERRED_APP, nullptr},
		{"image/x-pendrel-sparita", B_LAUNCH_FAILED_APP_NOT_FOUND, nullptr},
		{"non è un tipo", B_BAD_VALUE, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type);
		entry_ref app;
		EXPECT_EQ(be_roster->FindApp(c.type, &app), c.status);
		if (c.app != nullptr) {
			EXPECT_EQ(app, *c.app);
		}
	}
	entry_ref app;
	EXPECT_EQ(be_roster->FindApp(static_cast<const char*>(nullptr), &app), B_BAD_VALUE);

	// A file goes by the type it carries, else by what its name and
	// contents tell; an executable is its own application.
	const std::string typed = fRoot + "/nota";
	std::ofstream(typed) << "testo";
	BNode node(typed.c_str());
	// The type is stored on the file itself. It leads to the editor, whereas a file known only as
	// some kind of text, like leggimi.txt below, goes to the reader.
	ASSERT_EQ(BNodeInfo(&node).SetType("text/x-pendrel-prova"), B_OK);
	const std::string plain = fRoot + "/leggimi.txt";
	std::ofstream(plain) << "solo testo\n";
	const std::string missing = fRoot + "/manca";
	struct FileCase {
		std::string path;
		status_t status;
		const entry_ref* app;
	};
	const FileCase files[] = {
		{typed, B_OK, &editor},
		{plain, B_OK, &reader},
		{fRoot + "/bin/lettore", B_OK, &reader},
		{missing, B_ENTRY_NOT_FOUND, nullptr},
	};
	for (const FileCase& c : files) {
		SCOPED_TRACE(c.path);
		entry_ref file;
		ASSERT_EQ(get_ref_for_path(c.path.c_str(), &file), B_OK);
		EXPECT_EQ(be_roster->FindApp(&file, &app), c.status);
		// The same variable serves every row, so it is compared only where an application is
		// expected; after a failure nothing is said about what it holds.
		if (c.app != nullptr) {
			EXPECT_EQ(app, *c.app);
		}
	}
	setenv("PATH", oldPath.c_str(), 1);
}
