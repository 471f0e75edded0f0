#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <TypeConstants.h>

#include "Eventually.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int32
int32_of(const BMessage& message, const char* name, int32 otherwise)
{
	int32 value;
	return message.FindInt32(name, &value) == B_OK ? value : otherwise;
}

int64
int64_of(const BMessage& message, const char* name, int64 otherwise)
{
	int64 value;
	return message.FindInt64(name, &value) == B_OK ? value : otherwise;
}

const char*
string_of(const BMessage& message, const char* name, const char* otherwise)
{
	const char* value;
	return message.FindString(name, &value) == B_OK ? value : otherwise;
}

// A looper that keeps a copy of each node monitor message it gets.
class Recorder : public BLooper {
public:
	Recorder() : BLooper("node monitor recorder") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_NODE_MONITOR) {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}

	void Forget()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

	// Waits for a message with that opcode (and, when given, for which
	// the test says yes), and gives it; what=0 when none came.
	BMessage WaitFor(int32 opcode, const std::function<bool(const BMessage&)>& test = {})
	{
		BMessage found(uint32(0));
		eventually([&] {
			for (const BMessage& message : Messages()) {
				if (int32_of(message, "opcode", -1) == opcode && (!test || test(message))) {
					found = message;
					return true;
				}
			}
			return false;
		});
		return found;
	}

	size_t Count(int32 opcode)
	{
		size_t count = 0;
		for (const BMessage& message : Messages())
			count += int32_of(message, "opcode", -1) == opcode ? 1 : 0;
		return count;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

struct stat
stat_of(const std::string& path)
{
	struct stat st {};
	lstat(path.c_str(), &st);
	return st;
}

node_ref
ref_of(const std::string& path)
{
	BEntry entry(path.c_str());
	node_ref ref;
	EXPECT_EQ(entry.GetNodeRef(&ref), B_OK) << path;
	return ref;
}

void
make_file(const std::string& path)
{
	std::ofstream(path) << "x";
}

int32
device_of(const std::string& path)
{
	return int32(uint32(stat_of(path).st_dev));
}

int64
inode_of(const std::string& path)
{
	return int64(stat_of(path).st_ino);
}

class NodeMonitor : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRecorder = new Recorder();
		fRecorder->Run();
	}

	void TearDown() override
	{
		stop_watching(BMessenger(fRecorder));
		if (fRecorder->Lock())
			fRecorder->Quit();
	}

	BMessenger Target() const { return BMessenger(fRecorder); }

	TempDir fTemp;
	Recorder* fRecorder = nullptr;
};

}  // namespace

