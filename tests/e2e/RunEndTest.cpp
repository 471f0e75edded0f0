// How the program ends while a run goes on, tried on a display of the
// test's own: a display that goes away lets the running encoders finish,
// logs them, and ends with status 1; a quit asked for by a signal while an
// alert waits ends at once, the alert with it.

#include "Desktop.h"
#include "XDisplay.h"

#include <SoundFiles.h>

#include <File.h>
#include <TempDir.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The built program with a home of its own: its settings name the fake
// encoder, which waits to be let go.
class RunEnd : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (fX.Name().empty())
			GTEST_SKIP() << "needs Xvfb";
		fs::create_directories(fTemp / "config/pendrel");
		fs::create_directories(fTemp / "runs");
		fs::create_directories(fTemp / "suoni");
		std::string settings = fTemp / "config/pendrel/impostazioni";
		WriteFile(settings, "");
		BFile file(settings.c_str(), B_WRITE_ONLY);
		const std::string fake = FAKE_GOGO;
		ASSERT_EQ(file.WriteAttr("gogo_location", B_STRING_TYPE, 0, fake.c_str(),
					  fake.size() + 1), ssize_t(fake.size() + 1));
		int32 two = 2;
		ASSERT_EQ(file.WriteAttr("parallel_encoders", B_INT32_TYPE, 0, &two, sizeof(two)),
			ssize_t(sizeof(two)));
	}

	void TearDown() override
	{
		for (int n = 1; n <= 4; n++)
			WriteFile(Runs() + "/release-" + std::to_string(n), "");
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}

	std::string Runs() { return fTemp / "runs"; }
	std::string Log() { return ReadFile(fTemp / "state/pendrel/codifiche.log"); }
	std::string Err() { return ReadFile(fTemp / "stderr"); }

	void Start(const std::vector<std::string>& files)
	{
		std::vector<std::string> argv = {std::string(PENDREL_BUILD_DIR) + "/app/Pendrel"};
		argv.insert(argv.end(), files.begin(), files.end());
		int err = open((fTemp / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
			0644);
		ASSERT_GE(err, 0);
		fPid = SpawnOnDisplay(argv, fX.Name(), -1, -1, err,
			{"HOME=" + (fTemp / "home"), "XDG_CONFIG_HOME=" + (fTemp / "config"),
				"XDG_STATE_HOME=" + (fTemp / "state"), "XDG_DATA_HOME=" + (fTemp / "data"),
				"PENDREL_FAKE_GOGO_DIR=" + Runs(), "PENDREL_FAKE_GOGO_MODE=wait"});
		close(err);
		ASSERT_GT(fPid, 0);
	}

	// The program's window of that title (any of its windows for an empty
	// one), on the test's display, once it is there.
	std::string Window(const std::string& title)
	{
		std::vector<std::string> argv = {"env", "DISPLAY=" + fX.Name(), "timeout", "30",
			"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(fPid)};
		if (!title.empty())
			argv.insert(argv.end(), {"--name", title});
		Outcome found = RunProgram(argv);
		return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : "";
	}

	void Click(const std::string& window, layout::Point where)
	{
		RunProgram({"env", "DISPLAY=" + fX.Name(), "xdotool", "mousemove", "--window", window,
			std::to_string(where.x), std::to_string(where.y), "click", "1"});
	}

	// The program's wait status, once it has ended; -1 when it does not.
	int WaitForEnd()
	{
		int status = -1;
		if (!WaitFor([&] { return waitpid(fPid, &status, WNOHANG) == fPid; }))
			return -1;
		fPid = -1;
		return status;
	}

	bool Alive() { return fPid > 0 && waitpid(fPid, nullptr, WNOHANG) == 0; }

	// Whether a thread of the program bears that name (a looper's).
	bool HasThread(const std::string& name)
	{
		std::error_code error;
		for (const fs::directory_entry& task :
			fs::directory_iterator("/proc/" + std::to_string(fPid) + "/task", error)) {
			std::string comm = ReadFile(task.path() / "comm");
			if (comm == name + "\n")
				return true;
		}
		return false;
	}

	PrivateXServer fX;
	TempDir fTemp;
	pid_t fPid = -1;
};

TEST_F(RunEnd, ADisplayThatGoesAwayLetsTheRunningEncodersEndLogsThemAndEndsWithOne)
{
	std::vector<std::string> files;
	for (const char* name : {"uno.wav", "due.wav", "tre.wav"}) {
		files.push_back(fTemp / ("suoni/" + std::string(name)));
		WriteFile(files.back(), "");
	}
	Start(files);
	std::string window = Window("Pendrel 1.2");
	ASSERT_NE(window, "") << Err();
	Click(window, layout::kEncodeButton);
	// Two encoders at once, as the settings say.
	ASSERT_TRUE(WaitFor([&] { return fs::exists(Runs() + "/run-2"); })) << Err();

	fX.End(SIGKILL);
	ASSERT_TRUE(WaitFor([&] { return Err().find("connessione al display perduta") != std::string::npos; }))
		<< Err();
	// Once the main window's thread is gone, the program has taken the
	// loss in.
	ASSERT_TRUE(WaitFor([&] { return !HasThread("Pendrel 1.2"); }));
	// One encoder ends: its line is logged while the program waits for the
	// other; no third starts.
	std::string first = ReadFile(Runs() + "/run-1");
	first = first.substr(first.rfind('\0', first.size() - 2) + 1);
	first.pop_back();
	std::string second = first == files[0] ? files[1] : files[0];
	WriteFile(Runs() + "/release-1", "");
	ASSERT_TRUE(WaitFor([&] { return Log().find("codificato\t" + first) != std::string::npos; }))
		<< Log();
	EXPECT_TRUE(Alive());
	WriteFile(Runs() + "/release-2", "");
	int status = WaitForEnd();
	ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << Err();
	EXPECT_EQ(WEXITSTATUS(status), 1);
	EXPECT_NE(Log().find("codificato\t" + second), std::string::npos) << Log();
	EXPECT_FALSE(fs::exists(Runs() + "/run-3"));
	EXPECT_EQ(Log().find(files[2]), std::string::npos) << Log();
}

TEST_F(RunEnd, AQuitAskedForByASignalWhileAnAlertWaitsEndsAtOnceAndLogsTheRunningFiles)
{
	// A list that cannot be read, handed at start: an alert waits.
	const std::string list = fTemp / "lista.prl";
	ASSERT_EQ(mkfifo(list.c_str(), 0644), 0);
	Start({list});
	ASSERT_NE(Window(""), "") << Err();
	ASSERT_EQ(kill(fPid, SIGTERM), 0);
	int status = WaitForEnd();
	ASSERT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 0);

	// During a run: the files still being encoded are left to finish, and
	// the log says so.
	std::string wave = fTemp / "suoni/lungo.wav";
	WriteFile(wave, "");
	Start({wave});
	std::string window = Window("Pendrel 1.2");
	ASSERT_NE(window, "") << Err();
	Click(window, layout::kEncodeButton);
	ASSERT_TRUE(WaitFor([&] { return fs::exists(Runs() + "/run-1"); })) << Err();
	ASSERT_EQ(kill(fPid, SIGTERM), 0);
	status = WaitForEnd();
	ASSERT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_NE(Log().find("lasciato finire all'uscita\t" + wave), std::string::npos) << Log();
}

}  // namespace
