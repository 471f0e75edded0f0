// The default roster's answers: which translators there are and what each
// reads and writes, what Identify and GetTranslators make of some data,
// and bitmaps written out in each format that can be written and read
// back.

#include "Fixtures.h"
#include "MemoryStream.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Checks the roster by asking it questions and comparing the answers with tables of cases. The
// tests first build a map with translators_by_format, which runs its own checks on each translator
// and files its id under the first format it reads; later checks use that map to tell which
// translator was picked. For writing, quarters_bitmap makes a known picture, write_as sends it
// through the default roster into a MemoryStream, and the result is read back and compared with
// fixtures::pixel_of. Bitmaps handed to a BBitmapStream belong to it from then on, while lists of
// ids or infos from the roster are deleted by the code that asked for them.
struct Formats {
	std::vector<uint32> in;
	std::vector<uint32> out;
};

// Each translator's own format, with what it reads and writes.
std::map<uint32, std::pair<translator_id, Formats>>
translators_by_format(BTranslatorRoster* roster)
{
	// The key is the first input format, so this relies on a translator listing its own format
	// before the bitmap. Two translators with the same first format would share one entry, the
	// later replacing the earlier.
	std::map<uint32, std::pair<translator_id, Formats>> found;
	translator_id* list = nullptr;
	int32 count = 0;
	EXPECT_EQ(roster->GetAllTranslators(&list, &count), B_OK);
	for (int32 i = 0; i < count; i++) {
		Formats formats;
		const translation_format* in = nullptr;
		const translation_format* out = nullptr;
		int32 inCount = 0;
		int32 outCount = 0;
		// Only the id list is deleted below; the format arrays are borrowed from the roster and
		// must not be freed here.
		EXPECT_EQ(roster->GetInputFormats(list[i], &in, &inCount), B_OK);
		EXPECT_EQ(roster->GetOutputFormats(list[i], &out, &outCount), B_OK);
		for (int32 j = 0; j < inCount; j++) {
			formats.in.push_back(in[j].type);
			// The group is the kind of data, not the format: a PNG input also has the bitmap
			// group.
			EXPECT_EQ(in[j].group, uint32(B_TRANSLATOR_BITMAP));
			EXPECT_GT(strlen(in[j].MIME), 0u);
		}
		for (int32 j = 0; j < outCount; j++)
			formats.out.push_back(out[j].type);
		const char* name = nullptr;
		const char* info = nullptr;
		int32 version = 0;
		EXPECT_EQ(roster->GetTranslatorInfo(list[i], &name, &info, &version), B_OK);
		// The order matters: name is tested for NULL before its first character is read.
		EXPECT_TRUE(name != nullptr && *name != '\0' && info != nullptr && version > 0);
		// With no input formats there is no in[0] to use as a key, so such a translator is left
		// out of the map.
		if (inCount > 0)
			found[in[0].type] = {list[i], formats};
	}
	delete[] list;
	return found;
}

// Gives a new bitmap that the caller must delete or hand to a stream. The space must have four
// bytes a pixel, stored blue, green, red, alpha, because the offsets below are fixed at x * 4.
BBitmap*
quarters_bitmap(color_space space, bool translucent)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, fixtures::kSide - 1, fixtures::kSide - 1), space);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < fixtures::kSide; y++) {
		for (int32 x = 0; x < fixtures::kSide; x++) {
			fixtures::Color c = fixtures::pixel_of(x, y, translucent);
			uint8* p = bits + y * bitmap->BytesPerRow() + x * 4;
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			p[3] = c.alpha;
		}
	}
	return bitmap;
}

// The bitmap written in the format through the default roster; the
// stream takes the bitmap, and deletes it.
status_t
write_as(BBitmap* bitmap, uint32 format, MemoryStream& out)
{
	// The stream lives only for this call, so the bitmap is gone on return and a caller must not
	// use or delete it afterwards. With no translator_info given, the roster identifies the data
	// and picks the translator itself.
	BBitmapStream stream(bitmap);
	return BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &out, format);
}

}	// namespace

