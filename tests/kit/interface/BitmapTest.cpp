// BBitmap's sizes: what it holds, and what it must refuse rather than
// overflow.

#include <Bitmap.h>

#include <gtest/gtest.h>

TEST(Bitmap, SizesFollowTheBoundsAndHugeOnesAreRefused)
{
	BBitmap icon(BRect(0, 0, 31, 31), B_CMAP8);
	ASSERT_EQ(icon.InitCheck(), B_OK);
	EXPECT_EQ(icon.BytesPerRow(), 32);
	EXPECT_EQ(icon.BitsLength(), 1024);
	BBitmap odd(BRect(0, 0, 4, 1), B_CMAP8);
	EXPECT_EQ(odd.BytesPerRow(), 8);
	EXPECT_EQ(odd.BitsLength(), 16);

	// Widths past what an int32 holds once rounded.
	const BRect huge[] = {
		BRect(0, 0, 3e9f, 3e9f), BRect(0, 0, 5e9f, 0), BRect(0, 0, 0, 1e30f),
		BRect(0, 0, 16384, 0),
	};
	for (const BRect& bounds : huge) {
		BBitmap bitmap(bounds, B_RGBA32);
		EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE) << bounds.Width() << " by " << bounds.Height();
		EXPECT_EQ(bitmap.Bits(), nullptr);
		EXPECT_EQ(bitmap.BitsLength(), 0);
	}
}
