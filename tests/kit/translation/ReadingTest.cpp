// Pictures read into bitmaps, in every format the kit reads: the right
// size, space and pixels; and broken or truncated files, which give NULL
// and never a crash or a half-read picture.

#include "Fixtures.h"
#include "MemoryStream.h"

#include <Bitmap.h>
#include <Entry.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

void
write_file(const std::string& path, const std::vector<uint8>& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fixtures::Color
pixel_at(const BBitmap* bitmap, int32 x, int32 y)
{
	const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
	return {p[2], p[1], p[0], p[3]};
}

struct ReadCase {
	const char* name;
	std::function<std::vector<uint8>()> make;
	color_space space;
	// How far a channel may stray: 0 for the lossless formats but TIFF's
	// alpha, which is stored premultiplied and so rounds.
	int tolerance;
	// JPEG: only the middle of each quarter is compared.
	bool lossy;
	std::function<fixtures::Color(int32, int32)> expected;
};

fixtures::Color
opaque(int32 x, int32 y)
{
	return fixtures::pixel_of(x, y);
}

fixtures::Color
translucent(int32 x, int32 y)
{
	return fixtures::pixel_of(x, y, true);
}

fixtures::Color
transparent_corner(int32 x, int32 y)
{
	fixtures::Color color = fixtures::pixel_of(x, y);
	if (fixtures::quarter_of(x, y) == 3)
		color.alpha = 0;
	return color;
}

std::vector<ReadCase>
read_cases()
{
	return {
		{"png", [] { return fixtures::saved("png"); }, B_RGB32, 0, false, opaque},
		{"png-alpha", [] { return fixtures::saved("png", true); }, B_RGBA32, 0, false, translucent},
		{"jpeg", [] { return fixtures::saved("jpeg"); }, B_RGB32, 12, true, opaque},
		{"gif", [] { return fixtures::gif(); }, B_RGB32, 0, false, opaque},
		{"gif-transparent", [] { return fixtures::gif(true); }, B_RGBA32, 0, false, transparent_corner},
		{"bmp", [] { return fixtures::saved("bmp"); }, B_RGB32, 0, false, opaque},
		{"tiff", [] { return fixtures::saved("tiff"); }, B_RGB32, 0, false, opaque},
		{"tiff-alpha", [] { return fixtures::saved("tiff", true); }, B_RGBA32, 2, false, translucent},
	};
}

// Every pixel of a lossless picture; the middle of each quarter of a JPEG,
// whose edges blur.
void
expect_picture(const BBitmap* bitmap, const ReadCase& c)
{
	ASSERT_NE(bitmap, nullptr) << c.name;
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, fixtures::kSide - 1, fixtures::kSide - 1)) << c.name;
	EXPECT_EQ(bitmap->ColorSpace(), c.space) << c.name;
	int mismatches = 0;
	for (int32 y = 0; y < fixtures::kSide; y++) {
		for (int32 x = 0; x < fixtures::kSide; x++) {
			int32 inQuarter = x % 16;
			int32 rowInQuarter = y % 16;
			if (c.lossy && (inQuarter < 4 || inQuarter > 11 || rowInQuarter < 4 || rowInQuarter > 11))
				continue;
			fixtures::Color want = c.expected(x, y);
			fixtures::Color got = pixel_at(bitmap, x, y);
			bool same = std::abs(got.alpha - want.alpha) <= c.tolerance;
			// A transparent pixel's colour is nobody's business.
			if (want.alpha != 0) {
				same = same && std::abs(got.red - want.red) <= c.tolerance
					&& std::abs(got.green - want.green) <= c.tolerance
					&& std::abs(got.blue - want.blue) <= c.tolerance;
			}
			if (!same && mismatches++ < 3) {
				ADD_FAILURE() << c.name << " at " << x << ", " << y << ": " << int(got.red) << " "
							  << int(got.green) << " " << int(got.blue) << " " << int(got.alpha)
							  << ", not " << int(want.red) << " " << int(want.green) << " "
							  << int(want.blue) << " " << int(want.alpha);
			}
		}
	}
}

bool
tiff_read()
{
	translator_id* list = nullptr;
	int32 count = 0;
	bool found = false;
	BTranslatorRoster::Default()->GetAllTranslators(&list, &count);
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		BTranslatorRoster::Default()->GetInputFormats(list[i], &formats, &formatCount);
		found = found || (formatCount > 0 && formats[0].type == B_TIFF_FORMAT);
	}
	delete[] list;
	return found;
}

}	// namespace

