// BDirectory, BEntryList, BSymLink and create_directory on real folders.

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <SymLink.h>
#include <TypeConstants.h>

#include <TempDir.h>

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder holding one of each kind of entry, a hidden one among them.
class FolderFixture : public ::testing::Test {
protected:
	// A fatal assertion here ends SetUp and GoogleTest then skips the test body, so the tests can
	// count on the whole folder being there. The two RIFF files are four bytes long, which later
	// checks of size and content rely on.
	void SetUp() override
	{
		write_text(fTemp / "song.wav", "RIFF");
		write_text(fTemp / ".hidden", "");
		ASSERT_EQ(mkdir((fTemp / "sub").c_str(), 0755), 0);
		write_text(fTemp / "sub/deep.wav", "RIFF");
		ASSERT_EQ(symlink("song.wav", (fTemp / "link").c_str()), 0);
		ASSERT_EQ(symlink("nowhere", (fTemp / "dangling").c_str()), 0);
		ASSERT_EQ(mkfifo((fTemp / "fifo").c_str(), 0644), 0);
		// The folder is opened after its entries are made, so a walk that starts at the front has
		// all six to find.
		ASSERT_EQ(fDirectory.SetTo(fTemp.Path().c_str()), B_OK);
	}

	// Holds the names at the top level, so deep.wav is left out: the walks do not go down into
	// sub. It must change together with SetUp, because the tests take both the names and their
	// count from here.
	const std::set<std::string> fNames
		= {"song.wav", ".hidden", "sub", "link", "dangling", "fifo"};
	// Declared before fDirectory, so it is destroyed after it and the open folder is let go before
	// the temporary one.
	TempDir fTemp;
	BDirectory fDirectory;
};

// A failed lookup gives an empty string, which is in no expected set and so shows up as a mismatch
// in the comparisons.
std::string
name_of(const BEntry& entry)
{
	char name[B_FILE_NAME_LENGTH];
	return entry.GetName(name) == B_OK ? name : "";
}

// The result is copied into a string before the local BPath, which owns the text, goes away.
std::string
path_of(const BEntry& entry)
{
	BPath path;
	return entry.GetPath(&path) == B_OK ? path.Path() : "";
}

// Every name the dirents of one call hold, walking them by d_reclen.
std::vector<std::string>
names_in(const char* buffer, int32 count)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < count; i++) {
		const auto* record = reinterpret_cast<const struct dirent*>(buffer);
		names.push_back(record->d_name);
		// Records differ in length with their names, so the next one starts d_reclen bytes on.
		// Indexing the buffer as an array of struct dirent would land in the wrong place.
		buffer += record->d_reclen;
	}
	return names;
}

}	// namespace

TEST_F(FolderFixture, EntriesAndRefsNameEveryEntryOnceWithoutDots)
{
	// A multiset keeps repeats. The set comparison after the loop proves that no name is missing
	// or foreign, and the size comparison that none came twice; either check alone would miss one
	// of these.
	std::multiset<std::string> seen;
	BEntry entry;
	while (fDirectory.GetNextEntry(&entry) == B_OK) {
		seen.insert(name_of(entry));
		// Made without looking, it must still be the very entry.
		EXPECT_EQ(path_of(entry), fTemp / name_of(entry));
		EXPECT_TRUE(entry.Exists()) << name_of(entry);
	}
	// The call that ends the walk also resets the entry, so the last one found does not linger in
	// it.
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
	EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), fNames);
	EXPECT_EQ(seen.size(), fNames.size());
	// The end is stable: asking again gives the same error and does not start over.
	EXPECT_EQ(fDirectory.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);

	// GetNextRef goes on from where GetNextEntry stopped, so without this the second loop would
	// find nothing.
	ASSERT_EQ(fDirectory.Rewind(), B_OK);
	std::set<std::string> refNames;
	entry_ref ref;
	while (fDirectory.GetNextRef(&ref) == B_OK) {
		refNames.insert(ref.name);
		entry_ref expected;
		ASSERT_EQ(get_ref_for_path((fTemp / ref.name).c_str(), &expected), B_OK);
		EXPECT_EQ(ref, expected) << ref.name;
		// And it resolves as any other ref does.
		EXPECT_EQ(path_of(BEntry(&ref)), fTemp / ref.name);
	}
	EXPECT_EQ(refNames, fNames);
	EXPECT_EQ(fDirectory.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
}

