#pragma once

// BListView: a column of BListItems, one or several of which can be
// selected, usually shown inside a BScrollView.
//
// Selection. In a B_SINGLE_SELECTION_LIST a click selects the item under the
// pointer and nothing else. In a B_MULTIPLE_SELECTION_LIST a plain click
// does the same, Shift-click selects the range from the last plainly clicked
// item (the anchor) to the clicked one, and Control-click (or Command-click)
// adds or takes out one item and moves the anchor there. Dragging with the
// button held selects as it goes. The arrow keys move the selection by one
// item, Page Up and Page Down by a screenful, Home and End to the ends; with
// Shift in a multiple-selection list they stretch the range from the anchor.
// Enter and a double click invoke the invocation message.
//
// Every change of the set of selected items, from a click, a key, Select(),
// Deselect() or the removal of a selected item, calls SelectionChanged()
// exactly once and then sends the selection message; an operation that
// leaves the selection as it was calls neither. Moving or swapping items
// keeps each item's selection (the set does not change, so no call).
//
// Size. Item tops are kept as a running sum, recomputed lazily from the
// first item that changed, so finding the item under a point or the frame
// of an item is a binary search or a lookup, and drawing touches only the
// rows that are visible: a list of a hundred thousand paths scrolls and
// selects as fast as a list of ten.
//
// The list owns none of its items: RemoveItem() hands the item back,
// MakeEmpty() forgets them all, and deleting the list deletes no item.
//
// Threads: like every view, with the window locked (any thread); the hooks
// run on the window's thread.

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include <vector>

class BList;
class BScrollBar;
class BScrollView;

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focused = true) override;
	void AttachedToWindow() override;
	void FrameResized(float newWidth, float newHeight) override;
	void TargetedByScrollView(BScrollView* scrollView) override;
	void WindowActivated(bool active) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	// Scrolling also moves the scroll bars that target the list.
	using BView::ScrollTo;
	void ScrollTo(BPoint where) override;

	// Insertion. Both forms are virtual so that a subclass sees every item
	// that enters the list. A null item or an index past the end is refused
	// with false. As on BeOS nothing stops one item from being added twice;
	// don't.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	virtual bool AddList(BList* items);
	virtual bool AddList(BList* items, int32 index);

	// Removal hands the item back, undeleted; null or false when there is
	// nothing at that place.
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();

	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage; }
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const { return Message(); }
	uint32 InvocationCommand() const { return Command(); }

	// Changing to a single-selection list keeps only the first selected item.
	virtual void SetListType(list_view_type type);
	list_view_type ListType() const { return fListType; }

	BListItem* ItemAt(int32 index) const;
	// The item under the point, in the list's coordinates, or -1.
	int32 IndexOf(BPoint point) const;
	int32 IndexOf(BListItem* item) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	bool HasItem(BListItem* item) const { return IndexOf(item) >= 0; }
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }
	void DoForEach(bool (*func)(BListItem* item));
	void DoForEach(bool (*func)(BListItem* item, void* arg), void* arg);
	const BListItem** Items() const;

	void InvalidateItem(int32 index);
	// Scrolls as little as needed to show the first selected item.
	void ScrollToSelection();

	// Select() in a single-selection list always drops the rest; extend
	// keeps the rest in a multiple-selection list. Indices out of range are
	// ignored.
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const;
	// The index of the i-th selected item, in list order, or -1.
	int32 CurrentSelection(int32 i = 0) const;
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	void Deselect(int32 index);
	virtual void SelectionChanged();

	// Sends the message (the invocation message when null) with "when",
	// "source" and one "index" per selected item, as BeOS did.
	status_t Invoke(BMessage* message = NULL) override;

	void SortItems(int (*compare)(const void*, const void*));
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	bool ReplaceItem(int32 index, BListItem* item);

	// The item's rectangle in the list's coordinates; invalid out of range.
	BRect ItemFrame(int32 index);

	// Called when the pointer leaves an item it pressed, button held; a
	// list that starts a drag returns true. The default does not.
	virtual bool InitiateDrag(BPoint where, int32 index, bool wasSelected);

private:
	friend class BScrollBar;

	// A scroll bar that targets the list tells it so.
	void _SetScrollBar(BScrollBar* bar, orientation direction);

	float _TopOf(int32 index) const;
	float _DataHeight() const;
	void _ValidateTops(int32 through) const;
	int32 _ClampedIndexAt(float y) const;
	void _InvalidateFrom(int32 index);
	void _InvalidateRange(int32 from, int32 to);
	void _UpdateScrollBars();
	bool _InsertItem(BListItem* item, int32 index);
	void _FixMarksAfterInsert(int32 index, int32 count);
	void _FixMarksAfterRemove(int32 index, int32 count);
	// The selection helpers report whether anything changed; the public
	// operation that used them ends with one _SelectionDone().
	bool _SetSelected(int32 index, bool selected);
	bool _DeselectAllBut(int32 from, int32 to);
	// Selects the enabled items between the two, both included, and
	// nothing else; true when that changed the selection.
	bool _SelectOnlyRange(int32 one, int32 other);
	void _SelectionDone(bool changed);
	void _MoveCaret(int32 index, bool extend);
	void _ShowItem(int32 index);
	int32 _PageStep() const;
	uint32 _CurrentModifiers() const;

	std::vector<BListItem*> fItems;
	mutable std::vector<float> fTops; // top of each item; good below fValidTops
	mutable int32 fValidTops;
	mutable std::vector<int32> fSelection; // selected indices, when fSelectionValid
	mutable bool fSelectionValid;
	list_view_type fListType;
	BMessage* fSelectionMessage;
	BScrollBar* fVerticalBar;
	BScrollBar* fHorizontalBar;
	BScrollView* fScrollView;
	int32 fAnchor; // where Shift ranges start
	int32 fCaret;  // the item the keys move from
	bool fTracking;
	bool fTrackingToggles;
	BPoint fTrackStart;
	int32 fTrackIndex;
	bool fTrackWasSelected;
};
