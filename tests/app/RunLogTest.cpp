// The log of runs: a line for each file, whatever became of it, in the
// user's state folder, keeping about its last megabyte.

#include "PendrelFixture.h"

#include "SoundFiles.h"
#include "model/RunLog.h"

#include <Alert.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Drives runs of the fake encoder through the window, then reads back what the log holds. The
// tests set the fake's modes and any state on disk before Start(), and wait for the progress
// window to hide before looking at the result. Lines() turns the file into fields for comparison.
class RunLogTest : public PendrelFixture {
protected:
	std::string LogPath()
	{
		return std::string(getenv("XDG_STATE_HOME")) + "/pendrel/codifiche.log";
	}

	// The log's lines, each cut at its tabs, without the moment.
	std::vector<std::vector<std::string>> Lines()
	{
		// Lines still waiting to be written must reach the file before it is read.
		RunLog::Default().Flush();
		std::vector<std::vector<std::string>> lines;
		std::istringstream all(ReadFile(LogPath()));
		std::string line;
		while (std::getline(all, line)) {
			std::vector<std::string> fields;
			size_t start = 0;
			// Takes the text before each tab; what follows the last one is added after the loop,
			// so even an empty line gives one field and fields[0] exists.
			for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
				fields.push_back(line.substr(start, tab - start));
			fields.push_back(line.substr(start));
			// The moment: a date and a time.
			EXPECT_EQ(fields[0].size(), 19u) << fields[0];
			fields.erase(fields.begin());
			lines.push_back(fields);
		}
		return lines;
	}
};

TEST_F(RunLogTest, EveryFileOfEveryRunLeavesALineWithItsOutcome)
{
	// The tab in the last name would split its line into an extra field if logged raw; the log is
	// expected to hold a backslash and a t instead.
	std::vector<std::string> paths = {MakeFile("good.wav"), MakeFile("bad.wav"),
		MakeFile("skipped.wav"), MakeFile("tab\there.wav")};
	setenv("PENDREL_FAKE_GOGO_REASON", "disco pieno", 1);
	// One mode for each launch: the first two end by themselves, the third waits to be skipped,
	// the fourth to be stopped.
	SetFakeMode("exit,fail,wait,wait");
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", paths));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(3));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("SkipFile"));
	ASSERT_TRUE(WaitForRun(4));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("StopEncoding"));
	ASSERT_TRUE(WaitProgressHidden());

	auto mp3 = [&](const std::string& name) { return fTemp / name; };
	EXPECT_EQ(Lines(), (std::vector<std::vector<std::string>>{
		{"codificato", paths[0], mp3("good.mp3")},
		{"non riuscito", paths[1], mp3("bad.mp3"), "disco pieno"},
		{"saltato", paths[2], mp3("skipped.mp3")},
		{"fermato", fTemp / "tab\\there.wav", mp3("tab\\there.mp3")},
	}));
}

TEST_F(RunLogTest, TheLogKeepsItsLastMegabyteAndMovesTheOlderLinesAside)
{
	fs::create_directories(fs::path(LogPath()).parent_path());
	// Ten bytes short of the limit, so a line with its 19-character moment cannot fit.
	const std::string old(RunLog::kKeptBytes - 10, 'o');
	WriteFile(LogPath(), old);
	SetFakeMode("exit");
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {MakeFile("a.wav")}));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(WaitProgressHidden());
	EXPECT_EQ(Lines().size(), 1u);
	// The old text has no newline, so a line appended to it would still count as one; this
	// comparison shows that it was moved whole.
	EXPECT_EQ(ReadFile(LogPath() + ".1"), old);
}

TEST_F(RunLogTest, ALogThatCannotBeWrittenStopsNothing)
{
	// Where the log's folder should be, a file.
	fs::create_directories(getenv("XDG_STATE_HOME"));
	WriteFile(std::string(getenv("XDG_STATE_HOME")) + "/pendrel", "not a folder");
	SetFakeMode("exit");
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {MakeFile("a.wav"), MakeFile("b.wav")}));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRun(2));
	EXPECT_TRUE(WaitProgressHidden());
	// The run was not held up; the person is told once where the log is
	// and why it could not be written.
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, "LogWriteError");
	EXPECT_EQ(info.type, B_WARNING_ALERT);
	EXPECT_EQ(info.text, "Il registro delle codifiche non può essere scritto ("
		+ std::string(getenv("XDG_STATE_HOME")) + "/pendrel/codifiche.log): la sua cartella non "
		"è una cartella.");
	// Once a start: the next run tells nothing more.
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRun(4));
	EXPECT_TRUE(WaitProgressHidden());
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(fRobot.WaitForAlert(0), nullptr);
}

}  // namespace
