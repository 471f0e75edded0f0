/*
 * Keeps a scrolling column of rows and turns clicks, keys and messages into changes of its
 * selection. Two lazily rebuilt caches sit beside the item vector: the row tops, good only below
 * fValidTops, and the sorted selected indices, good only while fSelectionValid holds; the flag in
 * each item is what the second is rebuilt from. Code that changes the items must mend or
 * invalidate both caches and adjust the anchor and caret before it redraws, updates the scroll
 * bars and reports. Selection helpers return whether they changed anything, and the public
 * operation passes the result to _SelectionDone() as its last step.
 */
#include <ListView.h>

#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>
#include <private/accessibility/Accessibility.h>

#include <algorithm>
#include <cmath>

namespace {

// How far the pointer may travel, button held, before a press on a
// selected item counts as the start of a drag.
constexpr float kDragSlop = 4;

// Rows the mouse wheel scrolls per notch, in small steps.
constexpr float kWheelSteps = 3;

}

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fValidTops(0),
	fSelectionValid(true),
	fListType(type),
	fSelectionMessage(nullptr),
	fVerticalBar(nullptr),
	fHorizontalBar(nullptr),
	fScrollView(nullptr),
	fAnchor(-1),
	fCaret(-1),
	fTracking(false),
	fTrackingToggles(false),
	fTrackIndex(-1),
	fTrackWasSelected(false)
{
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
}

BListView::~BListView()
{
	// The scroll bars may outlive the list inside a scroll view that is
	// being deleted; they must not scroll a list that is gone.
	for (BScrollBar* bar : {fVerticalBar, fHorizontalBar}) {
		// A bar that has since been pointed at another view keeps that target.
		if (bar != nullptr && bar->Target() == this)
			bar->SetTarget(static_cast<BView*>(nullptr));
	}
	// The list owns this message from the moment SetSelectionMessage() receives it.
	delete fSelectionMessage;
}

// #pragma mark - Layout of the rows

void
BListView::_ValidateTops(int32 through) const
{
	// Extends the good part of fTops up to the given index and does nothing when it already
	// reaches that far. A row takes Height() + 1, so heights 14, 14 and 20 give the tops 0, 15 and
	// 30. An index past the end is cut to the last item.
	through = std::min(through, CountItems() - 1);
	if (through < fValidTops)
		return;
	float top = 0;
	// Resumes just below the last row whose top is still good, so a change at row 900 doesn't cost
	// a new sum over the 900 rows above it.
	if (fValidTops > 0) {
		int32 previous = fValidTops - 1;
		top = fTops[size_t(previous)] + fItems[size_t(previous)]->Height() + 1;
	}
	for (int32 i = fValidTops; i <= through; i++) {
		fTops[size_t(i)] = top;
		top += fItems[size_t(i)]->Height() + 1;
	}
	fValidTops = through + 1;
}

// An index at or past the end gives the bottom of all rows. _InvalidateFrom() needs this after the
// last items were removed, when its index equals CountItems().
float
BListView::_TopOf(int32 index) const
{
	if (index <= 0)
		return 0;
	if (index >= CountItems())
		return _DataHeight();
	_ValidateTops(index);
	return fTops[size_t(index)];
}

// The rows' total extent, counted with the extra 1 of each row: heights 14, 14 and 20 give 51, so
// the last row covers 30 to 50.
float
BListView::_DataHeight() const
{
	int32 count = CountItems();
	if (count == 0)
		return 0;
	_ValidateTops(count - 1);
	return fTops[size_t(count - 1)] + fItems[size_t(count - 1)]->Height() + 1;
}

// Finds the last row whose top is not below y. With tops 0, 15 and 30, y = 15 gives row 1 and y =
// 14.5 still row 0. A y above the list gives the first row and one below it the last; only an
// empty list gives -1. All tops are good afterwards, which Draw() relies on.
int32
BListView::_ClampedIndexAt(float y) const
{
	int32 count = CountItems();
	if (count == 0)
		return -1;
	_ValidateTops(count - 1);
	auto after = std::upper_bound(fTops.begin(), fTops.end(), y);
	if (after == fTops.begin())
		return 0;
	return int32(after - fTops.begin()) - 1;
}

