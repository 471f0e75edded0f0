/*
 * Keeps an outline as one flat list, fFullList, where an item's subitems are the deeper items
 * directly after it, and hands the base BListView only the rows that show. The two must agree: the
 * rows are fFullList without the items under a collapsed superitem, in the same order. Adding,
 * removing, expanding and sorting therefore update both. Full-list indexes count every item, while
 * IndexOf(), ItemAt() and CountItems() count shown rows, so code crosses between them by way of
 * the item pointer. Calls qualified with BListView:: change the rows alone.
 */
#include <OutlineListView.h>

#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The width of the latch's column, which is also the indentation of a
// level: R5's latch was a triangle some nine pixels across.
constexpr float kLatchColumn = 14;
constexpr float kLatchSide = 8;

}

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	:
	BListView(frame, name, type, resizingMode, flags)
{
}

BOutlineListView::~BOutlineListView() = default;

// #pragma mark - The outline

bool
BOutlineListView::_HasSubitems(int32 fullIndex) const
{
	// Subitems follow their superitem directly, so looking at the next item is enough. The index
	// must be a valid one.
	size_t next = size_t(fullIndex) + 1;
	return next < fFullList.size()
		&& fFullList[next]->OutlineLevel() > fFullList[size_t(fullIndex)]->OutlineLevel();
}

// Returns the index one past the item's last subitem, at any depth. With levels 0 1 2 1 0, index 0
// gives 4, index 1 gives 3, and the leaf at index 2 gives 3, its own index plus one.
int32
BOutlineListView::_SubtreeEnd(int32 fullIndex) const
{
	uint32 level = fFullList[size_t(fullIndex)]->OutlineLevel();
	size_t end = size_t(fullIndex) + 1;
	while (end < fFullList.size() && fFullList[end]->OutlineLevel() > level)
		end++;
	return int32(end);
}

// Shown when every superitem above it is expanded: walking up, each item
// met at a level shallower than any met so far is the next superitem.
bool
BOutlineListView::_IsShown(int32 fullIndex) const
{
	// The item's own expanded state plays no part, and a top-level item always shows. For levels 0
	// 1 2 with the first item collapsed, the last one passes its expanded superitem at level 1,
	// then meets the collapsed one at level 0 and is hidden.
	uint32 level = fFullList[size_t(fullIndex)]->OutlineLevel();
	for (int32 i = fullIndex - 1; i >= 0 && level > 0; i--) {
		BListItem* above = fFullList[size_t(i)];
		if (above->OutlineLevel() < level) {
			if (!above->IsExpanded())
				return false;
			level = above->OutlineLevel();
		}
	}
	return true;
}

// Lists, in order, the items that belong on screen below an item, going by the expanded flags and
// not by the present rows. A collapsed item gives an empty list.
std::vector<BListItem*>
BOutlineListView::_ShownUnder(int32 fullIndex) const
{
	std::vector<BListItem*> shown;
	BListItem* item = fFullList[size_t(fullIndex)];
	if (!item->IsExpanded())
		return shown;
	int32 end = _SubtreeEnd(fullIndex);
	// Items deeper than a collapsed subitem stay hidden.
	uint32 hiddenBelow = UINT32_MAX;
	for (int32 i = fullIndex + 1; i < end; i++) {
		BListItem* under = fFullList[size_t(i)];
		uint32 level = under->OutlineLevel();
		// With levels 1 2 3 1, the first being collapsed, hiddenBelow becomes 1 and the items at 2
		// and 3 are skipped. The second item at level 1 is not deeper, so it lifts the limit and
		// shows.
		if (level > hiddenBelow)
			continue;
		hiddenBelow = UINT32_MAX;
		shown.push_back(under);
		if (!under->IsExpanded())
			hiddenBelow = level;
	}
	return shown;
}