TEST(Roster, TheDesktopsFormatsAreThereEachReadingAndWritingItsOwn)
{
	auto found = translators_by_format(BTranslatorRoster::Default());
	// format | writes it too
	const std::pair<uint32, bool> wanted[] = {
		{B_PNG_FORMAT, true}, {B_JPEG_FORMAT, true}, {B_GIF_FORMAT, false}, {B_BMP_FORMAT, true},
	};
	for (auto [format, writes] : wanted) {
		// This has to stop the test on a missing format, since found[format] below would quietly
		// insert an empty entry.
		ASSERT_EQ(found.count(format), 1u) << std::hex << format;
		const Formats& formats = found[format].second;
		// Vectors compare in order: inputs are the own format and then the bitmap, outputs the
		// bitmap and then the own format. For PNG that is {PNG, bits} in and {bits, PNG} out; for
		// GIF the outputs are {bits} alone.
		EXPECT_EQ(formats.in, (std::vector<uint32>{format, B_TRANSLATOR_BITMAP}));
		std::vector<uint32> out = {B_TRANSLATOR_BITMAP};
		if (writes)
			out.push_back(format);
		EXPECT_EQ(formats.out, out);
	}

	const char* name = nullptr;
	const translation_format* formats = nullptr;
	int32 count = 0;
	EXPECT_EQ(BTranslatorRoster::Default()->GetTranslatorInfo(9999, &name, nullptr, nullptr),
		B_NO_TRANSLATOR);
	EXPECT_EQ(BTranslatorRoster::Default()->GetInputFormats(9999, &formats, &count), B_NO_TRANSLATOR);

	// A roster of one's own starts empty, and takes the built-in ones
	// when asked; translators from a folder are not loaded.
	BTranslatorRoster own;
	EXPECT_TRUE(translators_by_format(&own).empty());
	EXPECT_EQ(own.AddTranslators("/boot/home/config/add-ons/Translators"), B_NOT_SUPPORTED);
	EXPECT_EQ(own.AddTranslators(), B_OK);
	// The same count as the default roster also shows that the refused folder call added nothing.
	EXPECT_EQ(translators_by_format(&own).size(), found.size());
}

TEST(Roster, IdentifyNamesTheFormatAndATranslatorThatMakesWhatIsWanted)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	auto found = translators_by_format(roster);
	BBitmap* bitmap = quarters_bitmap(B_RGB32, false);
	BBitmapStream bitmapStream(bitmap);
	// Reading the whole BBitmapStream gives the bitmap in its flat B_TRANSLATOR_BITMAP form, which
	// the cases below use as plain input bytes. The copy is independent of the stream, which keeps
	// the bitmap.
	std::vector<uint8> bits(size_t(bitmapStream.Size()));
	ASSERT_EQ(bitmapStream.ReadAt(0, bits.data(), bits.size()), ssize_t(bits.size()));

	struct Case {
		const char* name;
		std::vector<uint8> bytes;
		uint32 want;
		status_t status;
		uint32 type;        // the format found
		uint32 translator;  // the format of the translator chosen
	};
	// One translator must do the whole job. PNG to JPEG fails because the PNG translator writes
	// only bitmaps and PNG, and no second step through a bitmap is tried. For "bits to png" the
	// format found is the bitmap, yet the translator chosen is PNG's, so type and translator
	// differ.
	const Case cases[] = {
		{"png", fixtures::saved("png"), 0, B_OK, B_PNG_FORMAT, B_PNG_FORMAT},
		{"png to bits", fixtures::saved("png"), B_TRANSLATOR_BITMAP, B_OK, B_PNG_FORMAT, B_PNG_FORMAT},
		{"png to jpeg", fixtures::saved("png"), B_JPEG_FORMAT, B_NO_TRANSLATOR, 0, 0},
		{"jpeg", fixtures::saved("jpeg"), 0, B_OK, B_JPEG_FORMAT, B_JPEG_FORMAT},
		{"gif", fixtures::gif(), 0, B_OK, B_GIF_FORMAT, B_GIF_FORMAT},
		{"bmp", fixtures::saved("bmp"), 0, B_OK, B_BMP_FORMAT, B_BMP_FORMAT},
		{"bits to png", bits, B_PNG_FORMAT, B_OK, B_TRANSLATOR_BITMAP, B_PNG_FORMAT},
		{"bits to bmp", bits, B_BMP_FORMAT, B_OK, B_TRANSLATOR_BITMAP, B_BMP_FORMAT},
		{"bits to gif", bits, B_GIF_FORMAT, B_NO_TRANSLATOR, 0, 0},
		{"text", {'c', 'i', 'a', 'o', '\n'}, 0, B_NO_TRANSLATOR, 0, 0},
		{"nothing", {}, 0, B_NO_TRANSLATOR, 0, 0},
	};
	for (const Case& c : cases) {
		// Three bytes that are not the data's before its position, which
		// Identify must leave where it was.
		std::vector<uint8> prefixed = {0xff, 0xd8, 0xff};
		// These three bytes are also how a JPEG starts, so an Identify that read from offset 0
		// instead of the position would take the data for a JPEG. In the "nothing" case the
		// position is then at the very end of the stream.
		prefixed.insert(prefixed.end(), c.bytes.begin(), c.bytes.end());
		MemoryStream stream(prefixed);
		stream.Seek(3, SEEK_SET);
		translator_info info = {};
		EXPECT_EQ(roster->Identify(&stream, nullptr, &info, 0, nullptr, c.want), c.status) << c.name;
		EXPECT_EQ(stream.Position(), 3) << c.name;
		// After a failure info holds no answer to check; the zeros in those cases are only
		// fillers.
		if (c.status != B_OK)
			continue;
		EXPECT_EQ(info.type, c.type) << c.name;
		EXPECT_EQ(info.group, uint32(B_TRANSLATOR_BITMAP)) << c.name;
		EXPECT_EQ(info.translator, found[c.translator].first) << c.name;
		EXPECT_GT(info.quality, 0.0f);
		EXPECT_GT(strlen(info.MIME), 0u);
	}

	// A bitmap is read by every translator; an image by its own only.
	translator_info* list = nullptr;
	int32 count = 0;
	MemoryStream bitsStream(bits);
	ASSERT_EQ(roster->GetTranslators(&bitsStream, nullptr, &list, &count), B_OK);
	EXPECT_EQ(size_t(count), found.size());
	for (int32 i = 0; i < count; i++)
		EXPECT_EQ(list[i].type, uint32(B_TRANSLATOR_BITMAP));
	// The same pointer receives the next list, so this one must be freed first.
	delete[] list;
	MemoryStream pngStream(fixtures::saved("png"));
	ASSERT_EQ(roster->GetTranslators(&pngStream, nullptr, &list, &count), B_OK);
	ASSERT_EQ(count, 1);
	EXPECT_EQ(list[0].translator, found[B_PNG_FORMAT].first);
	delete[] list;
}