TEST_F(FolderFixture, DirentsHoldTheDotsAndAreWalkedByTheirLength)
{
	std::vector<char> buffer(4096);
	std::set<std::string> names;
	int32 count;
	// The result is a number of records, not of bytes. Zero means the end and a negative value an
	// error, so the loop stops on both and the check after it tells them apart.
	while ((count = fDirectory.GetNextDirents(reinterpret_cast<struct dirent*>(buffer.data()),
				buffer.size())) > 0) {
		for (const std::string& name : names_in(buffer.data(), count))
			EXPECT_TRUE(names.insert(name).second) << name;
	}
	EXPECT_EQ(count, 0);
	std::set<std::string> expected = fNames;
	expected.insert(".");
	expected.insert("..");
	EXPECT_EQ(names, expected);

	// One record at a time, by count or by room; a buffer too small for the
	// next one refuses it and keeps it.
	ASSERT_EQ(fDirectory.Rewind(), B_OK);
	// The vector stays as it is from here on, so this pointer into it holds for the rest of the
	// test.
	auto* dirent = reinterpret_cast<struct dirent*>(buffer.data());
	EXPECT_EQ(fDirectory.GetNextDirents(dirent, buffer.size(), 1), 1);
	// This leaves one byte for the name, enough for the terminator alone, so no real entry fits.
	EXPECT_EQ(fDirectory.GetNextDirents(dirent, offsetof(struct dirent, d_name) + 1),
		int32(B_BAD_VALUE));
	// On 64-bit Linux d_name starts at byte 19. The longest names here have 8 characters and need
	// 19 + 8 + 1 = 28 bytes, which fit in 40, while even "." and ".." together need 21 + 22 = 43.
	names.clear();
	// Room for one record of these short names, not for two.
	while ((count = fDirectory.GetNextDirents(dirent, 40)) > 0) {
		ASSERT_EQ(count, 1);
		names.insert(dirent->d_name);
	}
	// Of the eight names, dots included, one was taken by the call limited to a single record. The
	// refused call took none, so seven are left; six would mean that the refusal had lost an
	// entry.
	EXPECT_EQ(names.size(), expected.size() - 1);
}

TEST_F(FolderFixture, TheThreeWalksShareOnePlaceAndCountingKeepsIt)
{
	// Collects from all three kinds of walk. An entry skipped or repeated at a change from one
	// call to the next would break the comparison with fNames at the end.
	std::multiset<std::string> seen;
	BEntry entry;
	ASSERT_EQ(fDirectory.GetNextEntry(&entry), B_OK);
	seen.insert(name_of(entry));
	// Counting in the middle of a walk still gives all six, not the five that are left, and the
	// next call must go on as if nothing had been counted.
	EXPECT_EQ(fDirectory.CountEntries(), int32(fNames.size()));

	entry_ref ref;
	ASSERT_EQ(fDirectory.GetNextRef(&ref), B_OK);
	seen.insert(ref.name);
	EXPECT_EQ(fDirectory.CountEntries(), int32(fNames.size()));

	std::vector<char> buffer(4096);
	int32 count;
	while ((count = fDirectory.GetNextDirents(reinterpret_cast<struct dirent*>(buffer.data()),
				buffer.size(), 2)) > 0) {
		EXPECT_LE(count, 2);
		// Dirents include the two dots while entries and refs leave them out, so they are dropped
		// here. One name came as an entry and one as a ref, which leaves four for this loop.
		for (const std::string& name : names_in(buffer.data(), count)) {
			if (name != "." && name != "..")
				seen.insert(name);
		}
	}
	EXPECT_EQ(seen, std::multiset<std::string>(fNames.begin(), fNames.end()));

	// A copy walks on its own, and so does the original.
	fDirectory.Rewind();
	ASSERT_EQ(fDirectory.GetNextEntry(&entry), B_OK);
	// The original already stands one entry in. The copy must start at the front and have its own
	// place: a merely duplicated file descriptor shares its offset, so walking the copy to its end
	// would leave nothing for the original.
	BDirectory copy(fDirectory);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	size_t inCopy = 0;
	while (copy.GetNextEntry(&entry) == B_OK)
		inCopy++;
	// Starts at one for the entry read before the copy was made.
	size_t inOriginal = 1;
	while (fDirectory.GetNextEntry(&entry) == B_OK)
		inOriginal++;
	EXPECT_EQ(inCopy, fNames.size());
	EXPECT_EQ(inOriginal, fNames.size());
}

