#pragma once

// An X server of a test's own (PrivateXServer), with openbox managing it
// or with no window manager at all.

#include "XDisplay.h"

#include <TempDir.h>

#include <cstdlib>
#include <string>
#include <vector>

class ManagedDisplay {
public:
	explicit ManagedDisplay(bool withManager = true)
		:
		fServer("1024x768x24")
	{
		if (fServer.Name().empty())
			return;
		std::string name = fServer.Name();
		if (!withManager) {
			fName = name;
			return;
		}
		// The manager's own settings, not the user's.
		setenv("XDG_CONFIG_HOME", fConfig.Path().c_str(), 1);
		fManager = SpawnOnDisplay({"openbox", "--sm-disable"}, name);
		unsetenv("XDG_CONFIG_HOME");
		fName = name;
		if (!WaitFor([&] {
				return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id")
					!= std::string::npos;
			}))
			fName.clear();
	}

	~ManagedDisplay()
	{
		EndProcess(fManager);
	}

	ManagedDisplay(const ManagedDisplay&) = delete;
	ManagedDisplay& operator=(const ManagedDisplay&) = delete;

	// ":N", or "" when the server or the manager did not start.
	const std::string& Name() const { return fName; }

	// A program run on the display.
	Outcome Run(std::vector<std::string> argv) const
	{
		argv.insert(argv.begin(), {"env", "DISPLAY=" + fName});
		return RunProgram(argv);
	}

private:
	PrivateXServer fServer;
	TempDir fConfig;
	pid_t fManager = -1;
	std::string fName;
};