TEST(Roster, ABitmapWrittenInEachFormatReadsBack)
{
	struct Case {
		uint32 format;
		const uint8* magic;
		size_t magicLength;
		color_space space;
		bool translucent;  // written with alpha, and read back with it
		int tolerance;
	};
	// The cases keep bare pointers to these arrays, so the lengths are carried beside them: 4, 3
	// and 2 bytes.
	static const uint8 png[] = {0x89, 'P', 'N', 'G'};
	static const uint8 jpeg[] = {0xff, 0xd8, 0xff};
	static const uint8 bmp[] = {'B', 'M'};
	const Case cases[] = {
		{B_PNG_FORMAT, png, sizeof(png), B_RGBA32, true, 0},
		{B_PNG_FORMAT, png, sizeof(png), B_RGB32, false, 0},
		{B_BMP_FORMAT, bmp, sizeof(bmp), B_RGB32, false, 0},
		{B_JPEG_FORMAT, jpeg, sizeof(jpeg), B_RGB32, false, 12},
	};
	for (const Case& c : cases) {
		MemoryStream out;
		// The bitmap is used up by the write, so the picture read back is compared with pixel_of,
		// not with the bitmap.
		ASSERT_EQ(write_as(quarters_bitmap(c.space, c.translucent), c.format, out), B_OK) << std::hex << c.format;
		ASSERT_GE(out.Bytes().size(), c.magicLength);
		EXPECT_EQ(memcmp(out.Bytes().data(), c.magic, c.magicLength), 0) << std::hex << c.format;

		// GetBitmap reads from the stream's position, so it must be put back to the start of the
		// written data.
		out.Seek(0, SEEK_SET);
		BBitmap* back = BTranslationUtils::GetBitmap(&out);
		ASSERT_NE(back, nullptr) << std::hex << c.format;
		EXPECT_EQ(back->Bounds(), BRect(0, 0, fixtures::kSide - 1, fixtures::kSide - 1));
		EXPECT_EQ(back->ColorSpace(), c.space);
		int worst = 0;
		// Samples fall at 4, 12, 20, 28 and so on, clear of the quarter edges at 15 and 16, where
		// JPEG blurs the colours.
		for (int32 y = 4; y < fixtures::kSide; y += 8) {
			for (int32 x = 4; x < fixtures::kSide; x += 8) {
				const uint8* p = static_cast<const uint8*>(back->Bits()) + y * back->BytesPerRow() + x * 4;
				fixtures::Color want = fixtures::pixel_of(x, y, c.translucent);
				worst = std::max(worst, std::abs(p[3] - want.alpha));
				// Alpha has already been compared; the colour under a fully transparent pixel
				// carries no meaning and need not survive.
				if (want.alpha == 0)
					continue;
				// The bytes are promoted to int before subtracting, so a negative difference is
				// handled by abs and does not wrap. A tolerance of 0 demands an exact match at the
				// sampled pixels.
				worst = std::max({worst, std::abs(p[0] - want.blue), std::abs(p[1] - want.green),
					std::abs(p[2] - want.red)});
			}
		}
		EXPECT_LE(worst, c.tolerance) << std::hex << c.format;
		delete back;
	}

	// A B_CMAP8 bitmap is written in the colours of the system's map.
	BBitmap* indexed = new BBitmap(BRect(0, 0, 1, 0), B_CMAP8);
	static_cast<uint8*>(indexed->Bits())[0] = 0;   // black
	static_cast<uint8*>(indexed->Bits())[1] = 63;  // white
	MemoryStream out;
	ASSERT_EQ(write_as(indexed, B_PNG_FORMAT, out), B_OK);
	out.Seek(0, SEEK_SET);
	BBitmap* back = BTranslationUtils::GetBitmap(&out);
	ASSERT_NE(back, nullptr);
	const uint8* p = static_cast<const uint8*>(back->Bits());
	// Eight bytes are the two pixels of the only row: black as 0, 0, 0, 255 and white as four
	// times 255, both opaque.
	EXPECT_EQ(std::vector<uint8>(p, p + 8), (std::vector<uint8>{0, 0, 0, 255, 255, 255, 255, 255}));
	delete back;
}

