// make install and make uninstall, staged below DESTDIR as a packager
// stages them: what lands where, with which rights, and that uninstall
// takes away exactly that; the manual pages and the AppStream description
// as man and appstreamcli read them; and the installed entry as a file
// manager finds it for sound files, in a throw-away home.

#include "Desktop.h"

#include <XDisplay.h>

#include <SoundFiles.h>
#include <TempDir.h>

#include <MimeType.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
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
			"\nExec=/usr/bin/Pendrel %F\n", "\nIcon=x-vnd.Pendrel\n", "\nStartupWMClass=Pendrel\n",
			"\nMimeType=text/x-Pendrel-list;"})
		EXPECT_NE(entry.find(line), std::string::npos) << line << " missing from\n" << entry;
	EXPECT_EQ(entry.find("NoDisplay"), std::string::npos);
	// Offered for every folder, the program would stand in each folder's
	// "Apri con" menu.
	EXPECT_EQ(entry.find("inode/directory"), std::string::npos) << entry;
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

namespace {

const char kMetainfo[] = "example.c_seed_d9c46709.Pendrel.metainfo.xml";

// The lines of a validator's report that are more than notes: its errors
// (E:) and warnings (W:). Infos and pedantic notes are what the id has to
// carry, whose domain ends in ".example", no top-level domain the
// validator knows, and whose name has capitals.
std::string
complaints(const std::string& report)
{
	std::string found;
	std::istringstream lines(report);
	std::string line;
	while (std::getline(lines, line)) {
		size_t mark = line.find_first_not_of(' ');
		if (mark == std::string::npos)
			continue;
		if (line.compare(mark, 3, "E: ") == 0 || line.compare(mark, 3, "W: ") == 0)
			found += line + "\n";
	}
	return found;
}

// The options a program's --help lists: the first word of each line that
// begins with two spaces and a dash.
std::vector<std::string>
listed_options(const std::string& help)
{
	std::vector<std::string> options;
	size_t at = 0;
	while ((at = help.find("\n  -", at)) != std::string::npos) {
		at += 3;
		options.push_back(help.substr(at, help.find_first_of(" \n", at) - at));
	}
	return options;
}

}	// namespace

TEST(Install, DocumentsBothProgramsForManAndTheProgramForSoftwareCentres)
{
	TempDir stage;
	Outcome installed = install_script(stage.Path(), "install", "/usr");
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	const std::string root = stage / "usr";

	const struct {
		const char* program;
		// Facts the page must name beyond the options of --help.
		std::vector<std::string> facts;
	} kPages[] = {
		{"Pendrel", {"XDG_CONFIG_HOME", "pendrel/impostazioni", "XDG_STATE_HOME",
			"pendrel/codifiche.log", "codifiche.log.1", "gogo(1)"}},
		{"gogo", {"GOGO_PROGRESS_FD", ".gogo-XXXXXX", "Pendrel(1)"}},
	};
	for (const auto& page : kPages) {
		std::string path = root + "/share/man/man1/" + page.program + ".1";
		SCOPED_TRACE(path);
		EXPECT_EQ(mode_of(path), 0644u);
		// Not a warning from the formatter, at its strictest.
		Outcome formatted = RunProgram({"groff", "-ww", "-man", "-Tutf8", "-z", path});
		EXPECT_EQ(formatted.status, 0);
		EXPECT_EQ(formatted.err, "");
		Outcome shown = RunProgram({"env", "LC_ALL=C.UTF-8", "MANWIDTH=200", "man", "--warnings",
			"-l", path});
		EXPECT_EQ(shown.status, 0);
		EXPECT_EQ(shown.err, "");
		for (const char* heading : {"NOME", "SINTASSI", "DESCRIZIONE", "OPZIONI", "STATO D'USCITA",
				"FILE", "AMBIENTE", "VEDERE ANCHE"})
			EXPECT_NE(shown.out.find(std::string("\n") + heading + "\n"), std::string::npos)
				<< heading << " missing from\n" << shown.out;
		// What apropos and whatis will say of it.
		Outcome whatis = RunProgram({"lexgrog", path});
		EXPECT_NE(whatis.out.find(std::string(": \"") + page.program + " - "), std::string::npos)
			<< whatis.out << whatis.err;
		// Each option the program's own help lists, as an entry of its own.
		std::string program = std::string(PENDREL_BUILD_DIR) + "/app/" + page.program;
		std::vector<std::string> options = listed_options(RunProgram({program, "--help"}).out);
		EXPECT_GE(options.size(), 3u);
		for (const std::string& option : options)
			EXPECT_NE(shown.out.find("\n       " + option), std::string::npos)
				<< option << " is not described in\n" << shown.out;
		for (const std::string& fact : page.facts)
			EXPECT_NE(shown.out.find(fact), std::string::npos) << fact;
	}

	// The description, read as the distributions' checks read it: the file
	// alone, and the tree with the entry its launchable names.
	std::string metainfo = root + "/share/metainfo/" + kMetainfo;
	EXPECT_EQ(mode_of(metainfo), 0644u);
	Outcome validated = RunProgram({"appstreamcli", "validate", "--no-net", metainfo});
	EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
	EXPECT_EQ(complaints(validated.out + validated.err), "") << validated.out;
	validated = RunProgram({"appstreamcli", "validate-tree", "--no-net", root});
	EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
	EXPECT_EQ(complaints(validated.out + validated.err), "") << validated.out;
	std::string text = ReadFile(metainfo);
	for (const char* part : {"<launchable type=\"desktop-id\">x-vnd.Pendrel.desktop</launchable>",
			"<binary>Pendrel</binary>", "<project_license>MIT</project_license>",
			"<content_rating type=\"oars-1.1\"/>",
			"https://c-seed-d9c46709.example/pendrel/docs/pendrel.png"})
		EXPECT_NE(text.find(part), std::string::npos) << part;
}

