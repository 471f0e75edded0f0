/*
 * Implements the pointer list on top of a std::vector, checking indices before they become
 * iterators, since the vector itself would not. Insertions accept the position just past the end;
 * access, replacement and moves need an existing item. Items are compared by address.
 */
#include <List.h>

#include <algorithm>
#include <cstdlib>

// blockSize only reserves room in advance. A negative value cast to size_t would ask for an
// enormous reservation, hence the test.
BList::BList(int32 blockSize)
{
	if (blockSize > 0)
		fItems.reserve(size_t(blockSize));
}

BList::BList(const BList& other) = default;

BList::~BList() = default;

BList& BList::operator=(const BList& other) = default;

bool
BList::AddItem(void* item)
{
	fItems.push_back(item);
	return true;
}

bool
BList::AddItem(void* item, int32 index)
{
	// An index equal to the size is allowed and appends.
	if (index < 0 || size_t(index) > fItems.size())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool
BList::AddList(const BList* list)
{
	return AddList(list, CountItems());
}

bool
BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || size_t(index) > fItems.size())
		return false;
	// Copy first: list may be this very list.
	std::vector<void*> items = list->fItems;
	// Inserting [a, b] into itself at index 1 gives [a, a, b, b].
	fItems.insert(fItems.begin() + index, items.begin(), items.end());
	return true;
}

// Removes only the first occurrence; later duplicates stay.
bool
BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	fItems.erase(fItems.begin() + index);
	return true;
}

// The pointer goes back to the caller, who may still have to free it. NULL can mean a bad index or
// a stored NULL.
void*
BList::RemoveItem(int32 index)
{
	if (!ValidIndex(index))
		return nullptr;
	void* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool
BList::RemoveItems(int32 index, int32 count)
{
	if (!ValidIndex(index) || count < 0)
		return false;
	// A count past the end is cut short: with 5 items, index 3 and count 10, end is min(5, 13) = 5
	// and two items go.
	size_t end = std::min(fItems.size(), size_t(index) + size_t(count));
	fItems.erase(fItems.begin() + index, fItems.begin() + ptrdiff_t(end));
	return true;
}

bool
BList::ReplaceItem(int32 index, void* item)
{
	if (!ValidIndex(index))
		return false;
	fItems[size_t(index)] = item;
	return true;
}

void
BList::MakeEmpty()
{
	fItems.clear();
}

void
BList::SortItems(int (*compare)(const void*, const void*))
{
	// The comparison gets pointers to the items, as qsort() gives them.
	if (compare != nullptr && fItems.size() > 1)
		qsort(fItems.data(), fItems.size(), sizeof(void*), compare);
}

bool
BList::SwapItems(int32 indexA, int32 indexB)
{
	if (!ValidIndex(indexA) || !ValidIndex(indexB))
		return false;
	std::swap(fItems[size_t(indexA)], fItems[size_t(indexB)]);
	return true;
}

// toIndex is the item's final position. Moving 1 to 3 in [a, b, c, d] rotates the last three to
// give [a, c, d, b]; moving 3 to 1 gives [a, d, b, c].
bool
BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (!ValidIndex(fromIndex) || !ValidIndex(toIndex))
		return false;
	auto from = fItems.begin() + fromIndex;
	auto to = fItems.begin() + toIndex;
	if (fromIndex < toIndex)
		std::rotate(from, from + 1, to + 1);
	else if (fromIndex > toIndex)
		std::rotate(to, from, from + 1);
	return true;
}

void*
BList::ItemAt(int32 index) const
{
	return ValidIndex(index) ? fItems[size_t(index)] : nullptr;
}

void*
BList::FirstItem() const
{
	return fItems.empty() ? nullptr : fItems.front();
}

void*
BList::LastItem() const
{
	return fItems.empty() ? nullptr : fItems.back();
}

int32
BList::IndexOf(const void* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

// The size is read again on each pass, so items that func appends are visited too. If func removes
// the current item, the next one slides into its place and is passed over.
void
BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i]))
			break;
	}
}

void
BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i], arg))
			break;
	}
}
