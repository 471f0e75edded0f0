// BMessage's finders that return the value, as R5 code calls them.

#include <Message.h>
#include <String.h>

#include <gtest/gtest.h>

// Fills one message with an item per type, then calls the finders by name, by index, with a wrong
// type and with a pointer.
TEST(MessageFinders, ReturnTheItemOrZero)
{
	BMessage message('ENCD');
	message.AddInt8("int8", -8);
	message.AddInt16("int16", -16);
	message.AddInt32("bitrate", 128);
	// A second item under the same name: index 0 is 128, index 1 is 192 and index 2 is past the
	// end.
	message.AddInt32("bitrate", 192);
	// Too large for 32 bits, so a shortened value would show.
	message.AddInt64("size", int64(1) << 40);
	message.AddBool("delete", true);
	message.AddFloat("ratio", 0.5f);
	message.AddDouble("seconds", 2.25);
	message.AddString("name", "canzone.wav");
	message.AddPoint("where", BPoint(3, 4));
	message.AddRect("frame", BRect(1, 2, 3, 4));

	EXPECT_EQ(message.FindInt8("int8"), -8);
	EXPECT_EQ(message.FindInt16("int16"), -16);
	EXPECT_EQ(message.FindInt32("bitrate"), 128);
	EXPECT_EQ(message.FindInt32("bitrate", 1), 192);
	EXPECT_EQ(message.FindInt64("size"), int64(1) << 40);
	EXPECT_TRUE(message.FindBool("delete"));
	EXPECT_EQ(message.FindFloat("ratio"), 0.5f);
	EXPECT_EQ(message.FindDouble("seconds"), 2.25);
	EXPECT_STREQ(message.FindString("name"), "canzone.wav");
	EXPECT_EQ(message.FindPoint("where"), BPoint(3, 4));
	EXPECT_EQ(message.FindRect("frame"), BRect(1, 2, 3, 4));

	// Missing, past the last item, or of another type: zero.
	EXPECT_EQ(message.FindInt32("missing"), 0);
	EXPECT_EQ(message.FindInt32("bitrate", 2), 0);
	EXPECT_EQ(message.FindInt32("name"), 0);
	// Integer widths are not converted: 128 would fit an int16, but the item is an int32.
	EXPECT_EQ(message.FindInt16("bitrate"), 0);
	EXPECT_FALSE(message.FindBool("bitrate"));
	// A null pointer, not an empty string.
	EXPECT_EQ(message.FindString("bitrate"), nullptr);
	EXPECT_EQ(message.FindPoint("frame"), BPoint());
	// A rectangle is compared by validity, since BRect(0, 0, 0, 0) would count as valid.
	EXPECT_FALSE(message.FindRect("where").IsValid());

	// The status-returning finders are still the ones taken with a pointer.
	int32 bitrate = 0;
	EXPECT_EQ(message.FindInt32("bitrate", &bitrate), B_OK);
	EXPECT_EQ(bitrate, 128);
	EXPECT_EQ(message.FindInt32("bitrate", 1, &bitrate), B_OK);
	EXPECT_EQ(bitrate, 192);
	BString name;
	EXPECT_EQ(message.FindString("name", &name), B_OK);
	EXPECT_EQ(name, "canzone.wav");
}