BRect
BListView::ItemFrame(int32 index)
{
	if (index < 0 || index >= CountItems())
		return BRect();
	BRect bounds = Bounds();
	float top = _TopOf(index);
	return BRect(bounds.left, top, bounds.right, top + fItems[size_t(index)]->Height());
}

// Filters out points above and below the rows, which _ClampedIndexAt() would assign to the first
// or last one. The horizontal position plays no part.
int32
BListView::IndexOf(BPoint point) const
{
	if (point.y < 0 || point.y >= _DataHeight())
		return -1;
	return _ClampedIndexAt(point.y);
}

void
BListView::_InvalidateFrom(int32 index)
{
	if (Window() == nullptr)
		return;
	// Everything from this row to the bottom of the view is redrawn, because a change of one row
	// shifts those under it and may uncover empty space after the last.
	BRect bounds = Bounds();
	float top = _TopOf(index);
	if (top > bounds.bottom)
		return;
	Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}

void
BListView::_InvalidateRange(int32 from, int32 to)
{
	if (Window() == nullptr || from > to)
		return;
	// The last index must be in range, since its height is read unchecked. A range scrolled wholly
	// out of view leaves an invalid intersection and costs no redraw.
	BRect bounds = Bounds();
	BRect range(bounds.left, _TopOf(from), bounds.right,
		_TopOf(to) + fItems[size_t(to)]->Height());
	range = range & bounds;
	if (range.IsValid())
		Invalidate(range);
}

void
BListView::InvalidateItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return;
	// The item may have changed its height.
	fValidTops = std::min(fValidTops, index + 1);
	_InvalidateRange(index, index);
	_UpdateScrollBars();
}

void
BListView::Draw(BRect updateRect)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	// This call has brought every top up to date, so the loop can read fTops directly. It stops at
	// the first row that begins below the update rectangle.
	int32 first = _ClampedIndexAt(updateRect.top);
	BRect bounds = Bounds();
	for (int32 i = first; i < count; i++) {
		float top = fTops[size_t(i)];
		if (top > updateRect.bottom)
			break;
		BRect frame(bounds.left, top, bounds.right, top + fItems[size_t(i)]->Height());
		fItems[size_t(i)]->DrawItem(this, frame, false);
	}
}

// #pragma mark - Scrolling

void
BListView::_SetScrollBar(BScrollBar* bar, orientation direction)
{
	if (direction == B_VERTICAL)
		fVerticalBar = bar;
	else
		fHorizontalBar = bar;
	_UpdateScrollBars();
}

void
BListView::TargetedByScrollView(BScrollView* scrollView)
{
	fScrollView = scrollView;
}

// With 100 visible rows of pixels, 250 of data and a first item 15 high, the range is 0 to 150,
// the proportion 0.4, the small step 15 and the large step 85, which keeps one row in sight. When
// everything fits, the range is 0 and the proportion 1.
void
BListView::_UpdateScrollBars()
{
	if (fVerticalBar == nullptr)
		return;
	float visible = Bounds().Height() + 1;
	float data = _DataHeight();
	float range = std::max(0.0f, data - visible);
	float small = IsEmpty() ? 20 : fItems[0]->Height() + 1;
	fVerticalBar->SetSteps(small, std::max(small, visible - small));
	fVerticalBar->SetProportion(data > 0 ? std::min(1.0f, visible / data) : 1.0f);
	fVerticalBar->SetRange(0, range);
}

// A bar is set only when its value differs, so that the list and a bar that scrolls it don't keep
// setting each other.
void
BListView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
	if (fVerticalBar != nullptr && fVerticalBar->Value() != where.y)
		fVerticalBar->SetValue(where.y);
	if (fHorizontalBar != nullptr && fHorizontalBar->Value() != where.x)
		fHorizontalBar->SetValue(where.x);
}