TEST_F(FolderFixture, TraversingFollowsLinksAndHandsOutThoseThatLeadNowhere)
{
	// A link into a folder that is not there cannot even name its target.
	ASSERT_EQ(symlink("missing/nowhere", (fTemp / "lost").c_str()), 0);
	// A set, so that entries ending at the same path merge. The folder now holds seven entries,
	// but song.wav and link both give song.wav, which leaves six paths, by chance the same number
	// as in fNames.
	std::set<std::string> paths;
	BEntry entry;
	while (fDirectory.GetNextEntry(&entry, true) == B_OK)
		paths.insert(path_of(entry));
	// The link became its file, which is now there twice over; the one to
	// nothing became that nothing, as a BEntry follows links; the lost one
	// stays a link rather than ending the walk.
	EXPECT_EQ(paths.size(), fNames.size());
	EXPECT_EQ(paths.count(fTemp / "link"), 0u);
	EXPECT_EQ(paths.count(fTemp / "song.wav"), 1u);
	EXPECT_EQ(paths.count(fTemp / "dangling"), 0u);
	EXPECT_EQ(paths.count(fTemp / "nowhere"), 1u);
	EXPECT_EQ(paths.count(fTemp / "lost"), 1u);
}

TEST(Directory, AFolderOfManyEntriesIsWalkedWhole)
{
	TempDir temp;
	// The names alone come to more than 50,000 bytes, so a walk that reads through a buffer of
	// ordinary size has to refill it many times without dropping or repeating entries at the
	// seams.
	constexpr int kEntries = 5000;
	for (int i = 0; i < kEntries; i++)
		write_text(temp / ("file-" + std::to_string(i) + ".wav"), "");
	BDirectory directory(temp.Path().c_str());
	EXPECT_EQ(directory.CountEntries(), kEntries);
	std::set<std::string> names;
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK)
		names.insert(ref.name);
	EXPECT_EQ(names.size(), size_t(kEntries));
	EXPECT_EQ(names.count("file-0.wav") + names.count("file-4999.wav"), 2u);
}