TEST_F(NodeMonitor, AWatchedFolderTellsOfEveryEntryMadeRenamedMovedAndRemoved)
{
	const std::string folder = fTemp.Path();
	const std::string other = fTemp / "other";
	const std::string outside = fTemp / "outside";
	mkdir(other.c_str(), 0755);
	mkdir(outside.c_str(), 0755);
	make_file(fTemp / "kept");
	node_ref folderRef = ref_of(folder);
	node_ref otherRef = ref_of(other);
	ASSERT_EQ(watch_node(&folderRef, B_WATCH_DIRECTORY, Target()), B_OK);
	ASSERT_EQ(watch_node(&otherRef, B_WATCH_DIRECTORY, Target()), B_OK);

	struct Step {
		const char* what;
		std::function<void()> act;
		int32 opcode;
		const char* name;
		std::string from;	// the folder it was in ("directory" for one made or removed)
		std::string to;		// where it is after a move
		std::string node;	// its path after the step, or before a removal
	};
	int64 removedNode = 0;
	const Step steps[] = {
		{"a file made", [&] { make_file(fTemp / "made"); }, B_ENTRY_CREATED, "made",
			folder, "", fTemp / "made"},
		{"a folder made", [&] { mkdir((fTemp / "sub").c_str(), 0755); }, B_ENTRY_CREATED, "sub",
			folder, "", fTemp / "sub"},
		{"a rename in the folder",
			[&] { rename((fTemp / "made").c_str(), (fTemp / "renamed").c_str()); },
			B_ENTRY_MOVED, "renamed", folder, folder, fTemp / "renamed"},
		{"a move to another watched folder",
			[&] { rename((fTemp / "renamed").c_str(), (other + "/moved").c_str()); },
			B_ENTRY_MOVED, "moved", folder, other, other + "/moved"},
		{"a move in from a folder not watched",
			[&] { make_file(outside + "/arrived");
				rename((outside + "/arrived").c_str(), (fTemp / "arrived").c_str()); },
			B_ENTRY_CREATED, "arrived", folder, "", fTemp / "arrived"},
		{"a move out to a folder not watched",
			[&] { removedNode = inode_of(fTemp / "kept");
				rename((fTemp / "kept").c_str(), (outside + "/kept").c_str()); },
			B_ENTRY_REMOVED, "kept", folder, "", ""},
		{"a file removed",
			[&] { removedNode = inode_of(other + "/moved"); unlink((other + "/moved").c_str()); },
			B_ENTRY_REMOVED, "moved", other, "", ""},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		fRecorder->Forget();
		step.act();
		BMessage message = fRecorder->WaitFor(step.opcode);
		ASSERT_EQ(message.what, B_NODE_MONITOR);
		EXPECT_EQ(int32_of(message, "device", -1), device_of(folder));
		EXPECT_STREQ(string_of(message, "name", ""), step.name);
		int64 node = step.node.empty() ? removedNode : inode_of(step.node);
		EXPECT_EQ(int64_of(message, "node", -1), node);
		if (step.opcode == B_ENTRY_MOVED) {
			EXPECT_EQ(int64_of(message, "from directory", -1), inode_of(step.from));
			EXPECT_EQ(int64_of(message, "to directory", -1), inode_of(step.to));
		} else {
			EXPECT_EQ(int64_of(message, "directory", -1), inode_of(step.from));
		}
		if (step.opcode == B_ENTRY_CREATED) {
			// A ref made from the message's numbers alone, as an R5
			// program makes it, leads to the new entry.
			entry_ref ref(dev_t(uint32(int32_of(message, "device", 0))),
				ino_t(int64_of(message, "directory", 0)), string_of(message, "name", ""));
			BPath path(&ref);
			ASSERT_EQ(path.InitCheck(), B_OK);
			EXPECT_EQ(std::string(path.Path()), step.node);
			// So does the folder's node_ref, and the new node's.
			node_ref folderOf(ref.device, ref.directory);
			BDirectory directory(&folderOf);
			ASSERT_EQ(directory.InitCheck(), B_OK);
			EXPECT_TRUE(directory.Contains(step.name));
			node_ref made(ref.device, ino_t(int64_of(message, "node", 0)));
			EXPECT_EQ(watch_node(&made, B_WATCH_STAT, Target()), B_OK);
			EXPECT_EQ(watch_node(&made, B_STOP_WATCHING, Target()), B_OK);
		}
		// One message for one change, each target hearing it once.
		EXPECT_EQ(fRecorder->Count(step.opcode), 1u);
	}
}

