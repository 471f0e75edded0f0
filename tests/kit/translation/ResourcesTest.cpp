// Pictures from the application's resources: this program's executable
// carries them (make_translation_resources), as an application's carries
// its own.

#include "Fixtures.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

namespace {

void
expect_quarters(BBitmap* bitmap, const char* what)
{
	ASSERT_NE(bitmap, nullptr) << what;
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, fixtures::kSide - 1, fixtures::kSide - 1)) << what;
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32) << what;
	for (int32 y = 8; y < fixtures::kSide; y += 16) {
		for (int32 x = 8; x < fixtures::kSide; x += 16) {
			const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
			fixtures::Color want = fixtures::pixel_of(x, y);
			EXPECT_EQ(std::vector<uint8>(p, p + 4),
				(std::vector<uint8>{want.blue, want.green, want.red, 255}))
				<< what << " at " << x << ", " << y;
		}
	}
	delete bitmap;
}

}	// namespace

TEST(Resources, APictureComesByTypeAndNumberOrName)
{
	expect_quarters(BTranslationUtils::GetBitmap('PNG ', 1), "'PNG ' 1");
	expect_quarters(BTranslationUtils::GetBitmap('PNG ', "quadranti.png"), "'PNG ' quadranti.png");
	expect_quarters(BTranslationUtils::GetBitmap(B_TRANSLATOR_BITMAP, 2), "'bits' 2");
	// No file of that name in the current folder: the resource it is.
	expect_quarters(BTranslationUtils::GetBitmap("quadranti"), "quadranti");

	EXPECT_EQ(BTranslationUtils::GetBitmap(B_TRANSLATOR_BITMAP, 3), nullptr);  // half a PNG
	EXPECT_EQ(BTranslationUtils::GetBitmap("rotto"), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap('PNG ', 99), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap('PNG ', "assente"), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap('PNG ', static_cast<const char*>(nullptr)), nullptr);
}
