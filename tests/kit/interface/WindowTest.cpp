// Windows as a person meets them: the keyboard focus and Tab, keys and
// shortcuts, modal windows, the close box, quitting, and files dropped
// from the desktop.

#include "InterfaceTestSupport.h"

#include <Entry.h>
#include <TempDir.h>
#include <server/DisplayServer.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

// A window that counts QuitRequested() and answers as told.
class AskedWindow : public BWindow {
public:
	// The flag is borrowed, not owned: the destructor writes through the pointer, so it must
	// outlive the window.
	AskedWindow(BRect frame, const char* title, uint32 flags, bool agree, std::atomic<bool>* deleted)
		:
		BWindow(frame, title, B_TITLED_WINDOW, flags),
		fAgree(agree),
		fDeleted(deleted)
	{
	}
	// Runs before BWindow's own destructor, so a set flag does not yet mean that the views are
	// gone; the test watches a view's deletion separately.
	~AskedWindow() override { *fDeleted = true; }
	bool QuitRequested() override
	{
		// A plain int32, not an atomic: the test reads it through Asked() with the window locked.
		fAsked++;
		return fAgree;
	}
	int32 Asked() const { return fAsked; }

private:
	bool fAgree;
	std::atomic<bool>* fDeleted;
	int32 fAsked = 0;
};

}

// The expected order is that of the tree, depth first: First, then the children of Box, then back
// to First. Plain and Hidden come last in the tree and are passed over, so the wrap from Third to
// First covers them too.
TEST(Window, TabMovesTheFocusInTheOrderOfAddingAndShiftTabBack)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 399, 199));
	BView* back = BackOf(window);
	// Added in an order that differs from their places on the screen.
	Recorder* first = new Recorder(BRect(300, 10, 350, 30), "First");
	// With no flags the box is not a stop itself, yet Tab must still go into it to find its
	// children.
	Recorder* box = new Recorder(BRect(10, 50, 390, 150), "Box", 0);
	Recorder* second = new Recorder(BRect(10, 10, 60, 30), "Second", B_NAVIGABLE, B_FOLLOW_NONE);
	Recorder* third = new Recorder(BRect(10, 10, 60, 30), "Third");
	Recorder* notNavigable = new Recorder(BRect(100, 10, 150, 30), "Plain", B_WILL_DRAW);
	Recorder* hidden = new Recorder(BRect(200, 10, 250, 30), "Hidden");
	back->AddChild(first);
	back->AddChild(box);
	box->AddChild(second);
	box->AddChild(third);
	back->AddChild(notNavigable);
	back->AddChild(hidden);
	// Hidden is built with the same default flags as First, which does take the focus, so being
	// hidden is what keeps it out.
	hidden->Hide();
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	// Locks because the focus changes on the window's thread while the test runs on its own.
	auto focus = [&] {
		window->Lock();
		BView* view = window->CurrentFocus();
		window->Unlock();
		return view;
	};
	EXPECT_EQ(focus(), nullptr);
	const std::vector<BView*> forward = {first, second, third, first};
	for (BView* expected : forward) {
		ASSERT_TRUE(robot.KeyPress(B_TAB, 0, window));
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_EQ(focus(), expected) << expected->Name();
	}
	// The forward round ended on First, so the first Shift+Tab has to wrap backwards to Third.
	const std::vector<BView*> backward = {third, second, first};
	for (BView* expected : backward) {
		ASSERT_TRUE(robot.KeyPress(B_TAB, B_SHIFT_KEY, window));
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_EQ(focus(), expected) << expected->Name();
	}
	// The view that lost the focus was told.
	std::vector<Recorder::Event> seen = EventsOf(second, "focus");
	// Second gained and lost the focus in both rounds. The last event must be a loss, code 0,
	// because the backward round went on to First.
	ASSERT_GE(seen.size(), 2u);
	EXPECT_EQ(seen.back().code, 0u);
	CloseWindow(window);
}

