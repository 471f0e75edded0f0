// The list view as a person uses it: clicks with and without Shift and
// Control, the keys, and the program's own insertions, moves and removals;
// each change of the selection calls SelectionChanged() exactly once.

#include "ListTestSupport.h"

#include <InterfaceDefs.h>

#include <functional>

namespace {

// One step of a case: the item to click and the modifier keys held, 0 for none.
struct Click {
	int32 index;
	uint32 modifiers;
};

// Labels a failing case by its clicks: {2, 0} and {5, B_SHIFT_KEY} give "2 shift-5 ".
std::string
Describe(const std::vector<Click>& clicks)
{
	std::string text;
	for (const Click& click : clicks) {
		if (click.modifiers & B_SHIFT_KEY)
			text += "shift-";
		if (click.modifiers & B_CONTROL_KEY)
			text += "ctrl-";
		text += std::to_string(click.index) + " ";
	}
	return text;
}

}

TEST(ListView, ClicksSelectWhatAPersonExpectsAndEachChangeIsReportedOnce)
{
	struct Case {
		list_view_type type;
		std::vector<Click> clicks;
		std::vector<int32> selected;
		// The total over all the clicks of the case, counted from the zero that ListWindow sets
		// once its window is up.
		int32 changes;
	};
	// The selection is expected in index order whichever way a range was made, so 5 then Shift-2
	// still reads 2, 3, 4, 5. In a single-selection list the modifiers make no difference: the
	// last item clicked is the only one selected.
	const Case cases[] = {
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}}, {2}, 1},
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}, {5, 0}}, {5}, 2},
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}, {5, B_SHIFT_KEY}}, {2, 3, 4, 5}, 2},
		{B_MULTIPLE_SELECTION_LIST, {{5, 0}, {2, B_SHIFT_KEY}}, {2, 3, 4, 5}, 2},
		// The anchor stays where the plain click was: the range shrinks.
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}, {6, B_SHIFT_KEY}, {3, B_SHIFT_KEY}}, {2, 3}, 3},
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}, {5, B_CONTROL_KEY}, {7, B_CONTROL_KEY}}, {2, 5, 7}, 3},
		{B_MULTIPLE_SELECTION_LIST, {{2, 0}, {5, B_CONTROL_KEY}, {2, B_CONTROL_KEY}}, {5}, 3},
		// Control-click moves the anchor; a Shift range then starts there.
		{B_MULTIPLE_SELECTION_LIST, {{1, 0}, {6, B_CONTROL_KEY}, {8, B_SHIFT_KEY}}, {6, 7, 8}, 3},
		// Clicking the item that is already the selection changes nothing.
		{B_MULTIPLE_SELECTION_LIST, {{4, 0}, {4, 0}}, {4}, 1},
		{B_SINGLE_SELECTION_LIST, {{2, 0}, {5, B_SHIFT_KEY}}, {5}, 2},
		{B_SINGLE_SELECTION_LIST, {{2, 0}, {5, B_CONTROL_KEY}}, {5}, 2},
	};
	Robot robot;
	for (const Case& c : cases) {
		// A new window for each case, so that no selection, anchor or count carries over from the
		// one before.
		ListWindow lists(robot, 10, c.type);
		for (const Click& click : c.clicks) {
			ASSERT_TRUE(robot.ClickAt(lists.window, lists.ItemPoint(click.index), 1,
				B_PRIMARY_MOUSE_BUTTON, click.modifiers));
			ASSERT_TRUE(robot.WaitIdle());
		}
		EXPECT_EQ(lists.Selection(), c.selected) << Describe(c.clicks);
		EXPECT_EQ(lists.Changes(), c.changes) << Describe(c.clicks);
	}
}

TEST(ListView, AClickBelowTheItemsLetsGoOfTheSelection)
{
	Robot robot;
	ListWindow lists(robot, 3);
	ASSERT_TRUE(robot.ClickAt(lists.window, lists.ItemPoint(1)));
	ASSERT_TRUE(robot.WaitIdle());
	// Item 2 is the last of the three, so a point 40 pixels under its middle is meant to hit the
	// list but no item.
	BPoint below = lists.ItemPoint(2) + BPoint(0, 40);
	ASSERT_TRUE(robot.ClickAt(lists.window, below));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(lists.Selection().empty());
	// One change for selecting item 1 and one for letting it go.
	EXPECT_EQ(lists.Changes(), 2);
}

