#pragma once

// Small views and windows for the interface tests: a view that records
// what reaches it, and helpers that build and close windows in the
// offscreen backend.

#include <AppDefs.h>
#include <Message.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// Records its hooks. Read it with its window locked (Events()).
class Recorder : public BView {
public:
	struct Event {
		std::string hook; // "down", "up", "moved", "key", "message", "focus"
		BPoint where;
		uint32 code = 0;  // transit, message code, or focus (0/1)
		std::string bytes;
	};

	Recorder(BRect frame, const char* name, uint32 flags = B_WILL_DRAW | B_NAVIGABLE,
		uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
		:
		BView(frame, name, mode, flags)
	{
	}

	~Recorder() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}

	void MouseDown(BPoint where) override { fEvents.push_back({"down", where, 0, ""}); }
	void MouseUp(BPoint where) override { fEvents.push_back({"up", where, 0, ""}); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		fEvents.push_back({"moved", where, transit, ""});
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		fEvents.push_back({"key", BPoint(), 0, std::string(bytes, size_t(numBytes))});
	}
	void MessageReceived(BMessage* message) override
	{
		// A copy of a message is not dropped: note it here.
		Event event{"message", BPoint(), message->what, message->WasDropped() ? "dropped" : ""};
		if (message->WasDropped())
			event.where = message->DropPoint();
		fEvents.push_back(event);
		fMessages.push_back(*message);
		BView::MessageReceived(message);
	}
	void MakeFocus(bool focus) override
	{
		fEvents.push_back({"focus", BPoint(), focus ? 1u : 0u, ""});
		BView::MakeFocus(focus);
	}
	void DetachedFromWindow() override { fDetached++; }

	std::vector<Event> Events(const char* hook = nullptr) const
	{
		std::vector<Event> events;
		for (const Event& event : fEvents) {
			if (hook == nullptr || event.hook == hook)
				events.push_back(event);
		}
		return events;
	}
	const std::vector<BMessage>& Messages() const { return fMessages; }
	int32 Detached() const { return fDetached; }
	void WatchDeletion(std::atomic<bool>* deleted) { fDeleted = deleted; }

private:
	std::vector<Event> fEvents;
	std::vector<BMessage> fMessages;
	int32 fDetached = 0;
	std::atomic<bool>* fDeleted = nullptr;
};

// A white view whose Draw() runs the given function.
class Painter : public BView {
public:
	Painter(BRect frame, std::function<void(BView*)> paint)
		:
		BView(frame, "Painter", B_FOLLOW_NONE, B_WILL_DRAW),
		fPaint(std::move(paint))
	{
		SetViewColor(255, 255, 255);
	}
	void Draw(BRect) override { fPaint(this); }

private:
	std::function<void(BView*)> fPaint;
};

// The events a recorder saw, read under its window's lock.
inline std::vector<Recorder::Event>
EventsOf(Recorder* recorder, const char* hook = nullptr)
{
	BWindow* window = recorder->Window();
	if (window == nullptr || !window->Lock())
		return {};
	std::vector<Recorder::Event> events = recorder->Events(hook);
	window->Unlock();
	return events;
}

// A titled window with a panel-grey back view filling it, not yet shown.
inline BWindow*
MakeWindow(BRect frame, const char* title = "Test", uint32 flags = B_ASYNCHRONOUS_CONTROLS,
	window_look look = B_TITLED_WINDOW_LOOK, window_feel feel = B_NORMAL_WINDOW_FEEL)
{
	BWindow* window = new BWindow(frame, title, look, feel, flags);
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	return window;
}

inline BView*
BackOf(BWindow* window)
{
	return window->FindView("BackView");
}

// Quits the window from the test's thread (which must not hold its lock).
inline void
CloseWindow(BWindow* window)
{
	if (window != nullptr && window->Lock())
		window->Quit();
}