// Finds the rows to drop by their levels alone, so it works after the item's expanded flag has
// been cleared.
void
BOutlineListView::_HideSubitems(BListItem* item)
{
	int32 shownIndex = IndexOf(item);
	if (shownIndex < 0)
		return;
	uint32 level = item->OutlineLevel();
	int32 end = shownIndex + 1;
	while (end < CountItems() && ItemAt(end)->OutlineLevel() > level)
		end++;
	// The base class is named because this class's RemoveItems() takes full-list indexes and would
	// drop the items from the outline. For a row at 2 and an end of 5, rows 3 and 4 go.
	if (end > shownIndex + 1)
		BListView::RemoveItems(shownIndex + 1, end - shownIndex - 1);
}

void
BOutlineListView::_ShowSubitems(BListItem* item)
{
	int32 shownIndex = IndexOf(item);
	// An item that is hidden itself has no row to put subitems under; its flag counts once its
	// superitem expands.
	if (shownIndex < 0)
		return;
	// The item must already be flagged as expanded, or this list comes back empty.
	std::vector<BListItem*> shown = _ShownUnder(FullListIndexOf(item));
	if (shown.empty())
		return;
	BList list;
	for (BListItem* under : shown)
		list.AddItem(under);
	BListView::AddList(&list, shownIndex + 1);
}

bool
BOutlineListView::_RangeUnder(const BListItem* underItem, int32* begin, int32* end,
	uint32* level) const
{
	// Null stands for the whole outline, whose direct children are at level 0. For a real item the
	// range leaves out the item itself, and the level is that of its direct subitems.
	if (underItem == nullptr) {
		*begin = 0;
		*end = FullListCountItems();
		*level = 0;
		return true;
	}
	auto found = std::find(fFullList.begin(), fFullList.end(), underItem);
	if (found == fFullList.end())
		return false;
	int32 index = int32(found - fFullList.begin());
	*begin = index + 1;
	*end = _SubtreeEnd(index);
	*level = underItem->OutlineLevel() + 1;
	return true;
}

// #pragma mark - Adding and removing

bool
BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	int32 superIndex = FullListIndexOf(superitem);
	// A null superitem is caught here too, since its index is -1.
	if (item == nullptr || superIndex < 0)
		return false;
	// The level is set before the insertion because AddItem() decides by it whether the item
	// shows. The item becomes the first subitem, ahead of those already there.
	item->SetOutlineLevel(superitem->OutlineLevel() + 1);
	return BOutlineListView::AddItem(item, superIndex + 1);
}

bool
BOutlineListView::AddItem(BListItem* item)
{
	return BOutlineListView::AddItem(item, FullListCountItems());
}

bool
BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
	if (item == nullptr || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	// The insertion comes first, as _IsShown() reads the item and those above it from fFullList.
	fFullList.insert(fFullList.begin() + fullListIndex, item);
	if (!_IsShown(fullListIndex)) {
		// Hidden items are never selected (see Collapse).
		item->Deselect();
		// Even a hidden newcomer can give the collapsed item above it its first subitem, and with
		// it a latch.
		Invalidate();
		return true;
	}
	// The new row goes below the nearest item above that has one. With a collapsed A at index 0
	// and its two hidden subitems after it, an item of A's level added at index 3 skips both,
	// finds A at row 0 and gets row 1. With no row above it goes to row 0.
	int32 shownIndex = 0;
	for (int32 i = fullListIndex - 1; i >= 0; i--) {
		int32 above = IndexOf(fFullList[size_t(i)]);
		if (above >= 0) {
			shownIndex = above + 1;
			break;
		}
	}
	BListView::AddItem(item, shownIndex);
	// A collapsed item put in front of deeper items takes them in as its
	// subitems, which it hides.
	if (!item->IsExpanded())
		_HideSubitems(item);
	// The latch of the item above may have come or gone.
	Invalidate();
	return true;
}

bool
BOutlineListView::AddList(BList* newItems)
{
	return BOutlineListView::AddList(newItems, FullListCountItems());
}

