// The sdl backend on a real X display: a window of views takes clicks and
// typing sent as real X events by xdotool, as a desktop would send them.
// And a program started with no display says so in one line and fails.

#include <AppDefs.h>
#include <Button.h>
#include <Looper.h>
#include <Message.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>
#include <private/app/LooperList.h>
#include <server/DisplayServer.h>

#include <gtest/gtest.h>

#include "XDisplay.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Counts clicks and records keys, guarded for the test's thread.
class Target : public BView {
public:
	Target(BRect frame, const char* name)
		:
		BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE)
	{
		SetViewColor(255, 255, 255);
	}

	void MouseDown(BPoint where) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fDowns.push_back(where);
		MakeFocus(true);
	}
	void MouseUp(BPoint) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fUps++;
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		int32 modifiers = 0;
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
		fKeys.push_back(std::string(bytes, size_t(numBytes)));
		fModifiers.push_back(uint32(modifiers));
	}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fCommands.push_back(message->what);
	}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		StrokeRect(Bounds());
		if (IsFocus()) {
			SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
			StrokeRect(Bounds().InsetByCopy(2, 2));
			SetHighColor(0, 0, 0);
		}
		SetLowColor(ViewColor());
		DrawString(Name(), BPoint(6, 16));
	}

	std::vector<BPoint> Downs() { std::lock_guard<std::mutex> lock(fLock); return fDowns; }
	int32 Ups() { std::lock_guard<std::mutex> lock(fLock); return fUps; }
	std::string Typed()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::string text;
		for (const std::string& key : fKeys)
			text += key;
		return text;
	}
	std::vector<uint32> Modifiers() { std::lock_guard<std::mutex> lock(fLock); return fModifiers; }
	std::vector<uint32> Commands() { std::lock_guard<std::mutex> lock(fLock); return fCommands; }

private:
	std::mutex fLock;
	std::vector<BPoint> fDowns;
	int32 fUps = 0;
	std::vector<std::string> fKeys;
	std::vector<uint32> fModifiers;
	std::vector<uint32> fCommands;
};

}

TEST(NoDisplay, AProgramWithoutADisplaySaysSoInOneLineAndFails)
{
	// No display named, and one named that no server answers: SDL would
	// fall back to a driver that shows nothing, and the program would run
	// with no window anyone sees.
	struct Case {
		std::vector<std::string> argv;
		const char* cause;
	} cases[] = {
		{{NO_DISPLAY_CHILD}, "DISPLAY non impostato"},
		{{"env", "DISPLAY=:4321", NO_DISPLAY_CHILD}, "nessun server grafico raggiungibile"},
	};
	for (const Case& c : cases) {
		Outcome outcome = RunProgram(c.argv, {"DISPLAY", "WAYLAND_DISPLAY", "PENDREL_DISPLAY"});
		EXPECT_NE(outcome.status, 0) << c.cause;
		EXPECT_EQ(outcome.out, "");
		ASSERT_FALSE(outcome.err.empty()) << c.cause;
		EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err; // one line
		EXPECT_NE(outcome.err.find("impossibile aprire il display"), std::string::npos) << outcome.err;
		EXPECT_NE(outcome.err.find(c.cause), std::string::npos) << outcome.err;
	}
}

TEST(SdlBackend, ClicksAndTypingSentAsXEventsReachTheViews)
{
	if (!PrepareDisplay())
		GTEST_SKIP() << "needs an X display and xdotool";
	unsetenv("PENDREL_DISPLAY");
	ASSERT_STREQ(server::DisplayServer::Get()->Name(), "sdl");

	const char* title = "Pendrel prova sdl";
	BWindow* window = new BWindow(BRect(120, 110, 419, 209), title, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(216, 216, 216);
	window->AddChild(back);
	Target* left = new Target(BRect(10, 10, 139, 89), "Sinistra");
	Target* right = new Target(BRect(160, 10, 289, 89), "Destra");
	back->AddChild(left);
	back->AddChild(right);
	window->Show();

	// xdotool's --sync waits without end; a window that never shows must
	// fail the test, not hang it.
	Outcome found = RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--name", title});
	ASSERT_EQ(found.status, 0) << found.err;
	std::string id = found.out.substr(0, found.out.find('\n'));
	ASSERT_FALSE(id.empty());
	ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", id}).status, 0);

	// A click in each view, at a point of its own.
	ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, "40", "30", "click", "1"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return left->Ups() == 1; }));
	ASSERT_EQ(left->Downs().size(), 1u);
	EXPECT_EQ(left->Downs()[0], BPoint(30, 20));
	EXPECT_TRUE(right->Downs().empty());

	ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id, "200", "50", "click", "1"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return right->Ups() == 1; }));
	EXPECT_EQ(right->Downs()[0], BPoint(40, 40));
	EXPECT_EQ(left->Downs().size(), 1u);

	// Typed text (UTF-8 too) and keys reach the focus view, Tab moves the
	// focus, and Ctrl-C becomes a copy command.
	ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "20", "ciao "}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return right->Typed() == "ciao "; })) << right->Typed();
	// On a loaded machine the X server can still be handing the keyboard map
	// round when xdotool types, and the accented key is then lost on the
	// way; that is the test display's doing, so it is typed again until it
	// arrives.
	for (int attempt = 0; attempt < 3 && right->Typed() != "ciao è"; attempt++) {
		ASSERT_EQ(RunProgram({"xdotool", "type", "è"}).status, 0);
		WaitFor([&] { return right->Typed() == "ciao è"; }, 5 * 1000 * 1000);
	}
	ASSERT_EQ(right->Typed(), "ciao è");
	size_t keys = right->Modifiers().size();
	ASSERT_EQ(RunProgram({"xdotool", "key", "shift+Left"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return right->Modifiers().size() == keys + 1; }));
	EXPECT_NE(right->Modifiers().back() & B_SHIFT_KEY, 0u);
	ASSERT_EQ(RunProgram({"xdotool", "key", "ctrl+c"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return !right->Commands().empty(); }));
	EXPECT_EQ(right->Commands()[0], uint32(B_COPY));
	ASSERT_EQ(RunProgram({"xdotool", "key", "Tab"}).status, 0);
	ASSERT_TRUE(WaitFor([&] {
		window->Lock();
		bool moved = window->CurrentFocus() == left;
		window->Unlock();
		return moved;
	}));
	ASSERT_EQ(RunProgram({"xdotool", "type", "ok"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return left->Typed() == "ok"; })) << left->Typed();

	// The screen shows the window's frame.
	ASSERT_TRUE(BPrivate::LooperList::WaitForIdle(kTimeout));
	if (const char* shot = getenv("PENDREL_SDL_SCREENSHOT"))
		RunProgram({"import", "-window", "root", shot});

	window->Lock();
	window->Quit();
}