TEST(Reading, EveryFormatGivesItsPictureFromAFileAStreamAndARef)
{
	TempDir folder;
	for (const ReadCase& c : read_cases()) {
		if (strncmp(c.name, "tiff", 4) == 0 && !tiff_read())
			continue;
		std::vector<uint8> bytes = c.make();
		ASSERT_FALSE(bytes.empty()) << c.name;
		// A misleading extension changes nothing: the data tells its format.
		std::string path = folder / (std::string(c.name) + ".img");
		write_file(path, bytes);

		BBitmap* fromPath = BTranslationUtils::GetBitmap(path.c_str());
		expect_picture(fromPath, c);
		delete fromPath;

		BBitmap* fromFile = BTranslationUtils::GetBitmapFile(path.c_str());
		expect_picture(fromFile, c);
		delete fromFile;

		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		BBitmap* fromRef = BTranslationUtils::GetBitmap(&ref);
		expect_picture(fromRef, c);
		delete fromRef;

		// From the stream's position: what comes before is not the picture's.
		std::vector<uint8> prefixed = {'x', 'y', 'z'};
		prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
		MemoryStream stream(prefixed);
		stream.Seek(3, SEEK_SET);
		BBitmap* fromStream = BTranslationUtils::GetBitmap(&stream);
		expect_picture(fromStream, c);
		delete fromStream;
	}
}

namespace {

uint32
crc32_of(const uint8* data, size_t size)
{
	uint32 crc = 0xffffffffu;
	for (size_t i = 0; i < size; i++) {
		crc ^= data[i];
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
	}
	return ~crc;
}

// A PNG whose header claims a picture of width by height and whose data
// holds nothing: a reader that believes the header makes room for it all.
std::vector<uint8>
png_claiming(uint32 width, uint32 height)
{
	std::vector<uint8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	auto put32 = [&](uint32 v) {
		for (int shift = 24; shift >= 0; shift -= 8)
			out.push_back(uint8(v >> shift));
	};
	auto chunk = [&](const char* type, std::vector<uint8> data) {
		put32(uint32(data.size()));
		size_t start = out.size();
		out.insert(out.end(), type, type + 4);
		out.insert(out.end(), data.begin(), data.end());
		put32(crc32_of(out.data() + start, out.size() - start));
	};
	std::vector<uint8> header;
	for (uint32 v : {width, height})
		for (int shift = 24; shift >= 0; shift -= 8)
			header.push_back(uint8(v >> shift));
	header.insert(header.end(), {8, 6, 0, 0, 0});
	chunk("IHDR", header);
	chunk("IEND", {});
	return out;
}

}	// namespace

TEST(Reading, BrokenAndTruncatedPicturesGiveNull)
{
	TempDir folder;
	for (const ReadCase& c : read_cases()) {
		if (strncmp(c.name, "tiff", 4) == 0 && !tiff_read())
			continue;
		std::vector<uint8> bytes = c.make();
		for (size_t keep : {size_t(0), size_t(1), size_t(10), bytes.size() / 2, bytes.size() - 8}) {
			std::vector<uint8> cut(bytes.begin(), bytes.begin() + long(keep));
			MemoryStream stream(cut);
			BBitmap* bitmap = BTranslationUtils::GetBitmap(&stream);
			EXPECT_EQ(bitmap, nullptr) << c.name << " cut to " << keep << " of " << bytes.size();
			delete bitmap;
		}
	}

	// The right first bytes and then noise; a header that claims more
	// pixels than a bitmap may hold; a bitmap stream shorter than its
	// header says, or whose header is nonsense.
	std::vector<uint8> noise = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	for (int i = 0; i < 200; i++)
		noise.push_back(uint8(i * 37 + 11));
	std::vector<uint8> shortBitmap = {'b', 'i', 't', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0,
		0x40, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 8, 0, 0, 0, 36, 1, 2, 3};
	std::vector<uint8> nonsenseBitmap = shortBitmap;
	nonsenseBitmap[27] = 0x77;  // no colour space at all
	// A GIF whose screen is 65535 pixels each way, the largest it can say.
	std::vector<uint8> hugeGif = fixtures::gif();
	std::fill(hugeGif.begin() + 6, hugeGif.begin() + 10, 0xff);
	const std::vector<uint8> broken[] = {
		noise, png_claiming(20000, 20000), png_claiming(0, 5), png_claiming(1u << 31, 1), hugeGif,
		shortBitmap, nonsenseBitmap, {'B', 'M'}, {'G', 'I', 'F', '8', '9', 'a', 1},
	};
	for (const std::vector<uint8>& bytes : broken) {
		MemoryStream stream(bytes);
		BBitmap* bitmap = BTranslationUtils::GetBitmap(&stream);
		EXPECT_EQ(bitmap, nullptr) << bytes.size() << " bytes";
		delete bitmap;
	}

	// Not there, a folder, and nothing at all.
	EXPECT_EQ(BTranslationUtils::GetBitmap((folder / "assente.png").c_str()), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmapFile(folder.Path().c_str()), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap(static_cast<const char*>(nullptr)), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap(static_cast<BPositionIO*>(nullptr)), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap(static_cast<const entry_ref*>(nullptr)), nullptr);
}
