#pragma once

// The built program on a display of the test's own (a private Xvfb), with a
// home of its own whose settings name the fake encoder, which waits to be
// let go; what the end-to-end tests of a display each need.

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
#include <sys/wait.h>
#include <unistd.h>

class ProgramOnDisplay {
protected:
	explicit ProgramOnDisplay(const std::string& screen = "800x600x24") : fX(screen) {}

	// Makes the home and its settings; false when no display can be had.
	bool Prepare()
	{
		if (fX.Name().empty())
			return false;
		std::filesystem::create_directories(fTemp / "config/pendrel");
		std::filesystem::create_directories(fTemp / "runs");
		WriteFile(Settings(), "");
		const std::string fake = FAKE_GOGO;
		WriteSetting("gogo_location", B_STRING_TYPE, fake.c_str(), fake.size() + 1);
		return true;
	}

	void WriteSetting(const char* name, type_code type, const void* value, size_t size)
	{
		BFile file(Settings().c_str(), B_WRITE_ONLY);
		ASSERT_EQ(file.WriteAttr(name, type, 0, value, size), ssize_t(size)) << name;
	}

	// Lets the first runs go and ends the program.
	void End(int runs)
	{
		for (int n = 1; n <= runs; n++)
			WriteFile(Runs() + "/release-" + std::to_string(n), "");
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
	}

	std::string Runs() { return fTemp / "runs"; }
	std::string Err() { return ReadFile(fTemp / "stderr"); }

	// Starts the program on the files, with its standard error kept, the
	// environment's further variables and without the unset ones.
	void Start(const std::vector<std::string>& files, const std::vector<std::string>& extra = {},
		const std::vector<std::string>& unset = {})
	{
		std::vector<std::string> argv = {std::string(PENDREL_BUILD_DIR) + "/app/Pendrel"};
		argv.insert(argv.end(), files.begin(), files.end());
		int err = open((fTemp / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
			0644);
		ASSERT_GE(err, 0);
		std::vector<std::string> environment = {"HOME=" + (fTemp / "home"),
			"XDG_CONFIG_HOME=" + (fTemp / "config"), "XDG_STATE_HOME=" + (fTemp / "state"),
			"XDG_DATA_HOME=" + (fTemp / "data"), "PENDREL_FAKE_GOGO_DIR=" + Runs(),
			"PENDREL_FAKE_GOGO_MODE=wait"};
		environment.insert(environment.end(), extra.begin(), extra.end());
		fPid = SpawnOnDisplay(argv, fX.Name(), -1, -1, err, environment, unset);
		close(err);
		ASSERT_GT(fPid, 0);
	}

	// A command run against the test's display.
	Outcome X(std::vector<std::string> argv)
	{
		argv.insert(argv.begin(), {"env", "DISPLAY=" + fX.Name()});
		return RunProgram(argv);
	}

	// The program's window of that title (any of its windows for an empty
	// one), once it is there.
	std::string Window(const std::string& title)
	{
		std::vector<std::string> argv = {"timeout", "30", "xdotool", "search", "--sync",
			"--onlyvisible", "--pid", std::to_string(fPid)};
		if (!title.empty())
			argv.insert(argv.end(), {"--name", title});
		Outcome found = X(argv);
		return found.status == 0 ? found.out.substr(0, found.out.find('\n')) : "";
	}

	PrivateXServer fX;
	TempDir fTemp;
	pid_t fPid = -1;

private:
	std::string Settings() { return fTemp / "config/pendrel/impostazioni"; }
};
