// BFile's open modes and data calls on real files.

#include <DataIO.h>
#include <File.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Reads the file back through a stream of its own, so a test compares what the file holds and not
// what a BFile reports. A file that cannot be opened gives an empty string.
std::string
contents_of(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}	// namespace

TEST(File, OpenModes)
{
	struct Case {
		const char* what;
		bool exists;
		uint32 mode;
		status_t status;
		const char* afterWrite;   // the file after writing "new", or null
	};
	// Each "new contents" or "old contentsnew" shows where the three bytes went: over the first
	// three of "old contents", or after its twelfth. Where the opening must fail, afterWrite is
	// null and the write is skipped.
	const Case cases[] = {
		{"missing, read", false, B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
		{"missing, create", false, B_WRITE_ONLY | B_CREATE_FILE, B_OK, "new"},
		{"existing, exclusive create", true, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
			B_FILE_EXISTS, nullptr},
		{"existing, overwrite in place", true, B_WRITE_ONLY, B_OK, "new contents"},
		{"existing, erase", true, B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, "new"},
		{"existing, append", true, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "old contentsnew"},
		{"bad mode", true, 0x40000000, B_BAD_VALUE, nullptr},
	};
	for (const Case& c : cases) {
		// A fresh folder for each case keeps a file that one case created from existing for the
		// next.
		TempDir dir;
		std::string path = dir / "f";
		if (c.exists)
			std::ofstream(path) << "old contents";
		BFile file(path.c_str(), c.mode);
		ASSERT_EQ(file.InitCheck(), c.status) << c.what;
		if (c.afterWrite == nullptr)
			continue;
		EXPECT_EQ(file.Write("new", 3), 3) << c.what;
		file.Unset();
		EXPECT_EQ(contents_of(path), c.afterWrite) << c.what;
	}

	TempDir dir;
	BFile folder(dir.Path().c_str(), B_READ_ONLY);
	EXPECT_EQ(folder.InitCheck(), B_IS_A_DIRECTORY);
}

TEST(File, ReadSeekSizeAndRefusedWrites)
{
	TempDir dir;
	std::string path = dir / "f";
	std::ofstream(path) << "0123456789";

	BFile file(path.c_str(), B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	char buffer[32] = {};
	EXPECT_EQ(file.Seek(4, SEEK_SET), 4);
	EXPECT_EQ(file.Read(buffer, 3), 3);
	EXPECT_STREQ(buffer, "456");
	EXPECT_EQ(file.Position(), 7);
	// Ten bytes less the offset 8 leave two, however much room the buffer has.
	EXPECT_EQ(file.ReadAt(8, buffer, sizeof(buffer)), 2);
	EXPECT_EQ(file.SetSize(3), B_OK);
	off_t size = 0;
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 3);
	// The position was 7 (4 sought, 3 read) and the file now ends at 3. Reading there gives 0
	// bytes, not an error.
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0) << "past the new end";

	BFile reader(path.c_str(), B_READ_ONLY);
	EXPECT_TRUE(reader.IsReadable());
	EXPECT_FALSE(reader.IsWritable());
	EXPECT_LT(reader.Write("x", 1), 0);
	EXPECT_LT(reader.SetSize(0), 0);
	// The three bytes left by SetSize(3) are still there, so neither refused call changed the
	// file.
	EXPECT_EQ(contents_of(path), "012");

	reader.Unset();
	EXPECT_EQ(reader.Read(buffer, 1), B_FILE_ERROR);
	EXPECT_EQ(reader.InitCheck(), B_NO_INIT);
}

TEST(File, PermissionsOwnerAndGroupReadAndChangeTheNode)
{
	TempDir dir;
	std::string path = dir / "f";
	std::ofstream(path) << "x";

	// Changed through a file open for reading only, as a node is.
	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.SetPermissions(0640 | S_IFDIR), B_OK) << "the type bits are not the caller's";
	mode_t permissions = 0;
	ASSERT_EQ(file.GetPermissions(&permissions), B_OK);
	EXPECT_EQ(permissions, mode_t(0640));
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	// Compares the whole mode from a plain stat, so a changed file type would show as well as a
	// wrong permission.
	EXPECT_EQ(st.st_mode, mode_t(S_IFREG | 0640));
	EXPECT_TRUE(file.IsFile());
	EXPECT_FALSE(file.IsDirectory());

	gid_t group = 0;
	uid_t owner = 0;
	ASSERT_EQ(file.GetGroup(&group), B_OK);
	ASSERT_EQ(file.GetOwner(&owner), B_OK);
	EXPECT_EQ(group, st.st_gid);
	EXPECT_EQ(owner, st.st_uid);
	// Sets the group that the file already has, so the test needs neither a second group nor root.
	EXPECT_EQ(file.SetGroup(group), B_OK);

	file.Unset();
	EXPECT_EQ(file.GetPermissions(&permissions), B_FILE_ERROR);
	EXPECT_EQ(file.SetPermissions(0600), B_FILE_ERROR);
	// The file is closed here too, yet the null pointer is what gets reported: the argument is
	// checked before the node.
	EXPECT_EQ(file.GetPermissions(nullptr), B_BAD_VALUE);
}

TEST(MemoryIO, SeeksStayWithinWhatAnOffsetHolds)
{
	char bytes[8] = {};
	BMemoryIO io(bytes, sizeof(bytes));
	EXPECT_EQ(io.Seek(6, SEEK_SET), 6);
	EXPECT_EQ(io.Seek(-2, SEEK_CUR), 4);
	// The end is 8, so -9 would land at -1, before the first byte.
	EXPECT_EQ(io.Seek(-9, SEEK_END), off_t(B_BAD_VALUE));
	EXPECT_EQ(io.Seek(INT64_MIN, SEEK_SET), off_t(B_BAD_VALUE));
	// From position 4 this sum would pass the largest off_t, so it must be refused rather than
	// wrap round.
	EXPECT_EQ(io.Seek(INT64_MAX, SEEK_CUR), off_t(B_BAD_VALUE));
	EXPECT_EQ(io.Position(), 4) << "a refused seek moves nothing";
}
