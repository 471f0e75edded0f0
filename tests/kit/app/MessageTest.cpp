/*
 * Builds a message with fields of many types, turns it into bytes and reads it back, then tries
 * damaged bytes, faulty lookups and edits. every_type() and expect_every_type() are a pair: the
 * second checks value by value what the first put in, so a change to one needs the same change in
 * the other. flatten() supplies the bytes that the tests cut, patch or scramble before Unflatten()
 * reads them. A refused Unflatten() must leave the message empty, so several tests first fill the
 * target with something that has to disappear.
 */
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One message holding every kind of field the kit knows, some with several
// items, a nested message that itself nests one, and two raw fields.
BMessage
every_type()
{
	BMessage message('TEST');
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddInt8("int8", -8);
	message.AddInt16("int16", -1600);
	// The ends of the 32-bit and 64-bit ranges, with the negative values in the narrower types,
	// would show a lost sign or a dropped high byte.
	message.AddInt32("int32", INT32_MIN);
	message.AddInt32("int32", 7);
	message.AddInt64("int64", INT64_MAX);
	message.AddFloat("float", 1.5f);
	message.AddDouble("double", -2.25);
	message.AddString("string", "File 1 di 3");
	// An empty string is still an item of its own, stored as its NUL alone, so the accented text
	// after it must come back at index 2, not 1.
	message.AddString("string", BString(""));
	message.AddString("string", "\xc3\xa8 gi\xc3\xa0");
	// The address may be stale once this function has returned, so the check only compares it with
	// null and never follows it.
	message.AddPointer("pointer", &message);
	message.AddRect("rect", BRect(1, 2, 30, 40));
	message.AddPoint("point", BPoint(-5, 6.5f));
	entry_ref ref(7, 12345, "a file.wav");
	ref.set_directory_path("/tmp/some dir");
	message.AddRef("refs", &ref);
	// No directory path is set here, unlike in the first ref, so the field mixes refs with and
	// without one.
	entry_ref bare(1, 2, "x");
	message.AddRef("refs", &bare);
	message.AddMessenger("messenger", BMessenger());
	BMessage inner('INNR');
	inner.AddString("name", "inner");
	BMessage innermost('DEEP');
	innermost.AddInt32("level", 2);
	inner.AddMessage("deeper", &innermost);
	message.AddMessage("message", &inner);
	const char raw[] = {0, 1, 2, 3, 4};
	// The last argument declares items of one size: both are two bytes, {0, 1} and then {2, 3}.
	// The "variable" field below passes false, as its items are five bytes and one.
	message.AddData("fixed raw", B_RAW_TYPE, raw, 2, true);
	message.AddData("fixed raw", B_RAW_TYPE, raw + 2, 2, true);
	message.AddData("variable", 'VARS', raw, 5, false);
	message.AddData("variable", 'VARS', raw, 1, false);
	return message;
}

std::string
flatten(const BMessage& message)
{
	// The buffer is exactly as long as FlattenedSize() says, so a size reported too small makes
	// Flatten() fail here.
	std::string flat(size_t(message.FlattenedSize()), '\0');
	// An EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
	// function that returns a string.
	EXPECT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	return flat;
}

