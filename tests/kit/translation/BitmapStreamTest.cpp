// BBitmapStream's bytes: R5's header, big-endian, then the pixels as the
// bitmap holds them; a bitmap built from a stream written in pieces; and
// the headers it must refuse.

#include <Bitmap.h>
#include <BitmapStream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const std::vector<uint8> kHeader3x2 = {
	'b', 'i', 't', 's',
	0x00, 0x00, 0x00, 0x00,  // left 0.0
	0x00, 0x00, 0x00, 0x00,  // top 0.0
	0x40, 0x00, 0x00, 0x00,  // right 2.0
	0x3f, 0x80, 0x00, 0x00,  // bottom 1.0
	0x00, 0x00, 0x00, 0x0c,  // 12 bytes a row
	0x00, 0x00, 0x20, 0x08,  // B_RGBA32
	0x00, 0x00, 0x00, 0x18,  // 24 bytes of pixels
};

std::vector<uint8>
pixels3x2()
{
	std::vector<uint8> pixels(24);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = uint8(i * 7 + 1);
	return pixels;
}

}	// namespace

TEST(BitmapStream, ReadsAsTheHeaderThenThePixels)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 2, 1), B_RGBA32);
	std::vector<uint8> pixels = pixels3x2();
	memcpy(bitmap->Bits(), pixels.data(), pixels.size());
	BBitmapStream stream(bitmap);
	EXPECT_EQ(stream.Size(), 56);

	std::vector<uint8> all(64, 0xee);
	ASSERT_EQ(stream.ReadAt(0, all.data(), all.size()), 56);
	EXPECT_EQ(std::vector<uint8>(all.begin(), all.begin() + 32), kHeader3x2);
	EXPECT_EQ(std::vector<uint8>(all.begin() + 32, all.begin() + 56), pixels);
	// Across the seam, and past the end.
	uint8 seam[4];
	ASSERT_EQ(stream.ReadAt(30, seam, 4), 4);
	EXPECT_EQ(std::vector<uint8>(seam, seam + 4), (std::vector<uint8>{0x00, 0x18, pixels[0], pixels[1]}));
	EXPECT_EQ(stream.ReadAt(56, seam, 4), 0);
	EXPECT_EQ(stream.Seek(0, SEEK_END), 56);

	BBitmap* detached = nullptr;
	EXPECT_EQ(stream.DetachBitmap(nullptr), B_BAD_VALUE);
	ASSERT_EQ(stream.DetachBitmap(&detached), B_OK);
	EXPECT_EQ(detached, bitmap);
	EXPECT_EQ(stream.DetachBitmap(&detached), B_ERROR);
	EXPECT_LT(stream.ReadAt(0, all.data(), 4), 0);
	delete detached;
}

TEST(BitmapStream, AHeaderAndPixelsWrittenInPiecesMakeTheBitmap)
{
	BBitmapStream stream;
	BBitmap* none = nullptr;
	EXPECT_EQ(stream.DetachBitmap(&none), B_ERROR);
	std::vector<uint8> pixels = pixels3x2();
	// Pixels before the header have nowhere to go.
	EXPECT_LT(stream.WriteAt(32, pixels.data(), pixels.size()), 0);

	ASSERT_EQ(stream.Write(kHeader3x2.data(), 10), 10);
	EXPECT_EQ(stream.Size(), 10);
	ASSERT_EQ(stream.Write(kHeader3x2.data() + 10, 22), 22);
	ASSERT_EQ(stream.Write(pixels.data(), 5), 5);
	ASSERT_EQ(stream.Write(pixels.data() + 5, 19), 19);
	EXPECT_EQ(stream.Size(), 56);
	// Nothing is written past the bitmap's pixels.
	EXPECT_LT(stream.Write(pixels.data(), 1), 0);
	// The header again as it is, but not another one.
	EXPECT_EQ(stream.WriteAt(0, kHeader3x2.data(), 32), 32);
	std::vector<uint8> other = kHeader3x2;
	other[19] = 0x01;
	EXPECT_LT(stream.WriteAt(0, other.data(), 32), 0);

	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 2, 1));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	EXPECT_EQ(std::vector<uint8>(bits, bits + 24), pixels);
	delete bitmap;
}

TEST(BitmapStream, HeadersThatDescribeNoBitmapOfTheKitAreRefused)
{
	auto with = [](size_t at, std::vector<uint8> bytes) {
		std::vector<uint8> header = kHeader3x2;
		std::copy(bytes.begin(), bytes.end(), header.begin() + long(at));
		return header;
	};
	const float nan = std::nanf("");
	uint32 nanBits;
	memcpy(&nanBits, &nan, 4);
	const std::vector<uint8> bad[] = {
		with(0, {'s', 't', 'i', 'b'}),                 // the magic in the wrong order
		with(24, {0x00, 0x00, 0x00, 0x10}),            // B_RGB15: not a space of the kit's
		with(20, {0, 0, 0, 0x10, 0, 0, 0x20, 0x08, 0, 0, 0, 0x20}),  // rows not as BBitmap pads them
		with(28, {0x00, 0x00, 0x00, 0x19}),            // more pixels than the rows
		with(12, {0x4f, 0x00, 0x00, 0x00}),            // two billion pixels wide
		with(12, {uint8(nanBits >> 24), uint8(nanBits >> 16), uint8(nanBits >> 8), uint8(nanBits)}),
		with(12, {0xbf, 0x80, 0x00, 0x00}),            // right of left
	};
	for (const std::vector<uint8>& header : bad) {
		BBitmapStream stream;
		EXPECT_LT(stream.Write(header.data(), header.size()), 0);
		BBitmap* bitmap = nullptr;
		EXPECT_EQ(stream.DetachBitmap(&bitmap), B_ERROR);
		EXPECT_EQ(stream.Size(), 0);
	}
}