TEST(Directory, SetToTakesFoldersAndRefusesAnythingElse)
{
	TempDir temp;
	write_text(temp / "file", "x");
	ASSERT_EQ(mkdir((temp / "sub").c_str(), 0755), 0);
	ASSERT_EQ(symlink("sub", (temp / "to-sub").c_str()), 0);
	ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0644), 0);

	struct Case {
		std::string path;
		status_t status;
	};
	// A link to a folder is followed and accepted. A missing part of the path and a part that is a
	// file give different errors, also when the bad part is not the last.
	const Case cases[] = {
		{temp.Path(), B_OK},
		{temp / "to-sub", B_OK},
		{temp / "missing", B_ENTRY_NOT_FOUND},
		{temp / "missing/below", B_ENTRY_NOT_FOUND},
		{temp / "file", B_NOT_A_DIRECTORY},
		{temp / "file/below", B_NOT_A_DIRECTORY},
		// Refused at once: nothing waits for a writer.
		{temp / "fifo", B_NOT_A_DIRECTORY},
		{"", B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		// Opening a fifo for reading normally blocks until a writer comes, so the attempt is made
		// through in_child_within instead of directly. The lambda boils its check down to 0 or 1,
		// as one int is all that comes back.
		int result = in_child_within(20, [&] {
			BDirectory directory(c.path.c_str());
			return directory.InitCheck() == c.status ? 0 : 1;
		});
		EXPECT_EQ(result, 0) << c.path;
	}

	BDirectory parent(temp.Path().c_str());
	// The folder is opened through a link, yet GetEntry below names the folder itself, sub, and
	// not the link that led to it.
	BDirectory child(&parent, "to-sub");
	ASSERT_EQ(child.InitCheck(), B_OK);
	BEntry childEntry;
	ASSERT_EQ(child.GetEntry(&childEntry), B_OK);
	EXPECT_EQ(path_of(childEntry), temp / "sub");
	// Given a parent, the path has to be relative: an absolute one is refused even though the
	// folder exists and lies inside that parent.
	EXPECT_EQ(BDirectory(&parent, (temp / "sub").c_str()).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BDirectory(&parent, "file").InitCheck(), B_NOT_A_DIRECTORY);
	// A BDirectory may be set to a folder below itself.
	ASSERT_EQ(parent.SetTo(&parent, "sub"), B_OK);
	// From here on parent stands for sub, so later checks in this test cannot use it for the
	// temporary folder.
	ASSERT_EQ(parent.GetEntry(&childEntry), B_OK);
	EXPECT_EQ(path_of(childEntry), temp / "sub");

	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((temp / "sub").c_str(), &ref), B_OK);
	EXPECT_EQ(BDirectory(&ref).InitCheck(), B_OK);
	BEntry fileEntry((temp / "file").c_str());
	EXPECT_EQ(BDirectory(&fileEntry).InitCheck(), B_NOT_A_DIRECTORY);
	// The cast picks the constructor, since a bare nullptr would fit several pointer overloads.
	EXPECT_EQ(BDirectory(static_cast<const entry_ref*>(nullptr)).InitCheck(), B_BAD_VALUE);

	// An unset directory reports B_NO_INIT for its state but B_FILE_ERROR for work asked of it.
	// CountEntries hands that error back in place of a number, and Contains, which has no room for
	// an error, says false.
	BDirectory unset;
	BEntry entry;
	entry_ref unusedRef;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetNextEntry(&entry), B_FILE_ERROR);
	EXPECT_EQ(unset.GetNextRef(&unusedRef), B_FILE_ERROR);
	EXPECT_EQ(unset.CountEntries(), int32(B_FILE_ERROR));
	EXPECT_EQ(unset.Rewind(), B_FILE_ERROR);
	EXPECT_EQ(unset.GetEntry(&entry), B_FILE_ERROR);
	EXPECT_EQ(unset.CreateFile("new", nullptr), B_FILE_ERROR);
	EXPECT_FALSE(unset.Contains((temp / "file").c_str()));
	// An absolute path needs no folder of the BDirectory's.
	EXPECT_EQ(unset.FindEntry((temp / "file").c_str(), &entry), B_OK);
}