bool
BOutlineListView::AddList(BList* newItems, int32 fullListIndex)
{
	if (newItems == nullptr || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	int32 at = fullListIndex;
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		// The position moves on only after a successful insertion, so a null entry leaves no gap
		// and the rest stay in order.
		if (BOutlineListView::AddItem(static_cast<BListItem*>(newItems->ItemAt(i)), at))
			at++;
	}
	return true;
}

// Takes the item out together with its whole subtree and returns the item alone. Nothing is
// deleted here, so a caller who wants the subitems must get hold of them beforehand.
BListItem*
BOutlineListView::RemoveItem(int32 fullListIndex)
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return nullptr;
	BListItem* item = fFullList[size_t(fullListIndex)];
	int32 end = _SubtreeEnd(fullListIndex);
	// What shows of the item and its subitems is one run of rows.
	int32 shownIndex = IndexOf(item);
	// A hidden item has only hidden subitems, so there are no rows to remove.
	if (shownIndex >= 0) {
		int32 shownEnd = shownIndex + 1;
		while (shownEnd < CountItems() && ItemAt(shownEnd)->OutlineLevel() > item->OutlineLevel())
			shownEnd++;
		BListView::RemoveItems(shownIndex, shownEnd - shownIndex);
	}
	fFullList.erase(fFullList.begin() + fullListIndex, fFullList.begin() + end);
	Invalidate();
	return item;
}

bool
BOutlineListView::RemoveItem(BListItem* item)
{
	int32 index = FullListIndexOf(item);
	return index >= 0 && BOutlineListView::RemoveItem(index) != nullptr;
}

bool
BOutlineListView::RemoveItems(int32 fullListIndex, int32 count)
{
	if (fullListIndex < 0 || count <= 0 || fullListIndex >= FullListCountItems())
		return false;
	// The following items move down, so each pass removes at the same index. The size is read
	// again each time because a pass may take several items.
	for (int32 i = 0; i < count && fullListIndex < FullListCountItems(); i++)
		BOutlineListView::RemoveItem(fullListIndex);
	return true;
}

void
BOutlineListView::MakeEmpty()
{
	fFullList.clear();
	BListView::MakeEmpty();
}

// #pragma mark - The full list

BListItem*
BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return nullptr;
	return fFullList[size_t(fullListIndex)];
}

int32
BOutlineListView::FullListIndexOf(BPoint point) const
{
	// The row found at the point is turned into its item first, since row numbers and full-list
	// indexes differ once something is collapsed.
	return FullListIndexOf(ItemAt(IndexOf(point)));
}

int32
BOutlineListView::FullListIndexOf(BListItem* item) const
{
	if (item == nullptr)
		return -1;
	auto found = std::find(fFullList.begin(), fFullList.end(), item);
	return found == fFullList.end() ? -1 : int32(found - fFullList.begin());
}

BListItem*
BOutlineListView::FullListFirstItem() const
{
	return fFullList.empty() ? nullptr : fFullList.front();
}

BListItem*
BOutlineListView::FullListLastItem() const
{
	return fFullList.empty() ? nullptr : fFullList.back();
}

bool
BOutlineListView::FullListHasItem(BListItem* item) const
{
	return FullListIndexOf(item) >= 0;
}

int32
BOutlineListView::FullListCountItems() const
{
	return int32(fFullList.size());
}

int32
BOutlineListView::FullListCurrentSelection(int32 index) const
{
	return FullListIndexOf(ItemAt(CurrentSelection(index)));
}

bool
BOutlineListView::FullListIsEmpty() const
{
	return fFullList.empty();
}

void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	// Walking a copy lets the function add or remove items. The copy still holds what was removed,
	// so the function must not delete an item the walk has yet to reach. Returning true stops the
	// walk.
	for (BListItem* item : std::vector<BListItem*>(fFullList)) {
		if (func(item))
			break;
	}
}

void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (BListItem* item : std::vector<BListItem*>(fFullList)) {
		if (func(item, arg))
			break;
	}
}

