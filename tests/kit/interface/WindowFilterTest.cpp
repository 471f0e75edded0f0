// Message filters on a window, driven through the robot as a person
// would: a common filter sees the keys before the focus view and may keep
// some from it, and a filter of dropped deliveries sees files dropped from
// the desktop, dropped, while one of programmed deliveries does not.

#include "InterfaceTestSupport.h"

#include <Entry.h>
#include <MessageFilter.h>

#include <TempDir.h>

#include <fstream>
#include <functional>

namespace {

// A filter that decides with a function, noting what it saw.
class FunctionFilter : public BMessageFilter {
public:
	FunctionFilter(message_delivery delivery, uint32 what,
		std::function<filter_result(BMessage*)> decide)
		:
		BMessageFilter(delivery, B_ANY_SOURCE, what),
		fDecide(std::move(decide))
	{
	}

	filter_result Filter(BMessage* message, BHandler**) override { return fDecide(message); }

private:
	std::function<filter_result(BMessage*)> fDecide;
};

std::vector<std::string>
KeysOf(Recorder* recorder)
{
	std::vector<std::string> keys;
	for (const Recorder::Event& event : EventsOf(recorder, "key"))
		keys.push_back(event.bytes);
	return keys;
}

}  // namespace

TEST(WindowFilter, ACommonFilterKeepsTheKeysItSkipsFromTheFocusView)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 199, 99));
	Recorder* field = new Recorder(BRect(10, 10, 100, 30), "Field");
	BackOf(window)->AddChild(field);
	std::vector<std::string> seen;  // on the window's thread, read once idle
	window->AddCommonFilter(new FunctionFilter(B_ANY_DELIVERY, B_KEY_DOWN, [&](BMessage* message) {
		const char* bytes = "";
		message->FindString("bytes", &bytes);
		seen.push_back(bytes);
		return std::string(bytes) == "x" ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
	}));
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(window->Lock());
	field->MakeFocus(true);
	window->Unlock();

	ASSERT_TRUE(robot.Type("axb", window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(KeysOf(field), (std::vector<std::string>{"a", "b"}));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(seen, (std::vector<std::string>{"a", "x", "b"}));
	window->Unlock();
	CloseWindow(window);
}

TEST(WindowFilter, FilesDroppedFromTheDesktopAreDroppedDeliveriesToTheFilters)
{
	Robot robot;
	TempDir folder;
	std::ofstream(folder / "a.wav") << "x";
	std::ofstream(folder / "b.wav") << "x";
	BWindow* window = MakeWindow(BRect(100, 100, 399, 299));
	Recorder* list = new Recorder(BRect(10, 10, 200, 150), "FilesList");
	BackOf(window)->AddChild(list);

	struct Seen {
		std::string delivery;
		bool dropped;
		int32 refs;
	};
	std::vector<Seen> seen;
	auto note = [&seen](const char* delivery, filter_result answer) {
		return [&seen, delivery, answer](BMessage* message) {
			type_code type;
			int32 refs = 0;
			message->GetInfo("refs", &type, &refs);
			seen.push_back({delivery, message->WasDropped(), refs});
			return answer;
		};
	};
	window->AddCommonFilter(new FunctionFilter(B_DROPPED_DELIVERY, B_SIMPLE_DATA,
		note("lasciato", B_DISPATCH_MESSAGE)));
	window->AddCommonFilter(new FunctionFilter(B_PROGRAMMED_DELIVERY, B_SIMPLE_DATA,
		note("programmato", B_DISPATCH_MESSAGE)));
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(robot.DropFiles("FilesList", {folder / "a.wav", folder / "b.wav"}));
	ASSERT_TRUE(robot.WaitIdle());
	// The view still gets the drop, as dropped.
	std::vector<Recorder::Event> received = EventsOf(list, "message");
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].code, uint32(B_SIMPLE_DATA));
	EXPECT_EQ(received[0].bytes, "dropped");

	// A program's own B_SIMPLE_DATA is a programmed delivery.
	BMessage posted(B_SIMPLE_DATA);
	ASSERT_EQ(window->PostMessage(&posted, list), B_OK);
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(window->Lock());
	std::vector<Seen> copy = seen;
	// A filter of dropped deliveries that skips keeps the next drop away.
	window->AddCommonFilter(new FunctionFilter(B_DROPPED_DELIVERY, B_SIMPLE_DATA,
		[](BMessage*) { return B_SKIP_MESSAGE; }));
	window->Unlock();
	ASSERT_EQ(copy.size(), 2u);
	EXPECT_EQ(copy[0].delivery, "lasciato");
	EXPECT_TRUE(copy[0].dropped);
	EXPECT_EQ(copy[0].refs, 2);
	EXPECT_EQ(copy[1].delivery, "programmato");
	EXPECT_FALSE(copy[1].dropped);

	ASSERT_TRUE(robot.DropFiles("FilesList", {folder / "b.wav"}));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(EventsOf(list, "message").size(), 2u);  // the drop, and the posted message
	CloseWindow(window);
}