// Returns void so that ASSERT can be used. A failed ASSERT leaves only this function: the calling
// test is marked as failed but runs on.
void
expect_every_type(const BMessage& m)
{
	EXPECT_EQ(m.what, uint32('TEST'));
	bool b;
	ASSERT_EQ(m.FindBool("bool", 0, &b), B_OK);
	EXPECT_TRUE(b);
	ASSERT_EQ(m.FindBool("bool", 1, &b), B_OK);
	EXPECT_FALSE(b);
	int8 i8;
	ASSERT_EQ(m.FindInt8("int8", &i8), B_OK);
	EXPECT_EQ(i8, -8);
	int16 i16;
	ASSERT_EQ(m.FindInt16("int16", &i16), B_OK);
	EXPECT_EQ(i16, -1600);
	int32 i32;
	ASSERT_EQ(m.FindInt32("int32", &i32), B_OK);
	EXPECT_EQ(i32, INT32_MIN);
	ASSERT_EQ(m.FindInt32("int32", 1, &i32), B_OK);
	EXPECT_EQ(i32, 7);
	int64 i64;
	ASSERT_EQ(m.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, INT64_MAX);
	float f;
	ASSERT_EQ(m.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 1.5f);
	double d;
	ASSERT_EQ(m.FindDouble("double", &d), B_OK);
	EXPECT_EQ(d, -2.25);
	const char* s;
	ASSERT_EQ(m.FindString("string", &s), B_OK);
	EXPECT_STREQ(s, "File 1 di 3");
	// Starts with other text, so that finding it empty afterwards proves that the lookup wrote the
	// empty string.
	BString bs("not replaced");
	ASSERT_EQ(m.FindString("string", 1, &bs), B_OK);
	EXPECT_STREQ(bs.String(), "");
	ASSERT_EQ(m.FindString("string", 2, &s), B_OK);
	EXPECT_STREQ(s, "\xc3\xa8 gi\xc3\xa0");
	void* p;
	ASSERT_EQ(m.FindPointer("pointer", &p), B_OK);
	EXPECT_NE(p, nullptr);
	BRect r;
	ASSERT_EQ(m.FindRect("rect", &r), B_OK);
	EXPECT_EQ(r, BRect(1, 2, 30, 40));
	BPoint pt;
	ASSERT_EQ(m.FindPoint("point", &pt), B_OK);
	EXPECT_EQ(pt, BPoint(-5, 6.5f));
	entry_ref ref;
	ASSERT_EQ(m.FindRef("refs", &ref), B_OK);
	// The expected ref has no directory path while the found one has, so equality must leave the
	// path out; the next line checks it separately.
	EXPECT_EQ(ref, entry_ref(7, 12345, "a file.wav"));
	EXPECT_STREQ(ref.directory_path(), "/tmp/some dir");
	// Reads into the ref that still holds the first item's path: the lookup must reset it to null,
	// or "/tmp/some dir" would stay attached to "x".
	ASSERT_EQ(m.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(1, 2, "x"));
	EXPECT_EQ(ref.directory_path(), nullptr);
	BMessenger messenger;
	// The messenger was added without a target, and must come back just as invalid, though finding
	// it succeeds.
	EXPECT_EQ(m.FindMessenger("messenger", &messenger), B_OK);
	EXPECT_FALSE(messenger.IsValid());
	BMessage inner;
	ASSERT_EQ(m.FindMessage("message", &inner), B_OK);
	EXPECT_EQ(inner.what, uint32('INNR'));
	ASSERT_EQ(inner.FindString("name", &s), B_OK);
	EXPECT_STREQ(s, "inner");
	BMessage innermost;
	ASSERT_EQ(inner.FindMessage("deeper", &innermost), B_OK);
	ASSERT_EQ(innermost.FindInt32("level", &i32), B_OK);
	EXPECT_EQ(i32, 2);
	const void* data;
	ssize_t size;
	ASSERT_EQ(m.FindData("fixed raw", B_RAW_TYPE, 1, &data, &size), B_OK);
	ASSERT_EQ(size, 2);
	EXPECT_EQ(memcmp(data, "\x02\x03", 2), 0);
	ASSERT_EQ(m.FindData("variable", 'VARS', 0, &data, &size), B_OK);
	EXPECT_EQ(size, 5);
	ASSERT_EQ(m.FindData("variable", 'VARS', 1, &data, &size), B_OK);
	EXPECT_EQ(size, 1);
	// Counts names, not items: 16 fields, although "string" alone holds three items. A new field
	// in every_type() changes this number.
	EXPECT_EQ(m.CountNames(B_ANY_TYPE), 16);
}

}  // namespace

