// Attributes on real files: the round trips the settings rely on, the stored
// form that other tools see, and each error code from a real cause.

#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void
touch(const std::string& path, const std::string& contents = "")
{
	std::ofstream(path) << contents;
}

std::vector<uint8> raw_xattr(const std::string& path, const std::string& name)
{
	std::vector<uint8> value(65536);
	ssize_t size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
	value.resize(size < 0 ? 0 : size_t(size));
	return value;
}

// Runs check in a child process without root's rights (as "nobody"), so
// that permission checks apply even when the tests run as root; returns
// the child's exit code.
template<typename Check>
int
as_unprivileged(Check check)
{
	pid_t pid = fork();
	if (pid == 0) {
		if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0
				|| setresuid(65534, 65534, 65534) != 0))
			_exit(100);
		_exit(check());
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}	// namespace

TEST(Attributes, RoundTripKeepsDataAndTypeInTheStoredForm)
{
	TempDir dir;
	std::string path = dir / "program";
	touch(path, "contents");

	std::string location(1023, 'x');
	location.replace(0, 5, "/opt/");
	const uint8 yes = 1;
	struct Case {
		const char* name;
		type_code type;
		const void* data;
		size_t size;
	};
	const Case cases[] = {
		{"gogo_location", B_STRING_TYPE, location.c_str(), location.size() + 1},
		{"dont_close_on_add", B_BOOL_TYPE, &yes, 1},
	};

	{
		BFile file(path.c_str(), B_WRITE_ONLY);
		ASSERT_EQ(file.InitCheck(), B_OK);
		for (const Case& c : cases)
			EXPECT_EQ(file.WriteAttr(c.name, c.type, 0, c.data, c.size), ssize_t(c.size)) << c.name;
	}

	BFile file(path.c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	for (const Case& c : cases) {
		attr_info info;
		ASSERT_EQ(file.GetAttrInfo(c.name, &info), B_OK) << c.name;
		EXPECT_EQ(info.type, c.type) << c.name;
		EXPECT_EQ(info.size, off_t(c.size)) << c.name;

		std::vector<uint8> back(c.size + 8, 0xAA);
		EXPECT_EQ(file.ReadAttr(c.name, c.type, 0, back.data(), back.size()), ssize_t(c.size));
		EXPECT_EQ(memcmp(back.data(), c.data, c.size), 0) << c.name;

		// On disk: user.<name>, the type code most significant byte first,
		// then the data, so stored settings stay readable by later versions.
		std::vector<uint8> stored = raw_xattr(path, std::string("user.") + c.name);
		ASSERT_EQ(stored.size(), c.size + 4) << c.name;
		EXPECT_EQ(stored[0], uint8(c.type >> 24));
		EXPECT_EQ(stored[3], uint8(c.type));
		EXPECT_EQ(memcmp(stored.data() + 4, c.data, c.size), 0) << c.name;
	}
	std::ifstream in(path);
	std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(contents, "contents") << "writing attributes must leave the data alone";
}

TEST(Attributes, ReadNeverPassesTheCallersLengthAndCountsWhatItGave)
{
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	std::string text(1024, 'a');
	for (size_t i = 0; i < text.size(); i++)
		text[i] = char('a' + i % 26);
	ASSERT_EQ(node.WriteAttr("text", B_STRING_TYPE, 0, text.data(), text.size()), 1024);

	struct Case {
		off_t offset;
		size_t length;
		ssize_t expected;
	};
	const Case cases[] = {
		{0, 16, 16},        // shorter than the attribute
		{1000, 100, 24},    // runs past its end
		{1024, 10, 0},      // starts at its end
		{5000, 10, 0},      // starts past it
	};
	for (const Case& c : cases) {
		std::vector<char> buffer(c.length + 32, '#');
		ssize_t read = node.ReadAttr("text", B_STRING_TYPE, c.offset, buffer.data(), c.length);
		ASSERT_EQ(read, c.expected) << "offset " << c.offset;
		EXPECT_EQ(std::string(buffer.data(), size_t(read)), text.substr(size_t(min_c(c.offset, off_t(1024))), size_t(read)));
		for (size_t i = c.length; i < buffer.size(); i++)
			ASSERT_EQ(buffer[i], '#') << "byte " << i << " written past the length";
	}
}

TEST(Attributes, WriteFromTheStartReplacesALongerValueWhole)
{
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("gogo_location", B_STRING_TYPE, 0, "/a/much/longer/path", 20), 20);
	ASSERT_EQ(node.WriteAttr("gogo_location", B_STRING_TYPE, 0, "/bin", 5), 5);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("gogo_location", &info), B_OK);
	EXPECT_EQ(info.size, 5);

	// Further in, the start stays and a gap reads as zeros.
	ASSERT_EQ(node.WriteAttr("gogo_location", B_RAW_TYPE, 8, "zz", 2), 2);
	char buffer[16];
	ASSERT_EQ(node.ReadAttr("gogo_location", B_RAW_TYPE, 0, buffer, sizeof(buffer)), 10);
	EXPECT_EQ(memcmp(buffer, "/bin\0\0\0\0zz", 10), 0);
	ASSERT_EQ(node.GetAttrInfo("gogo_location", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
}

TEST(Attributes, AValueThatCanNeverFitIsRefusedAndTheOldOneKept)
{
	// Linux stores at most 64 KiB in one attribute, the type code
	// included: whatever would end past that is refused up front, however
	// far out it starts, and the value already there stays as it was.
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("x", B_STRING_TYPE, 0, "kept", 5), 5);
	const std::vector<uint8> before = raw_xattr(path, "user.x");
	const std::string big(65536, 'b');
	struct Case {
		off_t offset;
		size_t length;
	};
	const Case cases[] = {
		{off_t(1) << 40, 5},
		{off_t(1) << 20, 5},
		{std::numeric_limits<off_t>::max(), 5},
		{65536 - 4 - 4, 5},
		{1, 65536 - 4},
		{0, 65536 - 3},
		{0, big.size()},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(node.WriteAttr("x", B_RAW_TYPE, c.offset, big.data(), c.length), B_BUFFER_OVERFLOW)
			<< "offset " << c.offset << ", length " << c.length;
		EXPECT_EQ(raw_xattr(path, "user.x"), before) << "offset " << c.offset;
	}
	// Nor is a new attribute left behind.
	EXPECT_EQ(node.WriteAttr("new", B_RAW_TYPE, off_t(1) << 40, "hello", 5), B_BUFFER_OVERFLOW);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("new", &info), B_ENTRY_NOT_FOUND);
}

