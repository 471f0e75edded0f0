// The outline list: which items show after the program's additions,
// removals, expansions and sorts, its full-list index arithmetic, and the
// latch and the Left and Right keys as a person uses them.

#include "InterfaceTestSupport.h"

#include <OutlineListView.h>
#include <ScrollView.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// An outline that counts SelectionChanged() calls, so a test can tell a click that leaves the
// selection alone from one that changes it, and a change reported once from one reported twice.
// The tests read and reset the count with the window locked.
class CountingOutline : public BOutlineListView {
public:
	CountingOutline(BRect frame)
		:
		BOutlineListView(frame, "Outline", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES)
	{
	}
	void SelectionChanged() override { fChanges++; }
	int32 fChanges = 0;
};

// Joins the labels with single spaces, so a whole list compares as one string. The accessor is
// passed in so that the shown rows and the full list go through the same code. Each item must be a
// BStringItem, since the cast is unchecked; a count of 0 gives an empty string.
std::string
Names(std::function<BListItem*(int32)> at, int32 count)
{
	std::string names;
	for (int32 i = 0; i < count; i++) {
		if (!names.empty())
			names += ' ';
		names += static_cast<BStringItem*>(at(i))->Text();
	}
	return names;
}

// A window with an outline list of
//	A
//	  A1
//	    A1a
//	  A2
//	B (collapsed)
//	  B1
//	C
struct OutlineWindow {
	explicit OutlineWindow(Robot& robot)
	{
		window = MakeWindow(BRect(100, 100, 339, 259), "Outline");
		list = new CountingOutline(BRect(10, 10, 210, 140));
		// The order and the levels make the tree: an item belongs to the nearest earlier one of a
		// lower level. A1a at level 2 goes under A1, and A2 at level 1 goes back under A.
		list->AddItem(Item("A", 0));
		list->AddItem(Item("A1", 1));
		list->AddItem(Item("A1a", 2));
		list->AddItem(Item("A2", 1));
		// B is collapsed before B1 arrives, so B1 is hidden from the start: seven items in the
		// full list, six rows shown.
		list->AddItem(Item("B", 0, false));
		list->AddItem(Item("B1", 1));
		list->AddItem(Item("C", 0));
		BackOf(window)->AddChild(list);
		window->Show();
		// EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
		// does not allow that.
		EXPECT_TRUE(robot.WaitIdle());
	}

	// The list lets go of its items before they are deleted, so it never holds a dead pointer, and
	// Quit() comes last because it destroys the window and its views. Quit() needs the lock taken
	// here.
	~OutlineWindow()
	{
		if (window->Lock()) {
			list->MakeEmpty();
			for (BListItem* item : made)
				delete item;
			window->Quit();
		}
	}

	// Notes the item for deletion before any list sees it. Items that a test removes, or that the
	// list refuses, are therefore still freed, and just once.
	BStringItem* Item(const char* name, uint32 level, bool expanded = true)
	{
		auto item = new BStringItem(name, level, expanded);
		made.push_back(item);
		return item;
	}

	// Searches the full list, so it finds items hidden under a collapsed one. Gives null for a
	// label that is not in the list. Call it with the window locked, as for Shown() and Full().
	BListItem* Named(const char* name)
	{
		for (int32 i = 0; i < list->FullListCountItems(); i++) {
			auto item = static_cast<BStringItem*>(list->FullListItemAt(i));
			if (strcmp(item->Text(), name) == 0)
				return item;
		}
		return nullptr;
	}

	std::string Shown()
	{
		return Names([&](int32 i) { return list->ItemAt(i); }, list->CountItems());
	}

	std::string Full()
	{
		return Names([&](int32 i) { return list->FullListItemAt(i); },
			list->FullListCountItems());
	}

	// The guard unlocks after the result has been made, and also when a failed ASSERT leaves the
	// body early. Without it such a failure would leave the window locked.
	template<typename F>
	auto Locked(F body) -> decltype(body())
	{
		window->Lock();
		struct Unlock {
			BWindow* window;
			~Unlock() { window->Unlock(); }
		} unlock{window};
		return body();
	}

	// A point of the shown row `index`, dx from its left edge, in the
	// window's coordinates.
	BPoint RowPoint(int32 index, float dx)
	{
		return Locked([&] {
			// The index counts shown rows, so it shifts when something above it expands or
			// collapses. The middle is floored to land on a whole point: a row from 0 to 15 gives
			// 7, not 7.5.
			BRect frame = list->ItemFrame(index);
			BPoint point(frame.left + dx, std::floor((frame.top + frame.bottom) / 2));
			return list->ConvertToScreen(point) - window->Frame().LeftTop();
		});
	}

	BWindow* window;
	CountingOutline* list;
	std::vector<BListItem*> made;
};

