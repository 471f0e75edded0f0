// The view tree: frames and bounds, conversions, resizing modes, preferred
// sizes, and where the window's hit-testing sends a click.

#include "InterfaceTestSupport.h"

#include <MenuField.h>
#include <PopUpMenu.h>

#include <memory>
#include <type_traits>

namespace {

// A view that would like to be 50 × 20 (BeOS sizes: right − left).
class Sized : public BView {
public:
	Sized(BRect frame) : BView(frame, "Sized", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0) {}
	void GetPreferredSize(float* width, float* height) override
	{
		*width = 50;
		*height = 20;
	}
};

}

TEST(View, FramesBoundsAndConversionsFollowTheTree)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(100, 50, 399, 249));
	BView* outer = new BView(BRect(10, 20, 209, 119), "Outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(5, 6, 54, 36), "Inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	BackOf(window)->AddChild(outer);

	EXPECT_EQ(inner->Frame(), BRect(5, 6, 54, 36));
	EXPECT_EQ(inner->Bounds(), BRect(0, 0, 49, 30));
	EXPECT_EQ(inner->Parent(), outer);
	EXPECT_EQ(BackOf(window)->Parent(), nullptr); // the window's own top view is hidden
	EXPECT_EQ(window->FindView("Inner"), inner);
	EXPECT_EQ(outer->FindView("Inner"), inner);
	EXPECT_EQ(window->FindView("Nothing"), nullptr);

	EXPECT_EQ(inner->ConvertToParent(BPoint(1, 2)), BPoint(6, 8));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(100 + 10 + 5 + 1, 50 + 20 + 6 + 2));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(116, 78)), BPoint(1, 2));
	EXPECT_EQ(inner->ConvertToScreen(inner->Bounds()), BRect(115, 76, 164, 106));

	// Scrolling moves the bounds, not the frame, and the children with it.
	outer->ScrollTo(BPoint(3, 4));
	EXPECT_EQ(outer->Bounds(), BRect(3, 4, 202, 103));
	EXPECT_EQ(outer->Frame(), BRect(10, 20, 209, 119));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(100 + 10 - 3 + 5, 50 + 20 - 4 + 6));

	// Moving the window moves every screen coordinate.
	window->MoveTo(200, 150);
	EXPECT_EQ(window->Frame(), BRect(200, 150, 499, 349));
	EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(200 + 12, 150 + 22));

	CloseWindow(window);
}

TEST(View, ChildrenFollowTheirResizingModeWhenTheParentGrows)
{
	// The parent is 200 × 100 and grows by 40 × 20; each child starts at
	// (20, 10, 60, 30).
	struct Case {
		const char* name;
		uint32 mode;
		BRect expected;
	};
	const Case cases[] = {
		{"none", B_FOLLOW_NONE, BRect(20, 10, 60, 30)},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(20, 10, 60, 30)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(60, 30, 100, 50)},
		{"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(20, 10, 100, 30)},
		{"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(20, 10, 60, 50)},
		{"all sides", B_FOLLOW_ALL_SIDES, BRect(20, 10, 100, 50)},
		{"centres", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(40, 20, 80, 40)},
		{"right top", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(60, 10, 100, 30)},
	};
	// BeOS's packing of the four rules, which stored layouts rely on.
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), 0x1234u);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP), 0x1212u);

	BView parent(BRect(0, 0, 200, 100), "Parent", B_FOLLOW_NONE, 0);
	std::vector<BView*> children;
	for (const Case& c : cases) {
		BView* child = new BView(BRect(20, 10, 60, 30), c.name, c.mode, 0);
		parent.AddChild(child);
		children.push_back(child);
	}
	parent.ResizeBy(40, 20);
	for (size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(children[i]->Frame(), cases[i].expected) << cases[i].name;

	// A window's views follow the window in the same way.
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 299, 199));
	BView* corner = new BView(BRect(250, 170, 290, 190), "Corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
	BackOf(window)->AddChild(corner);
	window->ResizeTo(349, 229);
	EXPECT_EQ(BackOf(window)->Frame(), BRect(0, 0, 349, 229));
	EXPECT_EQ(corner->Frame(), BRect(300, 200, 340, 220));
	CloseWindow(window);
}

