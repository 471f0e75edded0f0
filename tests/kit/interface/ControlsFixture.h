#pragma once

// What the control and alert tests share: a window that records the
// messages its controls send it, and a way to read a window's views from
// the test's thread under the window's lock.

#include <Control.h>
#include <Message.h>
#include <TextControl.h>
#include <Window.h>
#include <robot/Robot.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace controls_test {

// One message as the target saw it, with the state of its source control
// read at that moment on the window's thread.
struct Received {
	uint32 what = 0;
	int64 when = -1;
	void* source = nullptr;
	int32 value = -1;    // the source's Value()
	std::string text;    // the source's Text(), for text controls
	int32 index = -1;    // "result" or "which": an alert's answer
};

class RecordingWindow : public BWindow {
public:
	// Codes at or above 'T000' are recorded; the others go to BWindow.
	// The handler, when set, runs first on the window's thread and may
	// record more (an alert's result).
	RecordingWindow(BRect frame, const char* title)
		:
		BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (fHandler && fHandler(message))
			return;
		if (!IsRecorded(message->what)) {
			BWindow::MessageReceived(message);
			return;
		}
		Received received;
		received.what = message->what;
		message->FindInt64("when", &received.when);
		message->FindPointer("source", &received.source);
		if (message->FindInt32("result", &received.index) != B_OK)
			message->FindInt32("which", &received.index);
		if (BControl* control = static_cast<BControl*>(received.source)) {
			received.value = control->Value();
			if (BTextControl* text = dynamic_cast<BTextControl*>(control))
				received.text = text->Text();
		}
		std::lock_guard<std::mutex> guard(fLock);
		fReceived.push_back(received);
	}

	std::vector<Received> All(uint32 what) const
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<Received> matching;
		for (const Received& received : fReceived) {
			if (received.what == what)
				matching.push_back(received);
		}
		return matching;
	}

	size_t Count(uint32 what) const { return All(what).size(); }

	void SetHandler(std::function<bool(BMessage*)> handler) { fHandler = std::move(handler); }

	static bool IsRecorded(uint32 what) { return what >= 'T000' && what <= 'Tzzz'; }

private:
	mutable std::mutex fLock;
	std::vector<Received> fReceived;
	std::function<bool(BMessage*)> fHandler;
};

// Runs the function with the view's window locked; the robot and the
// window's own thread may be busy meanwhile.
template<typename Function>
auto
Locked(BView* view, Function function)
{
	BWindow* window = view->Window();
	window->Lock();
	auto result = function();
	window->Unlock();
	return result;
}

}  // namespace controls_test