// Negating strcmp() sorts in descending order: "A" against "C" turns positive, so C comes first.
int
ReverseByName(const BListItem* a, const BListItem* b)
{
	return -strcmp(static_cast<const BStringItem*>(a)->Text(),
		static_cast<const BStringItem*>(b)->Text());
}

}  // namespace

TEST(OutlineListView, WhatShowsFollowsTheOutlineThroughEveryChange)
{
	struct Case {
		const char* what;
		std::function<void(OutlineWindow&)> change;
		const char* full;
		const char* shown;
	};
	// Indices here are full-list ones. With seven items 7 would still append, so 8 is the first
	// refused. RemoveItems(1, 2) takes three labels away, because A1 brings A1a along and A2 is
	// the second item.
	const Case cases[] = {
		{"as built", [](OutlineWindow&) {}, "A A1 A1a A2 B B1 C", "A A1 A1a A2 B C"},
		{"collapse A", [](OutlineWindow& w) { w.list->Collapse(w.Named("A")); },
			"A A1 A1a A2 B B1 C", "A B C"},
		// A subitem keeps its own state through its superitem's.
		{"collapse A1, A, expand A",
			[](OutlineWindow& w) {
				w.list->Collapse(w.Named("A1"));
				w.list->Collapse(w.Named("A"));
				w.list->Expand(w.Named("A"));
			},
			"A A1 A1a A2 B B1 C", "A A1 A2 B C"},
		{"expand B", [](OutlineWindow& w) { w.list->Expand(w.Named("B")); },
			"A A1 A1a A2 B B1 C", "A A1 A1a A2 B B1 C"},
		{"remove A1 with its subitem",
			[](OutlineWindow& w) { EXPECT_EQ(w.list->RemoveItem(1), w.Named("A1")); },
			"A A2 B B1 C", "A A2 B C"},
		{"remove collapsed B",
			[](OutlineWindow& w) { EXPECT_TRUE(w.list->RemoveItem(w.Named("B"))); },
			"A A1 A1a A2 C", "A A1 A1a A2 C"},
		{"remove two from A1",
			[](OutlineWindow& w) { EXPECT_TRUE(w.list->RemoveItems(1, 2)); },
			"A B B1 C", "A B C"},
		// R5 put an item added under another straight after it.
		{"add under A",
			[](OutlineWindow& w) { EXPECT_TRUE(w.list->AddUnder(w.Item("X", 0), w.Named("A"))); },
			"A X A1 A1a A2 B B1 C", "A X A1 A1a A2 B C"},
		{"add under collapsed B",
			[](OutlineWindow& w) { EXPECT_TRUE(w.list->AddUnder(w.Item("X", 0), w.Named("B"))); },
			"A A1 A1a A2 B X B1 C", "A A1 A1a A2 B C"},
		{"add under A1a, twice",
			[](OutlineWindow& w) {
				// Both go straight after A1a, so the later one pushes the earlier down: first "A1a
				// X", then "A1a Y X".
				w.list->AddUnder(w.Item("X", 0), w.Named("A1a"));
				w.list->AddUnder(w.Item("Y", 0), w.Named("A1a"));
			},
			"A A1 A1a Y X A2 B B1 C", "A A1 A1a Y X A2 B C"},
		// A collapsed item put before deeper ones takes them in, hidden.
		{"add collapsed Y at 1",
			[](OutlineWindow& w) { EXPECT_TRUE(w.list->AddItem(w.Item("Y", 0, false), 1)); },
			"A Y A1 A1a A2 B B1 C", "A Y B C"},
		{"add at the end", [](OutlineWindow& w) { EXPECT_TRUE(w.list->AddItem(w.Item("D", 0))); },
			"A A1 A1a A2 B B1 C D", "A A1 A1a A2 B C D"},
		{"add past the end is refused",
			[](OutlineWindow& w) { EXPECT_FALSE(w.list->AddItem(w.Item("D", 0), 8)); },
			"A A1 A1a A2 B B1 C", "A A1 A1a A2 B C"},
		{"add under an item not in the list is refused",
			[](OutlineWindow& w) { EXPECT_FALSE(w.list->AddUnder(w.Item("D", 0), w.Item("E", 0))); },
			"A A1 A1a A2 B B1 C", "A A1 A1a A2 B C"},
		{"sort all, reversed",
			[](OutlineWindow& w) { w.list->FullListSortItems(ReverseByName); },
			"C B B1 A A2 A1 A1a", "C B A A2 A1 A1a"},
		{"sort one level under A",
			[](OutlineWindow& w) { w.list->SortItemsUnder(w.Named("A"), true, ReverseByName); },
			"A A2 A1 A1a B B1 C", "A A2 A1 A1a B C"},
		{"make empty", [](OutlineWindow& w) { w.list->MakeEmpty(); }, "", ""},
	};
	Robot robot;
	for (const Case& c : cases) {
		// A new window for each case, so no change carries over into the next.
		OutlineWindow w(robot);
		// The change and both readings share one lock, so the window's thread cannot act between
		// them.
		w.Locked([&] {
			c.change(w);
			EXPECT_EQ(w.Full(), c.full) << c.what;
			EXPECT_EQ(w.Shown(), c.shown) << c.what;
		});
	}
}

