// The C attribute calls on descriptors: what they write BNode reads and
// the other way round, and each failure as R5 reported it (-1 and errno).

#include <File.h>
#include <Node.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Checks that the C attribute calls and BNode work on the same stored attributes. The fixture
// gives each test its own file and a read-write descriptor on it. The first test passes values
// back and forth between that descriptor and a BNode opened on the same path; its steps build on
// each other, since the listing near the end expects exactly the attributes left by the earlier
// writes. The second runs a table of calls that must fail, comparing both the return value and
// errno.
class FsAttr : public ::testing::Test {
protected:
	void SetUp() override
	{
		// fTemp is a member, so it is already built when SetUp runs. The stream on the next line
		// is a temporary that closes at the end of its statement, so the four bytes are in the
		// file before open.
		fPath = fTemp / "file";
		std::ofstream(fPath) << "data";
		fFd = open(fPath.c_str(), O_RDWR | O_CLOEXEC);
		ASSERT_GE(fFd, 0);
	}

	// Also runs when the assertion in SetUp fails; fFd is then -1 and close merely returns an
	// error.
	void TearDown() override { close(fFd); }

	TempDir fTemp;
	std::string fPath;
	int fFd = -1;
};

}  // namespace

TEST_F(FsAttr, WhatEitherSideWritesTheOtherReads)
{
	struct Case {
		const char* name;
		type_code type;
		std::string value;
	};
	// The explicit lengths matter: "ciao\0" with 5 keeps the final zero byte, which a plain C
	// string conversion would drop. The empty value must be stored as an attribute of size 0, not
	// skipped.
	const std::vector<Case> cases = {
		{"testo", B_STRING_TYPE, std::string("ciao\0", 5)},
		{"numero", B_INT32_TYPE, std::string("\x01\x02\x03\x04", 4)},
		{"vuoto", B_RAW_TYPE, ""},
		{"grande", B_RAW_TYPE, std::string(2000, 'z')},
	};
	BNode node(fPath.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// fs_write_attr, then BNode.
		ASSERT_EQ(fs_write_attr(fFd, c.name, c.type, 0, c.value.data(), c.value.size()),
			ssize_t(c.value.size()));
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.size, off_t(c.value.size()));
		// Eight bytes more than the value, so the result must be the stored length and not the
		// size asked for: "grande" asks for 2008 and gets 2000. It also gives the empty value a
		// real buffer.
		std::string read(c.value.size() + 8, '?');
		EXPECT_EQ(node.ReadAttr(c.name, c.type, 0, &read[0], read.size()),
			ssize_t(c.value.size()));
		EXPECT_EQ(read.substr(0, c.value.size()), c.value);

		// BNode, then fs_read_attr and fs_stat_attr.
		std::string other = c.value + "+";
		// One byte longer than what the descriptor wrote, so a size left over from the first write
		// would show: "testo" goes from 5 to 6.
		ASSERT_EQ(node.WriteAttr(c.name, c.type, 0, other.data(), other.size()),
			ssize_t(other.size()));
		ASSERT_EQ(fs_stat_attr(fFd, c.name, &info), 0);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.size, off_t(other.size()));
		std::string back(other.size(), '?');
		EXPECT_EQ(fs_read_attr(fFd, c.name, c.type, 0, &back[0], back.size()),
			ssize_t(other.size()));
		EXPECT_EQ(back, other);
	}

	// Positions, as BNode takes them: a write further in keeps the start
	// and fills a gap with zeros, one at 0 replaces it all; a read from
	// within gives the rest, past the end nothing.
	ASSERT_EQ(fs_write_attr(fFd, "pos", B_RAW_TYPE, 0, "abcdef", 6), 6);
	// The value ends at 6 and this starts at 8, so bytes 6 and 7 become zeros and the length is 8
	// + 2 = 10.
	ASSERT_EQ(fs_write_attr(fFd, "pos", B_RAW_TYPE, 8, "XY", 2), 2);
	char buffer[16] = {};
	ASSERT_EQ(node.ReadAttr("pos", B_RAW_TYPE, 0, buffer, sizeof(buffer)), 10);
	EXPECT_EQ(std::string(buffer, 10), std::string("abcdef\0\0XY", 10));
	// From position 4 of 10 bytes, 6 remain, although 16 are asked for.
	EXPECT_EQ(fs_read_attr(fFd, "pos", B_RAW_TYPE, 4, buffer, sizeof(buffer)), 6);
	EXPECT_EQ(std::string(buffer, 6), std::string("ef\0\0XY", 6));
	// Position 10 is the end itself: the result is 0, not an error.
	EXPECT_EQ(fs_read_attr(fFd, "pos", B_RAW_TYPE, 10, buffer, sizeof(buffer)), 0);
	// The length drops from 10 to 1, so nothing of the old tail may survive.
	ASSERT_EQ(fs_write_attr(fFd, "pos", B_RAW_TYPE, 0, "q", 1), 1);
	EXPECT_EQ(node.ReadAttr("pos", B_RAW_TYPE, 0, buffer, sizeof(buffer)), 1);

	// The folder of attributes lists every one, again after a rewind, and
	// what is removed either way is gone for both.
	std::set<std::string> expected = {"testo", "numero", "vuoto", "grande", "pos"};
	DIR* folder = fs_fopen_attr_dir(fFd);
	ASSERT_NE(folder, nullptr);
	// The second round finds entries only if the rewind worked. Sets keep the comparison
	// independent of the listing order.
	for (int round = 0; round < 2; round++) {
		std::set<std::string> listed;
		while (struct dirent* entry = fs_read_attr_dir(folder))
			listed.insert(entry->d_name);
		EXPECT_EQ(listed, expected);
		fs_rewind_attr_dir(folder);
	}
	EXPECT_EQ(fs_close_attr_dir(folder), 0);
	EXPECT_EQ(fs_remove_attr(fFd, "testo"), 0);
	// With a null info any status but B_OK will do; the exact one is checked below with a real
	// attr_info.
	EXPECT_EQ(node.GetAttrInfo("testo", nullptr) == B_OK, false);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("testo", &info), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(node.RemoveAttr("numero"), B_OK);
	EXPECT_EQ(fs_stat_attr(fFd, "numero", &info), -1);
	folder = fs_open_attr_dir(fPath.c_str());
	ASSERT_NE(folder, nullptr);
	std::set<std::string> listed;
	while (struct dirent* entry = fs_read_attr_dir(folder))
		listed.insert(entry->d_name);
	EXPECT_EQ(listed, (std::set<std::string>{"vuoto", "grande", "pos"}));
	EXPECT_EQ(fs_close_attr_dir(folder), 0);
}