TEST_F(NodeMonitor, AWatchedNodeTellsOfItsStatAndOfEachAttributeApart)
{
	const std::string path = fTemp / "file";
	make_file(path);
	BNode node(path.c_str());
	node_ref ref;
	ASSERT_EQ(node.GetNodeRef(&ref), B_OK);
	ASSERT_EQ(watch_node(&ref, B_WATCH_STAT | B_WATCH_ATTR, Target()), B_OK);

	auto isNode = [&](const BMessage& message) {
		return int64_of(message, "node", -1) == int64(ref.node)
			&& int32_of(message, "device", -1) == int32(uint32(ref.device));
	};
	// An attribute written, changed, and removed: each change once,
	// naming the attribute, and none of them taken for a stat change.
	const char* value = "uno";
	ASSERT_EQ(node.WriteAttr("colore", B_STRING_TYPE, 0, value, 4), 4);
	BMessage attribute = fRecorder->WaitFor(B_ATTR_CHANGED, isNode);
	EXPECT_STREQ(string_of(attribute, "attr", ""), "colore");
	fRecorder->Forget();
	ASSERT_EQ(node.WriteAttr("colore", B_STRING_TYPE, 0, "due", 4), 4);
	EXPECT_EQ(fRecorder->WaitFor(B_ATTR_CHANGED, isNode).what, B_NODE_MONITOR);
	fRecorder->Forget();
	ASSERT_EQ(node.RemoveAttr("colore"), B_OK);
	EXPECT_EQ(fRecorder->WaitFor(B_ATTR_CHANGED, isNode).what, B_NODE_MONITOR);

	// The permissions and the data change the stat.
	ASSERT_EQ(chmod(path.c_str(), 0600), 0);
	EXPECT_EQ(fRecorder->WaitFor(B_STAT_CHANGED, isNode).what, B_NODE_MONITOR);
	EXPECT_EQ(fRecorder->Count(B_ATTR_CHANGED), 1u);
	EXPECT_EQ(fRecorder->Count(B_STAT_CHANGED), 1u);
	fRecorder->Forget();
	std::ofstream(path, std::ios::app) << "more";
	EXPECT_EQ(fRecorder->WaitFor(B_STAT_CHANGED, isNode).what, B_NODE_MONITOR);
	EXPECT_EQ(fRecorder->Count(B_ATTR_CHANGED), 0u);

	// A folder's stat changes with its entries (its times set far back
	// first, so that the change shows at any clock's grain).
	const std::string folder = fTemp / "folder";
	mkdir(folder.c_str(), 0755);
	struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), past, 0), 0);
	node_ref folderRef = ref_of(folder);
	ASSERT_EQ(watch_node(&folderRef, B_WATCH_STAT, Target()), B_OK);
	fRecorder->Forget();
	make_file(folder + "/entry");
	BMessage changed = fRecorder->WaitFor(B_STAT_CHANGED);
	EXPECT_EQ(int64_of(changed, "node", -1), int64(folderRef.node));
	EXPECT_EQ(fRecorder->Count(B_ENTRY_CREATED), 0u);
}

TEST_F(NodeMonitor, ANodeWatchedForItsNameIsFollowedWhereverItGoesUntilRemoved)
{
	// Neither the folders it goes through nor the ones holding it are
	// watched by the program; a folder is followed as a file is.
	const std::string first = fTemp / "first";
	const std::string second = fTemp / "second";
	mkdir(first.c_str(), 0755);
	mkdir(second.c_str(), 0755);
	for (bool folder : {false, true}) {
		SCOPED_TRACE(folder ? "a folder" : "a file");
		fRecorder->Forget();
		std::string path = first + "/node";
		if (folder)
			mkdir(path.c_str(), 0755);
		else
			make_file(path);
		node_ref ref = ref_of(path);
		ASSERT_EQ(watch_node(&ref, B_WATCH_NAME, Target()), B_OK);

		ASSERT_EQ(rename(path.c_str(), (second + "/away").c_str()), 0);
		BMessage moved = fRecorder->WaitFor(B_ENTRY_MOVED);
		EXPECT_EQ(int64_of(moved, "node", -1), int64(ref.node));
		EXPECT_EQ(int64_of(moved, "from directory", -1), inode_of(first));
		EXPECT_EQ(int64_of(moved, "to directory", -1), inode_of(second));
		EXPECT_STREQ(string_of(moved, "name", ""), "away");

		// Followed again from its new place.
		fRecorder->Forget();
		ASSERT_EQ(rename((second + "/away").c_str(), (second + "/again").c_str()), 0);
		moved = fRecorder->WaitFor(B_ENTRY_MOVED);
		EXPECT_EQ(int64_of(moved, "from directory", -1), inode_of(second));
		EXPECT_EQ(int64_of(moved, "to directory", -1), inode_of(second));
		EXPECT_STREQ(string_of(moved, "name", ""), "again");

		ASSERT_EQ(remove((second + "/again").c_str()), 0);
		BMessage removed = fRecorder->WaitFor(B_ENTRY_REMOVED);
		EXPECT_EQ(int64_of(removed, "node", -1), int64(ref.node));
		EXPECT_EQ(int64_of(removed, "directory", -1), inode_of(second));
	}
}

