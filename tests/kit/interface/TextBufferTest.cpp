// The editing model under BTextView: whole characters, byte limits, and
// selections, checked without a window.

#include <private/interface/TextBuffer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using BPrivate::TextBuffer;

namespace {

TextBuffer
Holding(const std::string& text, int32 caret)
{
	TextBuffer buffer;
	buffer.SetText(text.data(), int32(text.size()));
	buffer.Select(caret, caret);
	return buffer;
}

}  // namespace

TEST(TextBuffer, BackspaceAndDeleteRemoveWholeCharacters)
{
	// "a", "é" (2 bytes), "€" (3 bytes), a note (4 bytes), "z".
	const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5z";
	struct Case { int32 caret; bool forward; std::string expected; int32 caretAfter; };
	const Case cases[] = {
		{3, false, "a\xe2\x82\xac\xf0\x9f\x8e\xb5z", 1},
		{6, false, "a\xc3\xa9\xf0\x9f\x8e\xb5z", 3},
		{10, false, "a\xc3\xa9\xe2\x82\xacz", 6},
		{1, true, "a\xe2\x82\xac\xf0\x9f\x8e\xb5z", 1},
		{6, true, "a\xc3\xa9\xe2\x82\xacz", 6},
		{0, false, text, 0},
		{11, true, text, 11},
	};
	for (const Case& c : cases) {
		TextBuffer buffer = Holding(text, c.caret);
		bool changed = c.forward ? buffer.DeleteForward() : buffer.Backspace();
		EXPECT_EQ(buffer.Text(), c.expected) << "caret " << c.caret;
		EXPECT_EQ(buffer.Caret(), c.caretAfter) << "caret " << c.caret;
		EXPECT_EQ(changed, c.expected != text) << "caret " << c.caret;
	}
}

TEST(TextBuffer, TheByteLimitKeepsOnlyWholeCharacters)
{
	// Three "à" (2 bytes each) typed or pasted into what room is left.
	const char* paste = "\xc3\xa0\xc3\xa0\xc3\xa0";
	struct Case { int32 maxBytes; const char* before; const char* after; };
	const Case cases[] = {
		{6, "", "\xc3\xa0\xc3\xa0\xc3\xa0"},
		{5, "", "\xc3\xa0\xc3\xa0"},
		{4, "x", "x\xc3\xa0"},
		{2, "x", "x"},
		{1, "", ""},
	};
	for (const Case& c : cases) {
		TextBuffer buffer;
		buffer.SetMaxBytes(c.maxBytes);
		buffer.SetText(c.before, int32(strlen(c.before)));
		bool changed = buffer.Insert(paste, int32(strlen(paste)));
		EXPECT_STREQ(buffer.Text(), c.after) << "limit " << c.maxBytes;
		EXPECT_EQ(changed, strcmp(c.before, c.after) != 0) << "limit " << c.maxBytes;
		EXPECT_LE(buffer.Length(), c.maxBytes);
	}

	// SetText and a lowered limit cut at a boundary too.
	TextBuffer buffer;
	buffer.SetMaxBytes(4);
	buffer.SetText("ab\xe2\x82\xac", 5);
	EXPECT_STREQ(buffer.Text(), "ab");
	buffer.SetMaxBytes(10);
	buffer.SetText("\xe2\x82\xac\xe2\x82\xac", 6);
	EXPECT_TRUE(buffer.SetMaxBytes(5));
	EXPECT_STREQ(buffer.Text(), "\xe2\x82\xac");
	EXPECT_EQ(buffer.Caret(), 3);
}

TEST(TextBuffer, TextThatDoesNotFitLeavesTheSelectionAlone)
{
	TextBuffer buffer;
	buffer.SetMaxBytes(3);
	buffer.SetText("abc", 3);
	buffer.Select(1, 2);
	// One byte of room once "b" goes: a two-byte character cannot replace it.
	EXPECT_FALSE(buffer.Insert("\xc3\xa0", 2));
	EXPECT_STREQ(buffer.Text(), "abc");
	int32 start, end;
	buffer.GetSelection(&start, &end);
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, 2);
	// A one-byte one can.
	EXPECT_TRUE(buffer.Insert("Z", 1));
	EXPECT_STREQ(buffer.Text(), "aZc");
	EXPECT_EQ(buffer.Caret(), 2);
}

TEST(TextBuffer, BytesThatAreNotUtf8AreKeptAndStepOneAtATime)
{
	// A Latin-1 file name: "caff\xe9" is not UTF-8, and must come back as is.
	const std::string path = "/home/caff\xe9/\x80x";
	TextBuffer buffer;
	EXPECT_TRUE(buffer.SetText(path.data(), int32(path.size())));
	EXPECT_EQ(buffer.Text(), path);

	buffer.Move(TextBuffer::kCharacterLeft, TextBuffer::kMoveCaret);
	buffer.Backspace();
	EXPECT_EQ(std::string(buffer.Text()), "/home/caff\xe9/x");
	buffer.Select(11, 11);
	buffer.Backspace();
	EXPECT_EQ(std::string(buffer.Text()), "/home/caff/x");

	EXPECT_EQ(TextBuffer::DisplayText(path.data(), int32(path.size())),
		"/home/caff\xef\xbf\xbd/\xef\xbf\xbdx");
	EXPECT_EQ(TextBuffer::DisplayOffset(path.data(), int32(path.size()), 12), 14);

	// A lone lead byte typed before a stray continuation byte makes one
	// character of the two: the caret must not stay between them.
	buffer.SetText("\x83", 1);
	buffer.Select(0, 0);
	buffer.Insert("\x83\xdd", 2);
	EXPECT_EQ(std::string(buffer.Text()), "\x83\xdd\x83");
	EXPECT_EQ(buffer.Caret(), 1);

	// A NUL ends what a C string would hold.
	buffer.SetText("ab\0cd", 5);
	EXPECT_EQ(buffer.Length(), 2);
}

