// Resources: the archive that the build stored in this test program's own
// executable (test-resources.rdef), read back as any program's would be;
// what strip leaves of it; and archives that are corrupt or missing.

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <private/storage/ResourceArchive.h>

#include <TempDir.h>

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// readlink writes no terminating zero, so one byte of the buffer is held back for it and the
// result's length says where it goes. When readlink fails it returns -1, and the path comes back
// as an empty string.
std::string
own_executable()
{
	char path[4096];
	ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	path[n > 0 ? n : 0] = '\0';
	return path;
}

// Opening the stream empties a file already there, so a shorter archive written over a longer one
// keeps no old tail. The stream closes on return, and a BFile opened afterwards sees every byte
// written.
void
write_bytes(const std::string& path, const std::vector<uint8>& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Everything the description says, checked on the executable at path.
void
expect_test_identity(const std::string& path)
{
	// A failed ASSERT returns from this helper and not from the test that called it, so code
	// placed after a call would still run.
	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK) << path;

	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.Pendrel-test");

	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags, uint32(B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY));

	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 1u);
	EXPECT_EQ(version.middle, 2u);
	EXPECT_EQ(version.minor, 0u);
	EXPECT_EQ(version.variety, uint32(B_FINAL_VERSION));
	EXPECT_EQ(version.internal, 3u);
	EXPECT_STREQ(version.short_info, "Pendrel");
	EXPECT_STREQ(version.long_info,
		"Una semplice interfaccia per Gogo, il codificatore MP3 open source. Versione italiana.");
	ASSERT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_OK);
	// version still holds the application's numbers from the call before, so a sum of zero shows
	// that this call cleared them and did not merely return B_OK.
	EXPECT_EQ(version.major + version.middle + version.minor + version.variety + version.internal, 0u);
	EXPECT_STREQ(version.short_info, "");

	BMessage types;
	ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
	EXPECT_EQ(types.what, 0u);
	const char* type = nullptr;
	ASSERT_EQ(types.FindString("types", 0, &type), B_OK);
	EXPECT_STREQ(type, "text/x-Pendrel-list");
	ASSERT_EQ(types.FindString("types", 1, &type), B_OK);
	EXPECT_STREQ(type, "audio/x-wav");
	// Index 2 has to fail, or a third type would go unnoticed.
	EXPECT_NE(types.FindString("types", 2, &type), B_OK);

	// The large icon came from a PNG, mapped to the colour map: red is
	// index 42, white 63, blue 32, and the transparent quarter and the
	// faint green pixel are the transparent index.
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&large, B_LARGE_ICON), B_OK);
	const uint8* bits = static_cast<const uint8*>(large.Bits());
	// Rows are found through BytesPerRow, which may be more than the width. With rows of 32 bytes,
	// at(20, 4) reads byte 4 * 32 + 20 = 148.
	auto at = [&](int x, int y) { return bits[y * large.BytesPerRow() + x]; };
	EXPECT_EQ(at(0, 0), 255);
	EXPECT_EQ(at(3, 3), 255);
	EXPECT_EQ(at(20, 4), 42);
	EXPECT_EQ(at(31, 31), 63);
	EXPECT_EQ(at(2, 30), 32);

	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_OK);
	const uint8* miniBits = static_cast<const uint8*>(mini.Bits());
	// Each of the 16 * 16 bytes holds its own position, so a shifted, swapped or cut row shows at
	// once. The flat index relies on rows of exactly 16 bytes.
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(miniBits[i], i) << "mini icon byte " << i;

	// Into a true-colour bitmap, through the colour map.
	BBitmap colour(BRect(0, 0, 31, 31), B_RGBA32);
	ASSERT_EQ(info.GetIcon(&colour, B_LARGE_ICON), B_OK);
	const uint8* pixel = static_cast<const uint8*>(colour.Bits());
	EXPECT_EQ(pixel[3], 0) << "transparent pixels stay transparent";
	// The last pixel, the one read as index 63 above: 31 rows down and 31 * 4 = 124 bytes in. With
	// rows of 128 bytes that is offset 4092, the final four bytes of the bitmap.
	const uint8* white = pixel + 31 * colour.BytesPerRow() + 31 * 4;
	EXPECT_EQ(std::vector<uint8>(white, white + 4), (std::vector<uint8>{255, 255, 255, 255}));

	// An icon asked for in the wrong size is refused, not cut.
	EXPECT_EQ(info.GetIcon(&mini, B_LARGE_ICON), B_BAD_VALUE);
}

// Two resources of one type: id 5 has a name and five bytes of data, counting the terminating
// zero, and id 6 has neither name nor data. The look-ups and the offsets of the corrupt cases
// depend on this order and these ids.
std::vector<uint8>
sample_archive()
{
	std::vector<resource_archive::Resource> resources(2);
	resources[0].type = 'CSTR';
	resources[0].id = 5;
	resources[0].name = "greeting";
	resources[0].data = {'c', 'i', 'a', 'o', 0};
	resources[1].type = 'CSTR';
	resources[1].id = 6;
	resources[1].name = "";
	resources[1].data = {};
	return resource_archive::write_archive(resources);
}

