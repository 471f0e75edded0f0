// What the kit opens to learn about a file never waits on a FIFO or a
// device and never reads one: BFile opens them at once and says they are
// no file, BNode and BNodeInfo answer without opening them for their data,
// and the kit's own readers (the type database, icons) refuse them.

#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TypeConstants.h>

#include <private/storage/IconUtils.h>
#include <private/storage/MimeDatabase.h>

#include <TempDir.h>

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db = mime_database;

TEST(FifoAndDeviceNodes, FifosDevicesAndFoldersAreOpenedAtOnceAndNeverRead)
{
	TempDir dir;
	const std::string fifo = dir / "fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	// Bytes waiting in the FIFO, on a descriptor of both ends that never
	// waits, which must still be there when the kit is done with it.
	int bothEnds = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
	ASSERT_GE(bothEnds, 0);
	ASSERT_EQ(write(bothEnds, "waiting", 7), 7);

	struct Case {
		const char* what;
		std::string path;
		mode_t type;
		status_t fileStatus;
	};
	const Case cases[] = {
		{"FIFO", fifo, S_IFIFO, B_OK},
		{"endless device", "/dev/zero", S_IFCHR, B_OK},
		{"empty device", "/dev/null", S_IFCHR, B_OK},
		{"folder", dir.Path(), S_IFDIR, B_IS_A_DIRECTORY},
	};
	for (const Case& c : cases) {
		int code = in_child_within(20, [&]() {
			BFile file(c.path.c_str(), B_READ_ONLY);
			if (file.InitCheck() != c.fileStatus)
				return 1;
			if (file.IsFile())
				return 2;
			if (c.fileStatus == B_OK) {
				struct stat st;
				if (file.GetStat(&st) != B_OK || (st.st_mode & S_IFMT) != c.type)
					return 3;
			}

			BNode node(c.path.c_str());
			if (node.InitCheck() != B_OK || node.IsFile())
				return 5;
			struct stat st;
			if (node.GetStat(&st) != B_OK || (st.st_mode & S_IFMT) != c.type)
				return 6;
			BNodeInfo info(&node);
			char type[B_MIME_TYPE_LENGTH];
			if (info.InitCheck() != B_OK || info.GetType(type) != B_ENTRY_NOT_FOUND)
				return 7;
			char name[B_ATTR_NAME_LENGTH];
			if (node.GetNextAttrName(name) != B_ENTRY_NOT_FOUND)
				return 8;
			if (c.type != S_IFDIR && node.WriteAttr("x", B_BOOL_TYPE, 0, "", 1) >= 0)
				return 9;

			std::string contents;
			if (db::read_file(c.path, contents) == B_OK || !contents.empty())
				return 10;
			std::vector<uint8> pixels;
			if (icon_from_png(c.path, 16, pixels) == B_OK)
				return 11;
			return 0;
		});
		EXPECT_EQ(code, 0) << c.what;
	}

	// A node of the FIFO holds no reading end: a writer that does not wait
	// finds no reader once the BFile is gone.
	{
		BNode node(fifo.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK);
		close(bothEnds);
		errno = 0;
		int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
		EXPECT_EQ(writer, -1);
		EXPECT_EQ(errno, ENXIO);
		if (writer >= 0)
			close(writer);
		bothEnds = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
		ASSERT_EQ(write(bothEnds, "waiting", 7), 7);
	}
	char left[16] = {};
	EXPECT_EQ(read(bothEnds, left, sizeof(left)), 7) << "the FIFO was read";
	close(bothEnds);

	// An open file answers for itself, not for what its path names later.
	const std::string path = dir / "file";
	write_text(path, "contents");
	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(rename(fifo.c_str(), path.c_str()), 0);
	EXPECT_TRUE(file.IsFile());
	off_t size = 0;
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 8);
}
