/*
 * Checks the string and pointer-list classes through their public calls on a single thread. Edits
 * are applied in sequence to the same object, so an expected value depends on the steps before it,
 * and a new step in the middle shifts what follows.
 */
#include <List.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(BString, EditsKeepTheBytesAndTheTerminator)
{
	BString s("a b  c");
	s.ReplaceAll(" ", "_");
	EXPECT_STREQ(s.String(), "a_b__c");
	// A replacement that contains the pattern must not loop or re-match.
	s.ReplaceAll("_", "__");
	EXPECT_STREQ(s.String(), "a__b____c");
	s.ReplaceAll("", "x");
	EXPECT_STREQ(s.String(), "a__b____c");

	BString t;
	t << "File " << 3 << " di " << int64(12) << ' ' << 'x';
	EXPECT_STREQ(t.String(), "File 3 di 12 x");
	t += "!";
	t.Append("???", 1);
	// "File 3 di 12 x" is 14 bytes, "!" makes 15, and the limit of 1 takes a single "?" for 16.
	EXPECT_EQ(t.Length(), 16);
	t.Truncate(4);
	EXPECT_STREQ(t.String(), "File");
	t.Truncate(-3);
	EXPECT_STREQ(t.String(), "");

	char* buffer = t.LockBuffer(10);
	strcpy(buffer, "abc");
	t.UnlockBuffer();
	EXPECT_EQ(t.Length(), 3);
	EXPECT_STREQ(t.String(), "abc");

	BString null(nullptr);
	EXPECT_EQ(null.Length(), 0);
	null.Append(nullptr).Prepend(static_cast<const char*>(nullptr));
	EXPECT_STREQ(null.String(), "");
	EXPECT_EQ(BString("ab\xc3\xa8").CountChars(), 3);
}

TEST(BString, FindAndCompare)
{
	const BString path("/tmp/a file.wav");
	struct Case { int32 got; int32 expected; };
	// Offsets count from 0: the slashes are at 0 and 4, the letter a at 5 and 13. A backward
	// search from 8 therefore finds 5, not 13.
	const Case cases[] = {
		{path.FindFirst(" "), 6},
		{path.FindFirst(' '), 6},
		{path.FindFirst("/", 1), 4},
		{path.FindFirst("zzz"), B_ERROR},
		{path.FindFirst('a', 100), B_ERROR},
		{path.FindLast("/"), 4},
		{path.FindLast('a', 8), 5},
		{path.FindLast('a', 0), B_ERROR},
		{path.IFindFirst("FILE"), 7},
	};
	for (size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;

	EXPECT_TRUE(BString("abc") == "abc");
	EXPECT_TRUE("abc" == BString("abc"));
	EXPECT_TRUE(BString("abc") < BString("abd"));
	EXPECT_TRUE(BString("b") > "a");
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
	EXPECT_EQ(path[1], 't');
	EXPECT_EQ(path[1000], '\0');
}

TEST(BList, IndexedEditsRefuseOutOfRangeIndices)
{
	int a, b, c, d;
	BList list;
	EXPECT_TRUE(list.AddItem(&a));
	EXPECT_TRUE(list.AddItem(&c));
	EXPECT_TRUE(list.AddItem(&b, 1));
	EXPECT_FALSE(list.AddItem(&d, 5));
	EXPECT_FALSE(list.AddItem(&d, -1));
	ASSERT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(0), &a);
	EXPECT_EQ(list.ItemAt(1), &b);
	EXPECT_EQ(list.ItemAt(2), &c);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);

	// The target index is the item's final position, counted after it has been taken out.
	EXPECT_TRUE(list.MoveItem(0, 2));  // b c a
	EXPECT_EQ(list.IndexOf(&a), 2);
	EXPECT_EQ(list.IndexOf(&b), 0);
	EXPECT_TRUE(list.MoveItem(2, 0));  // a b c
	EXPECT_EQ(list.ItemAt(0), &a);
	EXPECT_EQ(list.ItemAt(2), &c);
	EXPECT_FALSE(list.MoveItem(0, 3));
	EXPECT_TRUE(list.SwapItems(0, 2));  // c b a
	EXPECT_FALSE(list.SwapItems(0, 3));
	EXPECT_EQ(list.FirstItem(), &c);

	// The int32 cast picks removal by index, the void* cast below removal by value. The order here
	// is c b a, so index 1 is b.
	EXPECT_EQ(list.RemoveItem(int32(1)), &b);
	EXPECT_EQ(list.RemoveItem(int32(7)), nullptr);
	EXPECT_TRUE(list.RemoveItem(static_cast<void*>(&a)));
	EXPECT_FALSE(list.RemoveItem(static_cast<void*>(&a)));
	EXPECT_FALSE(list.HasItem(&a));
	EXPECT_TRUE(list.HasItem(&c));

	// Only c is left, and appending the list to itself must add that one item, not chase its own
	// growing end.
	EXPECT_TRUE(list.AddList(&list));
	EXPECT_EQ(list.CountItems(), 2);
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.LastItem(), nullptr);
}