TEST(Window, KeysGoToTheFocusViewAndShortcutsBecomeEditCommands)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 199, 99));
	Recorder* field = new Recorder(BRect(10, 10, 100, 30), "Field");
	Recorder* other = new Recorder(BRect(10, 40, 100, 60), "Other");
	BackOf(window)->AddChild(field);
	BackOf(window)->AddChild(other);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	// The window's thread is already running after Show(), so the focus is set under the lock.
	window->Lock();
	field->MakeFocus(true);
	window->Unlock();

	// One character is one key event, however many bytes it takes: in UTF-8 "è" has two and "€"
	// three, and each must arrive whole.
	ASSERT_TRUE(robot.Type("aè€\n", window));
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, B_SHIFT_KEY, window));
	ASSERT_TRUE(robot.KeyPress('c', B_COMMAND_KEY, window));
	ASSERT_TRUE(robot.KeyPress('v', B_CONTROL_KEY, window));
	ASSERT_TRUE(robot.WaitIdle());

	std::vector<std::string> keys;
	for (const Recorder::Event& event : EventsOf(field, "key"))
		keys.push_back(event.bytes);
	// The arrow comes as a string of one byte, B_LEFT_ARROW itself; Shift does not turn it into a
	// command. Comparing the whole list also shows that neither 'c' nor 'v' reached the view as a
	// key.
	const std::vector<std::string> expected = {"a", "è", "€", "\n", std::string(1, char(B_LEFT_ARROW))};
	EXPECT_EQ(keys, expected);
	std::vector<uint32> commands;
	for (const Recorder::Event& event : EventsOf(field, "message"))
		commands.push_back(event.code);
	// Command and Control both work as the shortcut key: Command+C gives B_COPY and Control+V
	// gives B_PASTE, delivered to the focus view as messages.
	EXPECT_EQ(commands, (std::vector<uint32>{B_COPY, B_PASTE}));
	EXPECT_TRUE(EventsOf(other, "key").empty());

	CloseWindow(window);
}

TEST(Window, AModalWindowKeepsInputFromTheOtherWindowsWhileShown)
{
	Robot robot;
	BWindow* main = MakeWindow(BRect(0, 0, 299, 199), "Main");
	Recorder* button = new Recorder(BRect(10, 10, 100, 40), "MainButton");
	BackOf(main)->AddChild(button);
	main->Show();
	BWindow* modal = MakeWindow(BRect(50, 50, 249, 149), "Modal",
		B_NOT_RESIZABLE | B_NOT_CLOSABLE, B_FLOATING_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL);
	Recorder* inModal = new Recorder(BRect(10, 10, 100, 40), "ModalButton");
	BackOf(modal)->AddChild(inModal);
	// Run() starts the window's thread without showing the window. A modal window that is still
	// hidden must not block, which the first click on MainButton checks.
	modal->Run();
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(robot.Click("MainButton"));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(EventsOf(button, "down").size(), 1u);

	// The modal window's thread is running by now, so showing it, and later hiding it, needs its
	// lock.
	modal->Lock();
	modal->Show();
	modal->Unlock();
	ASSERT_TRUE(robot.WaitIdle());
	// Dropped by the server: neither clicks, keys, drops nor the close box.
	EXPECT_FALSE(robot.Click("MainButton"));
	EXPECT_FALSE(robot.KeyPress('x', 0, main));
	EXPECT_FALSE(robot.CloseWindow(main));
	EXPECT_TRUE(robot.Click("ModalButton"));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(EventsOf(button, "down").size(), 1u);
	EXPECT_TRUE(EventsOf(button, "key").empty());
	EXPECT_EQ(EventsOf(inModal, "down").size(), 1u);
	// The refused close request must have left the main window on the screen.
	main->Lock();
	EXPECT_FALSE(main->IsHidden());
	main->Unlock();

	modal->Lock();
	modal->Hide();
	modal->Unlock();
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(robot.Click("MainButton"));
	ASSERT_TRUE(robot.WaitIdle());
	// Two, not three: the click refused while the modal window was up was dropped, not kept for
	// later delivery.
	EXPECT_EQ(EventsOf(button, "down").size(), 2u);

	CloseWindow(modal);
	CloseWindow(main);
}

TEST(Window, TheCloseBoxAsksTheWindowAndNotClosableWindowsIgnoreIt)
{
	Robot robot;
	struct Case {
		uint32 flags;
		bool agree;
		bool closes;
		int32 asked;
	};
	const Case cases[] = {
		{0, true, true, 1},
		{0, false, false, 1},
		{B_NOT_CLOSABLE, true, false, 0},
	};
	for (const Case& c : cases) {
		// Fresh flags for each case, declared outside the window because its destructor and the
		// view's write to them.
		std::atomic<bool> deleted{false};
		AskedWindow* window = new AskedWindow(BRect(0, 0, 199, 99), "Asked", c.flags, c.agree, &deleted);
		std::atomic<bool> viewDeleted{false};
		Recorder* view = new Recorder(BRect(0, 0, 10, 10), "View");
		view->WatchDeletion(&viewDeleted);
		window->AddChild(view);
		window->Show();
		ASSERT_TRUE(robot.WaitIdle());

		// The result tells whether the request was delivered, not whether the window closed: it is
		// true for the window that answers no, and false just for B_NOT_CLOSABLE.
		EXPECT_EQ(robot.CloseWindow(window), c.flags == 0);
		ASSERT_TRUE(robot.WaitIdle());
		if (c.closes) // Quit deletes the window with its views
			EXPECT_TRUE(robot.WaitFor([&] { return deleted.load() && viewDeleted.load(); }));
		else
			EXPECT_FALSE(deleted);
		// The window may be touched only if it still exists. Quit() is called with the lock held
		// and must have deleted window and views by the time it returns, so the flags are checked
		// without waiting.
		if (!deleted) {
			window->Lock();
			EXPECT_EQ(window->Asked(), c.asked);
			EXPECT_FALSE(window->IsHidden());
			window->Quit();
			EXPECT_TRUE(deleted);
			EXPECT_TRUE(viewDeleted);
		}
	}
}

