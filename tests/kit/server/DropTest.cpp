// Files dragged from another program and dropped on a window, over the X
// drag-and-drop protocol, as a GTK file manager offers them: a
// text/uri-list from pendrel_drag_source, dragged with xdotool's pointer.
// A list larger than 262,144 bytes comes in pieces (the selection's INCR
// transfer), and arrives whole all the same; a window that a modal window
// blocks refuses the drop, and the source is told so.

#include <Entry.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include "XDisplay.h"

#include <TempDir.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char kTitle[] = "Pendrel prova trascinamento";

// What one drop brought.
struct Received {
	std::vector<std::string> names;
	BPoint where;
};

// Keeps what is dropped on it, for the test's thread.
class DropList : public BView {
public:
	DropList(BRect frame)
		:
		BView(frame, "DropList", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_SIMPLE_DATA || !message->WasDropped()) {
			BView::MessageReceived(message);
			return;
		}
		Received drop;
		drop.where = message->DropPoint();
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			drop.names.push_back(ref.name);
		std::lock_guard<std::mutex> lock(fLock);
		fDrops.push_back(drop);
	}

	std::vector<Received> Drops()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fDrops;
	}

private:
	std::mutex fLock;
	std::vector<Received> fDrops;
};

std::string
ReadLog(const std::string& path)
{
	std::ifstream file(path);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A drag from pendrel_drag_source, pressed on its window and moved with
// the button held.
class Drag {
public:
	Drag(const TempDir& folder, const std::vector<std::string>& paths)
		:
		fLog(folder / ("source-" + std::to_string(sDrags++) + ".log"))
	{
		int out = open(fLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		std::vector<std::string> argv = {DRAG_SOURCE, "700", "100"};
		argv.insert(argv.end(), paths.begin(), paths.end());
		fSource = SpawnOnDisplay(argv, getenv("DISPLAY"), -1, out);
		close(out);
		std::string window;
		bool shown = fSource > 0
			&& WaitFor([&] { return Log().find("ready") != std::string::npos; })
			&& WaitFor([&] {
				Outcome found = RunProgram({"xdotool", "search", "--all", "--onlyvisible", "--pid",
					std::to_string(fSource), "--name", "^Sorgente$"});
				window = found.out.substr(0, found.out.find('\n'));
				return found.status == 0 && !window.empty();
			});
		if (!shown)
			return;
		// Pressed on the source and moved past the drag threshold.
		RunProgram({"xdotool", "mousemove", "--window", window, "80", "60", "mousedown", "1"});
		for (int step = 1; step <= 5; step++)
			RunProgram({"xdotool", "mousemove", "--window", window, std::to_string(80 - 4 * step),
				std::to_string(60 + 2 * step)});
		fStarted = true;
	}

	~Drag()
	{
		if (fStarted && !fReleased)
			RunProgram({"xdotool", "mouseup", "1"});
		EndProcess(fSource);
	}

	Drag(const Drag&) = delete;
	Drag& operator=(const Drag&) = delete;

	bool Started() const { return fStarted; }
	std::string Log() const { return ReadLog(fLog); }

	// Moves the pointer over (x, y) of the window, in a few steps.
	void MoveOver(const std::string& window, int x, int y)
	{
		for (int step = 4; step >= 0; step--)
			RunProgram({"xdotool", "mousemove", "--window", window, std::to_string(x + 3 * step),
				std::to_string(y + step)});
	}

	// Waits until the target's last answer is "accepted" or "declined".
	bool WaitForAnswer(const std::string& answer)
	{
		return WaitFor([&] {
			std::string text = Log();
			size_t accepted = text.rfind("accepted");
			size_t declined = text.rfind("declined");
			size_t last = accepted == std::string::npos ? declined
				: declined == std::string::npos ? accepted : std::max(accepted, declined);
			return last != std::string::npos && text.compare(last, answer.size(), answer) == 0;
		});
	}

	// Lets go; what the source was told then: "dropped", "refused", or ""
	// when the drag never ended.
	std::string Release()
	{
		RunProgram({"xdotool", "mouseup", "1"});
		fReleased = true;
		std::string said;
		WaitFor([&] {
			std::string text = Log();
			said = text.find("dropped") != std::string::npos ? "dropped"
				: text.find("refused") != std::string::npos ? "refused" : "";
			return !said.empty();
		});
		return said;
	}

private:
	static inline int sDrags = 0;
	std::string fLog;
	pid_t fSource = -1;
	bool fStarted = false;
	bool fReleased = false;
};

class Drops : public testing::Test {
protected:
	void SetUp() override
	{
		if (!PrepareDisplay())
			GTEST_SKIP() << "needs an X display and xdotool";
		unsetenv("PENDREL_DISPLAY");
		fWindow = new BWindow(BRect(100, 300, 499, 499), kTitle, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
		fList = new DropList(fWindow->Bounds().InsetByCopy(10, 10));
		fWindow->AddChild(fList);
		fWindow->Show();
		fId = FindWindow(kTitle);
		ASSERT_FALSE(fId.empty());
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	// Files of those names in a folder of the test's own; their paths.
	std::vector<std::string> MakeFiles(const std::vector<std::string>& names)
	{
		std::vector<std::string> paths;
		for (const std::string& name : names) {
			paths.push_back(fFolder / name);
			FILE* file = fopen(paths.back().c_str(), "w");
			EXPECT_NE(file, nullptr) << paths.back();
			if (file != nullptr)
				fclose(file);
		}
		return paths;
	}

	TempDir fFolder;
	BWindow* fWindow = nullptr;
	DropList* fList = nullptr;
	std::string fId;
};

}	// namespace

TEST_F(Drops, ADropOfAnySizeArrivesWholeInItsOrder)
{
	// Ten thousand files make a list of some 500 KB, which GTK hands in
	// pieces; three make one of a single piece. The names need escaping.
	for (int count : {10000, 3}) {
		SCOPED_TRACE(count);
		std::vector<std::string> names;
		for (int i = 0; i < count; i++) {
			char name[64];
			snprintf(name, sizeof(name), "brano è %05d di %d.wav", i, count);
			names.push_back(name);
		}
		std::vector<std::string> paths = MakeFiles(names);
		size_t before = fList->Drops().size();
		Drag drag(fFolder, paths);
		ASSERT_TRUE(drag.Started()) << drag.Log();
		drag.MoveOver(fId, 40, 40);
		ASSERT_TRUE(drag.WaitForAnswer("accepted")) << drag.Log();
		ASSERT_EQ(drag.Release(), "dropped") << drag.Log();
		ASSERT_TRUE(WaitFor([&] { return fList->Drops().size() == before + 1; }))
			<< fList->Drops().size();
		Received drop = fList->Drops().back();
		EXPECT_EQ(drop.names.size(), names.size());
		EXPECT_TRUE(drop.names == names) << "the files came otherwise than they were given";
		// Where the pointer let go: (40, 40) of the window.
		fWindow->Lock();
		BPoint where = fWindow->ConvertFromScreen(drop.where);
		fWindow->Unlock();
		EXPECT_EQ(where, BPoint(40, 40));
	}
}

TEST_F(Drops, AWindowThatAModalWindowBlocksRefusesTheDrop)
{
	std::vector<std::string> paths = MakeFiles({"bloccato.wav"});
	// Taken while nothing blocks the window; no longer once a modal window
	// shows, and the drag then ends without a drop.
	{
		Drag drag(fFolder, paths);
		ASSERT_TRUE(drag.Started()) << drag.Log();
		drag.MoveOver(fId, 40, 40);
		ASSERT_TRUE(drag.WaitForAnswer("accepted")) << drag.Log();
		BWindow* modal = new BWindow(BRect(600, 600, 799, 699), "Pendrel prova modale",
			B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE);
		modal->Show();
		drag.MoveOver(fId, 60, 50);
		EXPECT_TRUE(drag.WaitForAnswer("declined")) << drag.Log();
		EXPECT_EQ(drag.Release(), "refused") << drag.Log();
		modal->Lock();
		modal->Quit();
	}
	EXPECT_TRUE(fList->Drops().empty());

	// Once the modal window has gone, the same drop is taken.
	Drag drag(fFolder, paths);
	ASSERT_TRUE(drag.Started()) << drag.Log();
	drag.MoveOver(fId, 40, 40);
	ASSERT_TRUE(drag.WaitForAnswer("accepted")) << drag.Log();
	ASSERT_EQ(drag.Release(), "dropped") << drag.Log();
	ASSERT_TRUE(WaitFor([&] { return fList->Drops().size() == 1; }));
	EXPECT_EQ(fList->Drops()[0].names, std::vector<std::string>{"bloccato.wav"});
}
