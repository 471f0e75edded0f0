#pragma once

// Starts the real program through the robot, with a temporary folder for
// the test's files and the fake encoder's records, and reads back what a
// person would see.

#include "model/ListMimeType.h"
#include "app/PendrelApp.h"
#include "window/PendrelWindow.h"

#include <robot/Robot.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The four roads out of the program; each passes the main window's
// QuitRequested.
enum class Road { CloseBox, MenuEsci, ButtonEsci, FromOutside };

class PendrelFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Starts the program; startFiles are handed over while it launches,
	// in one refs message.
	void Start(const std::vector<std::string>& startFiles = {});

	PendrelApp* App() { return pendrel_app(); }
	PendrelWindow* Window() { return App()->fWindow; }

	// Makes a file (empty unless given content) in the temporary folder
	// and returns its path.
	std::string MakeFile(const std::string& name, const std::string& content = "");
	// The paths in the file list, in order.
	std::vector<std::string> Items();
	// Clicks item index of the list; with extend held the click adds it to
	// the selection.
	void ClickItem(int32 index, bool extend = false);
	bool IsEnabled(const char* viewName);
	// Clicks the tab of that index, bringing its page to the front.
	void ClickTab(int32 index);
	// Replaces the text of a text control as a person does: select it all
	// with a triple click, then type over it.
	void TypeInto(const char* controlName, const std::string& text);
	// Ticks or clears a check box by clicking it when it differs.
	void SetCheckBox(const char* name, bool on);
	// Sets the encoder location, as the program page will.
	void SetGogoLocation(const std::string& path);
	void SetFakeMode(const char* mode);

	// The fake encoder's records: run number n (from 1), waited for.
	bool WaitForRun(int n);
	bool RunExists(int n);
	std::vector<std::string> RunArguments(int n);
	int RunPid(int n);
	void Release(int n);

	// Mounts a tmpfs of two pages on the folder, in a mount namespace of
	// this process's own so that nothing else sees it, writes the given
	// files in it and fills the rest. Must come before Start(): it needs a process of
	// one thread.
	void MountFullDisk(const std::string& folder,
		const std::vector<std::pair<std::string, std::string>>& files);

	// Reads the alert that comes and closes it with its first button.
	Robot::AlertInfo TakeAlert();
	// Reads the alert that comes, checks that it is a stop alert with the
	// button "OK", the title and the text, and closes it.
	void ExpectStopAlert(const char* title, const std::string& text);

	bool ProgressShown();
	bool WaitProgressHidden();
	std::string ProgressText(const char* viewName);
	bool Encoding();

	// Runs the encoder on the list as it is, with the fake, and returns
	// its arguments once the run is over.
	std::vector<std::string> RunOnce();

	// Leaves the program by that road and waits until it has ended by it:
	// a road that does not end the program fails the test, since only
	// Road::FromOutside sends a quit request of its own.
	void Leave(Road road);

	// Hands files to the running program in one refs message, as the
	// desktop does, and waits until it has taken them.
	void HandOver(const std::vector<std::string>& paths);
	// Makes a list file holding the paths, marked with the type given.
	std::string MakeList(const std::string& name, const std::vector<std::string>& paths,
		const char* type = kListMimeType);
	// What the list panels send the list when a person chooses:
	// the open panel a file, the save panel a folder and a name.
	void ReplyFromOpenPanel(const std::string& path);
	void ReplyFromSavePanel(const std::string& folder, const char* name);
	// The label of a button of the file panel with that title.
	std::string PanelButtonLabel(const char* panelTitle, const char* buttonName);

	std::string fMounted;
	TempDir fTemp;
	std::string fRuns;
	Robot fRobot;
};