TEST(Window, QuitFromItsOwnThreadEndsTheThreadAndDeletesTheViews)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 99, 99));
	std::atomic<bool> deleted{false};
	Recorder* view = new Recorder(BRect(0, 0, 10, 10), "View");
	view->WatchDeletion(&deleted);
	BackOf(window)->AddChild(view);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	// Taken beforehand, since the pointer is no longer valid once the window has quit.
	int32 id = Robot::ServerId(window);

	// Posted rather than called, so that the window handles it on its own thread and deletes
	// itself; that is why no CloseWindow() follows.
	window->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(robot.WaitFor([&] { return deleted.load(); }));
	ASSERT_TRUE(robot.WaitIdle());
	server::WindowInfo info;
	EXPECT_FALSE(server::DisplayServer::Get()->GetWindowInfo(id, &info)); // gone from the server
	EXPECT_TRUE(robot.WaitFor([&] { return robot.Windows().empty(); }));
}

TEST(Window, DroppedFilesReachTheViewUnderThePointInOrder)
{
	Robot robot;
	TempDir folder;
	std::vector<std::string> paths;
	// The names are deliberately not in alphabetical order, so sorting on the way would show, and
	// one contains a space.
	for (const char* name : {"b.wav", "a.wav", "c d.wav"}) {
		std::ofstream(folder / name) << "x";
		paths.push_back(folder / name);
	}
	BWindow* window = MakeWindow(BRect(100, 100, 399, 299));
	Recorder* list = new Recorder(BRect(10, 10, 200, 150), "FilesList");
	Recorder* other = new Recorder(BRect(210, 10, 290, 150), "Other");
	BackOf(window)->AddChild(list);
	BackOf(window)->AddChild(other);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(robot.DropFiles("FilesList", paths));
	ASSERT_TRUE(robot.WaitIdle());
	// Copied out under the lock, so that a failing check cannot leave the
	// window locked.
	ASSERT_TRUE(window->Lock());
	// These are copies, which stay valid after the window has been closed below.
	std::vector<BMessage> drops = list->Messages();
	std::vector<Recorder::Event> received = list->Events("message");
	BRect frame = list->ConvertToScreen(list->Bounds());
	bool otherGotNothing = other->Messages().empty();
	window->Unlock();
	CloseWindow(window);

	ASSERT_EQ(drops.size(), 1u);
	ASSERT_EQ(received.size(), 1u);
	const BMessage& drop = drops[0];
	EXPECT_EQ(drop.what, uint32(B_SIMPLE_DATA));
	EXPECT_EQ(received[0].bytes, "dropped");
	// The drop point is compared in screen coordinates, hence the converted frame.
	EXPECT_TRUE(frame.Contains(received[0].where));
	for (size_t i = 0; i < paths.size(); i++) {
		entry_ref ref;
		ASSERT_EQ(drop.FindRef("refs", int32(i), &ref), B_OK);
		EXPECT_EQ(std::string(ref.name), std::filesystem::path(paths[i]).filename().string());
	}
	// One index past the last path must fail, which proves that the message holds no more refs
	// than files dropped.
	entry_ref extra;
	EXPECT_NE(drop.FindRef("refs", int32(paths.size()), &extra), B_OK);
	EXPECT_TRUE(otherGotNothing);
}