BListItem*
BOutlineListView::Superitem(const BListItem* item)
{
	auto found = std::find(fFullList.begin(), fFullList.end(), item);
	if (item == nullptr || found == fFullList.end() || item->OutlineLevel() == 0)
		return nullptr;
	// A reverse iterator made from found points at the item before it, so the search starts
	// directly above. The first shallower item is the superitem: with levels 0 1 2 2, the last
	// item passes its sibling and gets the one at level 1.
	for (auto above = std::make_reverse_iterator(found); above != fFullList.rend(); ++above) {
		if ((*above)->OutlineLevel() < item->OutlineLevel())
			return *above;
	}
	return nullptr;
}

// #pragma mark - Expanding

void
BOutlineListView::Expand(BListItem* item)
{
	ExpandOrCollapse(item, true);
}

void
BOutlineListView::Collapse(BListItem* item)
{
	ExpandOrCollapse(item, false);
}

void
BOutlineListView::ExpandOrCollapse(BListItem* item, bool expand)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0 || item->IsExpanded() == expand)
		return;
	// The flag changes before the rows, because _ShowSubitems() works from it. Subitems keep their
	// own flags, so expanding again brings back the inner state as it was.
	item->SetExpanded(expand);
	if (expand) {
		_ShowSubitems(item);
	} else {
		_HideSubitems(item);
		// Subitems already hidden deeper down keep no selection either.
		for (int32 i = fullIndex + 1; i < _SubtreeEnd(fullIndex); i++)
			fFullList[size_t(i)]->Deselect();
	}
	// The item's own row is repainted because its latch now points the other way.
	InvalidateItem(IndexOf(item));
}

bool
BOutlineListView::IsExpanded(int32 fullListIndex)
{
	BListItem* item = FullListItemAt(fullListIndex);
	return item != nullptr && item->IsExpanded();
}

// #pragma mark - Below an item

int32
BOutlineListView::CountItemsUnder(BListItem* underItem, bool oneLevelOnly) const
{
	int32 begin, end;
	uint32 level;
	if (!_RangeUnder(underItem, &begin, &end, &level))
		return 0;
	// For levels 0 1 2 1, the first item has three items under it, but two when only one level is
	// counted.
	if (!oneLevelOnly)
		return end - begin;
	int32 count = 0;
	for (int32 i = begin; i < end; i++)
		count += fFullList[size_t(i)]->OutlineLevel() == level;
	return count;
}

BListItem*
BOutlineListView::EachItemUnder(BListItem* underItem, bool oneLevelOnly,
	BListItem* (*eachFunc)(BListItem* item, void* arg), void* arg)
{
	int32 begin, end;
	uint32 level;
	if (eachFunc == nullptr || !_RangeUnder(underItem, &begin, &end, &level))
		return nullptr;
	// A copy: the function may change the list.
	std::vector<BListItem*> items(fFullList.begin() + begin, fFullList.begin() + end);
	for (BListItem* item : items) {
		if (oneLevelOnly && item->OutlineLevel() != level)
			continue;
		// The first answer that is not null ends the walk and becomes the result, so the function
		// can serve as a search.
		if (BListItem* answer = eachFunc(item, arg))
			return answer;
	}
	return nullptr;
}

BListItem*
BOutlineListView::ItemUnderAt(BListItem* underItem, bool oneLevelOnly, int32 index) const
{
	int32 begin, end;
	uint32 level;
	if (index < 0 || !_RangeUnder(underItem, &begin, &end, &level))
		return nullptr;
	for (int32 i = begin; i < end; i++) {
		BListItem* item = fFullList[size_t(i)];
		if (oneLevelOnly && item->OutlineLevel() != level)
			continue;
		// The index counts down only on items that pass the level test, so it numbers the direct
		// subitems alone when oneLevelOnly is set.
		if (index-- == 0)
			return item;
	}
	return nullptr;
}

// #pragma mark - Sorting

