// make install and make uninstall, staged below DESTDIR as a packager
// stages them: what lands where, with which rights, and that uninstall
// takes away exactly that.

#include <XDisplay.h>

#include <SoundFiles.h>
#include <TempDir.h>

#include <MimeType.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace {

Outcome
install_script(const std::string& stage, const std::string& command, const std::string& prefix)
{
	std::vector<std::string> argv{"env", "DESTDIR=" + stage, "PREFIX=" + prefix, "bash",
		std::string(PENDREL_SOURCE_DIR) + "/tools/install.sh", command};
	if (command == "install")
		argv.push_back(std::string(PENDREL_BUILD_DIR) + "/app");
	return RunProgram(argv);
}

// Every path below root, relative to it, sorted.
std::vector<std::string>
tree(const std::string& root)
{
	std::vector<std::string> paths;
	for (const auto& entry : fs::recursive_directory_iterator(root))
		paths.push_back(fs::relative(entry.path(), root).string());
	std::sort(paths.begin(), paths.end());
	return paths;
}

mode_t
mode_of(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The number of pixels in which two pictures differ.
std::string
pixels_differing(const std::string& a, const std::string& b)
{
	Outcome compared = RunProgram({"compare", "-metric", "AE", a, b, "null:"});
	return compared.err;
}

}	// namespace

TEST(Install, PutsTheApplicationFolderTheEntryAndTheIconsAndTakesExactlyThemAway)
{
	TempDir stage;
	// Something of the packager's own, which uninstall must leave.
	fs::create_directories(stage / "usr/share/applications");
	WriteFile(stage / "usr/share/applications/other.desktop", "[Desktop Entry]\n");
	const std::vector<std::string> before = tree(stage.Path());

	Outcome installed = install_script(stage.Path(), "install", "/usr");
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	const std::string root = stage / "usr";

	// The application folder: the settings live on the executable, so it
	// stays writable by its owner; the readme is a document.
	EXPECT_EQ(mode_of(root + "/lib/pendrel/Pendrel"), 0755u);
	EXPECT_EQ(mode_of(root + "/lib/pendrel/gogo"), 0755u);
	EXPECT_EQ(mode_of(root + "/lib/pendrel/leggimi"), 0644u);
	EXPECT_EQ(ReadFile(root + "/lib/pendrel/Pendrel"),
		ReadFile(std::string(PENDREL_BUILD_DIR) + "/app/Pendrel"));
	EXPECT_EQ(fs::read_symlink(root + "/bin/Pendrel"), "../lib/pendrel/Pendrel");

	// The entry has the name the list type's preferred application gives.
	char id[B_PATH_NAME_LENGTH];
	ASSERT_EQ(BMimeType::GetDesktopFileId("application/x-vnd.Pendrel", id, sizeof(id)), B_OK);
	std::string entry = ReadFile(root + "/share/applications/" + id);
	for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Pendrel\n",
			"\nComment=Una semplice interfaccia per Gogo, il codificatore MP3\n",
			"\nExec=/usr/bin/Pendrel %f\n", "\nIcon=x-vnd.Pendrel\n", "\nStartupWMClass=Pendrel\n",
			"\nMimeType=text/x-Pendrel-list;\n"})
		EXPECT_NE(entry.find(line), std::string::npos) << line << " missing from\n" << entry;
	EXPECT_EQ(entry.find("NoDisplay"), std::string::npos);
	// As the desktop's own tools read it: not a word of complaint.
	Outcome validated = RunProgram({"desktop-file-validate", root + "/share/applications/" + id});
	EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
	EXPECT_EQ(validated.out + validated.err, "");

	// Every size pixel for pixel from its artwork: scaled back down to the
	// artwork's size it is the artwork, and scaled up from it, it is itself.
	const struct {
		int size;
		const char* artwork;
	} kIcons[] = {
		{16, "mini-icon.png"}, {32, "large-icon.png"}, {48, "mini-icon.png"},
		{64, "large-icon.png"}, {128, "large-icon.png"}, {256, "large-icon.png"},
	};
	TempDir scratch;
	for (const auto& icon : kIcons) {
		std::string size = std::to_string(icon.size);
		std::string path = root + "/share/icons/hicolor/" + size + "x" + size + "/apps/x-vnd.Pendrel.png";
		std::string artwork = std::string(PENDREL_SOURCE_DIR) + "/resources/" + icon.artwork;
		Outcome identified = RunProgram({"identify", "-format", "%wx%h", path});
		EXPECT_EQ(identified.out, size + "x" + size) << path;
		std::string scaled = scratch / (size + ".png");
		RunProgram({"convert", artwork, "-filter", "point", "-resize", size + "x" + size,
			"PNG32:" + scaled});
		EXPECT_EQ(pixels_differing(path, scaled), "0") << path << " is not the artwork, sharp";
		// The list type's larger icons; the program installs the 16 and
		// 32 pixel ones with the type, and would refuse to take over others.
		std::string list = root + "/share/icons/hicolor/" + size + "x" + size
			+ "/mimetypes/text-x-Pendrel-list.png";
		if (icon.size > 32)
			EXPECT_EQ(ReadFile(list), ReadFile(path)) << list;
		else
			EXPECT_FALSE(fs::exists(list)) << list;
	}

	// A second install over the first keeps the settings on the executable.
	std::string executable = root + "/lib/pendrel/Pendrel";
	const char setting[] = "CSTR/somewhere/gogo";
	ASSERT_EQ(setxattr(executable.c_str(), "user.gogo_location", setting, sizeof(setting), 0), 0);
	installed = install_script(stage.Path(), "install", "/usr");
	ASSERT_EQ(installed.status, 0) << installed.err;
	char kept[64] = {};
	EXPECT_EQ(getxattr(executable.c_str(), "user.gogo_location", kept, sizeof(kept)),
		ssize_t(sizeof(setting)));
	EXPECT_STREQ(kept, setting);

	Outcome removed = install_script(stage.Path(), "uninstall", "/usr");
	ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
	EXPECT_EQ(tree(stage.Path()), before);

	// Nothing installed: nothing to remove, and it says so.
	removed = install_script(stage.Path(), "uninstall", "/usr");
	EXPECT_NE(removed.status, 0);
	EXPECT_NE(removed.err.find("nothing installed"), std::string::npos) << removed.err;
}