TEST(Roster, AFailingDestinationOrAnUnknownTranslatorIsAnError)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	MemoryStream full;
	full.FailPast(100);
	// The destination's own error must come through Translate unchanged, not as a general failure.
	EXPECT_EQ(write_as(quarters_bitmap(B_RGB32, false), B_BMP_FORMAT, full), B_DEVICE_FULL);

	MemoryStream png(fixtures::saved("png"));
	MemoryStream out;
	EXPECT_EQ(roster->Translate(9999, &png, nullptr, &out, B_TRANSLATOR_BITMAP), B_NO_TRANSLATOR);
	// The JPEG translator takes no PNG, even when named.
	auto found = translators_by_format(roster);
	EXPECT_EQ(roster->Translate(found[B_JPEG_FORMAT].first, &png, nullptr, &out, 0), B_NO_TRANSLATOR);
	// Both refused calls above share this destination, so one check covers them.
	EXPECT_TRUE(out.Bytes().empty());
	// A broken picture writes nothing at all.
	std::vector<uint8> half = fixtures::saved("png");
	// The half still begins as a PNG does, so the failure may come while decoding and not while
	// identifying. Any error is accepted, but the output must still be empty.
	half.resize(half.size() / 2);
	MemoryStream broken(half);
	EXPECT_NE(roster->Translate(&broken, nullptr, nullptr, &out, B_TRANSLATOR_BITMAP), B_OK);
	EXPECT_TRUE(out.Bytes().empty());
}

TEST(Roster, ASaveAsMenuOffersEveryFormatABitmapCanBeWrittenIn)
{
	BMenu menu("Salva come");
	ASSERT_EQ(BTranslationUtils::AddTranslationItems(&menu, B_TRANSLATOR_BITMAP), B_OK);
	auto found = translators_by_format(BTranslatorRoster::Default());
	std::map<uint32, std::string> offered;
	for (int32 i = 0; i < menu.CountItems(); i++) {
		BMessage* message = menu.ItemAt(i)->Message();
		ASSERT_NE(message, nullptr);
		EXPECT_EQ(message->what, uint32(B_TRANSLATION_MENU));
		int32 translator = -1;
		int32 type = 0;
		EXPECT_EQ(message->FindInt32("be:translator", &translator), B_OK);
		EXPECT_EQ(message->FindInt32("be:type", &type), B_OK);
		// The item's type is the format to write, which matches the map's key because a translator
		// here writes no other image format than its own.
		EXPECT_EQ(translator, found[uint32(type)].first);
		offered[uint32(type)] = menu.ItemAt(i)->Label();
	}
	// Every writable format once, GIF (read only) and the bitmap itself not.
	EXPECT_EQ(offered.count(B_PNG_FORMAT), 1u);
	EXPECT_EQ(offered[B_PNG_FORMAT], "Immagine PNG");
	EXPECT_EQ(offered.count(B_JPEG_FORMAT), 1u);
	EXPECT_EQ(offered.count(B_BMP_FORMAT), 1u);
	EXPECT_EQ(offered.count(B_GIF_FORMAT), 0u);
	EXPECT_EQ(offered.count(B_TRANSLATOR_BITMAP), 0u);

	// A model of one's own, with its fields under names of one's own.
	BMenu own("Esporta");
	BMessage model('SAVE');
	model.AddString("dove", "qui");
	// The last two arguments replace the field names "be:translator" and "be:type"; the model's
	// what and its other fields must reach the items too.
	ASSERT_EQ(BTranslationUtils::AddTranslationItems(&own, B_TRANSLATOR_BITMAP, &model, "id", "tipo"), B_OK);
	ASSERT_GT(own.CountItems(), 0);
	BMessage* first = own.ItemAt(0)->Message();
	EXPECT_EQ(first->what, uint32('SAVE'));
	EXPECT_STREQ(first->FindString("dove"), "qui");
	EXPECT_TRUE(first->HasInt32("id") && first->HasInt32("tipo"));
	EXPECT_EQ(BTranslationUtils::AddTranslationItems(nullptr, B_TRANSLATOR_BITMAP), B_BAD_VALUE);
}