void
BOutlineListView::FullListSortItems(int (*compareFunc)(const BListItem*, const BListItem*))
{
	SortItemsUnder(nullptr, false, compareFunc);
}

void
BOutlineListView::SortItemsUnder(BListItem* underItem, bool oneLevelOnly,
	int (*compareFunc)(const BListItem*, const BListItem*))
{
	int32 begin, end;
	uint32 level;
	if (compareFunc == nullptr || !_RangeUnder(underItem, &begin, &end, &level))
		return;
	_Sort(begin, end, level, oneLevelOnly, compareFunc);
	// _Sort() rearranges only fFullList; this brings the rows into line.
	_ReorderShown();
}

// Sorts the siblings at `level` in [begin, end) as blocks, each an item
// with its subitems, then the subitems of each block.
void
BOutlineListView::_Sort(int32 begin, int32 end, uint32 level, bool oneLevelOnly,
	int (*compareFunc)(const BListItem*, const BListItem*))
{
	struct Block {
		int32 begin;
		int32 end;
	};
	std::vector<Block> blocks;
	for (int32 i = begin; i < end;) {
		int32 blockEnd = i + 1;
		while (blockEnd < end && fFullList[size_t(blockEnd)]->OutlineLevel() > level)
			blockEnd++;
		blocks.push_back({i, blockEnd});
		i = blockEnd;
	}
	// Blocks are compared by their first items alone, and the stable sort keeps equal ones in
	// their old order. The comparison reads fFullList through old indexes, so the list must not
	// change until the sort is done.
	std::stable_sort(blocks.begin(), blocks.end(), [&](const Block& a, const Block& b) {
		return compareFunc(fFullList[size_t(a.begin)], fFullList[size_t(b.begin)]) < 0;
	});
	// The result is built aside, as the blocks still name old positions. B b A a, with b and a as
	// subitems, has blocks 0 to 2 and 2 to 4 and becomes A a B b.
	std::vector<BListItem*> sorted;
	sorted.reserve(size_t(end - begin));
	for (const Block& block : blocks) {
		sorted.insert(sorted.end(), fFullList.begin() + block.begin,
			fFullList.begin() + block.end);
	}
	std::copy(sorted.begin(), sorted.end(), fFullList.begin() + begin);
	if (oneLevelOnly)
		return;
	// The blocks now stand in new places, so their bounds are worked out afresh before the
	// subitems of each are sorted.
	for (int32 i = begin; i < end;) {
		int32 blockEnd = _SubtreeEnd(i);
		if (blockEnd > i + 1)
			_Sort(i + 1, blockEnd, fFullList[size_t(i)]->OutlineLevel() + 1, false, compareFunc);
		i = blockEnd;
	}
}

namespace {

// Where each item now stands in the full list, for the comparison that
// BListView::SortItems takes, which has no room for a context. Only the
// window's thread sorts, one list at a time.
thread_local const std::unordered_map<const BListItem*, int32>* sFullOrder = nullptr;

int
CompareByFullOrder(const void* first, const void* second)
{
	// The arguments point at elements of the array being sorted, which are item pointers
	// themselves, hence the double indirection. at() throws for an unknown item, so every row must
	// also be in fFullList.
	int32 a = sFullOrder->at(*static_cast<const BListItem* const*>(first));
	int32 b = sFullOrder->at(*static_cast<const BListItem* const*>(second));
	return a < b ? -1 : (a > b ? 1 : 0);
}

}

// Sorting moves subtrees whole, so the same items show as before, in the
// full list's new order.
void
BOutlineListView::_ReorderShown()
{
	std::unordered_map<const BListItem*, int32> order;
	for (size_t i = 0; i < fFullList.size(); i++)
		order[fFullList[i]] = int32(i);
	// The pointer leads to a local map, so it is set only for the length of the sort and cleared
	// before the map goes away.
	sFullOrder = &order;
	SortItems(CompareByFullOrder);
	sFullOrder = nullptr;
}