TEST(BMessage, EveryFieldTypeRoundTripsThroughItsFlatForm)
{
	BMessage original = every_type();
	expect_every_type(original);

	std::string flat = flatten(original);
	BMessage bounded;
	ASSERT_EQ(bounded.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	expect_every_type(bounded);
	// No length is passed, so the reader has to take it from the total size that the header stores
	// at offset 4.
	BMessage unbounded;
	ASSERT_EQ(unbounded.Unflatten(flat.data()), B_OK);
	expect_every_type(unbounded);

	// The copy and the re-flattened bytes are the same message again.
	BMessage copy(bounded);
	expect_every_type(copy);
	// Equal bytes ask for more than equal values: the order of the fields and their flags must
	// survive reading and copying too.
	EXPECT_EQ(flatten(copy), flat);

	// One byte too few is enough for the error. This comes last because flat itself is the target,
	// and its bytes are not to be relied on afterwards.
	EXPECT_EQ(original.Flatten(flat.data(), ssize_t(flat.size()) - 1), B_BUFFER_OVERFLOW);
}

TEST(BMessage, EveryTruncationIsRefusedAndLeavesTheMessageEmpty)
{
	std::string flat = flatten(every_type());
	for (size_t length = 0; length < flat.size(); length++) {
		BMessage message('KEEP');
		// Without a field of its own the message would be empty from the start, and the check
		// below would prove nothing.
		message.AddInt32("stale", 1);
		// A copy of exactly that length, so that an over-read shows under
		// AddressSanitizer.
		std::vector<char> bytes(flat.begin(), flat.begin() + ptrdiff_t(length));
		// At length 0 the vector's data() may be null, so the test asks for some error and not for
		// a particular one.
		EXPECT_NE(message.Unflatten(bytes.data(), ssize_t(length)), B_OK) << length;
		EXPECT_TRUE(message.IsEmpty()) << length;
	}
}

TEST(BMessage, MalformedBytesAreRefused)
{
	BMessage sample('SMPL');
	sample.AddString("s", "abc");
	sample.AddInt32("i", 5);
	const std::string good = flatten(sample);
	// Offsets into good: header 16 bytes; field "s": type 16, flags 20,
	// name length 21, name 22, count 23, item size 27, item 31..34; field
	// "i": type 35, flags 39, name length 40, name 41, count 42, size 46,
	// item 50.
	ASSERT_EQ(good.size(), 54u);
	// Overwrites bytes in place, so the length stays at 54 and only the patched value is wrong.
	// Patches that contain zero bytes are built with an explicit length, since a plain literal
	// would end at its first NUL.
	auto patched = [&](size_t at, std::string bytes) {
		std::string copy = good;
		copy.replace(at, bytes.size(), bytes);
		return copy;
	};
	struct Case { const char* what; std::string bytes; };
	// Numbers have their low byte first: \x37 is 55, one more than the 54 bytes of good, and \x0f
	// is 15, one less than the header. In "bytes past the last field" the added byte makes 55 the
	// true length, so the fault is what is left over after the two fields. "duplicate name"
	// renames field "i" to "s".
	const Case cases[] = {
		{"wrong magic", patched(0, "XMSG")},
		{"size beyond the buffer", patched(4, std::string("\x37\0\0\0", 4))},
		{"size below the header", patched(4, std::string("\x0f\0\0\0", 4))},
		{"bytes past the last field", patched(4, std::string("\x37\0\0\0", 4)) + '\0'},
		{"more fields than fit", patched(12, std::string("\xff\xff\xff\x0f", 4))},
		{"one field too few", patched(12, std::string("\x01\0\0\0", 4))},
		{"unknown flag bit", patched(20, "\x02")},
		{"name longer than the rest", patched(21, "\xff")},
		{"duplicate name", patched(41, "s")},
		{"zero items", patched(23, std::string("\0\0\0\0", 4))},
		{"item count far too large", patched(23, std::string("\xff\xff\xff\xff", 4))},
		{"string without its NUL", patched(34, "d")},
		{"string with a NUL inside", patched(32, std::string("\0", 1))},
		{"int32 of three bytes", patched(46, std::string("\x03\0\0\0", 4))},
		{"int32 item size beyond the end", patched(46, std::string("\xff\xff\xff\xff", 4))},
	};
	for (const Case& c : cases) {
		BMessage message('KEEP');
		message.AddBool("stale", true);
		EXPECT_NE(message.Unflatten(c.bytes.data(), ssize_t(c.bytes.size())), B_OK) << c.what;
		EXPECT_TRUE(message.IsEmpty()) << c.what;
	}

	// Wrong arguments, unlike the damaged bytes above, must give one particular error.
	BMessage message;
	EXPECT_EQ(message.Unflatten(nullptr, 10), B_BAD_VALUE);
	EXPECT_EQ(message.Unflatten(good.data(), -1), B_BAD_VALUE);
}

TEST(BMessage, NestingDeeperThanTheLimitIsRefused)
{
	// Forty levels read back; a hand-made chain of a thousand is refused
	// without exhausting the stack.
	BMessage chain(0);
	// Each round wraps the chain so far in one more message: at the end the outermost has what 40
	// and the innermost, with what 0, holds no field.
	for (int i = 0; i < 40; i++) {
		BMessage outer(uint32(i + 1));
		ASSERT_EQ(outer.AddMessage("m", &chain), B_OK);
		chain = outer;
	}
	std::string flat = flatten(chain);
	BMessage back;
	EXPECT_EQ(back.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);

	// The innermost message is a bare header: the magic, the size 16, and eight zero bytes, of
	// which the last four are the field count.
	std::string deep = std::string("PMSG") + std::string("\x10\0\0\0", 4) + std::string(8, '\0');
	for (int i = 0; i < 1000; i++) {
		// A field header in the layout described in the test above: type, flags, name length 1,
		// the name "m", one item, and then the item's size, which is the whole message built so
		// far.
		std::string field = std::string("GGSM", 4) + '\0' + '\x01' + "m" + std::string("\x01\0\0\0", 4);
		uint32 size = uint32(deep.size());
		field.append(reinterpret_cast<const char*>(&size), 4);
		std::string outer = std::string("PMSG") + std::string(8, '\0') + std::string("\x01\0\0\0", 4)
			+ field + deep;
		// The size is known only once the parts are joined, so its place is filled with zeros
		// first and written now. Each level adds 16 header and 15 field bytes: 47 after the first
		// round, 31016 after the thousandth.
		uint32 total = uint32(outer.size());
		memcpy(&outer[4], &total, 4);
		deep = outer;
	}
	// back still holds the forty levels read above, so finding it empty afterwards shows that the
	// refused read dropped them.
	EXPECT_EQ(back.Unflatten(deep.data(), ssize_t(deep.size())), B_BAD_DATA);
	EXPECT_TRUE(back.IsEmpty());
}

TEST(BMessage, RandomBytesAreRefusedOrReadWhole)
{
	// Random changes to a good message: whatever is accepted must flatten
	// back to exactly the bytes it was read from.
	const std::string good = flatten(every_type());
	// A fixed seed gives the same 3000 rounds on each run, so a failure can be repeated.
	std::mt19937 random(20240611);
	int accepted = 0;
	for (int round = 0; round < 3000; round++) {
		std::string bytes = good;
		int changes = 1 + int(random() % 4);
		for (int i = 0; i < changes; i++)
			bytes[random() % bytes.size()] = char(random());
		// About one round in four is also cut, to a length from 0 to one less than before.
		if (random() % 4 == 0)
			bytes.resize(random() % bytes.size());
		BMessage message;
		if (message.Unflatten(bytes.data(), ssize_t(bytes.size())) == B_OK) {
			accepted++;
			// Only as many bytes as the header claims are compared, since the buffer may be longer
			// than the message in it. An accepted message has a whole header, so reading the size
			// at offset 4 stays inside the buffer.
			uint32 total;
			memcpy(&total, bytes.data() + 4, 4);
			EXPECT_EQ(flatten(message), bytes.substr(0, total));
		} else {
			EXPECT_TRUE(message.IsEmpty());
		}
	}
	// Changes inside item bytes keep the message readable.
	EXPECT_GT(accepted, 0);
}

TEST(BMessage, LookupErrorsNameTheFault)
{
	BMessage message;
	message.AddInt32("count", 3);
	message.AddString("name", "a");
	int32 value;
	const char* string;
	struct Case { const char* what; status_t got; status_t expected; };
	// The calls run in the order listed while the table is built, before the first comparison, so
	// one that wrongly changed the message could also upset those after it. "count" has a single
	// item, which makes 1 the first index past the end. The casts on nullptr choose the overload.
	// With B_ANY_TYPE the new bytes must still fit the type the field already has.
	const Case cases[] = {
		{"missing name", message.FindInt32("nothing", &value), B_NAME_NOT_FOUND},
		{"wrong type", message.FindString("count", &string), B_BAD_TYPE},
		{"index past the end", message.FindInt32("count", 1, &value), B_BAD_INDEX},
		{"negative index", message.FindInt32("count", -1, &value), B_BAD_INDEX},
		{"null name", message.FindInt32(nullptr, &value), B_BAD_VALUE},
		{"null result", message.FindInt32("count", static_cast<int32*>(nullptr)), B_BAD_VALUE},
		{"adding another type under a name", message.AddBool("count", true), B_BAD_TYPE},
		{"adding a null string", message.AddString("name", static_cast<const char*>(nullptr)), B_BAD_VALUE},
		{"replacing a missing item", message.ReplaceInt32("count", 4, 9), B_BAD_INDEX},
		{"replacing with another type", message.ReplaceBool("count", true), B_BAD_TYPE},
		{"replacing a missing name", message.ReplaceInt32("other", 9), B_NAME_NOT_FOUND},
		{"removing a missing item", message.RemoveData("count", 2), B_BAD_INDEX},
		{"removing a missing name", message.RemoveName("other"), B_NAME_NOT_FOUND},
		{"a string without its NUL as data",
			message.AddData("raw string", B_STRING_TYPE, "abc", 3), B_BAD_VALUE},
		{"an int32 of two bytes as data",
			message.AddData("short", B_INT32_TYPE, "ab", 2), B_BAD_VALUE},
		{"a string without its NUL, replaced as any type",
			message.ReplaceData("name", B_ANY_TYPE, 0, "ab", 2), B_BAD_VALUE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.got, c.expected) << c.what;
	// Nothing of the refused calls changed the message.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
	ASSERT_EQ(message.FindInt32("count", &value), B_OK);
	EXPECT_EQ(value, 3);
	ASSERT_EQ(message.FindString("name", &string), B_OK);
	EXPECT_STREQ(string, "a");
	// A string without its NUL or a two-byte int32 that had slipped in would make the message's
	// own bytes unreadable.
	std::string flat = flatten(message);
	BMessage back;
	EXPECT_EQ(back.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
}

TEST(BMessage, InformationReplaceAndRemove)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);

	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo("c", &type, &count), B_OK);
	EXPECT_EQ(type, uint32(B_INT32_TYPE));
	EXPECT_EQ(count, 2);
	const char* name;
	// The index counts only fields of the type asked for: among the int32 fields "a" is 0 and "c"
	// is 1. With B_ANY_TYPE below, index 1 is "b".
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "b");
	// Two int32 fields exist, so index 2 is a bad index; no bool field exists at all, so even
	// index 0 is a bad type.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_BOOL_TYPE, 0, &name, &type), B_BAD_TYPE);
	EXPECT_EQ(message.GetInfo("none", &type, &count), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);

	EXPECT_EQ(message.ReplaceInt32("c", 1, 30), B_OK);
	// The new text is longer than the old "x", so the item has to grow.
	EXPECT_EQ(message.ReplaceString("b", "longer text"), B_OK);
	int32 value;
	message.FindInt32("c", 1, &value);
	EXPECT_EQ(value, 30);
	EXPECT_TRUE(message.HasString("b"));
	EXPECT_FALSE(message.HasString("b", 1));
	EXPECT_FALSE(message.HasInt32("b"));

	// Removing item 0 moves the later one down: 30, until now at index 1, is found at index 0.
	EXPECT_EQ(message.RemoveData("c", 0), B_OK);
	message.FindInt32("c", &value);
	EXPECT_EQ(value, 30);
	// Without an index the first item goes. It was the last one left, so the name disappears with
	// it.
	EXPECT_EQ(message.RemoveData("c"), B_OK);
	EXPECT_FALSE(message.HasInt32("c"));
	EXPECT_EQ(message.RemoveName("a"), B_OK);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());

	// A message found inside itself replaces itself whole.
	BMessage outer('OUTR');
	BMessage inner('INNR');
	inner.AddInt32("v", 1);
	outer.AddMessage("m", &inner);
	// The message searched is also the one written to, so the inner message must be read
	// completely before the outer one's contents are given up.
	ASSERT_EQ(outer.FindMessage("m", &outer), B_OK);
	EXPECT_EQ(outer.what, uint32('INNR'));
	EXPECT_TRUE(outer.HasInt32("v"));
}

TEST(BMessage, FlattensToAStreamAndReadsBackFromOne)
{
	const BMessage original = every_type();
	// The buffer has no spare byte, so the stream form must write exactly what FlattenedSize()
	// announced.
	std::string buffer(size_t(original.FlattenedSize()), '\0');
	BMemoryIO out(buffer.data(), buffer.size());
	ssize_t written = 0;
	ASSERT_EQ(original.Flatten(&out, &written), B_OK);
	EXPECT_EQ(size_t(written), buffer.size());

	// The cast selects the constructor for read-only memory.
	BMemoryIO in(static_cast<const void*>(buffer.data()), buffer.size());
	BMessage back;
	ASSERT_EQ(back.Unflatten(&in), B_OK);
	expect_every_type(back);

	// A stream that ends early is refused.
	BMemoryIO shortIn(static_cast<const void*>(buffer.data()), buffer.size() - 1);
	// back holds the full message from the read above, so being empty afterwards is the work of
	// the refused read.
	EXPECT_NE(back.Unflatten(&shortIn), B_OK);
	EXPECT_TRUE(back.IsEmpty());
}