TEST(OutlineListView, FullListAndSubitemArithmetic)
{
	Robot robot;
	OutlineWindow w(robot);
	w.Locked([&] {
		BOutlineListView* list = w.list;
		BListItem* a = w.Named("A");
		BListItem* a1 = w.Named("A1");
		BListItem* a1a = w.Named("A1a");
		BListItem* b = w.Named("B");
		BListItem* b1 = w.Named("B1");

		EXPECT_EQ(list->FullListCountItems(), 7);
		EXPECT_EQ(list->CountItems(), 6);
		// Only B1 is hidden, so the two numberings agree up to B at 4 and differ by one after B1:
		// C is 6 in the full list and 5 among the rows.
		EXPECT_EQ(list->FullListIndexOf(b1), 5);
		EXPECT_EQ(list->IndexOf(b1), -1);
		EXPECT_EQ(list->FullListIndexOf(w.Named("C")), 6);
		EXPECT_EQ(list->IndexOf(w.Named("C")), 5);
		EXPECT_TRUE(list->FullListHasItem(b1));
		EXPECT_FALSE(list->HasItem(b1));
		EXPECT_EQ(list->FullListItemAt(7), nullptr);
		EXPECT_EQ(list->FullListFirstItem(), a);
		EXPECT_EQ(list->FullListLastItem(), w.Named("C"));
		EXPECT_FALSE(list->IsExpanded(4));
		EXPECT_TRUE(list->IsExpanded(0));
		EXPECT_FALSE(list->IsExpanded(99));

		EXPECT_EQ(list->Superitem(a1a), a1);
		EXPECT_EQ(list->Superitem(w.Named("A2")), a);
		EXPECT_EQ(list->Superitem(b1), b);
		EXPECT_EQ(list->Superitem(a), nullptr);

		struct Under {
			BListItem* under;
			bool oneLevel;
			int32 count;
			std::vector<const char*> items;
		};
		// A null superitem stands for the top of the outline. Hidden items count too, as B1 under
		// collapsed B shows.
		const Under unders[] = {
			{a, false, 3, {"A1", "A1a", "A2"}},
			{a, true, 2, {"A1", "A2"}},
			{a1, true, 1, {"A1a"}},
			{a1a, false, 0, {}},
			{b, true, 1, {"B1"}},
			{nullptr, true, 3, {"A", "B", "C"}},
			{nullptr, false, 7, {"A", "A1", "A1a", "A2", "B", "B1", "C"}},
		};
		for (const Under& u : unders) {
			std::string what = u.under == nullptr ? "the top"
				: static_cast<BStringItem*>(u.under)->Text();
			what += u.oneLevel ? ", one level" : ", all";
			EXPECT_EQ(list->CountItemsUnder(u.under, u.oneLevel), u.count) << what;
			for (size_t i = 0; i < u.items.size(); i++) {
				// The index counts only the items that qualify: one level under A, index 1 is A2,
				// with A1a passed over.
				auto item = static_cast<BStringItem*>(
					list->ItemUnderAt(u.under, u.oneLevel, int32(i)));
				ASSERT_NE(item, nullptr) << what << " " << i;
				EXPECT_STREQ(item->Text(), u.items[i]) << what;
			}
			EXPECT_EQ(list->ItemUnderAt(u.under, u.oneLevel, u.count), nullptr) << what;
			std::vector<std::string> seen;
			// Returning null keeps the walk going, so every item under the superitem is gathered
			// and the call itself ends in null.
			BListItem* none = list->EachItemUnder(u.under, u.oneLevel,
				[](BListItem* item, void* arg) -> BListItem* {
					static_cast<std::vector<std::string>*>(arg)->push_back(
						static_cast<BStringItem*>(item)->Text());
					return nullptr;
				}, &seen);
			EXPECT_EQ(none, nullptr);
			EXPECT_EQ(seen.size(), u.items.size()) << what;
		}
		// EachItemUnder stops at the first item the function answers.
		BListItem* found = list->EachItemUnder(a, false,
			[](BListItem* item, void*) -> BListItem* {
				return strcmp(static_cast<BStringItem*>(item)->Text(), "A1a") == 0 ? item : nullptr;
			}, nullptr);
		EXPECT_EQ(found, a1a);

		// Select() takes a row, 5 for C, while the full-list call answers 6.
		list->Select(list->IndexOf(w.Named("C")));
		EXPECT_EQ(list->FullListCurrentSelection(0), 6);
		EXPECT_EQ(list->FullListCurrentSelection(1), -1);
	});
}

