// BEntry, entry_ref and BPath on real files in a temporary folder.

#include <Entry.h>
#include <Path.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream is a temporary that closes at the end of the statement, so the contents are in the
// file when the function returns. An existing file is emptied first.
void
WriteFile(const std::string& path, const std::string& contents = "x")
{
	std::ofstream(path) << contents;
}

// The error text does not start with a slash, so it cannot be mistaken for one of the absolute
// paths the tests expect.
std::string
PathOf(const BEntry& entry)
{
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return "<error>";
	return path.Path();
}

std::string
NameOf(const BEntry& entry)
{
	char name[B_FILE_NAME_LENGTH];
	if (entry.GetName(name) != B_OK)
		return "<error>";
	return name;
}

// A temporary folder with a file, a folder and links of every kind. The
// folder's own path is made canonical, since BEntry reports canonical paths.
class EntryTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Given a null buffer, realpath allocates the result, which has to be freed once it is
		// copied. The check comes first because a string must not be built from null.
		char* real = realpath(fTemp.Path().c_str(), nullptr);
		ASSERT_NE(real, nullptr);
		fRoot = real;
		free(real);
		mkdir(At("folder").c_str(), 0755);
		WriteFile(At("folder/file"), "contents");
		ASSERT_EQ(symlink("folder/file", At("link").c_str()), 0);
		// link3 leads to link2, that to link and that to folder/file. The middle step is absolute
		// and the others relative, so following the chain exercises both kinds.
		ASSERT_EQ(symlink(At("link").c_str(), At("link2").c_str()), 0);
		ASSERT_EQ(symlink("link2", At("link3").c_str()), 0);
		// The two dead links differ in where they break: gone is missing from a folder that
		// exists, while dangling-deep lacks the folder as well. Following the first gives a usable
		// entry, following the second an error.
		ASSERT_EQ(symlink("gone", At("dangling").c_str()), 0);
		ASSERT_EQ(symlink("missing-folder/gone", At("dangling-deep").c_str()), 0);
		// Making a link does not look at its target, so the first half of the loop can be made
		// before the second.
		ASSERT_EQ(symlink("loop-b", At("loop-a").c_str()), 0);
		ASSERT_EQ(symlink("loop-a", At("loop-b").c_str()), 0);
		ASSERT_EQ(symlink("folder", At("folder-link").c_str()), 0);
	}

	std::string At(const std::string& leaf) const { return fRoot + "/" + leaf; }

	TempDir fTemp;
	std::string fRoot;
};

} // namespace


TEST_F(EntryTest, ResolvesPathsWithAndWithoutFollowingLinks)
{
	struct Case {
		const char* leaf;
		bool traverse;
		status_t init;
		bool exists;
		const char* path;	// relative to the folder; null when init fails
	};
	// Being initialized and existing are separate: an entry whose folder exists is valid even if
	// its leaf does not, as with folder/not-yet. A missing folder, a file in its place or a loop
	// of links makes it invalid.
	const Case cases[] = {
		{"folder/file", false, B_OK, true, "folder/file"},
		{"folder/not-yet", false, B_OK, false, "folder/not-yet"},
		{"no-folder/file", false, B_ENTRY_NOT_FOUND, false, nullptr},
		{"folder/file/below", false, B_NOT_A_DIRECTORY, false, nullptr},
		{"link", false, B_OK, true, "link"},
		{"link", true, B_OK, true, "folder/file"},
		{"link3", true, B_OK, true, "folder/file"},
		{"dangling", false, B_OK, true, "dangling"},
		{"dangling", true, B_OK, false, "gone"},
		{"dangling-deep", true, B_ENTRY_NOT_FOUND, false, nullptr},
		{"loop-a", true, B_LINK_LIMIT, false, nullptr},
		{"loop-a", false, B_OK, true, "loop-a"},
		// Links in the folder part are always resolved; the leaf is not.
		{"folder-link/file", false, B_OK, true, "folder/file"},
		{"folder-link", false, B_OK, true, "folder-link"},
		{"folder-link", true, B_OK, true, "folder"},
		{"folder/./file", false, B_OK, true, "folder/file"},
		{"folder/../folder//file", false, B_OK, true, "folder/file"},
		{"folder/", false, B_OK, true, "folder"},
		{"folder/..", false, B_OK, true, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.leaf) + (c.traverse ? " traversed" : ""));
		BEntry entry(At(c.leaf).c_str(), c.traverse);
		EXPECT_EQ(entry.InitCheck(), c.init);
		EXPECT_EQ(entry.Exists(), c.exists);
		if (c.path != nullptr) {
			// An empty expected path stands for the temporary folder itself, as At would add a
			// slash to it.
			std::string expected = c.path[0] == '\0' ? fRoot : At(c.path);
			EXPECT_EQ(PathOf(entry), expected);
		} else {
			BPath path;
			EXPECT_NE(entry.GetPath(&path), B_OK);
			EXPECT_EQ(path.Path(), nullptr);
		}
	}
}