namespace {

// Counts the messages that reach it, by code.
class Counter : public BLooper {
public:
	Counter() : BLooper("counter") {}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fCounts[message->what]++;
	}
	int32 Count(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fCounts[what];
	}

private:
	std::mutex fLock;
	std::map<uint32, int32> fCounts;
};

}

TEST(SdlBackend, ControlsTakeRealClicksAndTyping)
{
	if (!PrepareDisplay())
		GTEST_SKIP() << "needs an X display and xdotool";
	unsetenv("PENDREL_DISPLAY");

	Counter* counter = new Counter();
	counter->Run();
	const char* title = "Pendrel prova controlli";
	BWindow* window = new BWindow(BRect(150, 150, 449, 249), title, B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(216, 216, 216);
	window->AddChild(back);
	BButton* button = new BButton(BRect(10, 10, 100, 34), "EncodeButton", "Codifica!",
		new BMessage('ENCD'));
	button->SetTarget(counter);
	back->AddChild(button);
	BTextControl* field = new BTextControl(BRect(10, 50, 290, 70), "OutputDirText",
		"Cartella:", "", new BMessage('INVK'));
	field->SetModificationMessage(new BMessage('LOCM'));
	field->SetTarget(counter);
	back->AddChild(field);
	window->Show();

	Outcome found = RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--name", title});
	ASSERT_EQ(found.status, 0) << found.err;
	std::string id = found.out.substr(0, found.out.find('\n'));
	ASSERT_EQ(RunProgram({"timeout", "30", "xdotool", "windowfocus", "--sync", id}).status, 0);

	window->Lock();
	BRect buttonFrame = button->Frame();
	BRect textFrame = field->TextView()->ConvertToScreen(field->TextView()->Bounds());
	textFrame = window->ConvertFromScreen(textFrame);
	window->Unlock();
	auto at = [](float value) { return std::to_string(int(value)); };

	ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id,
		at((buttonFrame.left + buttonFrame.right) / 2), at((buttonFrame.top + buttonFrame.bottom) / 2),
		"click", "1"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return counter->Count('ENCD') == 1; }));

	ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", id,
		at(textFrame.left + 5), at((textFrame.top + textFrame.bottom) / 2), "click", "1"}).status, 0);
	std::string typed;
	auto fieldHolds = [&](const char* text) {
		window->Lock();
		typed = field->Text();
		window->Unlock();
		return typed == text;
	};
	ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "20", "mp3 "}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return fieldHolds("mp3 "); })) << typed;
	// The accented key may be lost while the display hands its keyboard map
	// round (see above), so it is typed again until it arrives.
	for (int attempt = 0; attempt < 3 && !fieldHolds("mp3 è"); attempt++) {
		ASSERT_EQ(RunProgram({"xdotool", "type", "è"}).status, 0);
		WaitFor([&] { return fieldHolds("mp3 è"); }, 5 * 1000 * 1000);
	}
	ASSERT_EQ(typed, "mp3 è");
	ASSERT_TRUE(WaitFor([&] { return counter->Count('LOCM') == 5; })) << counter->Count('LOCM');
	ASSERT_EQ(RunProgram({"xdotool", "key", "Return"}).status, 0);
	ASSERT_TRUE(WaitFor([&] { return counter->Count('INVK') == 1; }));
	EXPECT_EQ(counter->Count('ENCD'), 1);
	ASSERT_TRUE(BPrivate::LooperList::WaitForIdle(kTimeout));
	if (const char* shot = getenv("PENDREL_SDL_SCREENSHOT"))
		RunProgram({"import", "-window", "root", std::string(shot) + ".controls.png"});

	window->Lock();
	window->Quit();
	counter->Lock();
	counter->Quit();
}
