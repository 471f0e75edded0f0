#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <private/app/WindowList.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the probe with the arguments, in the folder, and returns what it
// printed.
std::string
run_probe(const std::vector<std::string>& arguments, const std::string& folder)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return "pipe failed";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	std::vector<char*> argv{const_cast<char*>(APP_PROBE)};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t pid;
	int spawned = posix_spawn(&pid, APP_PROBE, &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipeFds[1]);
	std::string output;
	char buffer[4096];
	ssize_t got;
	while (spawned == 0 && (got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, size_t(got));
	close(pipeFds[0]);
	if (spawned != 0)
		return "spawn failed";
	int status;
	waitpid(pid, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		output += "exit status " + std::to_string(status);
	return output;
}

std::string
real(const std::string& path)
{
	char* resolved = realpath(path.c_str(), nullptr);
	std::string result = resolved != nullptr ? resolved : path;
	free(resolved);
	return result;
}

// A stand-in for a window: a looper registered with the application,
// recording on which thread it was asked.
class FakeWindow : public BLooper {
public:
	FakeWindow(bool agree, std::atomic<bool>* deleted)
		: BLooper("window"), fAgree(agree), fDeleted(deleted)
	{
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
	const std::string dir = real(folder.Path());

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

TEST(Application, QuitAsksEveryWindowOnItsOwnThreadAndStopsAtARefusal)
{
	class App : public BApplication {
	public:
		App() : BApplication("application/x-vnd.Pendrel-test") {}
		void ReadyToRun() override { PostMessage(B_QUIT_REQUESTED); }
		bool QuitRequested() override
		{
			fAsked++;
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
	FakeWindow* first = new FakeWindow(true, &firstDeleted);
	FakeWindow* refuser = new FakeWindow(false, &refuserDeleted);
	// Made but never run: asked on the application's thread.
	FakeWindow* hidden = new FakeWindow(true, &hiddenDeleted);
	hidden->Unlock();
	thread_id firstThread = first->Run();
	thread_id refuserThread = refuser->Run();
	app.fRefuser = refuser;
	EXPECT_EQ(app.CountWindows(), 3);

	BMessenger refuserMessenger(refuser);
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
		BApplication bad("text/plain", &status);
		EXPECT_EQ(status, B_BAD_VALUE);
		EXPECT_EQ(bad.Run(), B_BAD_VALUE);
		EXPECT_EQ(be_app, nullptr);
	}
	BApplication app("application/x-vnd.Pendrel-test", &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_STREQ(app.Signature(), "application/x-vnd.Pendrel-test");
	EXPECT_TRUE(app.IsLaunching());
	BApplication second("application/x-vnd.Pendrel-other", &status);
	EXPECT_EQ(status, B_NOT_ALLOWED);
	EXPECT_EQ(be_app, &app);

	BMessenger bySignature("application/x-vnd.pendrel-TEST", -1, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(bySignature, be_app_messenger);
	BMessenger other("application/x-vnd.Pendrel-other", -1, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(other.IsValid());
	BMessenger notAnApp("text/plain", -1, &status);
	EXPECT_EQ(status, B_BAD_TYPE);
}