TEST(TextBuffer, SelectNeverSplitsACharacter)
{
	TextBuffer buffer;
	buffer.SetText("x\xe2\x82\xacy", 5);
	// Offsets inside the euro sign move back to its start; past the end, to the end.
	buffer.Select(2, 99);
	int32 start, end;
	buffer.GetSelection(&start, &end);
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, 5);
	EXPECT_EQ(buffer.SelectedText(), "\xe2\x82\xacy");
	buffer.Select(3, 3);
	EXPECT_EQ(buffer.Caret(), 1);
}

TEST(TextBuffer, MovingTheCaretAndExtendingTheSelection)
{
	using M = TextBuffer;
	const std::string text = "Posizione di città, gogo";
	// 'à' is two bytes: "città" spans 13..19.
	struct Case {
		int32 anchor; int32 caret; TextBuffer::Motion motion; TextBuffer::Selecting selecting;
		int32 anchorAfter; int32 caretAfter;
	};
	const Case cases[] = {
		{5, 5, M::kLineEnd, M::kExtendSelection, 5, 25},
		{5, 5, M::kLineStart, M::kMoveCaret, 0, 0},
		{25, 25, M::kWordLeft, M::kMoveCaret, 21, 21},
		{21, 21, M::kWordLeft, M::kExtendSelection, 21, 13},
		{13, 13, M::kWordRight, M::kMoveCaret, 19, 19},
		{19, 17, M::kCharacterRight, M::kMoveCaret, 19, 19},
		{17, 19, M::kCharacterLeft, M::kExtendSelection, 17, 17},
		{19, 19, M::kCharacterLeft, M::kExtendSelection, 19, 17},
		{3, 9, M::kCharacterLeft, M::kMoveCaret, 3, 3},
		{3, 9, M::kCharacterRight, M::kMoveCaret, 9, 9},
		{0, 0, M::kCharacterLeft, M::kMoveCaret, 0, 0},
	};
	for (const Case& c : cases) {
		TextBuffer buffer;
		buffer.SetText(text.data(), int32(text.size()));
		buffer.Select(c.anchor, c.caret);
		ASSERT_EQ(buffer.Caret(), c.caret);
		ASSERT_EQ(buffer.Anchor(), c.anchor);
		buffer.Move(c.motion, c.selecting);
		EXPECT_EQ(buffer.Anchor(), c.anchorAfter) << c.anchor << "/" << c.caret << " motion " << c.motion;
		EXPECT_EQ(buffer.Caret(), c.caretAfter) << c.anchor << "/" << c.caret << " motion " << c.motion;
	}
}

TEST(TextBuffer, InsertReplacesTheSelection)
{
	TextBuffer buffer;
	buffer.SetText("/boot/apps/gogo", 15);
	buffer.Select(6, 10);
	EXPECT_TRUE(buffer.Insert("home/bin", 8));
	EXPECT_STREQ(buffer.Text(), "/boot/home/bin/gogo");
	EXPECT_EQ(buffer.Caret(), 14);
	EXPECT_FALSE(buffer.HasSelection());
	// Setting the same text again is no change.
	EXPECT_FALSE(buffer.SetText("/boot/home/bin/gogo", 19));
}

TEST(TextBuffer, WrappingBreaksAtBlanksAndLineFeedsAndSplitsOnlyOverlongWords)
{
	// Every character one unit wide, so a width of 10 holds ten characters.
	auto measure = [](const char* text, int32 length) {
		float width = 0;
		for (int32 at = 0; at < length; at = TextBuffer::NextBoundary(text, length, at))
			width += 1;
		return width;
	};
	struct Case { const char* text; std::vector<std::string> lines; };
	const Case cases[] = {
		{"Il tipo MIME è già installato.", {"Il tipo", "MIME è già", "installato", "."}},
		{"File leggimi non trovato!", {"File", "leggimi", "non", "trovato!"}},
		{"uno\n\ndue", {"uno", "", "due"}},
		{"fine\n", {"fine", ""}},
		{"abcdefghijklmnopq r", {"abcdefghij", "klmnopq r"}},
		{"corto", {"corto"}},
	};
	for (const Case& c : cases) {
		std::vector<TextBuffer::Line> lines = TextBuffer::WrapLines(c.text, int32(strlen(c.text)), 10, measure);
		std::vector<std::string> got;
		for (const TextBuffer::Line& line : lines)
			got.emplace_back(c.text + line.start, size_t(line.end - line.start));
		EXPECT_EQ(got, c.lines) << c.text;
	}
	// Narrower than one character: one character a line, never an endless loop.
	EXPECT_EQ(TextBuffer::WrapLines("\xc3\xa0\xc3\xa0", 4, 0.5f, measure).size(), 2u);
}