TEST(Attributes, NamesAreListedOnceEachAndRemovedOnes)
{
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	// Attributes of other namespaces are not the node's attributes.
	BNode node(path.c_str());
	for (const char* name : {"one", "two", "BEOS:TYPE"})
		ASSERT_EQ(node.WriteAttr(name, B_INT32_TYPE, 0, "abcd", 4), 4);
	ASSERT_EQ(node.RemoveAttr("two"), B_OK);

	std::vector<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		names.push_back(name);
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"BEOS:TYPE", "one"}));
	EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(node.RewindAttrs(), B_OK);
	EXPECT_EQ(node.GetNextAttrName(name), B_OK);
}

TEST(Attributes, ErrorCodesFromRealCauses)
{
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	char buffer[8];

	BFile file(path.c_str(), B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(file.ReadAttr("missing", B_BOOL_TYPE, 0, buffer, 1), B_ENTRY_NOT_FOUND);
	attr_info info;
	EXPECT_EQ(file.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(file.RemoveAttr("missing"), B_ENTRY_NOT_FOUND);

	// A node that was closed, and one that never opened, are not open.
	file.Unset();
	BFile never((dir / "does-not-exist").c_str(), B_READ_ONLY);
	EXPECT_EQ(never.InitCheck(), B_ENTRY_NOT_FOUND);
	for (BNode* node : {static_cast<BNode*>(&file), static_cast<BNode*>(&never)}) {
		EXPECT_EQ(node->ReadAttr("x", B_BOOL_TYPE, 0, buffer, 1), B_FILE_ERROR);
		EXPECT_EQ(node->WriteAttr("x", B_BOOL_TYPE, 0, buffer, 1), B_FILE_ERROR);
		EXPECT_EQ(node->GetAttrInfo("x", &info), B_FILE_ERROR);
	}

	BNode node(path.c_str());
	std::string tooLong(B_ATTR_NAME_LENGTH, 'n');
	EXPECT_EQ(node.WriteAttr(tooLong.c_str(), B_BOOL_TYPE, 0, buffer, 1), B_NAME_TOO_LONG);
	EXPECT_EQ(node.WriteAttr("", B_BOOL_TYPE, 0, buffer, 1), B_BAD_VALUE);
}

TEST(Attributes, NoPermissionIsPermissionDenied)
{
	TempDir dir;
	chmod(dir.Path().c_str(), 0755);
	std::string path = dir / "read-only";
	touch(path, "data");
	chmod(path.c_str(), 0444);

	// Opening a read-only file for writing fails, and its attributes then
	// read as those of a node that is not open; the file cannot be changed
	// through a read-only opening either.
	int code = as_unprivileged([&]() {
		BFile file(path.c_str(), B_WRITE_ONLY);
		if (file.InitCheck() != B_PERMISSION_DENIED)
			return 1;
		char byte = 1;
		if (file.WriteAttr("flag", B_BOOL_TYPE, 0, &byte, 1) != B_FILE_ERROR)
			return 2;
		BFile reader(path.c_str(), B_READ_ONLY);
		if (reader.InitCheck() != B_OK)
			return 3;
		if (reader.WriteAttr("flag", B_BOOL_TYPE, 0, &byte, 1) != B_PERMISSION_DENIED)
			return 4;
		if (reader.Write("x", 1) >= 0)
			return 5;
		return 0;
	});
	EXPECT_EQ(code, 0);
}

TEST(Attributes, FileSystemWithoutUserAttributesIsNotSupported)
{
	// ramfs keeps no user attributes. Mounting it takes root.
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a file system needs root";
	TempDir dir;
	std::string mountPoint = dir / "ramfs";
	mkdir(mountPoint.c_str(), 0755);
	if (mount("none", mountPoint.c_str(), "ramfs", 0, nullptr) != 0)
		GTEST_SKIP() << "cannot mount ramfs here: " << strerror(errno);
	std::string path = mountPoint + "/file";
	touch(path);
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK);
		char byte = 1;
		EXPECT_EQ(node.WriteAttr("flag", B_BOOL_TYPE, 0, &byte, 1), B_NOT_SUPPORTED);
		// ramfs answers a read as a missing attribute; either is an error.
		EXPECT_LT(node.ReadAttr("flag", B_BOOL_TYPE, 0, &byte, 1), 0);
	}
	umount2(mountPoint.c_str(), MNT_DETACH);
}

