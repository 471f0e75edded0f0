// The scroll view and its bar as a person uses them: the bar follows the
// list (range, thumb, steps), and the arrows, the track, the thumb and the
// mouse wheel scroll it; files dropped on the list, or on its bar, reach
// the list.

#include "ListTestSupport.h"

#include <Entry.h>
#include <TempDir.h>
#include <server/DisplayServer.h>

#include <fstream>

namespace {

// The bar's figures and the list's own, side by side, so that a test can check one against the
// other.
struct BarState {
	float value, min, max, proportion, small, large;
	float listTop;
	float dataHeight;
	float visible;
};

BarState
StateOf(ListWindow& lists)
{
	// Everything is read in one Locked call, so the bar and the list are compared as of the same
	// moment.
	return lists.Locked([&] {
		BScrollBar* bar = lists.scroll->ScrollBar(B_VERTICAL);
		BarState state;
		state.value = bar->Value();
		bar->GetRange(&state.min, &state.max);
		state.proportion = bar->Proportion();
		bar->GetSteps(&state.small, &state.large);
		state.listTop = lists.list->Bounds().top;
		int32 count = lists.list->CountItems();
		// Frames include their last pixel, hence the 1 added to the bottom. An empty list has no
		// last item to ask, so its height is 0.
		state.dataHeight = count == 0 ? 0 : lists.list->ItemFrame(count - 1).bottom + 1;
		state.visible = lists.list->Bounds().Height() + 1;
		return state;
	});
}

// A point of the vertical bar, in the window's coordinates: `along` pixels
// from its top (negative: from its bottom).
BPoint
BarPoint(ListWindow& lists, float along)
{
	return lists.Locked([&] {
		BScrollBar* bar = lists.scroll->ScrollBar(B_VERTICAL);
		BRect bounds = bar->Bounds();
		BPoint point((bounds.left + bounds.right) / 2,
			along >= 0 ? bounds.top + along : bounds.bottom + along);
		// Going through the screen's coordinates takes in the offsets of all the views between the
		// bar and the window.
		return bar->ConvertToScreen(point) - lists.window->Frame().LeftTop();
	});
}

// Hands a wheel event straight to the display server and returns its answer. A positive dy moves
// towards the end of the list, a negative one towards its start.
bool
Wheel(ListWindow& lists, BPoint where, float dy)
{
	server::InputEvent event;
	event.kind = server::InputEvent::kMouseWheel;
	event.where = where;
	event.wheelY = dy;
	return server::DisplayServer::Get()->DeliverInput(Robot::ServerId(lists.window), event);
}

}

TEST(ScrollView, TheBarFollowsTheListAsItGrowsShrinksAndScrolls)
{
	Robot robot;
	ListWindow lists(robot, 3);
	// Three rows fit in the view, so there is nothing to scroll: the range is empty and the thumb
	// fills the track.
	BarState few = StateOf(lists);
	EXPECT_EQ(few.max, 0);
	EXPECT_EQ(few.proportion, 1);

	lists.Locked([&] {
		for (int32 i = 3; i < 200; i++)
			lists.list->AddItem(new BStringItem(std::to_string(i).c_str()));
		return 0;
	});
	BarState many = StateOf(lists);
	// The last value puts the end of the data at the bottom of the view: 1000 pixels of rows in a
	// view of 100 would give a maximum of 900 and a proportion of 0.1.
	EXPECT_EQ(many.max, many.dataHeight - many.visible);
	EXPECT_FLOAT_EQ(many.proportion, many.visible / many.dataHeight);
	EXPECT_EQ(many.small, lists.Locked([&] { return lists.list->ItemFrame(0).Height() + 1; }));
	EXPECT_GT(many.large, many.small);

	// Keys that move the selection out of sight scroll the list, and the
	// bar's value follows.
	ASSERT_TRUE(robot.ClickAt(lists.window, lists.ItemPoint(0)));
	ASSERT_TRUE(robot.KeyPress(B_END, 0, lists.window));
	ASSERT_TRUE(robot.WaitIdle());
	BarState end = StateOf(lists);
	EXPECT_EQ(end.value, end.max);
	EXPECT_EQ(end.listTop, end.max);

	// Removing items pulls the list back within its new range.
	lists.Locked([&] {
		// Goes from the last item down so that the indexes still to be removed stay valid. A
		// removed item belongs to the caller, who deletes it; five rows remain.
		for (int32 i = lists.list->CountItems() - 1; i >= 5; i--)
			delete lists.list->RemoveItem(i);
		return 0;
	});
	BarState shrunk = StateOf(lists);
	EXPECT_EQ(shrunk.max, 0);
	EXPECT_EQ(shrunk.value, 0);
	EXPECT_EQ(shrunk.listTop, 0);
}