// Scrolls only as far as needed. In a view with Bounds().Height() 99 at the top, a row from 200 to
// 214 scrolls to 115, which puts its bottom on the view's last line. A row taller than the view,
// say 200 to 349, takes the smaller value, 200, so that its beginning shows.
void
BListView::_ShowItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::min(frame.top, frame.bottom - bounds.Height())));
}

void
BListView::ScrollToSelection()
{
	_ShowItem(CurrentSelection(0));
}

void
BListView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	_UpdateScrollBars();
}

void
BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A target set before the list joined the window is kept.
	if (!Messenger().IsValid())
		SetTarget(Window());
	BFont font;
	GetFont(&font);
	// Items added outside a window were never given the font. Update() may change their heights,
	// so all the tops are then summed afresh.
	for (BListItem* item : fItems)
		item->Update(this, &font);
	fValidTops = 0;
	_UpdateScrollBars();
}

void
BListView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = Bounds().Width();
	// The sum counts pixel rows while a view's height is one less: 51 rows give 50.
	if (height != nullptr)
		*height = std::max(0.0f, _DataHeight() - 1);
}

void
BListView::ResizeToPreferred()
{
	BView::ResizeToPreferred();
}

// #pragma mark - Items

bool
BListView::_InsertItem(BListItem* item, int32 index)
{
	// The steps shared by AddItem() and AddList(); redrawing, scroll bars and reporting are left
	// to them, so that a long list pays for these once.
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	// Only a placeholder that keeps fTops as long as fItems; lowering fValidTops has the real
	// value computed later.
	fTops.insert(fTops.begin() + index, 0.0f);
	fValidTops = std::min(fValidTops, index);
	if (Window() != nullptr) {
		BFont font;
		GetFont(&font);
		item->Update(this, &font);
	}
	if (fSelectionValid) {
		// Selected indices from here on move down by one before the new one goes in. Inserting a
		// selected item at 2 turns {1, 3} into {1, 4} and then {1, 2, 4}, still sorted as the
		// binary searches require.
		auto at = std::lower_bound(fSelection.begin(), fSelection.end(), index);
		for (auto it = at; it != fSelection.end(); ++it)
			++*it;
		if (item->IsSelected())
			fSelection.insert(at, index);
	}
	_FixMarksAfterInsert(index, 1);
	return true;
}

bool
BListView::AddItem(BListItem* item)
{
	// Not through the virtual form: a subclass that overrides both must
	// see one call per insertion.
	return BListView::AddItem(item, CountItems());
}

bool
BListView::AddItem(BListItem* item, int32 index)
{
	if (!_InsertItem(item, index))
		return false;
	_InvalidateFrom(index);
	_UpdateScrollBars();
	if (item->IsSelected()) {
		// In a single-selection list an item that arrives selected displaces the earlier
		// selection.
		if (fListType == B_SINGLE_SELECTION_LIST)
			_DeselectAllBut(index, index);
		_SelectionDone(true);
	}
	return true;
}

bool
BListView::AddList(BList* items)
{
	return items != nullptr && BListView::AddList(items, CountItems());
}

bool
BListView::AddList(BList* items, int32 index)
{
	if (items == nullptr || index < 0 || index > CountItems())
		return false;
	bool selected = false;
	int32 at = index;
	for (int32 i = 0; i < items->CountItems(); i++) {
		auto item = static_cast<BListItem*>(items->ItemAt(i));
		// The position advances only after a successful insertion, so a null entry is skipped and
		// leaves no gap.
		if (_InsertItem(item, at)) {
			selected |= item->IsSelected();
			at++;
		}
	}
	_InvalidateFrom(index);
	_UpdateScrollBars();
	if (selected) {
		// Several selected items may have come in at once. The topmost of the whole list stays,
		// even if it was there before.
		if (fListType == B_SINGLE_SELECTION_LIST)
			_DeselectAllBut(CurrentSelection(0), CurrentSelection(0));
		_SelectionDone(true);
	}
	return true;
}

BListItem*
BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	// Fetched first, because the index names another item, or none, once the removal is done.
	BListItem* item = fItems[size_t(index)];
	if (!BListView::RemoveItems(index, 1))
		return nullptr;
	return item;
}

