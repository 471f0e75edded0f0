// The sdl thread sleeps with no time-out while the program is idle, woken
// only by the X connection and by the other threads. What reaches an idle
// program must still reach the screen and its windows: a pulse that
// redraws a view shows on the screen, a title set from another thread
// shows on X, and a window that loses the keyboard to another client's
// window hears of it.

#include <Window.h>
#include <View.h>

#include <gtest/gtest.h>

#include "XClient.h"
#include "XDisplay.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Long enough for the sdl thread to have settled into its wait.
void
LetIdle()
{
	std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Grey until its window has had kRedAfter pulses, then red.
class PulseView : public BView {
public:
	static constexpr int32 kRedAfter = 15;

	explicit PulseView(BRect frame)
		:
		BView(frame, "PulseView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	void Pulse() override
	{
		if (++fPulses == kRedAfter)
			Invalidate();
	}

	void Draw(BRect) override
	{
		if (fPulses >= kRedAfter)
			SetHighColor(255, 0, 0);
		else
			SetHighColor(216, 216, 216);
		FillRect(Bounds());
	}

	int32 Pulses() const { return fPulses; }

private:
	std::atomic<int32> fPulses{0};
};

bool
IsActive(BWindow* window)
{
	window->Lock();
	bool active = window->IsActive();
	window->Unlock();
	return active;
}

}	// namespace

TEST(SdlIdleLoop, APulseAndATitleReachTheScreenOfAnIdleWindow)
{
	if (!PrepareDisplay())
		GTEST_SKIP() << "needs an X display and xdotool";
	unsetenv("PENDREL_DISPLAY");
	Client client;
	ASSERT_NE(client.X(), nullptr);

	const char* title = "Pendrel prova polso";
	BWindow* window = new BWindow(BRect(160, 140, 359, 239), title, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	PulseView* view = new PulseView(window->Bounds());
	window->AddChild(view);
	window->SetPulseRate(100000);
	window->Show();
	std::string id = FindWindow(title);
	ASSERT_FALSE(id.empty());
	Window xWindow = Window(strtoul(id.c_str(), nullptr, 10));

	// The pulses come on the window's own thread; the frame they draw
	// reaches the screen only through the sleeping sdl thread.
	ASSERT_TRUE(WaitFor([&] { return client.PixelOf(xWindow, 20, 20) == 0xd8d8d8; }));
	ASSERT_TRUE(WaitFor([&] { return client.PixelOf(xWindow, 20, 20) == 0xff0000; }))
		<< view->Pulses() << " pulses";
	EXPECT_GE(view->Pulses(), PulseView::kRedAfter);

	LetIdle();
	window->Lock();
	window->SetTitle("Pendrel prova polso, rinominata");
	window->Unlock();
	EXPECT_FALSE(FindWindow("Pendrel prova polso, rinominata").empty());

	window->Lock();
	window->Quit();
}

TEST(SdlIdleLoop, AnIdleWindowHearsThatAnotherClientTookTheKeyboard)
{
	if (!PrepareDisplay())
		GTEST_SKIP() << "needs an X display and xdotool";
	unsetenv("PENDREL_DISPLAY");
	Client client;
	ASSERT_NE(client.X(), nullptr);

	const char* title = "Pendrel prova fuoco";
	BWindow* window = new BWindow(BRect(160, 140, 359, 239), title, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->Show();
	std::string id = FindWindow(title);
	ASSERT_FALSE(id.empty());
	ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", id}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return IsActive(window); }));

	Window other = client.MapWindow();
	ASSERT_NE(other, Window(0));
	LetIdle();
	XSetInputFocus(client.X(), other, RevertToParent, CurrentTime);
	XSync(client.X(), False);
	EXPECT_TRUE(WaitFor([&] { return !IsActive(window); }, 10 * 1000 * 1000));

	window->Lock();
	window->Quit();
}