TEST_F(EntryTest, RelativePathsStartAtTheWorkingFolder)
{
	char* saved = getcwd(nullptr, 0);
	ASSERT_EQ(chdir(At("folder").c_str()), 0);
	BEntry entry("file");
	BEntry up("../link", true);
	// The working folder is put back before the paths are asked for, so the entries must have
	// fixed their place when they were made. Seen from folder, "../link" is the link at the top,
	// which leads back to folder/file.
	ASSERT_EQ(chdir(saved), 0);
	free(saved);

	EXPECT_EQ(PathOf(entry), At("folder/file"));
	EXPECT_EQ(PathOf(up), At("folder/file"));
}


TEST_F(EntryTest, ParentsLeadUpToTheRoot)
{
	BEntry entry(At("folder/file").c_str());
	BEntry parent;
	ASSERT_EQ(entry.GetParent(&parent), B_OK);
	EXPECT_EQ(PathOf(parent), At("folder"));
	EXPECT_EQ(NameOf(parent), "folder");

	// Climbing with the entry as its own parent ends at "/", which has none.
	int steps = 0;
	// The same object is both source and result, so GetParent must be done reading it before it
	// writes. The limit turns a climb that never ends into a failure.
	while (parent.GetParent(&parent) == B_OK)
		ASSERT_LT(++steps, 100);
	// The failed last step left the entry at the root and did not reset it.
	EXPECT_EQ(parent.InitCheck(), B_OK);
	EXPECT_EQ(PathOf(parent), "/");
	EXPECT_TRUE(parent.IsDirectory());
	BEntry none;
	EXPECT_EQ(parent.GetParent(&none), B_ENTRY_NOT_FOUND);

	BPath path("/");
	// The root has an empty leaf, whereas an unset BPath has a null one.
	EXPECT_STREQ(path.Leaf(), "");
	EXPECT_EQ(path.GetParent(&path), B_ENTRY_NOT_FOUND);
}


TEST_F(EntryTest, RefsNameTheEntryWhateverPathLedToIt)
{
	entry_ref direct, throughLink, throughDots, other;
	ASSERT_EQ(get_ref_for_path(At("folder/file").c_str(), &direct), B_OK);
	ASSERT_EQ(get_ref_for_path(At("folder-link/file").c_str(), &throughLink), B_OK);
	ASSERT_EQ(get_ref_for_path(At("folder/../folder/file").c_str(), &throughDots), B_OK);
	// No such file exists: a ref can be made for a name not yet taken, as long as its folder is
	// there.
	ASSERT_EQ(get_ref_for_path(At("folder/other").c_str(), &other), B_OK);
	EXPECT_STREQ(direct.name, "file");
	EXPECT_EQ(direct, throughLink);
	EXPECT_EQ(direct, throughDots);
	EXPECT_NE(direct, other);
	// Unequal refs must be ordered one way or the other, or a sorted container would treat them as
	// the same.
	EXPECT_TRUE(direct < other || other < direct);

	// get_ref_for_path does not follow a link in the leaf.
	entry_ref link;
	ASSERT_EQ(get_ref_for_path(At("link").c_str(), &link), B_OK);
	EXPECT_STREQ(link.name, "link");

	// A ref leads back to the entry, and copies compare equal.
	entry_ref copy = direct;
	BEntry fromRef(&copy);
	EXPECT_EQ(PathOf(fromRef), At("folder/file"));
	EXPECT_EQ(fromRef, BEntry(At("folder/file").c_str()));
	EXPECT_NE(fromRef, BEntry(At("link").c_str()));
	EXPECT_EQ(BEntry(&link, true), fromRef);
	BPath fromRefPath(&direct);
	EXPECT_STREQ(fromRefPath.Path(), At("folder/file").c_str());

	copy = link;
	EXPECT_STREQ(copy.name, "link");
	// The reference makes copy the source of its own assignment, which must not lose the name.
	const entry_ref& alias = copy;
	copy = alias;
	EXPECT_STREQ(copy.name, "link");
}