// Overwrites four bytes with value, lowest byte first: 0x12345678 becomes 78 56 34 12. The size of
// bytes stays as it is, and the caller must keep at + 4 within it.
void
put32(std::vector<uint8>& bytes, size_t at, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[at + size_t(i)] = uint8(value >> (8 * i));
}

}	// namespace

TEST(Resources, AppFileInfoReadsWhatTheDescriptionSaid)
{
	expect_test_identity(own_executable());
}

// Works on a copy, since strip rewrites its file in place. The second run starts from the already
// stripped copy, so the archive has to survive both in turn. Where strip is not installed, run
// returns 127 and the test fails.
TEST(Resources, StripKeepsTheArchive)
{
	TempDir dir;
	std::string copy = dir / "stripped";
	copy_file(own_executable(), copy);
	std::string output;
	ASSERT_EQ(run({"strip", copy}, &output), 0) << output;
	ASSERT_EQ(run({"strip", "--strip-unneeded", copy}, &output), 0) << output;
	expect_test_identity(copy);
}

TEST(Resources, LookUpsByIndexTypeIdAndName)
{
	TempDir dir;
	std::string path = dir / "archive";
	write_bytes(path, sample_archive());
	BFile file(path.c_str(), B_READ_ONLY);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);

	type_code type = 0;
	int32 id = 0;
	const char* name = nullptr;
	size_t length = 0;
	// The cast selects the overload that takes an index, because a bare 0 could also convert to a
	// null pointer. With two resources, 0 is the first and 2 is just past the end.
	ASSERT_TRUE(resources.GetResourceInfo(int32(0), &type, &id, &name, &length));
	EXPECT_EQ(type, uint32('CSTR'));
	EXPECT_EQ(id, 5);
	EXPECT_STREQ(name, "greeting");
	EXPECT_EQ(length, 5u);
	EXPECT_FALSE(resources.GetResourceInfo(int32(2), &type, &id, &name, &length));
	// Here the number after the type is an index and not an id: 1 is the second 'CSTR', whose id
	// is 6. HasResource and LoadResource below take the id in that place.
	ASSERT_TRUE(resources.GetResourceInfo('CSTR', int32(1), &id, &name, &length));
	EXPECT_EQ(id, 6);
	ASSERT_TRUE(resources.GetResourceInfo('CSTR', "greeting", &id, &length));
	EXPECT_EQ(id, 5);

	EXPECT_TRUE(resources.HasResource('CSTR', 6));
	EXPECT_FALSE(resources.HasResource('LONG', 5));
	size_t size = 0;
	const void* data = resources.LoadResource('CSTR', "greeting", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(size, 5u);
	EXPECT_STREQ(static_cast<const char*>(data), "ciao");
	// A null pointer means that the resource is missing, so an empty one must give some other
	// pointer with size 0. Callers have to test the pointer, not the size.
	EXPECT_NE(resources.LoadResource('CSTR', 6, &size), nullptr) << "an empty resource exists";
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(resources.LoadResource('CSTR', 7, &size), nullptr);

	char buffer[8] = "#######";
	// Two bytes from offset 2 of "ciao" are "ao", stored at the start of buffer. The # signs after
	// them show that nothing more is copied and no terminating zero is added.
	EXPECT_EQ(resources.ReadResource('CSTR', 5, buffer, 2, 2), B_OK);
	EXPECT_STREQ(buffer, "ao#####");
	EXPECT_EQ(resources.ReadResource('CSTR', 9, buffer, 0, 2), B_ENTRY_NOT_FOUND);
}

