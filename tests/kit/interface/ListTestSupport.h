#pragma once

// A window holding a multiple-selection list of numbered items inside a
// scroll view, with a list that counts what reaches it, for the list tests.

#include <ListView.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

// Counts SelectionChanged() and every insertion, and keeps what is dropped
// on it. Read it with its window locked.
class CountingList : public BListView {
public:
	CountingList(BRect frame, const char* name, list_view_type type)
		:
		BListView(frame, name, type, B_FOLLOW_ALL_SIDES)
	{
	}

	void SelectionChanged() override { fSelectionChanges++; }
	bool AddItem(BListItem* item) override
	{
		fAddCalls++;
		return BListView::AddItem(item);
	}
	bool AddItem(BListItem* item, int32 index) override
	{
		fAddAtCalls++;
		return BListView::AddItem(item, index);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA) {
			// A copy keeps the fields, not whether the message was dropped.
			fDrops.push_back(*message);
			fDropped.push_back(message->WasDropped());
		}
		BListView::MessageReceived(message);
	}

	int32 fSelectionChanges = 0;
	int32 fAddCalls = 0;
	int32 fAddAtCalls = 0;
	std::vector<BMessage> fDrops;
	std::vector<bool> fDropped;
};

// Items "0", "1", ... in a list of `type` in a fancy scroll view with a
// vertical bar, in a shown window. The list's frame is 200 × 120.
struct ListWindow {
	ListWindow(Robot& robot, int32 count, list_view_type type = B_MULTIPLE_SELECTION_LIST)
	{
		window = new BWindow(BRect(100, 100, 339, 259), "Lists", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, B_ASYNCHRONOUS_CONTROLS);
		BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		window->AddChild(back);
		list = new CountingList(BRect(12, 12, 212, 132), "List", type);
		for (int32 i = 0; i < count; i++)
			list->AddItem(new BStringItem(std::to_string(i).c_str()));
		scroll = new BScrollView("Scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
		back->AddChild(scroll);
		window->Show();
		EXPECT_TRUE(robot.WaitIdle());
		Locked([&] { list->fSelectionChanges = 0; });
	}

	~ListWindow()
	{
		if (window->Lock()) {
			// The list owns none of its items.
			for (int32 i = list->CountItems() - 1; i >= 0; i--)
				delete list->RemoveItem(i);
			window->Quit();
		}
	}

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

	std::vector<int32> Selection()
	{
		return Locked([&] {
			std::vector<int32> selected;
			for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
				selected.push_back(list->CurrentSelection(i));
			return selected;
		});
	}

	int32 Changes()
	{
		return Locked([&] { return list->fSelectionChanges; });
	}

	// The middle of item `index`, in the window's coordinates; the item is
	// scrolled into view first, as a person would scroll to it.
	BPoint ItemPoint(int32 index)
	{
		return Locked([&] {
			BRect frame = list->ItemFrame(index);
			BRect bounds = list->Bounds();
			if (frame.top < bounds.top || frame.bottom > bounds.bottom)
				list->ScrollTo(BPoint(0, frame.top));
			frame = list->ItemFrame(index);
			BPoint middle((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
			return list->ConvertToScreen(middle) - window->Frame().LeftTop();
		});
	}

	// The middle of the list's visible part, in the window's coordinates.
	BPoint ListPoint()
	{
		return Locked([&] {
			BRect bounds = list->Bounds();
			BPoint middle((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
			return list->ConvertToScreen(middle) - window->Frame().LeftTop();
		});
	}

	BWindow* window;
	CountingList* list;
	BScrollView* scroll;
};