TEST_F(FsAttr, FailuresReturnMinusOneAndSetErrno)
{
	char buffer[8];
	attr_info info;
	// Linux allows 255 bytes in an attribute name.
	const std::string longName(300, 'n');
	int pathOnly = open(fPath.c_str(), O_PATH | O_CLOEXEC);
	ASSERT_GE(pathOnly, 0);
	// A value stored by some other tool, without a type code.
	ASSERT_EQ(fsetxattr(fFd, "user.bare", "ab", 2, 0), 0);
	struct Case {
		const char* what;
		// One signature for calls that return int, ssize_t or a DIR pointer; the entries below
		// turn a null pointer into -1.
		std::function<long()> call;
		int error;
	};
	// The lambdas capture by reference, so buffer, info, longName and pathOnly must outlive the
	// loop. Position 1 << 20 is 1048576, far beyond the 65536 bytes Linux allows in one value.
	const std::vector<Case> cases = {
		{"read, missing", [&] { return long(fs_read_attr(fFd, "manca", B_RAW_TYPE, 0, buffer, 8)); },
			ENOENT},
		{"stat, missing", [&] { return long(fs_stat_attr(fFd, "manca", &info)); }, ENOENT},
		{"remove, missing", [&] { return long(fs_remove_attr(fFd, "manca")); }, ENOENT},
		{"read, closed descriptor",
			[&] { return long(fs_read_attr(-1, "a", B_RAW_TYPE, 0, buffer, 8)); }, EBADF},
		{"write, descriptor that only names the file",
			[&] { return long(fs_write_attr(pathOnly, "a", B_RAW_TYPE, 0, "x", 1)); }, EBADF},
		{"write, null name", [&] { return long(fs_write_attr(fFd, nullptr, B_RAW_TYPE, 0, "x", 1)); },
			EINVAL},
		{"write, empty name", [&] { return long(fs_write_attr(fFd, "", B_RAW_TYPE, 0, "x", 1)); },
			EINVAL},
		{"write, name too long",
			[&] { return long(fs_write_attr(fFd, longName.c_str(), B_RAW_TYPE, 0, "x", 1)); },
			ENAMETOOLONG},
		{"write, negative position",
			[&] { return long(fs_write_attr(fFd, "a", B_RAW_TYPE, -1, "x", 1)); }, EINVAL},
		{"write, null buffer",
			[&] { return long(fs_write_attr(fFd, "a", B_RAW_TYPE, 0, nullptr, 1)); }, EINVAL},
		{"write, past what one attribute holds",
			[&] { return long(fs_write_attr(fFd, "a", B_RAW_TYPE, 1 << 20, "x", 1)); }, E2BIG},
		{"read, negative position",
			[&] { return long(fs_read_attr(fFd, "bare", B_RAW_TYPE, -1, buffer, 8)); }, EINVAL},
		{"read, value without a type", [&] { return long(fs_read_attr(fFd, "bare", B_RAW_TYPE, 0, buffer, 8)); },
			EIO},
		{"stat, null info", [&] { return long(fs_stat_attr(fFd, "bare", nullptr)); }, EINVAL},
		{"open the folder of a missing file",
			[&] { return fs_open_attr_dir((fTemp / "manca").c_str()) == nullptr ? -1L : 0L; }, ENOENT},
		{"open the folder of a closed descriptor",
			[&] { return fs_fopen_attr_dir(-1) == nullptr ? -1L : 0L; }, EBADF},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Without this, a call that fails without setting errno could pass on the value left by
		// the case before, as several in a row expect ENOENT.
		errno = 0;
		EXPECT_EQ(c.call(), -1L);
		EXPECT_EQ(errno, c.error) << strerror(errno);
	}
	// Nothing was written by the calls that failed.
	EXPECT_EQ(fs_stat_attr(fFd, "a", &info), -1);
	close(pathOnly);
}