TEST_F(EntryTest, StaleOrIncompleteRefsAreRefused)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(At("folder/file").c_str(), &ref), B_OK);

	// The folder moves away and another takes its name: the kept path now
	// leads to a different folder, which the ref must not be taken for.
	ASSERT_EQ(rename(At("folder").c_str(), At("moved").c_str()), 0);
	mkdir(At("folder").c_str(), 0755);
	WriteFile(At("folder/file"), "impostor");
	BEntry stale(&ref);
	EXPECT_EQ(stale.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(stale.Exists());

	// Built from the numbers and a name alone, this ref has no path to lead to its folder, even
	// though the numbers are real ones.
	entry_ref noPath(ref.device, ref.directory, "file");
	EXPECT_NE(BEntry(&noPath).InitCheck(), B_OK);
	entry_ref noName;
	EXPECT_EQ(BEntry(&noName).InitCheck(), B_BAD_VALUE);
	entry_ref slash(ref);
	// A ref names one leaf inside its folder, so a slash in the name is refused.
	slash.set_name("a/b");
	EXPECT_EQ(BEntry(&slash).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BEntry(static_cast<const entry_ref*>(nullptr)).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BEntry().InitCheck(), B_NO_INIT);
	EXPECT_EQ(BEntry("").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
}


TEST(PathTest, BuildsAndNormalizesPaths)
{
	TempDir temp;
	char* real = realpath(temp.Path().c_str(), nullptr);
	std::string root = real;
	free(real);
	mkdir((root + "/a").c_str(), 0755);

	struct Case {
		std::string directory;
		const char* leaf;
		bool normalize;
		status_t status;
		std::string path;
	};
	// Dots, doubled slashes and trailing slashes call for a look-up even without the normalize
	// flag. As with entries, the last part may be missing: root/a/../b is accepted although b was
	// never made.
	const Case cases[] = {
		// Clean absolute paths are text: nothing needs to exist.
		{"/no/such/place", nullptr, false, B_OK, "/no/such/place"},
		{"/no/such", "place/below", false, B_OK, "/no/such/place/below"},
		{"/", nullptr, false, B_OK, "/"},
		{"/no/such", "/absolute", false, B_BAD_VALUE, ""},
		{"", nullptr, false, B_BAD_VALUE, ""},
		// Anything that needs a look-up needs the folders to exist.
		{"/no/such/../place", nullptr, false, B_ENTRY_NOT_FOUND, ""},
		{"/no/such/place", nullptr, true, B_ENTRY_NOT_FOUND, ""},
		{root + "/a/../b", nullptr, false, B_OK, root + "/b"},
		{root + "//a/./", "c", false, B_OK, root + "/a/c"},
		{root + "/a/", nullptr, false, B_OK, root + "/a"},
		{root, "a/..", false, B_OK, root},
		{temp.Path(), "a", true, B_OK, root + "/a"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.directory + " + " + (c.leaf ? c.leaf : "(none)"));
		BPath path(c.directory.c_str(), c.leaf, c.normalize);
		EXPECT_EQ(path.InitCheck(), c.status);
		if (c.status == B_OK)
			EXPECT_EQ(path.Path(), c.path);
		else
			EXPECT_EQ(path.Path(), nullptr);
	}

	BPath path("/x/y/z");
	EXPECT_STREQ(path.Leaf(), "z");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_EQ(parent, "/x/y");
	ASSERT_EQ(parent.Append("w/v"), B_OK);
	EXPECT_EQ(parent, "/x/y/w/v");
	// A refused Append leaves the path as it was, which the repeated comparison below shows.
	EXPECT_EQ(parent.Append("/abs"), B_BAD_VALUE);
	EXPECT_EQ(parent, "/x/y/w/v");
	EXPECT_EQ(BPath("/x", "y/z"), path);
	EXPECT_NE(BPath("/x/y"), path);
	EXPECT_EQ(BPath(), BPath());
	EXPECT_EQ(BPath().Leaf(), nullptr);
}


TEST(PathTest, RefusesOverlongNamesWithoutTouchingThePath)
{
	// One slash and B_PATH_NAME_LENGTH - 2 letters make B_PATH_NAME_LENGTH - 1 characters, which
	// with the terminator fill the limit exactly.
	const std::string longest = "/" + std::string(B_PATH_NAME_LENGTH - 2, 'p');
	BPath fits(longest.c_str());
	ASSERT_EQ(fits.InitCheck(), B_OK);
	EXPECT_EQ(strlen(fits.Path()), size_t(B_PATH_NAME_LENGTH - 1));

	const std::string tooLong = longest + "q";
	EXPECT_EQ(BPath(tooLong.c_str()).InitCheck(), B_NAME_TOO_LONG);
	// The leading slash is skipped to make the leaf relative. With it the call would be refused
	// with B_BAD_VALUE as an absolute leaf, and the length would go untested.
	EXPECT_EQ(BPath("/some", tooLong.c_str() + 1).InitCheck(), B_NAME_TOO_LONG);
	const std::string huge = "/" + std::string(1 << 20, 'h');
	EXPECT_EQ(BPath(huge.c_str()).InitCheck(), B_NAME_TOO_LONG);
	EXPECT_EQ(BEntry(huge.c_str()).InitCheck(), B_NAME_TOO_LONG);

	// Growing past the limit fails and keeps the old path.
	EXPECT_EQ(fits.Append("x"), B_NAME_TOO_LONG);
	EXPECT_EQ(fits, longest.c_str());

	TempDir temp;
	// B_FILE_NAME_LENGTH counts the terminator too, so that many letters are one too many and one
	// fewer is the longest name allowed.
	const std::string longLeaf = temp / std::string(B_FILE_NAME_LENGTH, 'n');
	EXPECT_EQ(BEntry(longLeaf.c_str()).InitCheck(), B_NAME_TOO_LONG);
	const std::string maxLeaf = temp / std::string(B_FILE_NAME_LENGTH - 1, 'n');
	BEntry entry(maxLeaf.c_str());
	ASSERT_EQ(entry.InitCheck(), B_OK);
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_EQ(strlen(name), size_t(B_FILE_NAME_LENGTH - 1));
}


TEST_F(EntryTest, RemovesAndRenamesWithoutLosingFiles)
{
	WriteFile(At("folder/other"), "other");

	BEntry entry(At("folder/file").c_str());
	// Without the clobber argument an existing target is left alone, and the entry still names its
	// old place. Plain rename would have replaced the other file silently.
	EXPECT_EQ(entry.Rename("other"), B_FILE_EXISTS);
	EXPECT_EQ(PathOf(entry), At("folder/file"));
	std::string text;
	std::getline(std::ifstream(At("folder/other")), text);
	EXPECT_EQ(text, "other");

	ASSERT_EQ(entry.Rename("renamed"), B_OK);
	// After a successful rename the object itself names the new place, so the next calls act on it
	// there.
	EXPECT_EQ(PathOf(entry), At("folder/renamed"));
	EXPECT_TRUE(entry.Exists());
	EXPECT_FALSE(BEntry(At("folder/file").c_str()).Exists());

	ASSERT_EQ(entry.Rename(At("folder/other").c_str(), true), B_OK);
	// Finding the text of the renamed file under this name proves that the old one was replaced,
	// and not that the rename was merely reported as done.
	std::getline(std::ifstream(At("folder/other")), text);
	EXPECT_EQ(text, "contents");

	EXPECT_EQ(BEntry(At("folder").c_str()).Remove(), B_DIRECTORY_NOT_EMPTY);
	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());
	EXPECT_EQ(entry.Remove(), B_ENTRY_NOT_FOUND);

	// Removing a link removes the link, not its target.
	WriteFile(At("folder/file"), "contents");
	// The target was written anew just above, because the first file had been renamed and then
	// removed. Without it the last check could not tell a kept target from a missing one.
	ASSERT_EQ(BEntry(At("link").c_str()).Remove(), B_OK);
	EXPECT_TRUE(BEntry(At("folder/file").c_str()).Exists());
}