TEST(Attributes, RunningProgramKeepsItsAttributesWritable)
{
	// A program opens its own executable for writing to store settings in
	// its attributes; Linux refuses a running program that opening.
	TempDir dir;
	std::string program = dir / "sleeper";
	{
		std::ifstream in("/bin/sleep", std::ios::binary);
		std::ofstream out(program, std::ios::binary);
		out << in.rdbuf();
	}
	chmod(program.c_str(), 0755);
	pid_t pid = fork();
	if (pid == 0) {
		execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
		_exit(127);
	}
	ASSERT_GT(pid, 0);
	// Wait until the child runs the copy, not the test program it was forked from.
	char exe[4096] = "";
	std::string link = "/proc/" + std::to_string(pid) + "/exe";
	for (auto start = std::chrono::steady_clock::now();
		std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
		ssize_t n = readlink(link.c_str(), exe, sizeof(exe) - 1);
		exe[n > 0 ? n : 0] = '\0';
		if (program == exe)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	ASSERT_EQ(program, exe);

	BFile file(program.c_str(), B_WRITE_ONLY);
	EXPECT_EQ(file.InitCheck(), B_OK);
	EXPECT_FALSE(file.IsWritable());
	uint8 flag = 1;
	EXPECT_EQ(file.WriteAttr("self_register_mime_type", B_BOOL_TYPE, 0, &flag, 1), 1);
	EXPECT_EQ(file.Write("x", 1), B_NOT_ALLOWED);
	BFile erase(program.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
	EXPECT_NE(erase.InitCheck(), B_OK) << "a running program must never be emptied";

	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	EXPECT_EQ(raw_xattr(program, "user.self_register_mime_type").size(), 5u);
}

TEST(NodeInfo, TypeIsStoredForTheKitAndForDesktopTools)
{
	TempDir dir;
	std::string path = dir / "list.prl";
	touch(path);
	BFile file(path.c_str(), B_READ_WRITE);
	BNodeInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);
	ASSERT_EQ(info.SetType("text/x-Pendrel-list"), B_OK);

	std::vector<uint8> desktop = raw_xattr(path, "user.mime_type");
	EXPECT_EQ(std::string(desktop.begin(), desktop.end()), "text/x-Pendrel-list");
	char type[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(BNodeInfo(&file).GetType(type), B_OK);
	EXPECT_STREQ(type, "text/x-Pendrel-list");
	attr_info attr;
	ASSERT_EQ(file.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
	EXPECT_EQ(attr.type, uint32(B_MIME_STRING_TYPE));

	EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
	ASSERT_EQ(info.SetType(nullptr), B_OK);
	EXPECT_EQ(info.GetType(type), B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(raw_xattr(path, "user.mime_type").empty());
}

TEST(NodeInfo, TypeFromADesktopToolOrTooLongForTheBuffer)
{
	TempDir dir;
	std::string path = dir / "file";
	touch(path);
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	memset(type, 'x', sizeof(type));

	ASSERT_EQ(setxattr(path.c_str(), "user.mime_type", "text/plain", 10, 0), 0);
	ASSERT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "text/plain");

	std::string huge(B_MIME_TYPE_LENGTH + 10, 'a');
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, huge.c_str(), huge.size() + 1),
		ssize_t(huge.size() + 1));
	EXPECT_EQ(info.GetType(type), B_BAD_DATA);
	EXPECT_EQ(type[0], '\0');
}