TEST(ListView, ArrowsHomeEndAndPagesMoveTheSelectionAndShiftStretchesIt)
{
	Robot robot;
	ListWindow lists(robot, 40);
	ASSERT_TRUE(robot.ClickAt(lists.window, lists.ItemPoint(3)));
	ASSERT_TRUE(robot.WaitIdle());

	std::vector<int32> all;
	for (int32 i = 0; i < 40; i++)
		all.push_back(i);
	struct Step {
		uint32 key;
		uint32 modifiers;
		std::vector<int32> selected;
		// Whether this step adds a call of SelectionChanged().
		bool changes;
	};
	// The steps build on each other, starting from the click on item 3. After Shift has stretched
	// 4 to 6 and back to 5, a plain Up moves on from 5, the end that was moving, and leaves only
	// 4. Up on item 0 has nowhere to go and must not be reported. Shift-End takes in all 40 items
	// as a single change.
	const Step steps[] = {
		{B_DOWN_ARROW, 0, {4}, true},
		{B_DOWN_ARROW, B_SHIFT_KEY, {4, 5}, true},
		{B_DOWN_ARROW, B_SHIFT_KEY, {4, 5, 6}, true},
		{B_UP_ARROW, B_SHIFT_KEY, {4, 5}, true},
		{B_UP_ARROW, 0, {4}, true},
		{B_END, 0, {39}, true},
		{B_HOME, 0, {0}, true},
		{B_UP_ARROW, 0, {0}, false},
		{B_END, B_SHIFT_KEY, all, true},
	};
	int32 expectedChanges = lists.Changes();
	for (const Step& step : steps) {
		ASSERT_TRUE(robot.KeyPress(step.key, step.modifiers, lists.window));
		ASSERT_TRUE(robot.WaitIdle());
		expectedChanges += step.changes ? 1 : 0;
		EXPECT_EQ(lists.Selection(), step.selected) << "key " << step.key;
		EXPECT_EQ(lists.Changes(), expectedChanges) << "key " << step.key;
	}

	// Page Down moves by a screenful less one row and keeps the item shown.
	ASSERT_TRUE(robot.KeyPress(B_HOME, 0, lists.window));
	ASSERT_TRUE(robot.KeyPress(B_PAGE_DOWN, 0, lists.window));
	ASSERT_TRUE(robot.WaitIdle());
	lists.Locked([&] {
		int32 selected = lists.list->CurrentSelection(0);
		// A BRect's Height() is the distance between its first and last pixel rows, hence the 1
		// added here and below. If 121 pixels held rows of 15, 8 whole rows would fit, and Page
		// Down from item 0 should select item 7.
		float row = lists.list->ItemFrame(0).Height() + 1;
		int32 rows = int32((lists.list->Bounds().Height() + 1) / row);
		EXPECT_EQ(selected, rows - 1);
		EXPECT_TRUE(lists.list->Bounds().Contains(lists.list->ItemFrame(selected)));
	});
}

TEST(ListView, InsertionsAndMovesKeepTheOrderAndEveryInsertionReachesTheSubclass)
{
	Robot robot;
	ListWindow lists(robot, 0);
	// Joins the labels in list order, so that one string comparison checks the whole arrangement.
	auto order = [&] {
		return lists.Locked([&] {
			std::string text;
			for (int32 i = 0; i < lists.list->CountItems(); i++)
				text += static_cast<BStringItem*>(lists.list->ItemAt(i))->Text();
			return text;
		});
	};
	lists.Locked([&] {
		CountingList* list = lists.list;
		list->fAddCalls = list->fAddAtCalls = 0;
		// The two appended items give "ab", c at index 1 makes it "acb", and d at index 0 makes it
		// "dacb".
		list->AddItem(new BStringItem("a"));
		list->AddItem(new BStringItem("b"));
		list->AddItem(new BStringItem("c"), 1);
		list->AddItem(new BStringItem("d"), 0);
		// A subclass sees each insertion once, by the form that was called.
		EXPECT_EQ(list->fAddCalls, 2);
		EXPECT_EQ(list->fAddAtCalls, 2);
		// The list holds four items, so index 9 is refused. A refused item stays the caller's,
		// which is why this one can live on the stack.
		BStringItem refused("x");
		EXPECT_FALSE(list->AddItem(&refused, 9));
		EXPECT_FALSE(list->AddItem(nullptr));
	});
	EXPECT_EQ(order(), "dacb");

	struct Move {
		int32 from;
		// The index the item has afterwards, that is, counted once it has been taken out.
		int32 to;
		const char* order;
	};
	// Each move starts from the order the last one left. From "dacb", taking out d leaves "acb",
	// and putting it back at 3 gives "acbd"; moving it from 3 to 1 gives "adcb". A move to the
	// same place succeeds and changes nothing.
	const Move moves[] = {{0, 3, "acbd"}, {3, 1, "adcb"}, {1, 2, "acdb"}, {2, 2, "acdb"}};
	for (const Move& move : moves) {
		EXPECT_TRUE(lists.Locked([&] { return lists.list->MoveItem(move.from, move.to); }));
		EXPECT_EQ(order(), move.order);
	}
	// With four items the last valid target is 3; unlike an insertion, a move cannot name the
	// index after the end.
	EXPECT_FALSE(lists.Locked([&] { return lists.list->MoveItem(0, 4); }));

	// The selection follows the moved item and the frames follow the order.
	lists.Locked([&] {
		CountingList* list = lists.list;
		list->Select(2);
		list->fSelectionChanges = 0;
		EXPECT_TRUE(list->MoveItem(2, 0));
		EXPECT_EQ(list->CurrentSelection(0), 0);
		// The same item is still selected, only at another index, so the hook stays silent.
		EXPECT_EQ(list->fSelectionChanges, 0);
		EXPECT_EQ(list->IndexOf(list->ItemFrame(3).LeftTop() + BPoint(1, 1)), 3);
		// Frames include their bottom pixel row, so the next item starts one below it.
		EXPECT_EQ(list->ItemFrame(1).top, list->ItemFrame(0).bottom + 1);
	});
}

