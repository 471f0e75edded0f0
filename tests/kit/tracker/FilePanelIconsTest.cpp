// The icons of a file panel's entries, read back from the pixels of the
// panel's frame: a file shows the icon of its type, whether the type comes
// from its name or from its own type attribute; the icon comes from the
// type as the kit installed it, else from the desktop's icon theme, else it
// is the generic sheet; folders keep the folder; an entry that cannot be
// chosen shows its icon faded; and a type's icon, once looked up, stays for
// the panel's life.

#include <Bitmap.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Window.h>
#include <private/interface/SystemPalette.h>
#include <private/storage/IconUtils.h>
#include <robot/Robot.h>
#include <server/DisplayServer.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kListType[] = "text/x-prova-lista";
constexpr int32 kIcon = 16;

// A mini icon of the system colour map: a square of one colour inside a
// transparent border, with a block of another colour in it.
std::vector<uint8>
MakeIcon(rgb_color fill, rgb_color block, int32 blockLeft, int32 blockTop)
{
	std::vector<uint8> pixels(kIcon * kIcon, B_TRANSPARENT_MAGIC_CMAP8);
	for (int32 y = 1; y < kIcon - 1; y++) {
		for (int32 x = 1; x < kIcon - 1; x++) {
			bool inBlock = x >= blockLeft && x < blockLeft + 4 && y >= blockTop && y < blockTop + 4;
			pixels[size_t(y * kIcon + x)] = index_for_color(inBlock ? block : fill);
		}
	}
	return pixels;
}

std::optional<std::string>
OnPath(const char* program)
{
	const char* path = getenv("PATH");
	std::string list = path != nullptr ? path : "";
	size_t start = 0;
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string candidate = list.substr(start, end - start) + "/" + program;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::nullopt;
}

void
Write(const std::string& path, const std::string& text)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream(path, std::ios::binary) << text;
}

// What an entry's row shows left of its name.
enum class Shows { kListIcon, kThemeIcon, kListIconFaded, kGeneric, kFolder };

// A person's desktop in temporary folders: an icon theme of their choice
// with an audio icon, and a list type installed by the kit with its icon;
// a folder of files of those types and others; and the application.
class PanelIconsTest : public testing::Test {
protected:
	void SetUp() override
	{
		if (!OnPath("update-mime-database"))
			GTEST_SKIP() << "update-mime-database is not installed";
		std::string data = fDesktop / "data";
		std::string config = fDesktop / "config";
		Set("XDG_DATA_HOME", data);
		Set("XDG_CONFIG_HOME", config);
		Set("XDG_STATE_HOME", fDesktop / "state");

		listIcon = MakeIcon(make_color(224, 32, 32), make_color(32, 32, 224), 5, 5);
		themeIcon = MakeIcon(make_color(32, 192, 64), make_color(255, 255, 0), 8, 3);
		Write(config + "/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Prova\n");
		Write(data + "/icons/Prova/index.theme",
			"[Icon Theme]\nName=Prova\nDirectories=16x16/mimetypes,16x16/places\n\n"
			"[16x16/mimetypes]\nContext=MimeTypes\nSize=16\nType=Fixed\n\n"
			"[16x16/places]\nContext=Places\nSize=16\nType=Fixed\n");
		// The generic audio icon stands for every audio type without one
		// of its own. An icon in a folder of another context than MimeTypes
		// is none of a type's.
		themeIconPath = data + "/icons/Prova/16x16/mimetypes/audio-x-generic.png";
		std::filesystem::create_directories(std::filesystem::path(themeIconPath).parent_path());
		ASSERT_EQ(icon_to_png(themeIcon.data(), kIcon, themeIconPath), B_OK);
		std::filesystem::create_directories(data + "/icons/Prova/16x16/places");
		ASSERT_EQ(icon_to_png(listIcon.data(), kIcon,
			data + "/icons/Prova/16x16/places/text-plain.png"), B_OK);

		BMimeType type(kListType);
		BBitmap mini(BRect(0, 0, kIcon - 1, kIcon - 1), B_CMAP8);
		memcpy(mini.Bits(), listIcon.data(), listIcon.size());
		BMessage extensions(uint32(0));
		extensions.AddString("extensions", "lista");
		ASSERT_EQ(type.SetIcon(&mini, B_MINI_ICON), B_OK);
		ASSERT_EQ(type.SetFileExtensions(&extensions), B_OK);
		ASSERT_EQ(type.Install(), B_OK);

		folder = std::filesystem::canonical(fFolder.Path()).string();
		Write(folder + "/elenco.lista", "a.wav\n");
		Write(folder + "/senza nome", "a.wav\n");
		BNode node((folder + "/senza nome").c_str());
		ASSERT_EQ(BNodeInfo(&node).SetType(kListType), B_OK);
		Write(folder + "/brano.wav", "x");
		Write(folder + "/note.txt", "una nota\n");
		Write(folder + "/ignoto", std::string("\x01\x02\x03\x04\xfe\xff", 6));
		std::filesystem::create_directory(folder + "/cartella");
		std::filesystem::create_symlink(folder + "/elenco.lista", folder + "/collegamento");
		ASSERT_TRUE(robot.StartTestApp());
	}

