// How long a window takes from Show() to its first frame on the screen
// with 30 controls in it, against an empty window; and how long a click
// sent by the robot takes to reach the control's target as an invocation,
// against a bare round trip through the same loopers.

#include <AppDefs.h>
#include <Button.h>
#include <CheckBox.h>
#include <Looper.h>
#include <Message.h>
#include <TextControl.h>
#include <View.h>
#include <private/app/LooperList.h>
#include <Window.h>
#include <robot/Robot.h>
#include <server/DisplayServer.h>
#include <server/WindowPort.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32 kInvoked = 'INVK';
constexpr uint32 kForward = 'FRWD';
constexpr bigtime_t kTimeout = 10000000;

// A looper that counts the messages it gets and lets a thread wait for
// the next one.
class Target : public BLooper {
public:
	Target() : BLooper("bench target") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kInvoked) {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		fCount++;
		fChanged.notify_all();
	}

	int64 Count()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fCount;
	}

	bool WaitBeyond(int64 count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::microseconds(kTimeout),
			[&] { return fCount > count; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fCount = 0;
};

// A window that hands kForward on to the target: the looper round trip.
class Relay : public BWindow {
public:
	Relay(BLooper* target)
		:
		BWindow(BRect(0, 0, 99, 99), "Relay", B_TITLED_WINDOW, 0),
		fTarget(target)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kForward)
			fTarget->PostMessage(kInvoked);
		else
			BWindow::MessageReceived(message);
	}

private:
	BLooper* fTarget;
};

const char* const kLabels[] = {"Codifica!", "Esci", "Salta file", "Ferma codifica",
	"Aggiungi...", "Rimuovi", "Sposta su", "Sposta giù", "Sfoglia...", "OK"};

// Fills the window with 30 controls in a 3 × 10 grid.
void
AddControls(BWindow* window, BLooper* target)
{
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	for (int i = 0; i < 30; i++) {
		BRect frame(10 + (i % 3) * 150, 10 + (i / 3) * 30, 150 + (i % 3) * 150, 34 + (i / 3) * 30);
		const char* label = kLabels[i % 10];
		BView* control;
		if (i % 3 == 0) {
			BMessage* message = new BMessage(kInvoked);
			BButton* button = new BButton(frame, label, label, message);
			button->SetTarget(target);
			control = button;
		} else if (i % 3 == 1) {
			control = new BCheckBox(frame, label, "Disabilita psico-acustica", new BMessage(kInvoked));
		} else {
			control = new BTextControl(frame, label, "Cartella:", "/boot/home/mp3", nullptr);
		}
		back->AddChild(control);
	}
}

// Shows the window and waits until its first frame is on the screen.
double
ShowAndWaitForFirstFrame(BWindow* window)
{
	server::DisplayServer* server = server::DisplayServer::Get();
	int32 id = Robot::ServerId(window);
	Clock::time_point start = Clock::now();
	window->Show();
	while (server->FrameSerial(id) == 0)
		std::this_thread::yield();
	server->WaitPresented(id, 1, kTimeout);
	return std::chrono::duration<double>(Clock::now() - start).count();
}

void
FirstFrame(benchmark::State& state, bool withControls)
{
	Target* target = new Target();
	target->Run();
	for (auto _ : state) {
		BWindow* window = new BWindow(BRect(100, 100, 559, 419), "Bench", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
		if (withControls)
			AddControls(window, target);
		state.SetIterationTime(ShowAndWaitForFirstFrame(window));
		window->Lock();
		window->Quit();
	}
	target->Lock();
	target->Quit();
}

void
BM_FirstFrameEmptyWindow(benchmark::State& state)
{
	FirstFrame(state, false);
}

void
BM_FirstFrame30Controls(benchmark::State& state)
{
	FirstFrame(state, true);
}

// A click at the centre of the view, through the display server's input
// queue, as the robot sends it.
void
Click(BWindow* window, BView* view)
{
	window->Lock();
	BRect bounds = view->Bounds();
	BPoint centre = window->ConvertFromScreen(view->ConvertToScreen(
		BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2)));
	window->Unlock();
	server::DisplayServer* server = server::DisplayServer::Get();
	int32 id = Robot::ServerId(window);
	server::InputEvent event;
	event.where = centre;
	event.kind = server::InputEvent::kMouseDown;
	event.buttons = B_PRIMARY_MOUSE_BUTTON;
	server->DeliverInput(id, event);
	event.kind = server::InputEvent::kMouseUp;
	event.buttons = 0;
	server->DeliverInput(id, event);
}

bool
WaitIdle()
{
	return BPrivate::LooperList::WaitForIdle(kTimeout);
}

void
BM_LooperRoundTrip(benchmark::State& state)
{
	Target* target = new Target();
	target->Run();
	Relay* relay = new Relay(target);
	relay->Run();
	for (auto _ : state) {
		int64 count = target->Count();
		Clock::time_point start = Clock::now();
		relay->PostMessage(kForward);
		target->WaitBeyond(count);
		state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
	}
	relay->Lock();
	relay->Quit();
	target->Lock();
	target->Quit();
}

void
BM_RobotClickToInvocation(benchmark::State& state)
{
	Target* target = new Target();
	target->Run();
	BWindow* window = new BWindow(BRect(100, 100, 559, 419), "Bench", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
	AddControls(window, target);
	window->Show();
	WaitIdle();
	window->Lock();
	BView* button = window->FindView("Codifica!");
	window->Unlock();
	for (auto _ : state) {
		int64 count = target->Count();
		Clock::time_point start = Clock::now();
		Click(window, button);
		target->WaitBeyond(count);
		state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
		// Let the button redraw before the next click, outside the timing.
		state.PauseTiming();
		WaitIdle();
		state.ResumeTiming();
	}
	window->Lock();
	window->Quit();
	target->Lock();
	target->Quit();
}

BENCHMARK(BM_FirstFrameEmptyWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrame30Controls)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LooperRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RobotClickToInvocation)->UseManualTime()->Unit(benchmark::kMicrosecond);

}

int
main(int argc, char** argv)
{
	const char* display = getenv("PENDREL_BENCH_DISPLAY");
	bool sdl = display != nullptr && strcmp(display, "sdl") == 0;
	if (sdl)
		unsetenv("PENDREL_DISPLAY");
	else
		server::DisplayServer::SelectOffscreen();
	printf("display server: %s\n", server::DisplayServer::Get()->Name());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