TEST(ListView, RemovingASelectedItemChangesTheSelectionOnceAndHandsTheItemBack)
{
	Robot robot;
	ListWindow lists(robot, 6);
	lists.Locked([&] {
		CountingList* list = lists.list;
		// Items 1, 3 and 4 end up selected; the true adds to the selection instead of replacing
		// it.
		list->Select(1);
		list->Select(3, true);
		list->Select(4, true);
		list->fSelectionChanges = 0;

		BListItem* unselected = list->ItemAt(0);
		EXPECT_EQ(list->RemoveItem(0), unselected);
		// The selected indices slide from 1, 3, 4 to 0, 2, 3, but the selected items are the same,
		// so this is no change.
		EXPECT_EQ(list->fSelectionChanges, 0);
		delete unselected;

		// Was 3; every later index moves up by one.
		BListItem* selected = list->ItemAt(2);
		EXPECT_EQ(list->RemoveItem(2), selected);
		EXPECT_FALSE(selected->IsSelected());
		delete selected;
		EXPECT_EQ(list->fSelectionChanges, 1);
		// What is left of the selection are the items labelled 1 and 4, now at 0 and 2; -1 marks
		// its end.
		EXPECT_EQ(list->CurrentSelection(0), 0);
		EXPECT_EQ(list->CurrentSelection(1), 2);
		EXPECT_EQ(list->CurrentSelection(2), -1);

		EXPECT_EQ(list->RemoveItem(9), nullptr);
		// RemoveItems() reports only success, so the pointers have to be fetched beforehand or the
		// items could not be deleted.
		BListItem* first = list->ItemAt(0);
		BListItem* second = list->ItemAt(1);
		EXPECT_TRUE(list->RemoveItems(0, 2));
		delete first;
		delete second;
		// The removed pair held one selected item, and the range adds a single call. The item
		// labelled 4 moves up to index 0, still selected.
		EXPECT_EQ(list->fSelectionChanges, 2);
		EXPECT_EQ(list->CurrentSelection(0), 0);
		EXPECT_EQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(), std::string("4"));
		return 0;
	});
}

TEST(ListView, ProgramSelectionCallsTheHookOnlyWhenTheSelectionChanges)
{
	Robot robot;
	ListWindow lists(robot, 100);
	struct Step {
		const char* what;
		std::function<void(BListView*)> act;
		int32 changes; // total so far
		size_t count;
	};
	// The totals run on from step to step. A range is one change however many items it covers:
	// adding 7 to 9 to item 5 selects four items and raises the total from 1 to 2. Repeating a
	// step, or naming index 100 in a list that ends at 99, leaves the total alone.
	const Step steps[] = {
		{"select 5", [](BListView* l) { l->Select(5); }, 1, 1},
		{"select 5 again", [](BListView* l) { l->Select(5); }, 1, 1},
		{"extend to 7..9", [](BListView* l) { l->Select(7, 9, true); }, 2, 4},
		{"select all", [](BListView* l) { l->Select(0, 99); }, 3, 100},
		{"deselect 50", [](BListView* l) { l->Deselect(50); }, 4, 99},
		{"deselect 50 again", [](BListView* l) { l->Deselect(50); }, 4, 99},
		{"deselect except 10..19", [](BListView* l) { l->DeselectExcept(10, 19); }, 5, 10},
		{"deselect all", [](BListView* l) { l->DeselectAll(); }, 6, 0},
		{"deselect all again", [](BListView* l) { l->DeselectAll(); }, 6, 0},
		{"out of range", [](BListView* l) { l->Select(100); }, 6, 0},
	};
	for (const Step& step : steps) {
		lists.Locked([&] {
			step.act(lists.list);
			EXPECT_EQ(lists.list->fSelectionChanges, step.changes) << step.what;
			return 0;
		});
		EXPECT_EQ(lists.Selection().size(), step.count) << step.what;
	}
}