	void TearDown() override
	{
		fPanels.clear();
		robot.StopApp();
		for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
	}

	void Set(const char* name, const std::string& value)
	{
		const char* old = getenv(name);
		fSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
		setenv(name, value.c_str(), 1);
	}

	BFilePanel* ShowPanel(const char* title, uint32 flavors)
	{
		entry_ref start;
		get_ref_for_path(folder.c_str(), &start);
		fPanels.push_back(std::make_unique<BFilePanel>(B_OPEN_PANEL, nullptr, &start, flavors,
			false, nullptr, nullptr, true, true));
		BFilePanel* panel = fPanels.back().get();
		if (panel->Window()->Lock()) {
			panel->Window()->SetTitle(title);
			panel->Window()->Unlock();
		}
		panel->Show();
		if (robot.FindWindow(title) == nullptr || !robot.WaitDrawn(panel->Window()))
			return nullptr;
		return panel;
	}

	// The entry's row in the window's coordinates.
	bool RowOf(BWindow* window, const std::string& name, BRect* row)
	{
		std::vector<std::string> names = robot.PanelEntries(window->Title());
		if (!window->Lock())
			return false;
		auto list = dynamic_cast<BListView*>(window->FindView("PanelList"));
		bool found = false;
		for (size_t i = 0; list != nullptr && i < names.size(); i++) {
			if (names[i] == name) {
				*row = list->ConvertToScreen(list->ItemFrame(int32(i)));
				row->OffsetBy(-window->Frame().left, -window->Frame().top);
				found = true;
			}
		}
		window->Unlock();
		return found;
	}

	Robot robot;
	std::string folder;
	std::vector<uint8> listIcon;
	std::vector<uint8> themeIcon;
	std::string themeIconPath;

private:
	TempDir fDesktop;
	TempDir fFolder;
	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
	std::vector<std::unique_ptr<BFilePanel>> fPanels;
};

// The window's last frame, as the screen shows it.
struct Picture {
	server::Frame frame;

	bool Read(BWindow* window)
	{
		return server::DisplayServer::Get()->CopyFrame(Robot::ServerId(window), &frame);
	}

	rgb_color At(int32 x, int32 y) const
	{
		if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
			return make_color(0, 0, 0, 0);
		uint32 pixel = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
		return make_color(uint8(pixel >> 16), uint8(pixel >> 8), uint8(pixel));
	}

	static bool Near(rgb_color a, rgb_color b, int32 levels)
	{
		return std::abs(a.red - b.red) <= levels && std::abs(a.green - b.green) <= levels
			&& std::abs(a.blue - b.blue) <= levels;
	}

	// Whether the icon's opaque pixels are somewhere in the left part of
	// the row, each blended over the row's background by alpha (255 for
	// an icon drawn as it is), but for at most `covered` of them (that a
	// link's mark covers).
	bool ShowsIcon(BRect row, const std::vector<uint8>& icon, uint8 alpha,
		int32 covered = 0) const
	{
		const rgb_color* palette = system_palette();
		int32 left = int32(row.left), top = int32(row.top);
		rgb_color background = At(int32(row.right) - 2, int32(row.bottom) - 1);
		for (int32 dy = 0; dy + kIcon <= int32(row.Height()) + 1 + 2; dy++) {
			for (int32 dx = 0; dx < 28; dx++) {
				int32 differing = 0;
				for (int32 i = 0; differing <= covered && i < kIcon * kIcon; i++) {
					if (icon[size_t(i)] == B_TRANSPARENT_MAGIC_CMAP8)
						continue;
					rgb_color c = palette[icon[size_t(i)]];
					auto mix = [&](uint8 over, uint8 under) {
						return uint8((over * alpha + under * (255 - alpha) + 127) / 255);
					};
					rgb_color expected = make_color(mix(c.red, background.red),
						mix(c.green, background.green), mix(c.blue, background.blue));
					if (!Near(At(left + dx + i % kIcon, top - 1 + dy + i / kIcon), expected, 3))
						differing++;
				}
				if (differing <= covered)
					return true;
			}
		}
		return false;
	}