TEST(OutlineListView, TheLatchExpandsAndCollapsesWithoutSelecting)
{
	Robot robot;
	OutlineWindow w(robot);
	// A's latch sits in the first column, B's too; A1's one level in.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(0, 7)));
	// The click is handled on the window's thread, so the state is read only once things are
	// quiet.
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A B C");
	EXPECT_EQ(w.Locked([&] { return w.list->CurrentSelection(); }), -1);
	EXPECT_EQ(w.Locked([&] { return w.list->fChanges; }), 0);

	// With A collapsed the rows are A, B, C, so row 1 is now B.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(1, 7)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A B B1 C");

	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(0, 7)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A A1 A1a A2 B B1 C");
	// A1's latch is one column in; the first column of its row is nothing.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(1, 7 + 14)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A A1 A2 B B1 C");
	EXPECT_EQ(w.Locked([&] { return w.list->CurrentSelection(); }), -1);

	// Beside the latch the click selects, as in any list.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(1, 60)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A A1 A2 B B1 C");
	EXPECT_EQ(w.Locked([&] { return w.list->FullListCurrentSelection(); }), 1);
}

TEST(OutlineListView, RightAndLeftExpandAndCollapseTheSelectedItem)
{
	Robot robot;
	OutlineWindow w(robot);
	// B is row 4 while A is fully open; 60 lies well to the right of its latch, so the click
	// selects.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(4, 60))); // B
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.KeyPress(B_RIGHT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A A1 A1a A2 B B1 C");
	ASSERT_TRUE(robot.KeyPress(B_DOWN_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.list->FullListCurrentSelection(); }), 5); // B1
	// Left on an item without subitems changes nothing.
	ASSERT_TRUE(robot.KeyPress(B_LEFT_ARROW, 0, w.window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A A1 A1a A2 B B1 C");

	// Collapsing hides the selected subitem, and with it the selection,
	// which is reported once.
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(2, 60))); // A1a
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.list->FullListCurrentSelection(); }), 2);
	// The clicks and keys so far changed the selection too; from zero, only the collapse is
	// counted.
	w.Locked([&] { w.list->fChanges = 0; });
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(0, 7)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(w.Locked([&] { return w.Shown(); }), "A B B1 C");
	EXPECT_EQ(w.Locked([&] { return w.list->CurrentSelection(); }), -1);
	EXPECT_EQ(w.Locked([&] { return w.list->fChanges; }), 1);
	ASSERT_TRUE(robot.ClickAt(w.window, w.RowPoint(0, 7)));
	ASSERT_TRUE(robot.WaitIdle());
	// Showing A1a again must not bring its selection back: the collapse deselected the item
	// itself.
	EXPECT_FALSE(w.Locked([&] { return w.Named("A1a")->IsSelected(); }));
}

TEST(OutlineListView, LatchesAndIndentsAreDrawn)
{
	Robot robot;
	OutlineWindow w(robot);
	ASSERT_TRUE(robot.WaitDrawn(w.window));
	// The darkest pixel of a run of the row, from dx to dx + width.
	auto darkest = [&](int32 row, float from, float width) {
		int32 dark = 255;
		// Scans nine rows of pixels around the row's middle. Red alone stands for brightness, and
		// the minimum starts at 255, so one dark pixel is enough to lower it.
		BPoint middle = w.RowPoint(row, 0);
		for (float dx = from; dx < from + width; dx++) {
			for (float dy = -4; dy <= 4; dy++) {
				rgb_color color;
				EXPECT_TRUE(robot.ReadPixel(w.window, middle + BPoint(dx, dy), &color));
				dark = std::min<int32>(dark, color.red);
			}
		}
		return dark;
	};
	// Below 100 means something is drawn there, above 200 that nothing dark is. Columns are 14
	// wide: A1's latch takes 14 to 27, and A1a's text starts at 42, after two levels and its own
	// latch column. C is row 5, as B1 is hidden.
	EXPECT_LT(darkest(0, 0, 14), 100) << "A's latch";
	EXPECT_GT(darkest(2, 0, 42), 200) << "A1a has no latch, nor text in its indent";
	EXPECT_LT(darkest(1, 14, 14), 100) << "A1's latch, one level in";
	EXPECT_GT(darkest(5, 0, 14), 200) << "C has no latch";
	EXPECT_LT(darkest(2, 42, 14), 100) << "A1a's text starts two levels in";
}