// Installed for the user, the program is what a file manager offers for
// every kind of sound gogo reads, and a terminal's man finds its pages by
// PATH alone. Several files opened with it at once go to one program,
// whose list takes them all.
TEST(Install, AFileManagerOffersItForTheSoundsGogoReadsAndHandsItSeveralAtOnce)
{
	Desktop desktop("apri-con");
	std::string why;
	ASSERT_TRUE(desktop.Ready(&why)) << why;
	Outcome installed = desktop.Install();
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	char id[B_PATH_NAME_LENGTH];
	ASSERT_EQ(BMimeType::GetDesktopFileId("application/x-vnd.Pendrel", id, sizeof(id)), B_OK);

	std::string sounds = desktop.Path("suoni");
	fs::create_directories(sounds);
	const struct {
		const char* name;
		int format;
		int rate;
	} kSounds[] = {
		{"onda.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
		{"campana.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100},
		// In floating point, libsndfile writes AIFF-C.
		{"squillo.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100},
		{"flauto.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
		{"violino.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
		{"voce.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
	};
	for (const auto& sound : kSounds) {
		std::string path = sounds + "/" + sound.name;
		ASSERT_TRUE(WriteTone(path, sound.format, 2, sound.rate, sound.rate / 2)) << path;
		// The type the file manager sees, from the name and the contents.
		Outcome info = RunProgram({"gio", "info", "-a", "standard::content-type", path});
		const std::string key = "standard::content-type: ";
		size_t at = info.out.find(key);
		ASSERT_NE(at, std::string::npos) << info.out << info.err;
		at += key.size();
		std::string type = info.out.substr(at, info.out.find('\n', at) - at);
		Outcome offered = RunProgram({"gio", "mime", type});
		std::string registered = offered.out.substr(std::min(offered.out.find("Registered applications:"),
			offered.out.size()));
		EXPECT_NE(registered.find(std::string("\t") + id + "\n"), std::string::npos)
			<< sound.name << " (" << type << ") is not offered to the program:\n" << offered.out;
	}
	if (HasFailure())
		return;
	Outcome wave = RunProgram({"gio", "info", "-a", "standard::content-type", sounds + "/onda.wav"});
	EXPECT_NE(wave.out.find("standard::content-type: audio/x-wav\n"), std::string::npos) << wave.out;

	// The folder beside bin on PATH is where man looks.
	Outcome where = RunProgram({"man", "-w", "Pendrel", "gogo"}, {"MANPATH"});
	EXPECT_EQ(where.out, desktop.Prefix() + "/share/man/man1/Pendrel.1\n" + desktop.Prefix()
		+ "/share/man/man1/gogo.1\n") << where.err;

	// Two files chosen together and opened with the program, as a file
	// manager launches the entry: one window, and its run makes both MP3s.
	pid_t launcher = desktop.Start({"gio", "launch", desktop.DataHome() + "/applications/" + id,
		sounds + "/onda.wav", sounds + "/flauto.flac"});
	ASSERT_GT(launcher, 0);
	std::string window = desktop.WaitForWindow("Pendrel 1.2");
	ASSERT_NE(window, "") << desktop.Log(launcher);
	pid_t program = desktop.WindowPid(window);
	ASSERT_GT(program, 0);
	desktop.Adopt(program);
	desktop.Screenshot("two-files-opened");
	desktop.Click(window, layout::kEncodeButton.x, layout::kEncodeButton.y);
	bool made = WaitFor([&] {
		return fs::exists(sounds + "/onda.mp3") && fs::exists(sounds + "/flauto.mp3");
	}, 60000000);
	EXPECT_TRUE(made) << desktop.Describe(program);
	EXPECT_TRUE(desktop.WaitForNoWindow("Stato della codifica"));
	desktop.Screenshot("two-files-encoded");
	for (const char* mp3 : {"/onda.mp3", "/flauto.mp3"})
		EXPECT_EQ(InspectMp3(sounds + mp3).problem, "") << mp3;
	// Both files were in the one list, and no other program took one.
	Outcome windows = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Pendrel 1.2$"});
	EXPECT_EQ(std::count(windows.out.begin(), windows.out.end(), '\n'), 1) << windows.out;
	desktop.Click(window, layout::kQuitButton.x, layout::kQuitButton.y);
	EXPECT_TRUE(desktop.WaitForExit(program));
}
