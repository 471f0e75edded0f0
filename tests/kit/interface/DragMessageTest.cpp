// A message dragged from a view and dropped on another, as a person drags
// with the mouse: pressed on the view that starts the drag, moved, and
// released over the view that takes it, in the same window or another.

#include "InterfaceTestSupport.h"

#include <Bitmap.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32 kDragged = 'DRAG';
constexpr uint32 kThanks = 'THNX';

// Starts a drag of kDragged at each press, a rectangle around the press
// (or a bitmap, when asked); keeps the replies it gets.
class Dragger : public BView {
public:
	explicit Dragger(BRect frame, bool bitmap = false)
		: BView(frame, "Dragger", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap) {}

	void MouseDown(BPoint where) override
	{
		BMessage message(kDragged);
		message.AddString("text", "trascinato");
		if (fBitmap) {
			DragMessage(&message, new BBitmap(BRect(0, 0, 15, 15), B_RGBA32), BPoint(3, 4));
		} else
			DragMessage(&message, BRect(where.x - 5, where.y - 7, where.x + 20, where.y + 20));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kThanks)
			fReplies++;
		else
			BView::MessageReceived(message);
	}

	int32 fReplies = 0;

private:
	bool fBitmap;
};

// Records what is dropped on it and answers it, and whether a drag went
// over it.
class Target : public Recorder {
public:
	explicit Target(BRect frame) : Recorder(frame, "Target") {}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override
	{
		if (dragMessage != nullptr && dragMessage->what == kDragged) {
			fDraggedOver++;
			if (transit == B_EXITED_VIEW)
				fDraggedAway++;
		}
		Recorder::MouseMoved(where, transit, dragMessage);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped()) {
			BPoint offset;
			fDropPoint = message->DropPoint(&offset);
			fOffset = offset;
			message->SendReply(kThanks);
		}
		Recorder::MessageReceived(message);
	}

	int32 fDraggedOver = 0;
	int32 fDraggedAway = 0;
	BPoint fDropPoint;
	BPoint fOffset;
};

struct Dropped {
	std::vector<BMessage> messages;
	BPoint dropPoint;
	BPoint offset;
	int32 draggedOver = 0;
	int32 draggedAway = 0;
};

Dropped
DroppedOn(Target* target)
{
	Dropped dropped;
	if (!target->Window()->Lock())
		return dropped;
	dropped.messages = target->Messages();
	dropped.dropPoint = target->fDropPoint;
	dropped.offset = target->fOffset;
	dropped.draggedOver = target->fDraggedOver;
	dropped.draggedAway = target->fDraggedAway;
	target->Window()->Unlock();
	return dropped;
}

int32
RepliesOf(Dragger* dragger)
{
	if (!dragger->Window()->Lock())
		return -1;
	int32 replies = dragger->fReplies;
	dragger->Window()->Unlock();
	return replies;
}

// Presses at `from` in the source window, moves in steps to `to` and
// releases there; both in the source window's coordinates, as the
// pointer's events stay with the window that took the press.
bool
DragAcross(Robot& robot, BWindow* source, BPoint from, BPoint to)
{
	bool delivered = robot.MouseMove(source, from) && robot.MouseDown(source, from);
	for (int step = 1; step <= 4; step++) {
		BPoint point(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
		delivered = robot.MouseMove(source, point, B_PRIMARY_MOUSE_BUTTON) && delivered;
	}
	return robot.MouseUp(source, to) && delivered;
}

}  // namespace

