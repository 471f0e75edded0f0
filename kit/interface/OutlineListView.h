#pragma once

// BOutlineListView: a list view whose items form an outline. Each item has
// an outline level (BListItem::OutlineLevel()); the items that follow an
// item at deeper levels are its subitems, and an item shows them only
// while it is expanded (BListItem::IsExpanded()) and shown itself.
//
// Two lists: the full list holds every item in outline order, and the
// list that BListView keeps holds the items shown now. The FullList...
// methods, AddItem(item, index), RemoveItem(index) and IsExpanded(index)
// take indices in the full list; what comes from BListView (ItemAt,
// IndexOf, CountItems, CurrentSelection, Select) takes indices of the
// items shown, as R5 had it.
//
// An item with subitems has a latch in front of it, a triangle pointing
// right when it is collapsed and down when it is expanded; a click on the
// latch expands or collapses it without touching the selection, and so do
// the Right and Left arrow keys for the selected item. Each level is
// indented by the latch's width; the item draws itself in the frame left
// after that (a BStringItem there indents nothing of its own).
//
// AddUnder() puts the new item straight after its superitem, one level
// deeper, as R5 did: items added one after the other under the same
// superitem come out last added first.
//
// Removing an item removes its subitems too; like BListView the outline
// list owns none of its items, so RemoveItem() hands back the item and
// whoever kept the subitems deletes them. Items hidden in a collapsed
// superitem are not selected: collapsing deselects them.
//
// BListView's SortItems, SwapItems, MoveItem and ReplaceItem work on the
// items shown only and would tear them from the outline; an outline list
// sorts with FullListSortItems() and SortItemsUnder().
//
// Threads: like every view, with the window locked; the hooks run on the
// window's thread.

#include <ListView.h>

#include <vector>

class BOutlineListView : public BListView {
public:
	BOutlineListView(BRect frame, const char* name,
		list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BOutlineListView() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// The item joins one level below superitem, straight after it; false
	// when superitem is not in the list.
	virtual bool AddUnder(BListItem* item, BListItem* superitem);

	// At the end of the full list, or before its fullListIndex-th item,
	// at the item's own outline level.
	bool AddItem(BListItem* item) override;
	bool AddItem(BListItem* item, int32 fullListIndex) override;
	bool AddList(BList* newItems) override;
	bool AddList(BList* newItems, int32 fullListIndex) override;

	// Each removes the item with all its subitems.
	bool RemoveItem(BListItem* item) override;
	BListItem* RemoveItem(int32 fullListIndex) override;
	// Removes count items from fullListIndex on, each with its subitems.
	bool RemoveItems(int32 fullListIndex, int32 count) override;
	void MakeEmpty() override;

	BListItem* FullListItemAt(int32 fullListIndex) const;
	// The full-list index of the item shown under the point, or -1.
	int32 FullListIndexOf(BPoint point) const;
	int32 FullListIndexOf(BListItem* item) const;
	BListItem* FullListFirstItem() const;
	BListItem* FullListLastItem() const;
	bool FullListHasItem(BListItem* item) const;
	int32 FullListCountItems() const;
	// The full-list index of the i-th selected item, or -1.
	int32 FullListCurrentSelection(int32 index = 0) const;
	bool FullListIsEmpty() const;
	void FullListDoForEach(bool (*func)(BListItem* item));
	void FullListDoForEach(bool (*func)(BListItem* item, void* arg), void* arg);

	// The item the given one is a subitem of; null for an item of the top
	// level or one not in the list.
	BListItem* Superitem(const BListItem* item);

	void Expand(BListItem* item);
	void Collapse(BListItem* item);
	bool IsExpanded(int32 fullListIndex);

	// Sorts the items of each level among their siblings, each carrying its
	// subitems along. SortItemsUnder() sorts below one item (the whole list
	// when null), only its direct subitems when oneLevelOnly.
	void FullListSortItems(int (*compareFunc)(const BListItem* first, const BListItem* second));
	void SortItemsUnder(BListItem* underItem, bool oneLevelOnly,
		int (*compareFunc)(const BListItem* first, const BListItem* second));

	// Below underItem (the whole list when null): every subitem, or only
	// the direct ones when oneLevelOnly, in outline order.
	int32 CountItemsUnder(BListItem* underItem, bool oneLevelOnly) const;
	// Calls eachFunc for each of them until it answers an item, which is
	// returned; null when it never does.
	BListItem* EachItemUnder(BListItem* underItem, bool oneLevelOnly,
		BListItem* (*eachFunc)(BListItem* item, void* arg), void* arg);
	BListItem* ItemUnderAt(BListItem* underItem, bool oneLevelOnly, int32 index) const;

protected:
	virtual void ExpandOrCollapse(BListItem* underItem, bool expand);
	// Where the latch of an item at that level is drawn in its row.
	virtual BRect LatchRect(BRect itemRect, int32 level) const;
	virtual void DrawLatch(BRect itemRect, int32 level, bool collapsed, bool highlighted,
		bool misTracked);
	// Draws one row shown: the latch, when the item has subitems, and the
	// item in the frame indented for its level.
	virtual void DrawItem(BListItem* item, BRect itemRect, bool complete = false);

private:
	bool _HasSubitems(int32 fullIndex) const;
	// One past the last subitem of the item at fullIndex.
	int32 _SubtreeEnd(int32 fullIndex) const;
	bool _IsShown(int32 fullIndex) const;
	// The subitems of the item at fullIndex that show once it shows.
	std::vector<BListItem*> _ShownUnder(int32 fullIndex) const;
	void _HideSubitems(BListItem* item);
	void _ShowSubitems(BListItem* item);
	// The range of the full list below underItem: [*begin, *end), and the
	// level of its direct subitems.
	bool _RangeUnder(const BListItem* underItem, int32* begin, int32* end, uint32* level) const;
	void _Sort(int32 begin, int32 end, uint32 level, bool oneLevelOnly,
		int (*compareFunc)(const BListItem*, const BListItem*));
	void _ReorderShown();

	std::vector<BListItem*> fFullList;
};