bool
BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && BListView::RemoveItem(index) != nullptr;
}

bool
BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count <= 0 || index >= CountItems())
		return false;
	// A count reaching past the end is cut to what is there. Subtracting, rather than adding index
	// and count, can't overflow.
	count = std::min(count, CountItems() - index);
	bool selected = false;
	for (int32 i = index; i < index + count; i++) {
		if (fItems[size_t(i)]->IsSelected()) {
			selected = true;
			// A removed item carries no selection into another list.
			fItems[size_t(i)]->Deselect();
		}
	}
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	fTops.erase(fTops.begin() + index, fTops.begin() + index + count);
	fValidTops = std::min(fValidTops, index);
	if (fSelectionValid) {
		// Removing two items at 3 from the selection {1, 3, 5} first lowers the 5 to 3 and then
		// erases the old 3, leaving {1, 3}. The shift comes before the erase, which would make the
		// iterator unusable.
		auto first = std::lower_bound(fSelection.begin(), fSelection.end(), index);
		auto last = std::lower_bound(first, fSelection.end(), index + count);
		for (auto it = last; it != fSelection.end(); ++it)
			*it -= count;
		fSelection.erase(first, last);
	}
	_FixMarksAfterRemove(index, count);
	_InvalidateFrom(index);
	_UpdateScrollBars();
	_SelectionDone(selected);
	return true;
}

void
BListView::MakeEmpty()
{
	if (IsEmpty())
		return;
	BListView::RemoveItems(0, CountItems());
	ScrollTo(BPoint(Bounds().left, 0));
}

BListItem*
BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32
BListView::IndexOf(BListItem* item) const
{
	if (item == nullptr)
		return -1;
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

BListItem*
BListView::FirstItem() const
{
	return IsEmpty() ? nullptr : fItems.front();
}

BListItem*
BListView::LastItem() const
{
	return IsEmpty() ? nullptr : fItems.back();
}

void
BListView::DoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	// Walks a copy, so func may add or remove items without upsetting the loop. The copy holds
	// plain pointers: func must not delete an item whose turn is still to come. Returning true
	// ends the walk.
	for (BListItem* item : std::vector<BListItem*>(fItems)) {
		if (func(item))
			break;
	}
}

void
BListView::DoForEach(bool (*func)(BListItem* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (BListItem* item : std::vector<BListItem*>(fItems)) {
		if (func(item, arg))
			break;
	}
}

// Points into the list's own array, so adding or removing items may leave the pointer dangling.
// Fetch it again after such a change.
const BListItem**
BListView::Items() const
{
	return const_cast<const BListItem**>(fItems.data());
}

void
BListView::_FixMarksAfterInsert(int32 index, int32 count)
{
	// An unset mark is -1, below any valid index, so it stays unset.
	for (int32* mark : {&fAnchor, &fCaret}) {
		if (*mark >= index)
			*mark += count;
	}
}

void
BListView::_FixMarksAfterRemove(int32 index, int32 count)
{
	// With two items removed at 3, a mark at 6 becomes 4, one at 4 was on a removed item and
	// becomes -1, and one at 2 stays.
	for (int32* mark : {&fAnchor, &fCaret}) {
		if (*mark >= index + count)
			*mark -= count;
		else if (*mark >= index)
			*mark = -1;
	}
	// The pressed row is gone or has moved, so the rest of this press must not select by its old
	// index.
	if (fTrackIndex >= index)
		fTracking = false;
}

void
BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr || CountItems() < 2)
		return;
	// The compare function receives pointers to item pointers, as with qsort(), not the items
	// themselves. Items it calls equal keep their order.
	std::stable_sort(fItems.begin(), fItems.end(), [compare](BListItem* a, BListItem* b) {
		return compare(&a, &b) < 0;
	});
	fValidTops = 0;
	// The selected flags travelled with the items, so the indices must be collected again. The
	// total height is unchanged and the scroll bars need no update.
	fSelectionValid = false;
	fAnchor = fCaret = -1;
	_InvalidateFrom(0);
}