TEST_F(NodeMonitor, ATargetWatchingAFolderAndANodeInItHearsOfEachChangeOnce)
{
	const std::string path = fTemp / "file";
	make_file(path);
	node_ref folder = ref_of(fTemp.Path());
	node_ref node = ref_of(path);
	ASSERT_EQ(watch_node(&folder, B_WATCH_DIRECTORY, Target()), B_OK);
	ASSERT_EQ(watch_node(&node, B_WATCH_NAME, Target()), B_OK);
	ASSERT_EQ(rename(path.c_str(), (fTemp / "renamed").c_str()), 0);
	ASSERT_EQ(fRecorder->WaitFor(B_ENTRY_MOVED).what, B_NODE_MONITOR);
	ASSERT_EQ(unlink((fTemp / "renamed").c_str()), 0);
	ASSERT_EQ(fRecorder->WaitFor(B_ENTRY_REMOVED).what, B_NODE_MONITOR);
	// A change made after both, and heard, shows that nothing more was
	// on its way.
	make_file(fTemp / "marker");
	ASSERT_EQ(fRecorder->WaitFor(B_ENTRY_CREATED).what, B_NODE_MONITOR);
	EXPECT_EQ(fRecorder->Count(B_ENTRY_MOVED), 1u);
	EXPECT_EQ(fRecorder->Count(B_ENTRY_REMOVED), 1u);
}

TEST_F(NodeMonitor, StoppingEndsTheMessagesOfOneNodeOrOfTheWholeTarget)
{
	const std::string quiet = fTemp / "quiet";
	const std::string loud = fTemp / "loud";
	mkdir(quiet.c_str(), 0755);
	mkdir(loud.c_str(), 0755);
	node_ref quietRef = ref_of(quiet);
	node_ref loudRef = ref_of(loud);
	Recorder* witness = new Recorder();
	witness->Run();
	ASSERT_EQ(watch_node(&quietRef, B_WATCH_DIRECTORY, Target()), B_OK);
	ASSERT_EQ(watch_node(&loudRef, B_WATCH_DIRECTORY, Target()), B_OK);
	ASSERT_EQ(watch_node(&loudRef, B_WATCH_DIRECTORY, BMessenger(witness)), B_OK);

	// One node stopped: the other still speaks, and once it has spoken
	// the stopped one has had its chance too.
	ASSERT_EQ(watch_node(&quietRef, B_STOP_WATCHING, Target()), B_OK);
	make_file(quiet + "/one");
	make_file(loud + "/one");
	ASSERT_EQ(fRecorder->WaitFor(B_ENTRY_CREATED).what, B_NODE_MONITOR);
	ASSERT_EQ(witness->WaitFor(B_ENTRY_CREATED).what, B_NODE_MONITOR);
	for (const BMessage& message : fRecorder->Messages())
		EXPECT_NE(int64_of(message, "directory", -1), int64(quietRef.node));

	// The whole target stopped; another target of the same node goes on.
	ASSERT_EQ(stop_watching(Target()), B_OK);
	fRecorder->Forget();
	witness->Forget();
	make_file(loud + "/two");
	ASSERT_EQ(witness->WaitFor(B_ENTRY_CREATED).what, B_NODE_MONITOR);
	EXPECT_TRUE(fRecorder->Messages().empty());

	stop_watching(BMessenger(witness));
	if (witness->Lock())
		witness->Quit();
}