TEST(ScrollView, ArrowsTrackThumbAndWheelScrollTheList)
{
	Robot robot;
	ListWindow lists(robot, 200);
	BarState start = StateOf(lists);
	ASSERT_GT(start.max, 0);

	// One act and the value it should leave. Points are worked out when act runs, not when the
	// table is built.
	struct Case {
		const char* what;
		std::function<bool()> act;
		std::function<float(const BarState&)> expected;
	};
	// The order matters, as each act starts where the one before it ended. The track click moves
	// from 0 to one large step, and the wheel then adds three small steps to that. The turn of
	// -1000 goes far past the start and must stop at 0.
	const Case cases[] = {
		{"down arrow", [&] { return robot.ClickAt(lists.window, BarPoint(lists, -5)); },
			[](const BarState& s) { return s.small; }},
		{"up arrow", [&] { return robot.ClickAt(lists.window, BarPoint(lists, 5)); },
			[](const BarState&) { return 0.0f; }},
		{"track below the thumb", [&] { return robot.ClickAt(lists.window, BarPoint(lists, -25)); },
			[](const BarState& s) { return s.large; }},
		{"wheel down over the list", [&] { return Wheel(lists, lists.ListPoint(), 1); },
			[](const BarState& s) { return s.large + 3 * s.small; }},
		{"wheel far up", [&] { return Wheel(lists, BarPoint(lists, 40), -1000); },
			[](const BarState&) { return 0.0f; }},
	};
	for (const Case& c : cases) {
		// Supplies the step sizes to the expected value; its own position is not used.
		BarState before = StateOf(lists);
		ASSERT_TRUE(c.act()) << c.what;
		ASSERT_TRUE(robot.WaitIdle()) << c.what;
		BarState after = StateOf(lists);
		EXPECT_EQ(after.value, c.expected(before)) << c.what;
		EXPECT_EQ(after.listTop, after.value) << c.what;
	}

	// Dragging the thumb to the bottom shows the end of the list.
	BPoint thumb = BarPoint(lists, 20);
	// Ends 38 pixels below the bar's bottom edge (-2 + 40), so the value has to stop at the
	// maximum however far the pointer goes. The thumb is at the top when the drag starts, because
	// the last case scrolled back to 0.
	BPoint bottom = BarPoint(lists, -2) + BPoint(0, 40);
	ASSERT_TRUE(robot.MouseDown(lists.window, thumb));
	ASSERT_TRUE(robot.MouseMove(lists.window, BPoint(thumb.x, (thumb.y + bottom.y) / 2),
		B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseMove(lists.window, bottom, B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseUp(lists.window, bottom));
	ASSERT_TRUE(robot.WaitIdle());
	BarState dragged = StateOf(lists);
	EXPECT_EQ(dragged.value, dragged.max);
	EXPECT_EQ(dragged.listTop, dragged.max);
}

TEST(ScrollView, AHeldArrowKeepsScrolling)
{
	Robot robot;
	ListWindow lists(robot, 200);
	BarState start = StateOf(lists);
	BPoint arrow = BarPoint(lists, -5);
	ASSERT_TRUE(robot.MouseDown(lists.window, arrow));
	// The press alone gives one step; reaching four takes repeats while the button stays down.
	EXPECT_TRUE(robot.WaitFor([&] { return StateOf(lists).value >= 4 * start.small; }));
	ASSERT_TRUE(robot.MouseUp(lists.window, arrow));
	ASSERT_TRUE(robot.WaitIdle());
	BarState held = StateOf(lists);
	// How many steps were made depends on timing, so only the agreement of bar and list is
	// checked.
	EXPECT_EQ(held.listTop, held.value);
}

TEST(ScrollView, FilesDroppedOnTheListOrItsBarReachTheListInOrder)
{
	Robot robot;
	TempDir folder;
	std::vector<std::string> paths;
	// The names are out of alphabetical order, so a drop that sorted them would fail, and one has
	// a space in it.
	for (const char* name : {"b.wav", "a.wav", "c d.wav"}) {
		// The unnamed stream closes at the end of the statement, so the file is complete before it
		// is dropped.
		std::ofstream(folder / name) << "x";
		paths.push_back(folder / name);
	}
	ListWindow lists(robot, 3);
	ASSERT_TRUE(robot.DropFiles("List", paths));
	ASSERT_TRUE(robot.DropFiles(lists.scroll->ScrollBar(B_VERTICAL), {paths[1]}));
	ASSERT_TRUE(robot.WaitIdle());
	lists.Locked([&] {
		const std::vector<BMessage>& drops = lists.list->fDrops;
		// Each drop arrives as one message, however many files it carries: three in the first, one
		// in the second.
		EXPECT_EQ(drops.size(), 2u);
		EXPECT_EQ(lists.list->fDropped, (std::vector<bool>{true, true}));
		std::vector<std::string> names;
		for (const BMessage& drop : drops) {
			entry_ref ref;
			// FindRef fails at the first index past the last file, which ends the loop.
			for (int32 i = 0; drop.FindRef("refs", i, &ref) == B_OK; i++)
				names.push_back(ref.name);
		}
		EXPECT_EQ(names, (std::vector<std::string>{"b.wav", "a.wav", "c d.wav", "a.wav"}));
		return 0;
	});
}