bool
BListView::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || a >= CountItems() || b >= CountItems())
		return false;
	if (a == b)
		return true;
	std::swap(fItems[size_t(a)], fItems[size_t(b)]);
	fValidTops = std::min(fValidTops, std::min(a, b));
	fSelectionValid = false;
	// Anchor and caret follow their items to the new places.
	for (int32* mark : {&fAnchor, &fCaret}) {
		if (*mark == a)
			*mark = b;
		else if (*mark == b)
			*mark = a;
	}
	_InvalidateFrom(std::min(a, b));
	return true;
}

bool
BListView::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= CountItems() || to >= CountItems())
		return false;
	if (from == to)
		return true;
	BListItem* item = fItems[size_t(from)];
	fItems.erase(fItems.begin() + from);
	// The item is already out at this point, so the target is its final index, whichever way it
	// moves.
	fItems.insert(fItems.begin() + to, item);
	fValidTops = std::min(fValidTops, std::min(from, to));
	fSelectionValid = false;
	// Moving 1 to 4 sends a mark at 1 to 4 and lifts those at 2 to 4 by one; a mark at 3 becomes
	// 2. Moving upwards pushes the rows between down instead.
	for (int32* mark : {&fAnchor, &fCaret}) {
		if (*mark == from)
			*mark = to;
		else if (from < to && *mark > from && *mark <= to)
			(*mark)--;
		else if (to < from && *mark >= to && *mark < from)
			(*mark)++;
	}
	_InvalidateFrom(std::min(from, to));
	return true;
}

bool
BListView::ReplaceItem(int32 index, BListItem* item)
{
	if (item == nullptr || index < 0 || index >= CountItems())
		return false;
	// The old item is deselected but not handed back, so the caller must already hold a pointer to
	// it in order to delete it.
	BListItem* old = fItems[size_t(index)];
	bool changed = old->IsSelected() != item->IsSelected();
	old->Deselect();
	fItems[size_t(index)] = item;
	if (Window() != nullptr) {
		BFont font;
		GetFont(&font);
		item->Update(this, &font);
	}
	fValidTops = std::min(fValidTops, index);
	fSelectionValid = false;
	_InvalidateFrom(index);
	_UpdateScrollBars();
	_SelectionDone(changed);
	return true;
}

// #pragma mark - Selection

bool
BListView::_SetSelected(int32 index, bool selected)
{
	// The index must be in range; callers check it. The item's flag is always set, but the index
	// list is touched only while it is valid, since a later rebuild reads the flags anyway.
	BListItem* item = fItems[size_t(index)];
	if (item->IsSelected() == selected)
		return false;
	if (selected)
		item->Select();
	else
		item->Deselect();
	if (fSelectionValid) {
		auto at = std::lower_bound(fSelection.begin(), fSelection.end(), index);
		if (selected)
			fSelection.insert(at, index);
		else if (at != fSelection.end() && *at == index)
			fSelection.erase(at);
	}
	_InvalidateRange(index, index);
	return true;
}

bool
BListView::_DeselectAllBut(int32 from, int32 to)
{
	// Called for its side effect: it rebuilds fSelection, which the loop below depends on. Going
	// through the selected indices alone keeps the cost down to the size of the selection.
	if (!fSelectionValid)
		CurrentSelection(0);
	bool changed = false;
	std::vector<int32> kept;
	for (int32 index : fSelection) {
		if (index >= from && index <= to) {
			kept.push_back(index);
			continue;
		}
		fItems[size_t(index)]->Deselect();
		_InvalidateRange(index, index);
		changed = true;
	}
	fSelection.swap(kept);
	return changed;
}

bool
BListView::_SelectOnlyRange(int32 one, int32 other)
{
	int32 from = std::min(one, other);
	int32 to = std::max(one, other);
	// Whatever is already selected inside the range stays untouched, so stretching a range by one
	// row redraws just that row.
	bool changed = _DeselectAllBut(from, to);
	for (int32 i = from; i <= to; i++) {
		if (fItems[size_t(i)]->IsEnabled())
			changed |= _SetSelected(i, true);
	}
	return changed;
}