TEST_F(NodeMonitor, RefusesWhatItCannotWatch)
{
	node_ref folder = ref_of(fTemp.Path());
	EXPECT_EQ(watch_node(nullptr, B_WATCH_NAME, Target()), B_BAD_VALUE);
	EXPECT_EQ(watch_node(&folder, B_WATCH_NAME, BMessenger()), B_BAD_VALUE);
	// A ref the kit never handed out, and one of a node that is gone.
	node_ref unknown(folder.device, ino_t(0x7ffffff0));
	EXPECT_EQ(watch_node(&unknown, B_WATCH_NAME, Target()), B_ENTRY_NOT_FOUND);
	BDirectory unknownFolder(&unknown);
	EXPECT_EQ(unknownFolder.InitCheck(), B_ENTRY_NOT_FOUND);
	make_file(fTemp / "gone");
	node_ref gone = ref_of(fTemp / "gone");
	unlink((fTemp / "gone").c_str());
	EXPECT_EQ(watch_node(&gone, B_WATCH_STAT, Target()), B_ENTRY_NOT_FOUND);
	// Stopping what was never watched is harmless.
	EXPECT_EQ(watch_node(&folder, B_STOP_WATCHING, Target()), B_OK);
	EXPECT_EQ(stop_watching(Target()), B_OK);
}

TEST(NodeMonitorMounts, AVolumeMountedAndUnmountedIsTold)
{
	// A mount namespace of this test's own process, where it may mount a
	// tmpfs without touching the machine's.
	uid_t uid = getuid();
	gid_t gid = getgid();
	if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
		GTEST_SKIP() << "no mount namespace of its own here";
	std::ofstream("/proc/self/setgroups") << "deny";
	std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
	std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";

	TempDir temp;
	const std::string point = temp / "point";
	mkdir(point.c_str(), 0755);
	int64 covered = inode_of(point);
	Recorder* recorder = new Recorder();
	recorder->Run();
	ASSERT_EQ(watch_node(nullptr, B_WATCH_MOUNT, BMessenger(recorder)), B_OK);
	if (mount("pendrel", point.c_str(), "tmpfs", 0, "size=1m") != 0) {
		recorder->Lock();
		recorder->Quit();
		GTEST_SKIP() << "cannot mount a tmpfs here";
	}
	int32 mounted = device_of(point);
	BMessage message = recorder->WaitFor(B_DEVICE_MOUNTED);
	EXPECT_EQ(int32_of(message, "new device", -1), mounted);
	EXPECT_EQ(int32_of(message, "device", -1), device_of(temp.Path()));
	EXPECT_EQ(int64_of(message, "directory", -1), covered);

	ASSERT_EQ(umount(point.c_str()), 0);
	message = recorder->WaitFor(B_DEVICE_UNMOUNTED);
	EXPECT_EQ(int32_of(message, "device", -1), mounted);

	stop_watching(BMessenger(recorder));
	recorder->Lock();
	recorder->Quit();
}

TEST_F(NodeMonitor, AFolderWatchedOnlyByATargetThatIsGoneIsLetGo)
{
	const std::string folder = fTemp / "watched";
	mkdir(folder.c_str(), 0755);
	// How many descriptors of this process hold the folder.
	auto held = [&] {
		int count = 0;
		for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
			std::error_code error;
			if (std::filesystem::read_symlink(entry.path(), error).string() == folder)
				count++;
		}
		return count;
	};
	Recorder* gone = new Recorder();
	gone->Run();
	node_ref ref = ref_of(folder);
	ASSERT_EQ(watch_node(&ref, B_WATCH_DIRECTORY, BMessenger(gone)), B_OK);
	make_file(folder + "/one");
	ASSERT_EQ(gone->WaitFor(B_ENTRY_CREATED).what, B_NODE_MONITOR);
	EXPECT_EQ(held(), 1);
	ASSERT_TRUE(gone->Lock());
	gone->Quit();

	// The next change finds nobody to tell, and the folder is let go.
	make_file(folder + "/two");
	EXPECT_TRUE(eventually([&] { return held() == 0; }));
}