TEST(View, ModesAndFlagsAreUint32AsEveryConstructorTakesThem)
{
	// Or'ed together as programs write them, they stay uint32: as ints
	// they made the call below ambiguous between BMenuField's constructor
	// that takes the mode and the one that takes fixedSize first.
	static_assert(std::is_same_v<decltype(B_FOLLOW_LEFT | B_FOLLOW_TOP), uint32>);
	static_assert(std::is_same_v<decltype(B_FOLLOW_ALL_SIDES | B_FOLLOW_NONE), uint32>);
	static_assert(std::is_same_v<decltype(B_WILL_DRAW | B_NAVIGABLE), uint32>);
	static_assert(std::is_same_v<decltype(B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS), uint32>);

	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 299, 99));
	BPopUpMenu* menu = new BPopUpMenu("128");
	BMenuField* field = new BMenuField(BRect(10, 10, 200, 30), "BitRateField", "Bit rate:", menu,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	BMenuField* fixed = new BMenuField(BRect(10, 40, 200, 60), "ModeField", "Mode:",
		new BPopUpMenu("joint"), true, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
	BackOf(window)->AddChild(field);
	BackOf(window)->AddChild(fixed);
	EXPECT_EQ(field->ResizingMode(), B_FOLLOW_LEFT | B_FOLLOW_TOP);
	EXPECT_NE(field->Flags() & B_NAVIGABLE, 0u);
	EXPECT_EQ(field->Menu(), menu);
	EXPECT_EQ(fixed->ResizingMode(), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	window->ResizeBy(40, 0);
	EXPECT_EQ(field->Frame(), BRect(10, 10, 200, 30));
	EXPECT_EQ(fixed->Frame(), BRect(10, 40, 240, 60));
	CloseWindow(window);
}

TEST(View, ResizeToPreferredKeepsTheLeftTopCorner)
{
	Sized view(BRect(30, 40, 31, 41));
	view.ResizeToPreferred();
	EXPECT_EQ(view.Frame(), BRect(30, 40, 80, 60));

	// The base view prefers the size it has.
	BView plain(BRect(7, 8, 20, 30), "Plain", B_FOLLOW_NONE, 0);
	plain.ResizeToPreferred();
	EXPECT_EQ(plain.Frame(), BRect(7, 8, 20, 30));
}

TEST(View, AClickReachesTheDeepestVisibleViewAtItsOwnPoint)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(100, 100, 399, 299));
	Recorder* left = new Recorder(BRect(10, 10, 109, 109), "Left");
	Recorder* child = new Recorder(BRect(20, 30, 59, 49), "Child");
	left->AddChild(child);
	// Added later, so it lies on top where it overlaps "Left".
	Recorder* top = new Recorder(BRect(90, 90, 149, 149), "Top");
	Recorder* hidden = new Recorder(BRect(200, 10, 249, 59), "Hidden");
	BackOf(window)->AddChild(left);
	BackOf(window)->AddChild(top);
	BackOf(window)->AddChild(hidden);
	hidden->Hide();
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	struct Case {
		BPoint windowPoint;
		Recorder* expected;
		BPoint local;
	};
	const Case cases[] = {
		{BPoint(15, 15), left, BPoint(5, 5)},
		{BPoint(30, 40), child, BPoint(0, 0)},   // the child's first pixel
		{BPoint(69, 59), child, BPoint(39, 19)}, // and its last: both edges belong to it
		{BPoint(70, 60), left, BPoint(60, 50)},  // one past it
		{BPoint(95, 95), top, BPoint(5, 5)},     // the overlap goes to the later sibling
		{BPoint(210, 20), nullptr, BPoint()},    // a hidden view takes nothing
	};
	for (const Case& c : cases) {
		std::vector<size_t> before;
		for (Recorder* r : {left, child, top, hidden})
			before.push_back(EventsOf(r, "down").size());
		ASSERT_TRUE(robot.ClickAt(window, c.windowPoint));
		ASSERT_TRUE(robot.WaitIdle());
		int i = 0;
		for (Recorder* r : {left, child, top, hidden}) {
			std::vector<Recorder::Event> downs = EventsOf(r, "down");
			if (r == c.expected) {
				ASSERT_EQ(downs.size(), before[size_t(i)] + 1) << r->Name();
				EXPECT_EQ(downs.back().where, c.local) << r->Name();
				std::vector<Recorder::Event> ups = EventsOf(r, "up");
				ASSERT_FALSE(ups.empty());
				EXPECT_EQ(ups.back().where, c.local);
			} else {
				EXPECT_EQ(downs.size(), before[size_t(i)]) << r->Name();
			}
			i++;
		}
	}
	CloseWindow(window);
}

