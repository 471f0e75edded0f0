// How the program ends while a run goes on, tried on a display of the
// test's own: a display that goes away lets the running encoders finish,
// logs them, and ends with status 1; a quit asked for by a signal while an
// alert waits ends at once, the alert with it.

#include "Desktop.h"
#include "ProgramOnDisplay.h"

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

class RunEnd : public ::testing::Test, protected ProgramOnDisplay {
protected:
	void SetUp() override
	{
		if (!Prepare())
			GTEST_SKIP() << "needs Xvfb";
		fs::create_directories(fTemp / "suoni");
		int32 two = 2;
		WriteSetting("parallel_encoders", B_INT32_TYPE, &two, sizeof(two));
	}

	void TearDown() override { End(4); }

	std::string Log() { return ReadFile(fTemp / "state/pendrel/codifiche.log"); }

	void Click(const std::string& window, layout::Point where)
	{
		X({"xdotool", "mousemove", "--window", window,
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