	// How many pixels of the colour the left part of the row has.
	int32 Count(BRect row, rgb_color color) const
	{
		int32 count = 0;
		for (int32 y = int32(row.top); y <= int32(row.bottom); y++) {
			for (int32 x = int32(row.left); x < int32(row.left) + 28; x++)
				count += Near(At(x, y), color, 0) ? 1 : 0;
		}
		return count;
	}
};

}

TEST_F(PanelIconsTest, EachEntryShowsTheIconOfItsTypeAndAFolderTheFolder)
{
	struct Case {
		const char* name;
		Shows shows;
		bool link = false;
	};
	const Case cases[] = {
		{"elenco.lista", Shows::kListIcon},  // by its name
		{"senza nome", Shows::kListIcon},    // by its own type
		{"collegamento", Shows::kListIcon, true}, // a link, as what it names
		{"brano.wav", Shows::kThemeIcon},    // audio/x-wav, by the theme's generic audio icon
		{"note.txt", Shows::kGeneric},       // the theme has none for text
		{"ignoto", Shows::kGeneric},         // nothing tells its type
		{"cartella", Shows::kFolder},
	};
	BFilePanel* panel = ShowPanel("Icone", B_FILE_NODE);
	ASSERT_NE(panel, nullptr);
	BWindow* window = panel->Window();
	Picture picture;
	ASSERT_TRUE(picture.Read(window));
	const rgb_color sheetOutline = make_color(96, 96, 96);
	const rgb_color folderBody = make_color(255, 208, 88);
	for (const Case& c : cases) {
		BRect row;
		ASSERT_TRUE(RowOf(window, c.name, &row)) << c.name;
		// A link's mark covers a corner of its icon.
		int32 covered = c.link ? 12 : 0;
		EXPECT_EQ(picture.ShowsIcon(row, listIcon, 255, covered), c.shows == Shows::kListIcon)
			<< c.name;
		EXPECT_EQ(picture.ShowsIcon(row, themeIcon, 255), c.shows == Shows::kThemeIcon) << c.name;
		EXPECT_EQ(picture.Count(row, sheetOutline) > 20, c.shows == Shows::kGeneric) << c.name;
		EXPECT_EQ(picture.Count(row, folderBody) > 50, c.shows == Shows::kFolder) << c.name;
	}

	// A type's icon is looked up once for the panel: gone from the theme,
	// it still shows when the folder is read again; a new panel no longer
	// finds it.
	std::filesystem::remove(themeIconPath);
	panel->Refresh();
	ASSERT_TRUE(robot.WaitDrawn(window));
	BRect row;
	ASSERT_TRUE(picture.Read(window));
	ASSERT_TRUE(RowOf(window, "brano.wav", &row));
	EXPECT_TRUE(picture.ShowsIcon(row, themeIcon, 255));

	BFilePanel* fresh = ShowPanel("Icone di nuovo", B_FILE_NODE);
	ASSERT_NE(fresh, nullptr);
	ASSERT_TRUE(picture.Read(fresh->Window()));
	ASSERT_TRUE(RowOf(fresh->Window(), "brano.wav", &row));
	EXPECT_FALSE(picture.ShowsIcon(row, themeIcon, 255));
	EXPECT_GT(picture.Count(row, sheetOutline), 20);
}

// In a panel that chooses folders a file cannot be chosen: its icon shows
// faded, as its name does.
TEST_F(PanelIconsTest, AnEntryThatCannotBeChosenShowsItsIconFaded)
{
	BFilePanel* panel = ShowPanel("Cartelle", B_DIRECTORY_NODE);
	ASSERT_NE(panel, nullptr);
	Picture picture;
	ASSERT_TRUE(picture.Read(panel->Window()));
	BRect row;
	ASSERT_TRUE(RowOf(panel->Window(), "elenco.lista", &row));
	EXPECT_FALSE(picture.ShowsIcon(row, listIcon, 255));
	EXPECT_TRUE(picture.ShowsIcon(row, listIcon, 102));
}