// #pragma mark - Drawing and input

BRect
BOutlineListView::LatchRect(BRect itemRect, int32 level) const
{
	// Each level moves the latch one column right: at level 2 in a row starting at 0, it covers 28
	// to 41. MouseDown() tests the same rectangle that DrawLatch() draws in.
	float left = itemRect.left + kLatchColumn * float(level);
	return BRect(left, itemRect.top, left + kLatchColumn - 1, itemRect.bottom);
}

void
BOutlineListView::DrawLatch(BRect itemRect, int32 level, bool collapsed, bool highlighted,
	bool misTracked)
{
	(void)misTracked;
	BRect latch = LatchRect(itemRect, level);
	float middleX = std::floor((latch.left + latch.right) / 2);
	float middleY = std::floor((latch.top + latch.bottom) / 2);
	float half = kLatchSide / 2;
	BPoint a, b, c;
	// With half being 4, the right-pointing triangle runs from 2 left of the middle to a tip 3
	// right of it, and is 8 high. The other is the same shape turned downwards.
	if (collapsed) {
		// Pointing right.
		a = BPoint(middleX - half / 2, middleY - half);
		b = BPoint(middleX + half / 2 + 1, middleY);
		c = BPoint(middleX - half / 2, middleY + half);
	} else {
		// Pointing down.
		a = BPoint(middleX - half, middleY - half / 2);
		b = BPoint(middleX + half, middleY - half / 2);
		c = BPoint(middleX, middleY + half / 2 + 1);
	}
	rgb_color fill = highlighted ? rgb_color{0, 0, 0, 255} : rgb_color{96, 96, 96, 255};
	SetHighColor(fill);
	FillTriangle(a, b, c);
	SetHighColor(0, 0, 0);
	StrokeTriangle(a, b, c);
}

void
BOutlineListView::DrawItem(BListItem* item, BRect itemRect, bool complete)
{
	int32 fullIndex = FullListIndexOf(item);
	int32 level = int32(item->OutlineLevel());
	if (fullIndex >= 0 && _HasSubitems(fullIndex))
		DrawLatch(itemRect, level, !item->IsExpanded(), false, false);
	BRect frame = itemRect;
	// The extra column is kept free even without a latch, so that siblings with and without
	// subitems line up. Content starts at 14 for level 0 and at 28 for level 1.
	frame.left += kLatchColumn * float(level + 1);
	item->DrawItem(this, frame, complete);
}

void
BOutlineListView::Draw(BRect updateRect)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	// An update area starting above the view's origin is clamped to 0, because no row lies there
	// and the search would find none.
	int32 first = IndexOf(BPoint(updateRect.left, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	for (int32 i = first; i < count; i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		DrawItem(ItemAt(i), frame, false);
	}
}

void
BOutlineListView::MouseDown(BPoint where)
{
	int32 index = IndexOf(where);
	BListItem* item = ItemAt(index);
	if (item != nullptr && _HasSubitems(FullListIndexOf(item))
			&& LatchRect(ItemFrame(index), int32(item->OutlineLevel())).Contains(where)) {
		// A click on the latch does not reach the base class, so the focus is taken here, and the
		// click selects nothing.
		if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
			MakeFocus(true);
		ExpandOrCollapse(item, !item->IsExpanded());
		return;
	}
	BListView::MouseDown(where);
}

void
BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
	// The right arrow expands and the left one collapses the first selected item. Both keys end
	// here even when there is nothing to open or close.
	if (numBytes == 1 && (bytes[0] == B_RIGHT_ARROW || bytes[0] == B_LEFT_ARROW)) {
		BListItem* item = ItemAt(CurrentSelection(0));
		if (item != nullptr && _HasSubitems(FullListIndexOf(item)))
			ExpandOrCollapse(item, bytes[0] == B_RIGHT_ARROW);
		return;
	}
	BListView::KeyDown(bytes, numBytes);
}