TEST(View, TheViewThatTookTheMouseDownGetsTheMovesAndTheUp)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 299, 199));
	Recorder* first = new Recorder(BRect(10, 10, 59, 59), "First");
	Recorder* second = new Recorder(BRect(100, 10, 149, 59), "Second");
	BackOf(window)->AddChild(first);
	BackOf(window)->AddChild(second);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(robot.MouseMove(window, BPoint(20, 20)));
	ASSERT_TRUE(robot.MouseDown(window, BPoint(20, 20)));
	ASSERT_TRUE(robot.MouseMove(window, BPoint(120, 20), B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseUp(window, BPoint(120, 20)));
	ASSERT_TRUE(robot.WaitIdle());

	std::vector<Recorder::Event> ups = EventsOf(first, "up");
	ASSERT_EQ(ups.size(), 1u);
	EXPECT_EQ(ups[0].where, BPoint(110, 10)); // in First's coordinates, outside it
	std::vector<Recorder::Event> moves = EventsOf(first, "moved");
	ASSERT_FALSE(moves.empty());
	EXPECT_EQ(moves.back().code, uint32(B_EXITED_VIEW));
	EXPECT_TRUE(EventsOf(second, "down").empty());
	EXPECT_TRUE(EventsOf(second, "up").empty());

	// With the button up, moves go to the view under the pointer again.
	ASSERT_TRUE(robot.MouseMove(window, BPoint(125, 25)));
	ASSERT_TRUE(robot.WaitIdle());
	moves = EventsOf(second, "moved");
	ASSERT_FALSE(moves.empty());
	EXPECT_EQ(moves.back().where, BPoint(25, 15));
	CloseWindow(window);
}

TEST(View, RemovingAViewDetachesItAndDeletingAParentDeletesItsChildren)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(0, 0, 199, 99));
	Recorder* parent = new Recorder(BRect(0, 0, 99, 99), "Parent");
	Recorder* child = new Recorder(BRect(0, 0, 9, 9), "Child");
	std::atomic<bool> childDeleted{false};
	child->WatchDeletion(&childDeleted);
	parent->AddChild(child);
	BackOf(window)->AddChild(parent);
	child->MakeFocus(true);
	EXPECT_EQ(window->CurrentFocus(), child);

	EXPECT_TRUE(parent->RemoveSelf());
	EXPECT_EQ(parent->Window(), nullptr);
	EXPECT_EQ(child->Window(), nullptr);
	EXPECT_EQ(parent->Detached(), 1);
	EXPECT_EQ(child->Detached(), 1);
	EXPECT_EQ(window->CurrentFocus(), nullptr); // the focus left with it
	EXPECT_EQ(window->FindView("Child"), nullptr);
	EXPECT_FALSE(parent->RemoveSelf());

	delete parent;
	EXPECT_TRUE(childDeleted);
	CloseWindow(window);
}
