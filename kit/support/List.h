#pragma once

// BList: an ordered list of untyped pointers. It owns none of the items:
// removing an item or emptying the list never deletes what was pointed to.
// Indices run from 0 to CountItems() - 1; an index outside that range is
// refused (false or NULL), never undefined. Not thread-safe.

#include <SupportDefs.h>

#include <vector>

class BList {
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList& other);
	~BList();

	BList& operator=(const BList& other);
	bool operator==(const BList& other) const { return fItems == other.fItems; }
	bool operator!=(const BList& other) const { return !(*this == other); }

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);

	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	void SortItems(int (*compare)(const void*, const void*));
	bool SwapItems(int32 indexA, int32 indexB);
	// Takes the item at fromIndex out and puts it back at toIndex.
	bool MoveItem(int32 fromIndex, int32 toIndex);

	void* ItemAt(int32 index) const;
	void* ItemAtFast(int32 index) const { return fItems[size_t(index)]; }
	void* FirstItem() const;
	void* LastItem() const;
	void* Items() const { return const_cast<void**>(fItems.data()); }

	bool HasItem(void* item) const { return IndexOf(item) >= 0; }
	bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
	int32 IndexOf(void* item) const { return IndexOf(static_cast<const void*>(item)); }
	int32 IndexOf(const void* item) const;
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }

	// Calls func for each item in order until it returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool ValidIndex(int32 index) const { return index >= 0 && size_t(index) < fItems.size(); }

	std::vector<void*> fItems;
};