TEST(Resources, CorruptTruncatedOrMissingArchivesAreRefused)
{
	const std::vector<uint8> good = sample_archive();
	struct Case {
		const char* what;
		std::vector<uint8> bytes;
	};
	std::vector<Case> cases;
	cases.push_back({"empty file", {}});
	cases.push_back({"truncated by one byte", std::vector<uint8>(good.begin(), good.end() - 1)});
	cases.push_back({"header only", std::vector<uint8>(good.begin(), good.begin() + 16)});
	// Each case changes one 32-bit field of a good archive and leaves its length alone. The
	// offsets follow the layout: a header of 16 bytes, then entries of 24 bytes with the id at 4,
	// the name's offset and length at 8 and 12, and the data's at 16 and 20. A change to that
	// layout must be repeated here.
	auto mutated = [&](const char* what, size_t at, uint32 value) {
		std::vector<uint8> bytes = good;
		put32(bytes, at, value);
		cases.push_back({what, bytes});
	};
	mutated("wrong magic", 0, 0x12345678);
	mutated("unknown version", 4, 2);
	mutated("total size larger than the file", 8, uint32(good.size() + 1));
	// 0x0fffffff entries of 24 bytes make 6442450920 bytes, more than 32 bits can hold, so the
	// bounds check has to cope with the product.
	mutated("count past the end", 12, 0x0fffffff);
	mutated("name past the end", 16 + 8, uint32(good.size() - 2));
	mutated("name too long", 16 + 12, 300);
	mutated("data offset past the end", 16 + 16, 0xfffffff0);
	// Added to the data offset in 32 bits this length wraps round: an offset of 80 would give an
	// end of 79, which looks valid.
	mutated("data length past the end", 16 + 20, 0xffffffff);
	// Offset 16 + 24 + 4 = 44 is the id of the second entry. Changing it from 6 to 5 makes it
	// equal to the first, which has the same type.
	mutated("two resources of one type and id", 16 + 24 + 4, 5);

	TempDir dir;
	for (const Case& c : cases) {
		std::string path = dir / "archive";
		write_bytes(path, c.bytes);
		BFile file(path.c_str(), B_READ_ONLY);
		BResources resources(&file);
		EXPECT_NE(resources.InitCheck(), B_OK) << c.what;
		// Nothing may be found in a refused archive, even where the entry for id 5 is itself
		// intact, as in the duplicate case.
		EXPECT_FALSE(resources.HasResource('CSTR', 5)) << c.what;
		BAppFileInfo info(&file);
		char signature[B_MIME_TYPE_LENGTH];
		EXPECT_NE(info.GetSignature(signature), B_OK) << c.what;
	}

	// An executable without the section, and one cut short.
	std::string plain = dir / "plain";
	copy_file(own_executable(), plain);
	std::string output;
	ASSERT_EQ(run({"objcopy", "--remove-section", resource_archive::kSectionName, plain}, &output), 0)
		<< output;
	BFile withoutSection(plain.c_str(), B_READ_ONLY);
	// A file that has no archive gets its own status, while the corrupt cases are only required
	// not to give B_OK.
	EXPECT_EQ(BResources(&withoutSection).InitCheck(), B_ENTRY_NOT_FOUND);

	std::string cut = dir / "cut";
	copy_file(own_executable(), cut);
	struct stat st;
	ASSERT_EQ(stat(cut.c_str(), &st), 0);
	ASSERT_EQ(truncate(cut.c_str(), st.st_size / 2), 0);
	BFile truncatedFile(cut.c_str(), B_READ_ONLY);
	EXPECT_NE(BResources(&truncatedFile).InitCheck(), B_OK);

	BFile closed;
	EXPECT_NE(BResources(&closed).InitCheck(), B_OK);
}

TEST(Resources, CompilerRefusesMistakesWithTheirLine)
{
	struct Case {
		const char* what;
		const char* description;
		const char* message;
	};
	// Messages are matched as fragments, so the path printed before the line number does not
	// matter. For a repeated statement the line is that of the second one. The short text is six
	// runs of ten digits and then 0123, 64 characters in all.
	const Case cases[] = {
		{"unknown statement", "signature \"application/x-a\"\nicon png \"x.png\"\n", ":2: unknown statement"},
		{"statement twice", "flags B_SINGLE_LAUNCH\nflags B_ARGV_ONLY\n", ":2: 'flags' is given twice"},
		{"two launch modes", "flags B_MULTIPLE_LAUNCH | B_EXCLUSIVE_LAUNCH\n", ":1: an application has one launch mode"},
		{"short text too long", "version app { short \"" "0123456789012345678901234567890123456789012345678901234567890123" "\" }\n",
			":1: the short text has 64 bytes"},
		{"icon of the wrong size", "mini_icon cmap8 { 00 01 }\n", ":1: the icon needs 256 bytes, not 2"},
		{"missing picture", "large_icon png \"missing.png\"\n", ":1: "},
		{"picture of the wrong size", "mini_icon png \"big.png\"\n", "is not 16 by 16 pixels"},
		{"bad signature", "signature \"not a type\"\n", ":1: 'not a type' is not a valid MIME type"},
		{"unterminated string", "type \"application/x-a\n", ":1: a string runs past"},
	};
	TempDir dir;
	std::string source = PENDREL_SOURCE_DIR "/tests/kit/storage/large-icon.png";
	// The description names big.png without a folder and run does not change directory, so the
	// picture is put beside the description.
	copy_file(source, dir / "big.png");
	for (const Case& c : cases) {
		std::string description = dir / "app.rdef";
		// The unnamed stream is destroyed at the end of this statement, which writes the
		// description out before the compiler reads it.
		std::ofstream(description) << c.description;
		std::string archive = dir / "app.rsrc";
		// Removes what an earlier case may have left, so that the check at the end of the loop
		// speaks for this case alone.
		unlink(archive.c_str());
		std::string output;
		// Exactly 1 is expected: run gives 127 when the compiler cannot be started and -1 when a
		// signal ends it, and neither counts as a refusal.
		EXPECT_EQ(run({RESCOMP_PATH, "-o", archive, description}, &output), 1) << c.what;
		EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
		EXPECT_NE(access(archive.c_str(), F_OK), 0) << c.what << ": no archive may be left";
	}
}
