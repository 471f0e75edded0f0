// The identity the executable carries in its resources.

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Mime.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads the built program's file from disk, without starting it, through one BAppFileInfo. Each
// read is asserted first, since a failed one would leave the values compared after it unset.
TEST(ResourcesTest, TheExecutableCarriesItsIdentityAndTwoIcons)
{
	BFile file(PENDREL_EXECUTABLE, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);

	char signature[B_MIME_TYPE_LENGTH] = "";
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Pendrel-IT");

	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	// The whole word is compared, so any further flag fails too.
	EXPECT_EQ(flags, uint32(B_MULTIPLE_LAUNCH));

	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 1u);
	EXPECT_EQ(version.middle, 2u);
	EXPECT_EQ(version.minor, 0u);
	EXPECT_EQ(version.variety, 5u);
	EXPECT_EQ(version.internal, 0u);
	EXPECT_STREQ(version.short_info, "Pendrel");
	EXPECT_STREQ(version.long_info,
		"Una semplice interfaccia per Gogo, il codificatore MP3 open source. Versione italiana.");

	BMessage types;
	ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
	const char* type = nullptr;
	ASSERT_EQ(types.FindString("types", 0, &type), B_OK);
	EXPECT_STREQ(type, "text/x-Pendrel-list");
	// No second entry: the list type is the only one declared.
	EXPECT_NE(types.FindString("types", 1, &type), B_OK);

	// Both icons are there and not blank.
	for (icon_size size : {B_LARGE_ICON, B_MINI_ICON}) {
		// BRect's right and bottom edges are inclusive, so 0 to 31 gives 32 pixels.
		BBitmap icon(BRect(0, 0, size - 1, size - 1), B_CMAP8);
		ASSERT_EQ(info.GetIcon(&icon, size), B_OK) << size;
		const uint8* bits = static_cast<const uint8*>(icon.Bits());
		int opaque = 0;
		// One byte a pixel, 255 being transparent; rows of 32 or 16 bytes need no padding, so the
		// index runs straight through.
		for (int i = 0; i < size * size; i++)
			opaque += bits[i] != 255;
		// More than a quarter must be opaque: at least 257 of 1024 pixels, or 65 of 256.
		EXPECT_GT(opaque, size * size / 4) << size;
	}
}

}  // namespace