TEST(ListView, DoubleClickAndEnterSendTheInvocationMessageWithTheIndices)
{
	Robot robot;
	ListWindow lists(robot, 5);
	struct Catcher : BHandler {
		Catcher() : BHandler("Catcher") {}
		void MessageReceived(BMessage* message) override { messages.push_back(*message); }
		std::vector<BMessage> messages;
	};
	Catcher* catcher = new Catcher;
	lists.Locked([&] {
		// A target handler is reached through the looper it belongs to, so it joins the window
		// before SetTarget(). Its messages then arrive under the window's lock, which the check
		// below takes to read them.
		lists.window->AddHandler(catcher);
		lists.list->SetInvocationMessage(new BMessage('INVK'));
		lists.list->SetSelectionMessage(new BMessage('SELC'));
		lists.list->SetTarget(catcher);
		return 0;
	});
	ASSERT_TRUE(robot.ClickAt(lists.window, lists.ItemPoint(3), 2));
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, lists.window));
	ASSERT_TRUE(robot.WaitIdle());
	lists.Locked([&] {
		std::vector<uint32> codes;
		for (const BMessage& message : catcher->messages)
			codes.push_back(message.what);
		// The double click selects item 3 and then invokes it; Enter invokes it again. The
		// selection changed only once, so there is a single 'SELC'.
		EXPECT_EQ(codes, (std::vector<uint32>{'SELC', 'INVK', 'INVK'}));
		for (const BMessage& message : catcher->messages) {
			int32 index = -1;
			EXPECT_EQ(message.FindInt32("index", &index), B_OK);
			EXPECT_EQ(index, 3);
			// One selected item means one "index" entry and no second.
			EXPECT_FALSE(message.HasInt32("index", 1));
		}
		// The window must let go of the handler before it is deleted below.
		lists.window->RemoveHandler(catcher);
		return 0;
	});
	delete catcher;
}

TEST(ListView, AFrameDrawsOnlyTheVisibleItemsOfAHugeList)
{
	// Counts the items drawn.
	struct CountedItem : BStringItem {
		CountedItem(const char* text, std::atomic<int32>* drawn) : BStringItem(text), fDrawn(drawn) {}
		void DrawItem(BView* owner, BRect frame, bool complete) override
		{
			(*fDrawn)++;
			BStringItem::DrawItem(owner, frame, complete);
		}
		// Atomic because the test reads the count without holding the window's lock.
		std::atomic<int32>* fDrawn;
	};
	Robot robot;
	ListWindow lists(robot, 0);
	std::atomic<int32> drawn{0};
	lists.Locked([&] {
		for (int32 i = 0; i < 100000; i++)
			lists.list->AddItem(new CountedItem(("/home/user/music/track " + std::to_string(i)).c_str(), &drawn));
		return 0;
	});
	// Lets the first drawing finish, so that it is not counted in the rounds below.
	ASSERT_TRUE(robot.WaitDrawn(lists.window));
	// The 2 allows for rows partly in view at the top and the bottom: 120 over a row height of 14
	// gives 8, so 10.
	int32 rows = lists.Locked([&] {
		return int32(lists.list->Bounds().Height() / lists.list->ItemFrame(0).Height()) + 2;
	});
	// The top, a place far down, and one meant to lie past the end.
	for (float top : {0.0f, 500000.0f, 1e9f}) {
		drawn = 0;
		lists.Locked([&] {
			lists.list->ScrollTo(BPoint(0, top));
			// The selection covers all 100000 items, yet only those in view may be drawn for it.
			lists.list->Select(0, lists.list->CountItems() - 1);
			return 0;
		});
		ASSERT_TRUE(robot.WaitDrawn(lists.window));
		EXPECT_GT(drawn.load(), 0) << top;
		// Leaves room for drawing each visible row twice, such as once for the scroll and once for
		// the selection.
		EXPECT_LE(drawn.load(), 2 * rows) << top;
	}
	// Scrolled past the end, the list stops at its last row.
	lists.Locked([&] {
		BListView* list = lists.list;
		EXPECT_EQ(list->Bounds().bottom, list->ItemFrame(list->CountItems() - 1).bottom);
		return 0;
	});
}
