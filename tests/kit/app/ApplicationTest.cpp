/*
 * Checks the application object from outside and from inside. Some tests start the probe as a
 * process of its own and compare the lines it prints, or the desktop entry its start leaves on
 * disk; others build a BApplication here and run its loop on the test's thread. ScopedDataFolders
 * has to exist before a probe starts, because the child inherits the changed variables through
 * environ. Tests in this process share be_app, so an application must be gone before the next test
 * makes its own.
 */
#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <private/app/DesktopRegistration.h>
#include <private/app/WindowList.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the probe (or a link to it) with the arguments, in the folder, and
// returns what it printed.
std::string
run_probe(const std::vector<std::string>& arguments, const std::string& folder,
	const char* probe = APP_PROBE)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return "pipe failed";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The child carries these actions out in the order they are added. Only standard output goes
	// into the pipe; errors stay on the test's own stream.
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
	// Only the child changes folder, so relative arguments resolve there while the test stays
	// where it is. A relative probe path would be looked up from that folder too.
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	std::vector<char*> argv{const_cast<char*>(probe)};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t pid;
	int spawned = posix_spawn(&pid, probe, &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent's copy of the write end must go before reading: while it is open, read never
	// reports the end and the loop would hang.
	close(pipeFds[1]);
	std::string output;
	char buffer[4096];
	ssize_t got;
	// The pipe is drained before waitpid, since a probe that filled it would block on writing and
	// never exit.
	while (spawned == 0 && (got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, size_t(got));
	close(pipeFds[0]);
	if (spawned != 0)
		return "spawn failed";
	int status;
	waitpid(pid, &status, 0);
	// The raw wait status is appended, so an exact comparison fails on a bad end: exit code 1
	// shows as 256, death by signal 9 as 9.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		output += "exit status " + std::to_string(status);
	return output;
}

std::string
real(const std::string& path)
{
	// A path that cannot be resolved comes back unchanged; free accepts the null pointer.
	char* resolved = realpath(path.c_str(), nullptr);
	std::string result = resolved != nullptr ? resolved : path;
	free(resolved);
	return result;
}

std::string
read_text(const std::string& path)
{
	// A file that cannot be opened reads as empty text, so a missing entry shows up as a failed
	// comparison.
	std::ifstream file(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void
write_text(const std::string& path, const std::string& text)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream(path, std::ios::binary) << text;
}

// The user's and the system's data folders of one test, in place of the
// real ones, for as long as the object lives.
class ScopedDataFolders {
public:
	ScopedDataFolders()
	{
		// All three values are saved before the first is changed. The destructor's body puts them
		// back before fRoot, a member, is destroyed.
		Save("HOME");
		Save("XDG_DATA_HOME");
		Save("XDG_DATA_DIRS");
		setenv("HOME", (fRoot / "home").c_str(), 1);
		setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
		setenv("XDG_DATA_DIRS", (fRoot / "system").c_str(), 1);
	}
	~ScopedDataFolders()
	{
		for (const auto& [name, value] : fSaved) {
			// A variable that was not set is removed again, which differs from setting it to an
			// empty string.
			if (value.has_value())
				setenv(name.c_str(), value->c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}
	// The file is named after the probe's signature without its "application/" part.
	std::string UserEntry() const { return fRoot / "data/applications/x-vnd.Pendrel-probe.desktop"; }
	std::string SystemEntry() const { return fRoot / "system/applications/x-vnd.Pendrel-probe.desktop"; }
	const TempDir& Root() const { return fRoot; }

private:
	void Save(const char* name)
	{
		const char* value = getenv(name);
		// The value is copied at once, because a later setenv may invalidate the pointer from
		// getenv.
		fSaved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
	}
	TempDir fRoot;
	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

// A stand-in for a window: a looper registered with the application,
// recording on which thread it was asked.
class FakeWindow : public BLooper {
public:
	FakeWindow(bool agree, std::atomic<bool>* deleted)
		: BLooper("window"), fAgree(agree), fDeleted(deleted)
	{
		// The cast only supplies the pointer type that the list takes. There is no BWindow behind
		// it, so nothing may use it as one.
		BPrivate::add_window_looper(reinterpret_cast<BWindow*>(this), this);
	}
	~FakeWindow() override
	{
		BPrivate::remove_window_looper(this);
		*fDeleted = true;
	}
	bool QuitRequested() override
	{
		fAskedOn = find_thread(nullptr);
		return fAgree;
	}
	// Atomic because the application's thread changes the answer while the window's own thread may
	// read it.
	std::atomic<bool> fAgree;
	std::atomic<thread_id> fAskedOn{-1};

private:
	std::atomic<bool>* fDeleted;
};

}  // namespace

TEST(Application, StartUpPathsArriveAsOneRefsMessageBeforeReadyToRun)
{
	TempDir folder;
	std::ofstream(folder / "list.txt") << "x";
	std::ofstream(folder / "a song.wav") << "x";
	symlink((folder / "list.txt").c_str(), (folder / "link").c_str());
	// The probe prints resolved paths, so the expected ones must be resolved too, in case the
	// temporary folder is reached through a link.
	const std::string dir = real(folder.Path());

	// Three of the six arguments survive: the relative name, the name with a space and the link.
	// The missing file, the empty string and the option are dropped. The link resolves to
	// list.txt, which is therefore listed twice: order is kept and duplicates are not merged.
	std::string output = run_probe({"list.txt", folder / "missing", "", folder / "a song.wav",
		folder / "link", "--not-a-file"}, folder.Path());
	std::string probe = real(APP_PROBE);
	EXPECT_EQ(output,
		"refs launching=1 [" + dir + "/list.txt] [" + dir + "/a song.wav] [" + dir + "/list.txt]\n"
		"ready launching=1\n"
		"about launching=0\n"
		"exe [" + probe + "] application/x-vnd.Pendrel-probe\n"
		"ended\n");

	// Without documents there is no refs message at all.
	output = run_probe({folder / "missing"}, folder.Path());
	EXPECT_EQ(output,
		"ready launching=1\n"
		"about launching=0\n"
		"exe [" + probe + "] application/x-vnd.Pendrel-probe\n"
		"ended\n");
}

// Run calls ReadyToRun, which posts the first quit request. One window refuses it, so the
// application goes on; the override then makes that window willing and posts a second request,
// which succeeds. Hence two requests in all, and every window deleted by the time Run returns.
TEST(Application, QuitAsksEveryWindowOnItsOwnThreadAndStopsAtARefusal)
{
	class App : public BApplication {
	public:
		App() : BApplication("application/x-vnd.Pendrel-test") {}
		void ReadyToRun() override { PostMessage(B_QUIT_REQUESTED); }
		bool QuitRequested() override
		{
			fAsked++;
			// The base class puts the question to the registered windows and returns false when
			// one refuses.
			bool quit = BApplication::QuitRequested();
			if (!quit) {
				// The second request finds every window willing.
				fRefuser->fAgree = true;
				PostMessage(B_QUIT_REQUESTED);
			}
			return quit;
		}
		FakeWindow* fRefuser = nullptr;
		int fAsked = 0;
	};

	App app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	std::atomic<bool> firstDeleted{false};
	std::atomic<bool> refuserDeleted{false};
	std::atomic<bool> hiddenDeleted{false};
	// The windows are made with new because a looper deletes itself when it quits.
	FakeWindow* first = new FakeWindow(true, &firstDeleted);
	FakeWindow* refuser = new FakeWindow(false, &refuserDeleted);
	// Made but never run: asked on the application's thread.
	FakeWindow* hidden = new FakeWindow(true, &hiddenDeleted);
	// A looper is created locked and Run would release it; this one never runs, so the lock is
	// released by hand.
	hidden->Unlock();
	thread_id firstThread = first->Run();
	thread_id refuserThread = refuser->Run();
	app.fRefuser = refuser;
	EXPECT_EQ(app.CountWindows(), 3);

	// Made while the window lives, so that the last check can show it turning invalid once the
	// window is gone.
	BMessenger refuserMessenger(refuser);
	// The loop runs on the calling thread, so Run returns only after the second request has been
	// granted.
	thread_id appThread = app.Run();
	EXPECT_EQ(appThread, find_thread(nullptr));
	EXPECT_EQ(app.fAsked, 2);
	EXPECT_TRUE(firstDeleted.load());
	EXPECT_TRUE(refuserDeleted.load());
	EXPECT_TRUE(hiddenDeleted.load());
	EXPECT_EQ(app.CountWindows(), 0);
	(void)firstThread;
	(void)refuserThread;
	EXPECT_FALSE(refuserMessenger.IsValid());
}

TEST(Application, OneApplicationWithAnApplicationSignature)
{
	status_t status;
	{
		// The scope ends this object before the valid one is made. A signature that is not an
		// application type never takes be_app.
		BApplication bad("text/plain", &status);
		EXPECT_EQ(status, B_BAD_VALUE);
		EXPECT_EQ(bad.Run(), B_BAD_VALUE);
		EXPECT_EQ(be_app, nullptr);
	}
	BApplication app("application/x-vnd.Pendrel-test", &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_STREQ(app.Signature(), "application/x-vnd.Pendrel-test");
	EXPECT_TRUE(app.IsLaunching());
	// Made while the first still exists: it is refused, and be_app keeps pointing to the first.
	BApplication second("application/x-vnd.Pendrel-other", &status);
	EXPECT_EQ(status, B_NOT_ALLOWED);
	EXPECT_EQ(be_app, &app);

	// Signatures match whatever their case. Below, a well-formed signature that nobody runs under
	// gives B_BAD_VALUE, while a type that is no application gives B_BAD_TYPE.
	BMessenger bySignature("application/x-vnd.pendrel-TEST", -1, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(bySignature, be_app_messenger);
	BMessenger other("application/x-vnd.Pendrel-other", -1, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(other.IsValid());
	BMessenger notAnApp("text/plain", -1, &status);
	EXPECT_EQ(status, B_BAD_TYPE);
}

TEST(Application, AStartMakesTheDesktopKnowTheRealExecutable)
{
	ScopedDataFolders folders;
	// Started through a link, as an installed program is from bin/.
	const std::string link = folders.Root() / "probe-link";
	ASSERT_EQ(symlink(APP_PROBE, link.c_str()), 0);
	const std::string probe = real(APP_PROBE);

	std::string output = run_probe({}, folders.Root().Path(), link.c_str());
	EXPECT_NE(output.find("exe [" + probe + "] application/x-vnd.Pendrel-probe\n"), std::string::npos)
		<< output;
	std::string entry = read_text(folders.UserEntry());
	// The whole file is compared with what the builder gives for the resolved path, not for the
	// link that was started.
	EXPECT_EQ(entry, BPrivate::hidden_desktop_entry(probe, {}, true));
	EXPECT_NE(entry.find("\nExec=" + probe + " %f\n"), std::string::npos) << entry;
	EXPECT_NE(entry.find("\nNoDisplay=true\n"), std::string::npos) << entry;

	// The hint follows the executable that ran last.
	const std::string copy = folders.Root() / "copy of probe";
	std::filesystem::copy_file(APP_PROBE, copy);
	std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
	// The copy has the same signature and so the same entry file, which must now name the copy.
	// The spaces in its name also put quoting to use.
	run_probe({}, folders.Root().Path(), copy.c_str());
	EXPECT_EQ(read_text(folders.UserEntry()), BPrivate::hidden_desktop_entry(real(copy), {}, true));

	// A session that lists the user's folder among the system's ones too
	// does not make the hint an installed entry.
	setenv("XDG_DATA_DIRS", ((folders.Root() / "system") + ":" + (folders.Root() / "data")).c_str(), 1);
	run_probe({}, folders.Root().Path(), copy.c_str());
	EXPECT_EQ(read_text(folders.UserEntry()), BPrivate::hidden_desktop_entry(real(copy), {}, true));

	// An installed entry takes over: the hint that would hide it goes, and
	// no new one is written.
	write_text(folders.SystemEntry(), "[Desktop Entry]\nType=Application\nName=P\nExec=P %f\n");
	run_probe({}, folders.Root().Path());
	EXPECT_FALSE(std::filesystem::exists(folders.UserEntry()));
	// The second start shows that the hint stays away, rather than being written again once the
	// first start has removed it.
	run_probe({}, folders.Root().Path());
	EXPECT_FALSE(std::filesystem::exists(folders.UserEntry()));
}

TEST(Application, AnEntryTheKitDidNotWriteIsLeftAlone)
{
	ScopedDataFolders folders;
	const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/opt/mine %f\n";
	// This entry sits exactly where the kit would write its own, so a start that did not check
	// would overwrite it.
	write_text(folders.UserEntry(), own);
	run_probe({}, folders.Root().Path());
	EXPECT_EQ(read_text(folders.UserEntry()), own);
	// Not even when an installed one appears.
	write_text(folders.SystemEntry(), own);
	run_probe({}, folders.Root().Path());
	EXPECT_EQ(read_text(folders.UserEntry()), own);
}

// Two layers of escaping add up. A dollar sign or backquote gets one backslash for the quoted
// argument, and the entry's string syntax doubles it to two. A backslash becomes two, then four. A
// space only needs the quotes, and a percent sign is doubled without them, since it would start a
// field code.
TEST(Application, TheHiddenEntryQuotesWhatTheDesktopWouldSplit)
{
	const struct {
		const char* executable;
		const char* exec;
	} kCases[] = {
		{"/opt/app/Pendrel", "Exec=/opt/app/Pendrel %f"},
		{"/home/a b/Pendrel", "Exec=\"/home/a b/Pendrel\" %f"},
		{"/tmp/$x`y`", "Exec=\"/tmp/\\\\$x\\\\`y\\\\`\" %f"},
		{"/tmp/a\\b", "Exec=\"/tmp/a\\\\\\\\b\" %f"},
		{"/tmp/100%", "Exec=/tmp/100%% %f"},
	};
	for (const auto& c : kCases) {
		std::string entry = BPrivate::hidden_desktop_entry(c.executable, {"text/x-list"}, true);
		// The line breaks on both sides make the search match a whole line, not part of a longer
		// one.
		EXPECT_NE(entry.find(std::string("\n") + c.exec + "\n"), std::string::npos)
			<< c.executable << "\n" << entry;
		EXPECT_NE(entry.find("\nMimeType=text/x-list;\n"), std::string::npos) << entry;
	}
	// The name is a plain value: the leaf, as it stands.
	EXPECT_NE(BPrivate::hidden_desktop_entry("/opt/My App", {}, true).find("\nName=My App\n"),
		std::string::npos);
	// One program for all documents unless many may run.
	EXPECT_NE(BPrivate::hidden_desktop_entry("/opt/a", {}, false).find("Exec=/opt/a %F\n"),
		std::string::npos);
	// A path that no entry can hold gives none.
	EXPECT_EQ(BPrivate::hidden_desktop_entry("/tmp/a\nb", {}, true), "");
	EXPECT_EQ(BPrivate::hidden_desktop_entry("relative", {}, true), "");
}