TEST(Window, ViewsThatNeedPulsesGetThemAtTheWindowsRate)
{
	// Records when each pulse came.
	class Pulsed : public BView {
	public:
		Pulsed() : BView(BRect(0, 0, 9, 9), "Pulsed", B_FOLLOW_NONE, B_PULSE_NEEDED) {}
		void Pulse() override
		{
			// Pulse() runs on the window's thread while the test polls Times() from its own, so
			// both take fLock.
			std::lock_guard<std::mutex> lock(fLock);
			fTimes.push_back(system_time());
		}
		std::vector<bigtime_t> Times()
		{
			std::lock_guard<std::mutex> lock(fLock);
			return fTimes;
		}
		void Forget()
		{
			std::lock_guard<std::mutex> lock(fLock);
			fTimes.clear();
		}

	private:
		std::mutex fLock;
		std::vector<bigtime_t> fTimes;
	};
	// The mean time between the pulses from the second on: the first may
	// still follow the rate before.
	auto meanInterval = [](Robot& robot, Pulsed* pulsed) -> bigtime_t {
		// Seven pulses give five intervals once the first is left out: times[6] - times[1],
		// divided by 7 - 2. At 40000 µs that is 200000 / 5 = 40000.
		const size_t count = 7;
		pulsed->Forget();
		// On a timeout the -1 falls below the lower bounds checked later, so the test fails there.
		if (!robot.WaitFor([&] { return pulsed->Times().size() >= count; }))
			return -1;
		std::vector<bigtime_t> times = pulsed->Times();
		return (times[count - 1] - times[1]) / bigtime_t(count - 2);
	};

	// The default rate is half a second; each rate asked for is told apart
	// from it and from the other, with room for a loaded machine.
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 99, 99));
	window->SetPulseRate(40000);
	Pulsed* pulsed = new Pulsed();
	BackOf(window)->AddChild(pulsed);
	window->Show();
	bigtime_t fast = meanInterval(robot, pulsed);
	// Around the 40000 µs asked for, and well below the default of 500000.
	EXPECT_GE(fast, 20000);
	EXPECT_LT(fast, 100000);

	// Changed while the pulses run.
	ASSERT_TRUE(window->Lock());
	window->SetPulseRate(200000);
	window->Unlock();
	bigtime_t slow = meanInterval(robot, pulsed);
	// Around 200000 µs: above the range accepted for the fast rate and still below the default.
	EXPECT_GE(slow, 100000);
	EXPECT_LT(slow, 400000);
	CloseWindow(window);
}

TEST(Window, APulseRateOfZeroStopsThePulsesUntilARateIsSetAgain)
{
	class Counted : public BView {
	public:
		Counted() : BView(BRect(0, 0, 9, 9), "Counted", B_FOLLOW_NONE, B_PULSE_NEEDED) {}
		void Pulse() override { fPulses++; }
		// Atomic because the window's thread counts while the test's thread reads.
		std::atomic<int32> fPulses{0};
	};
	// A second window that pulses all along is the clock: while it gets
	// many pulses, the stopped one gets none.
	Robot robot;
	BWindow* clock = MakeWindow(BRect(0, 0, 49, 49), "Orologio");
	clock->SetPulseRate(20000);
	Counted* ticks = new Counted();
	BackOf(clock)->AddChild(ticks);
	BWindow* window = MakeWindow(BRect(100, 0, 149, 49));
	window->SetPulseRate(0);
	Counted* counted = new Counted();
	BackOf(window)->AddChild(counted);
	window->Show();
	clock->Show();
	// The target is relative to the present count, so each call waits for new ticks. Ten at 20000
	// µs take about 200 ms, time enough for a running window to have pulsed.
	auto waitTicks = [&](int32 count) {
		int32 until = ticks->fPulses + count;
		return robot.WaitFor([&] { return ticks->fPulses >= until; });
	};
	ASSERT_TRUE(waitTicks(10));
	EXPECT_EQ(counted->fPulses, 0);
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->PulseRate(), 0);
	// Refused: the rate stays.
	window->SetPulseRate(-5);
	EXPECT_EQ(window->PulseRate(), 0);
	window->SetPulseRate(20000);
	window->Unlock();
	// Setting a positive rate is enough to start the pulses again, with the window already shown.
	ASSERT_TRUE(robot.WaitFor([&] { return counted->fPulses >= 3; }));

	// Stopped while they run: a pulse already on its way may still come.
	ASSERT_TRUE(window->Lock());
	window->SetPulseRate(0);
	window->Unlock();
	ASSERT_TRUE(robot.WaitIdle());
	// Read after the rate was set to zero; the check below allows one late pulse beyond this
	// count, against ten of the clock.
	int32 stoppedAt = counted->fPulses;
	ASSERT_TRUE(waitTicks(10));
	EXPECT_LE(counted->fPulses, stoppedAt + 1);
	CloseWindow(window);
	CloseWindow(clock);
}

// The frame is 40000 pixels wide, beyond cairo's limit of 32767. Input must not depend on there
// being an image to draw into.
TEST(Window, AWindowTooLargeForAnImageKeepsTakingInputAndDrawsOnceItFits)
{
	Robot robot;
	// Wider than any image cairo can make.
	BWindow* window = MakeWindow(BRect(0, 0, 39999, 99));
	Recorder* view = new Recorder(BRect(10, 10, 60, 30), "View");
	BackOf(window)->AddChild(view);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.Click(view));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(EventsOf(view, "down").size(), 1u);

	ASSERT_TRUE(window->Lock());
	window->ResizeTo(199, 99);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	rgb_color color;
	// The point lies inside the new 200 × 100 window but right of the view, which ends at x = 60,
	// so it shows the panel background.
	ASSERT_TRUE(robot.ReadPixel(window, BPoint(150, 50), &color));
	EXPECT_EQ(color, ui_color(B_PANEL_BACKGROUND_COLOR));
	CloseWindow(window);
}