TEST(DragMessage, AMessageDraggedInAWindowIsDroppedOnTheViewUnderThePointer)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(100, 100, 499, 299));
	Dragger* dragger = new Dragger(BRect(10, 10, 100, 100));
	Target* target = new Target(BRect(200, 10, 380, 180));
	BackOf(window)->AddChild(dragger);
	BackOf(window)->AddChild(target);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	// Pressed at (50, 40) of the window, released at (300, 100).
	ASSERT_TRUE(DragAcross(robot, window, BPoint(50, 40), BPoint(300, 100)));
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.WaitFor([&] { return RepliesOf(dragger) == 1; }));
	Dropped dropped = DroppedOn(target);
	ASSERT_EQ(dropped.messages.size(), 1u);
	const BMessage& message = dropped.messages[0];
	EXPECT_EQ(message.what, kDragged);
	const char* text = nullptr;
	EXPECT_EQ(message.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "trascinato");
	// The point on the screen, and where the press held the rectangle.
	EXPECT_EQ(dropped.dropPoint, BPoint(400, 200));
	EXPECT_EQ(dropped.offset, BPoint(5, 7));
	// Nothing of the kit's own comes along.
	EXPECT_FALSE(message.HasMessenger("be:_drag_reply"));
	EXPECT_FALSE(message.HasPoint("be:_server_drop_point"));
	EXPECT_GT(dropped.draggedOver, 0);

	// A press and release without a drag drops nothing.
	ASSERT_TRUE(robot.ClickAt(window, BPoint(300, 100)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(DroppedOn(target).messages.size(), 1u);
	CloseWindow(window);
}

TEST(DragMessage, AMessageDraggedToAnotherWindowIsDroppedThere)
{
	Robot robot;
	BWindow* source = MakeWindow(BRect(50, 50, 249, 249), "Sorgente");
	BWindow* other = MakeWindow(BRect(400, 80, 699, 379), "Destinazione");
	Dragger* dragger = new Dragger(BRect(10, 10, 100, 100), true);
	Target* target = new Target(BRect(20, 20, 280, 280));
	BackOf(source)->AddChild(dragger);
	BackOf(other)->AddChild(target);
	source->Show();
	other->Show();
	ASSERT_TRUE(robot.WaitIdle());

	// Released at (500, 200) on the screen: (450, 150) of the source.
	ASSERT_TRUE(DragAcross(robot, source, BPoint(30, 30), BPoint(450, 150)));
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.WaitFor([&] { return RepliesOf(dragger) == 1; }));
	Dropped dropped = DroppedOn(target);
	ASSERT_EQ(dropped.messages.size(), 1u);
	EXPECT_EQ(dropped.messages[0].what, kDragged);
	EXPECT_EQ(dropped.dropPoint, BPoint(500, 200));
	EXPECT_EQ(dropped.offset, BPoint(3, 4));
	// The view saw it come, though the pointer's events were the source's.
	EXPECT_GT(dropped.draggedOver, 0);

	// Over the target, then away and released where no window of the
	// program is: the target sees it go, and it is lost.
	ASSERT_TRUE(robot.MouseDown(source, BPoint(30, 30)));
	ASSERT_TRUE(robot.MouseMove(source, BPoint(450, 150), B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseMove(source, BPoint(300, 600), B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(robot.MouseUp(source, BPoint(300, 600)));
	ASSERT_TRUE(robot.WaitIdle());
	dropped = DroppedOn(target);
	EXPECT_EQ(dropped.messages.size(), 1u);
	EXPECT_EQ(dropped.draggedAway, 1);
	ASSERT_TRUE(DragAcross(robot, source, BPoint(30, 30), BPoint(450, 150)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(robot.WaitFor([&] { return DroppedOn(target).messages.size() == 2u; }));
	CloseWindow(other);
	CloseWindow(source);
}

TEST(DragMessage, NothingIsDraggedWithoutAButtonHeld)
{
	Robot robot;
	BWindow* window = MakeWindow(BRect(100, 100, 499, 299));
	Dragger* dragger = new Dragger(BRect(10, 10, 100, 100));
	Target* target = new Target(BRect(200, 10, 380, 180));
	BackOf(window)->AddChild(dragger);
	BackOf(window)->AddChild(target);
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());

	ASSERT_TRUE(window->Lock());
	BMessage message(kDragged);
	dragger->DragMessage(&message, BRect(0, 0, 10, 10));
	window->Unlock();
	ASSERT_TRUE(robot.ClickAt(window, BPoint(300, 100)));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(DroppedOn(target).messages.empty());
	CloseWindow(window);
}