void
BListView::_SelectionDone(bool changed)
{
	if (!changed)
		return;
	// Runs last in an operation, because the hook may itself change the list. Without a selection
	// message nothing is sent: Invoke() given null would send the invocation message instead.
	BPrivate::accessibility::ViewChanged(this, BPrivate::accessibility::kSelectionChanged);
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}

void
BListView::SelectionChanged()
{
}

void
BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST)
		changed |= _DeselectAllBut(index, index);
	changed |= _SetSelected(index, true);
	fAnchor = fCaret = index;
	_SelectionDone(changed);
}

void
BListView::Select(int32 from, int32 to, bool extend)
{
	// The ends may come in either order. After clamping, a range wholly outside the list is empty
	// and is ignored, and the anchor and caret stay put.
	if (from > to)
		std::swap(from, to);
	from = std::max(from, int32(0));
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = false;
	if (!extend)
		changed |= _DeselectAllBut(from, to);
	if (!fSelectionValid)
		CurrentSelection(0);
	// Marks every item first and fixes the kept indices once, so that
	// selecting a hundred thousand items costs one pass and one redraw.
	bool added = false;
	for (int32 i = from; i <= to; i++) {
		BListItem* item = fItems[size_t(i)];
		if (!item->IsSelected()) {
			item->Select();
			added = true;
		}
	}
	if (added) {
		// The flags were set directly, so the index list is out of date until CurrentSelection()
		// next rebuilds it.
		fSelectionValid = false;
		_InvalidateRange(from, to);
	}
	fAnchor = from;
	fCaret = to;
	_SelectionDone(changed || added);
}

bool
BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

int32
BListView::CurrentSelection(int32 i) const
{
	// One pass over all items rebuilds the indices in list order; later calls are plain lookups
	// until something invalidates them.
	if (!fSelectionValid) {
		fSelection.clear();
		for (int32 index = 0; index < CountItems(); index++) {
			if (fItems[size_t(index)]->IsSelected())
				fSelection.push_back(index);
		}
		fSelectionValid = true;
	}
	if (i < 0 || size_t(i) >= fSelection.size())
		return -1;
	return fSelection[size_t(i)];
}

void
BListView::DeselectAll()
{
	// No index lies between 0 and -1, so nothing is spared.
	_SelectionDone(_DeselectAllBut(0, -1));
}

void
BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (exceptFrom > exceptTo)
		return;
	_SelectionDone(_DeselectAllBut(exceptFrom, exceptTo));
}

void
BListView::Deselect(int32 index)
{
	if (index < 0 || index >= CountItems())
		return;
	_SelectionDone(_SetSelected(index, false));
}

void
BListView::SetListType(list_view_type type)
{
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = CurrentSelection(0);
		if (first >= 0)
			_SelectionDone(_DeselectAllBut(first, first));
	}
}