TEST_F(FolderFixture, ContainsLooksAtAnyDepthForTheFlavoursAsked)
{
	struct Case {
		std::string path;
		int32 flags;
		bool contained;
	};
	// The flags are a mask of accepted kinds, so one match is enough and sub fails when just files
	// and links are asked for. A fifo counts as a file here.
	const Case cases[] = {
		{"song.wav", B_FILE_NODE, true},
		{"song.wav", B_DIRECTORY_NODE, false},
		{"song.wav", B_ANY_NODE, true},
		{"sub", B_DIRECTORY_NODE, true},
		{"sub", B_FILE_NODE | B_SYMLINK_NODE, false},
		{"sub/deep.wav", B_FILE_NODE, true},
		{fTemp / "sub/deep.wav", B_FILE_NODE, true},
		// A link is a link, whatever it points to.
		{"link", B_SYMLINK_NODE, true},
		{"link", B_FILE_NODE, false},
		{"dangling", B_SYMLINK_NODE, true},
		{"fifo", B_FILE_NODE, true},
		{"missing", B_ANY_NODE, false},
		{"sub/../song.wav", B_FILE_NODE, true},
		// Neither the folder itself nor anything outside it.
		{".", B_ANY_NODE, false},
		{fTemp.Path(), B_ANY_NODE, false},
		{"..", B_ANY_NODE, false},
		{"/", B_ANY_NODE, false},
		{"/etc/passwd", B_ANY_NODE, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(fDirectory.Contains(c.path.c_str(), c.flags), c.contained)
			<< c.path << " flags " << c.flags;
	}

	// A sibling whose name begins with the folder's name is not inside it.
	TempDir other;
	// The path of music is a plain text prefix of that of music-old/a.wav, so a comparison that
	// does not also look for the slash after the folder's name would wrongly say yes.
	ASSERT_EQ(mkdir((other / "music").c_str(), 0755), 0);
	ASSERT_EQ(mkdir((other / "music-old").c_str(), 0755), 0);
	write_text(other / "music-old/a.wav", "");
	BDirectory music((other / "music").c_str());
	EXPECT_FALSE(music.Contains((other / "music-old/a.wav").c_str()));

	BEntry deep((fTemp / "sub/deep.wav").c_str());
	// The BEntry overload applies the same two tests as the path one: the entry must lie inside
	// the folder and be of an accepted kind.
	EXPECT_TRUE(fDirectory.Contains(&deep, B_FILE_NODE));
	EXPECT_FALSE(fDirectory.Contains(&deep, B_DIRECTORY_NODE));
	BEntry outside("/etc");
	EXPECT_FALSE(fDirectory.Contains(&outside));
	EXPECT_FALSE(fDirectory.Contains(static_cast<const BEntry*>(nullptr)));
	EXPECT_FALSE(fDirectory.Contains(static_cast<const char*>(nullptr)));
}

TEST_F(FolderFixture, FindEntryAndGetStatForStartFromTheFolder)
{
	BEntry entry;
	ASSERT_EQ(fDirectory.FindEntry("sub/deep.wav", &entry), B_OK);
	EXPECT_EQ(path_of(entry), fTemp / "sub/deep.wav");
	ASSERT_EQ(fDirectory.FindEntry("link", &entry), B_OK);
	EXPECT_TRUE(entry.IsSymLink());
	ASSERT_EQ(fDirectory.FindEntry("link", &entry, true), B_OK);
	EXPECT_EQ(path_of(entry), fTemp / "song.wav");
	EXPECT_EQ(fDirectory.FindEntry("dangling", &entry), B_OK);
	// Following a dead link is an error here and resets the entry, unlike GetNextEntry with
	// traversal, which hands out the missing target as an entry.
	EXPECT_EQ(fDirectory.FindEntry("dangling", &entry, true), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
	EXPECT_EQ(fDirectory.FindEntry("missing", &entry), B_ENTRY_NOT_FOUND);
	// A file used as a folder is told apart from a name that is missing.
	EXPECT_EQ(fDirectory.FindEntry("song.wav/x", &entry), B_NOT_A_DIRECTORY);
	EXPECT_EQ(fDirectory.FindEntry(nullptr, &entry), B_BAD_VALUE);

	struct stat st;
	// The link itself is described, not the file it leads to, as lstat would do.
	ASSERT_EQ(fDirectory.GetStatFor("link", &st), B_OK);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(fDirectory.GetStatFor("sub/deep.wav", &st), B_OK);
	EXPECT_EQ(st.st_size, 4);
	EXPECT_EQ(fDirectory.GetStatFor("missing", &st), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fDirectory.GetStatFor("song.wav", nullptr), B_BAD_VALUE);

	BEntry self;
	ASSERT_EQ(fDirectory.GetEntry(&self), B_OK);
	EXPECT_EQ(path_of(self), fTemp.Path());
}

TEST(Directory, AFolderThatMovesIsFollowed)
{
	TempDir temp;
	ASSERT_EQ(create_directory((temp / "box/sub").c_str(), 0755), B_OK);
	write_text(temp / "box/sub/deep.wav", "");
	write_text(temp / "box/song.wav", "");
	BDirectory directory((temp / "box").c_str());
	BEntry entry;
	// Reading one entry before the move means that the folder is already in use when its path
	// changes.
	ASSERT_EQ(directory.GetNextEntry(&entry), B_OK);
	const std::string moved = temp / "moved";
	ASSERT_EQ(rename((temp / "box").c_str(), moved.c_str()), 0);

	BEntry self;
	// Nobody told the object about the rename, so a path remembered from the constructor would now
	// be stale. The folder's present place has to be found from the open folder.
	ASSERT_EQ(directory.GetEntry(&self), B_OK);
	EXPECT_EQ(path_of(self), moved);
	EXPECT_EQ(directory.FindEntry("sub/deep.wav", &entry), B_OK);
	EXPECT_EQ(path_of(entry), moved + "/sub/deep.wav");
	EXPECT_TRUE(directory.Contains("sub/deep.wav"));
	ASSERT_EQ(directory.CreateFile("new.wav", nullptr), B_OK);
	EXPECT_EQ(access((moved + "/new.wav").c_str(), F_OK), 0);
	// The walk hands out entries where they are now.
	ASSERT_EQ(directory.Rewind(), B_OK);
	size_t count = 0;
	while (directory.GetNextEntry(&entry) == B_OK) {
		// The compared part includes the slash, so a sibling whose name merely starts with "moved"
		// would not pass.
		EXPECT_EQ(path_of(entry).compare(0, moved.size() + 1, moved + "/"), 0) << path_of(entry);
		EXPECT_TRUE(entry.Exists()) << path_of(entry);
		count++;
	}
	// These are sub, song.wav and the new.wav made after the move; deep.wav lies one level down
	// and is not counted.
	EXPECT_EQ(count, 3u);

	// A folder that is gone hands out nothing that could name another.
	ASSERT_EQ(create_directory((temp / "gone").c_str(), 0755), B_OK);
	BDirectory gone((temp / "gone").c_str());
	// The folder is removed while open and another is then made under the same name. Code that
	// went by the path would quietly work in the new folder, so the calls below must fail and the
	// last check makes sure that x was not created there.
	ASSERT_EQ(rmdir((temp / "gone").c_str()), 0);
	ASSERT_EQ(create_directory((temp / "gone").c_str(), 0755), B_OK);
	EXPECT_EQ(gone.GetEntry(&self), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(gone.CreateFile("x", nullptr), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(gone.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(access((temp / "gone/x").c_str(), F_OK), -1);
}

TEST_F(FolderFixture, CreateCallsMakeEntriesAndRefuseWhatIsThere)
{
	BFile file;
	ASSERT_EQ(fDirectory.CreateFile("new.wav", &file), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_EQ(file.Write("data", 4), 4);
	// Read back while the BFile is still open, so the bytes must have reached the file without
	// waiting for a close.
	EXPECT_EQ(read_text(fTemp / "new.wav"), "data");
	// Asked to fail, it leaves the file whole; else it empties it, as BeOS
	// did.
	EXPECT_EQ(fDirectory.CreateFile("song.wav", &file, true), B_FILE_EXISTS);
	// The object was open on new.wav before. The failed call does not leave it there but makes it
	// carry the error.
	EXPECT_EQ(file.InitCheck(), B_FILE_EXISTS);
	EXPECT_EQ(read_text(fTemp / "song.wav"), "RIFF");
	ASSERT_EQ(fDirectory.CreateFile("song.wav", nullptr), B_OK);
	EXPECT_EQ(read_text(fTemp / "song.wav"), "");
	EXPECT_EQ(fDirectory.CreateFile("missing/new.wav", nullptr), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fDirectory.CreateFile("sub", nullptr), B_IS_A_DIRECTORY);

	BDirectory made;
	ASSERT_EQ(fDirectory.CreateDirectory("sub/made", &made), B_OK);
	EXPECT_TRUE(made.IsDirectory());
	// Creating through the object just filled in proves that it is open on the new folder and not
	// merely marked as valid.
	ASSERT_EQ(made.CreateFile("inside", nullptr), B_OK);
	EXPECT_EQ(access((fTemp / "sub/made/inside").c_str(), F_OK), 0);
	EXPECT_EQ(fDirectory.CreateDirectory("sub/made", &made), B_FILE_EXISTS);
	// A failed CreateDirectory leaves the object unset, not holding the error as the BFile does
	// after a failed CreateFile. CreateSymLink below behaves the same way.
	EXPECT_EQ(made.InitCheck(), B_NO_INIT);
	EXPECT_EQ(fDirectory.CreateDirectory("song.wav", nullptr), B_FILE_EXISTS);
	ASSERT_EQ(fDirectory.CreateDirectory((fTemp / "absolute").c_str(), nullptr), B_OK);
	EXPECT_TRUE(BEntry((fTemp / "absolute").c_str()).IsDirectory());

	BSymLink link;
	ASSERT_EQ(fDirectory.CreateSymLink("new-link", "sub/deep.wav", &link), B_OK);
	char target[B_PATH_NAME_LENGTH];
	// The returned length leaves out the terminator: 12 for this target.
	EXPECT_EQ(link.ReadLink(target, sizeof(target)), ssize_t(strlen("sub/deep.wav")));
	EXPECT_STREQ(target, "sub/deep.wav");
	EXPECT_EQ(fDirectory.CreateSymLink("new-link", "elsewhere", nullptr), B_FILE_EXISTS);
	// A link that leads nowhere still occupies its name.
	EXPECT_EQ(fDirectory.CreateSymLink("dangling", "elsewhere", &link), B_FILE_EXISTS);
	EXPECT_EQ(link.InitCheck(), B_NO_INIT);
	EXPECT_EQ(fDirectory.CreateSymLink("other", nullptr, nullptr), B_BAD_VALUE);
}

TEST_F(FolderFixture, SymLinksTellWhereTheyPointWithoutFollowing)
{
	BSymLink link(&fDirectory, "link");
	ASSERT_EQ(link.InitCheck(), B_OK);
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_FALSE(link.IsAbsolute());
	// Room for four characters and the terminator, so "song.wav" is cut to "song". The result
	// counts what was stored, not the full eight.
	char cut[5];
	EXPECT_EQ(link.ReadLink(cut, sizeof(cut)), 4);
	EXPECT_STREQ(cut, "song");
	BPath path;
	// Success is reported as the length of the joined path, not as B_OK.
	EXPECT_EQ(link.MakeLinkedPath(&fDirectory, &path), ssize_t((fTemp / "song.wav").size()));
	EXPECT_EQ(std::string(path.Path()), fTemp / "song.wav");
	// No user attributes on a link, as Linux keeps none.
	EXPECT_EQ(link.WriteAttr("a", B_STRING_TYPE, 0, "x", 1), ssize_t(B_PERMISSION_DENIED));

	ASSERT_EQ(symlink("/etc/passwd", (fTemp / "absolute").c_str()), 0);
	BSymLink absolute((fTemp / "absolute").c_str());
	EXPECT_TRUE(absolute.IsAbsolute());
	// An absolute target stands on its own, so the folder passed in does not matter.
	EXPECT_EQ(absolute.MakeLinkedPath("/anywhere", &path), ssize_t(strlen("/etc/passwd")));
	EXPECT_STREQ(path.Path(), "/etc/passwd");

	// Opening a plain file as a link succeeds; it is reading the target that fails.
	BSymLink notALink((fTemp / "song.wav").c_str());
	ASSERT_EQ(notALink.InitCheck(), B_OK);
	EXPECT_EQ(notALink.ReadLink(cut, sizeof(cut)), ssize_t(B_BAD_VALUE));
	EXPECT_EQ(BSymLink((fTemp / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Directory, IsRootDirectoryForTheRootAndMountPoints)
{
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	TempDir temp;
	EXPECT_FALSE(BDirectory(temp.Path().c_str()).IsRootDirectory());
	struct stat root, proc;
	// Asked for just where /proc exists on a device of its own, as it need not be mounted wherever
	// the tests run.
	if (stat("/", &root) == 0 && stat("/proc", &proc) == 0 && root.st_dev != proc.st_dev) {
		EXPECT_TRUE(BDirectory("/proc").IsRootDirectory());
	}
	EXPECT_FALSE(BDirectory().IsRootDirectory());
}

TEST(CreateDirectory, MakesEveryMissingFolderAndRefusesFilesOnTheWay)
{
	TempDir temp;
	std::string deep = temp / "a/b/c/d";
	ASSERT_EQ(create_directory(deep.c_str(), 0750), B_OK);
	for (const char* folder : {"a", "a/b", "a/b/c", "a/b/c/d"}) {
		struct stat st;
		ASSERT_EQ(stat((temp / folder).c_str(), &st), 0) << folder;
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		// Keeps the permission bits that go beyond 0750. The umask may take bits away, so 0700
		// passes, but 0755 would leave 0005 and fail.
		EXPECT_EQ(st.st_mode & 0777 & ~0750, 0u) << folder;
	}
	// There already, also spelt with doubled and trailing slashes.
	EXPECT_EQ(create_directory(deep.c_str(), 0755), B_OK);
	EXPECT_EQ(create_directory((temp.Path() + "//a/b//e/").c_str(), 0755), B_OK);
	EXPECT_TRUE(BEntry((temp / "a/b/e").c_str()).IsDirectory());
	// Through a link to a folder.
	ASSERT_EQ(symlink("a/b", (temp / "to-b").c_str()), 0);
	EXPECT_EQ(create_directory((temp / "to-b/f").c_str(), 0755), B_OK);
	EXPECT_TRUE(BEntry((temp / "a/b/f").c_str()).IsDirectory());

	write_text(temp / "file", "keep");
	ASSERT_EQ(symlink("nowhere", (temp / "dangling").c_str()), 0);
	EXPECT_EQ(create_directory((temp / "file").c_str(), 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory((temp / "file/below/more").c_str(), 0755), B_NOT_A_DIRECTORY);
	// A dead link is not a folder to go through, and its target must not be created on the way;
	// the check on nowhere below confirms that.
	EXPECT_EQ(create_directory((temp / "dangling/below").c_str(), 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(read_text(temp / "file"), "keep");
	EXPECT_FALSE(BEntry((temp / "nowhere").c_str()).Exists());

	EXPECT_EQ(create_directory(nullptr, 0755), B_BAD_VALUE);
	EXPECT_EQ(create_directory("", 0755), B_BAD_VALUE);
	// As many characters as the limit, which counts the terminator, so this is the shortest length
	// that is refused.
	EXPECT_EQ(create_directory(std::string(B_PATH_NAME_LENGTH, 'x').c_str(), 0755),
		B_NAME_TOO_LONG);

	ASSERT_EQ(mkdir((temp / "shut").c_str(), 0755), 0);
	// The other user must be able to pass through the temporary folder. Otherwise the denial would
	// come from there and say nothing about shut, which may be read and searched but not written.
	ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
	ASSERT_EQ(chmod((temp / "shut").c_str(), 0555), 0);
	// Root is not held back by permission bits, so the attempt is made as another user.
	EXPECT_EQ(as_nobody([&] {
		return create_directory((temp / "shut/inside/more").c_str(), 0755)
			== B_PERMISSION_DENIED ? 0 : 1;
	}), 0);
}