void
BListView::SetSelectionMessage(BMessage* message)
{
	// Setting the same message again must not delete it, as the list would go on using it.
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

void
BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

uint32
BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

status_t
BListView::Invoke(BMessage* message)
{
	BMessage* base = message != nullptr ? message : Message();
	if (base == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy, so the stored message stays as it was set and repeated calls
	// don't pile up indices. A selection of 2 and 5 adds "index" twice.
	BMessage copy(*base);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; CurrentSelection(i) >= 0; i++)
		copy.AddInt32("index", CurrentSelection(i));
	return BInvoker::Invoke(&copy);
}

// #pragma mark - Mouse and keys

uint32
BListView::_CurrentModifiers() const
{
	// The message holds the keys as they were at the event; by the time it is handled they may
	// have been released. The live state serves only when there is no such field.
	BLooper* looper = Looper();
	BMessage* message = looper != nullptr ? looper->CurrentMessage() : nullptr;
	int32 value;
	if (message != nullptr && message->FindInt32("modifiers", &value) == B_OK)
		return uint32(value);
	return modifiers();
}

void
BListView::MouseDown(BPoint where)
{
	int32 clicks = 1;
	BLooper* looper = Looper();
	if (BMessage* message = looper != nullptr ? looper->CurrentMessage() : nullptr)
		message->FindInt32("clicks", &clicks);
	uint32 mods = _CurrentModifiers();

	if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
		MakeFocus(true);

	bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;
	bool toggles = (mods & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
	bool ranges = multiple && (mods & B_SHIFT_KEY) != 0;

	int32 index = IndexOf(where);
	if (index < 0) {
		// A plain click below the items lets go of the selection.
		if (!toggles && !ranges)
			DeselectAll();
		return;
	}
	BListItem* item = fItems[size_t(index)];
	bool wasSelected = item->IsSelected();
	if (!item->IsEnabled())
		return;

	// The second press must hit the item the first one left selected and under the caret; on
	// another item it counts as an ordinary click.
	if (clicks >= 2 && wasSelected && index == fCaret && !toggles && !ranges) {
		Invoke();
		return;
	}

	bool changed = false;
	if (toggles) {
		// In a single-selection list, toggling an unselected item on first drops the other one.
		if (!multiple && !wasSelected)
			changed |= _DeselectAllBut(index, index);
		changed |= _SetSelected(index, !wasSelected);
		fAnchor = fCaret = index;
	} else if (ranges && fAnchor >= 0) {
		// The anchor stays, so the next Shift-click measures from the same item. With no anchor
		// set, a Shift-click acts as a plain click.
		changed |= _SelectOnlyRange(fAnchor, index);
		fCaret = index;
	} else {
		changed |= _DeselectAllBut(index, index);
		changed |= _SetSelected(index, true);
		fAnchor = fCaret = index;
	}

	// The tracking state is complete before the change is reported, so a hook that removes the
	// pressed item can still end the tracking.
	fTracking = true;
	fTrackingToggles = toggles;
	fTrackStart = where;
	fTrackIndex = index;
	fTrackWasSelected = wasSelected;
	// Keeps the pointer's movements coming while the button is held, even outside the view.
	SetMouseEventMask(B_POINTER_EVENTS);
	_SelectionDone(changed);
}

void
BListView::MouseMoved(BPoint where, uint32 code, const BMessage* dragMessage)
{
	BView::MouseMoved(where, code, dragMessage);
	if (!fTracking)
		return;
	int32 buttons = 0;
	BLooper* looper = Looper();
	if (BMessage* message = looper != nullptr ? looper->CurrentMessage() : nullptr)
		message->FindInt32("buttons", &buttons);
	// The release may not have reached the view, so a move without a button also ends the press.
	if (buttons == 0) {
		fTracking = false;
		return;
	}
	if (fTrackWasSelected && (std::fabs(where.x - fTrackStart.x) > kDragSlop
			|| std::fabs(where.y - fTrackStart.y) > kDragSlop)) {
		// Cleared before asking, so a press offers at most one drag. If InitiateDrag() declines,
		// the movement goes on to select items.
		fTrackWasSelected = false;
		if (InitiateDrag(fTrackStart, fTrackIndex, true)) {
			fTracking = false;
			return;
		}
	}
	if (fTrackingToggles)
		return;

	// Beyond either end this gives the first or last item, and the work below runs only when the
	// pointer reaches another row.
	int32 index = _ClampedIndexAt(where.y);
	if (index < 0 || index == fTrackIndex)
		return;
	fTrackIndex = index;
	bool changed = false;
	// The anchor can be lost during a press, for example when its item is removed; the item under
	// the pointer then becomes the new one.
	if (fListType == B_SINGLE_SELECTION_LIST || fAnchor < 0) {
		if (fItems[size_t(index)]->IsEnabled()) {
			changed |= _DeselectAllBut(index, index);
			changed |= _SetSelected(index, true);
			fAnchor = index;
		}
	} else {
		changed |= _SelectOnlyRange(fAnchor, index);
	}
	fCaret = index;
	_ShowItem(index);
	_SelectionDone(changed);
}

void
BListView::MouseUp(BPoint where)
{
	BView::MouseUp(where);
	fTracking = false;
}

bool
BListView::InitiateDrag(BPoint where, int32 index, bool wasSelected)
{
	(void)where;
	(void)index;
	(void)wasSelected;
	return false;
}

int32
BListView::_PageStep() const
{
	if (IsEmpty())
		return 1;
	float row = fItems[0]->Height() + 1;
	// One row less than fits, so a row stays in sight as context, and at least 1. With 100 pixel
	// rows and a first item 15 high, 6 fit and the step is 5.
	return std::max(int32(1), int32((Bounds().Height() + 1) / row) - 1);
}

void
BListView::_MoveCaret(int32 index, bool extend)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	index = std::clamp(index, int32(0), count - 1);
	// Disabled items cannot be selected: go on in the same direction to
	// the next one that can, or stay.
	int32 from = fCaret >= 0 ? fCaret : CurrentSelection(0);
	// From caret 4, an up arrow that meets a disabled 3 goes on to 2. If no enabled item is left
	// that way, the selection and caret stay as they are.
	int32 direction = index >= from ? 1 : -1;
	while (index >= 0 && index < count && !fItems[size_t(index)]->IsEnabled())
		index += direction;
	if (index < 0 || index >= count)
		return;

	bool changed = false;
	if (extend && fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
		changed |= _SelectOnlyRange(fAnchor, index);
	} else {
		changed |= _DeselectAllBut(index, index);
		changed |= _SetSelected(index, true);
		fAnchor = index;
	}
	fCaret = index;
	_ShowItem(index);
	_SelectionDone(changed);
}

void
BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0 || bytes == nullptr) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	bool extend = (_CurrentModifiers() & B_SHIFT_KEY) != 0;
	// Without a caret the first selected item is the starting point; with neither, an arrow or
	// page key goes to the first item. Steps past an end are clamped by _MoveCaret().
	int32 current = fCaret >= 0 ? fCaret : CurrentSelection(0);
	switch (bytes[0]) {
		case B_UP_ARROW:
			_MoveCaret(current < 0 ? 0 : current - 1, extend);
			break;
		case B_DOWN_ARROW:
			_MoveCaret(current < 0 ? 0 : current + 1, extend);
			break;
		case B_PAGE_UP:
			_MoveCaret(current < 0 ? 0 : current - _PageStep(), extend);
			break;
		case B_PAGE_DOWN:
			_MoveCaret(current < 0 ? 0 : current + _PageStep(), extend);
			break;
		case B_HOME:
			_MoveCaret(0, extend);
			break;
		case B_END:
			_MoveCaret(CountItems() - 1, extend);
			break;
		case B_ENTER:
			if (CurrentSelection(0) >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}

void
BListView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_MOUSE_WHEEL_CHANGED: {
			float dy = 0;
			message->FindFloat("be:wheel_delta_y", &dy);
			if (dy == 0)
				break;
			float small = IsEmpty() ? 20 : fItems[0]->Height() + 1;
			float range = std::max(0.0f, _DataHeight() - (Bounds().Height() + 1));
			// With a first item 15 high, one notch moves 45. At 120 in a range of 150 that would
			// be 165, so it stops at 150.
			float top = std::clamp(Bounds().top + dy * small * kWheelSteps, 0.0f, range);
			ScrollTo(BPoint(Bounds().left, top));
			break;
		}
		case B_SELECT_ALL:
			// In an empty list the range 0 to -1 is swapped and clamped by Select() and comes out
			// empty, so nothing happens.
			if (fListType == B_MULTIPLE_SELECTION_LIST)
				Select(0, CountItems() - 1, false);
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void
BListView::MakeFocus(bool focused)
{
	BView::MakeFocus(focused);
	// The border is lit only while the list has the focus in an active window; WindowActivated()
	// covers the other half, when the window changes and the focus doesn't.
	if (fScrollView != nullptr)
		fScrollView->SetBorderHighlighted(focused && Window() != nullptr && Window()->IsActive());
}

void
BListView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (fScrollView != nullptr)
		fScrollView->SetBorderHighlighted(active && IsFocus());
}
