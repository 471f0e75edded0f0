// Draws a list of paths in a scroll view with a selection, each kind of
// file panel on a folder of files, and a panel's places menu open, in the
// offscreen backend; writes the pictures to the build tree's gallery folder
// for the eye and compares them with their references (GalleryPictures.h);
// and checks that the selection shows in the list's highlight colour.
//
// The panels show their entries' icons from a desktop made for the
// pictures, the same on every machine: an icon theme with an audio icon,
// and a list type that the kit installs with its icon.

#include <Bitmap.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Message.h>
#include <MimeType.h>
#include <Menu.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>
#include <private/interface/SystemPalette.h>
#include <private/storage/IconUtils.h>
#include <robot/Robot.h>

#include <TempDir.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Mini icons drawn a character a pixel; '.' is transparent.
std::vector<uint8>
PixelArt(const char* const rows[16], const std::map<char, rgb_color>& colours)
{
	std::vector<uint8> pixels(16 * 16, B_TRANSPARENT_MAGIC_CMAP8);
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			auto colour = colours.find(rows[y][x]);
			if (colour != colours.end())
				pixels[size_t(y * 16 + x)] = index_for_color(colour->second);
		}
	}
	return pixels;
}

// A sheet with a list of tracks on it.
const char* const kListIcon[16] = {
	"..#########.....",
	"..#wwwwwww##....",
	"..#wwwwwww#w#...",
	"..#wwwwwww#ww#..",
	"..#wwwwwww####..",
	"..#wbbwkkkkkw#..",
	"..#wbbwwwwwww#..",
	"..#wwwwwwwwww#..",
	"..#wbbwkkkkkw#..",
	"..#wbbwwwwwww#..",
	"..#wwwwwwwwww#..",
	"..#wbbwkkkkkw#..",
	"..#wbbwwwwwww#..",
	"..#wwwwwwwwww#..",
	"..############..",
	"................",
};

// Two quavers.
const char* const kAudioIcon[16] = {
	"................",
	"..........####..",
	"......########..",
	"......####..##..",
	"......##....##..",
	"......##....##..",
	"......##....##..",
	"......##....##..",
	"......##....##..",
	"......##..####..",
	"......##.######.",
	"..####...######.",
	".######...####..",
	".######.........",
	"..####..........",
	"................",
};

void
WriteText(const std::string& path, const std::string& text)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream(path) << text;
}

// The desktop of the pictures: XDG_DATA_HOME at data, with the icon theme
// "Galleria" in it that the GTK settings in config choose, holding an audio
// icon, and the list type text/x-galleria-lista ("*.prl") installed with
// its icon. The variables it changed are as they were when it goes.
class GalleryDesktop {
public:
	GalleryDesktop(const std::string& data, const std::string& config)
	{
		Set("XDG_DATA_HOME", data);
		Set("XDG_CONFIG_HOME", config);
		WriteText(config + "/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Galleria\n");
		WriteText(data + "/icons/Galleria/index.theme",
			"[Icon Theme]\nName=Galleria\nDirectories=16x16/mimetypes\n\n"
			"[16x16/mimetypes]\nContext=MimeTypes\nSize=16\nType=Fixed\n");
		std::vector<uint8> audio = PixelArt(kAudioIcon, {{'#', make_color(40, 72, 176)}});
		std::filesystem::create_directories(data + "/icons/Galleria/16x16/mimetypes");
		icon_to_png(audio.data(), 16, data + "/icons/Galleria/16x16/mimetypes/audio-x-generic.png");

		std::vector<uint8> list = PixelArt(kListIcon, {{'#', make_color(64, 64, 64)},
			{'w', make_color(255, 255, 255)}, {'b', make_color(224, 96, 0)},
			{'k', make_color(152, 152, 152)}});
		BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
		memcpy(mini.Bits(), list.data(), list.size());
		BMimeType type("text/x-galleria-lista");
		BMessage extensions(uint32(0));
		extensions.AddString("extensions", "prl");
		type.SetIcon(&mini, B_MINI_ICON);
		type.SetFileExtensions(&extensions);
		type.Install();
	}

	~GalleryDesktop()
	{
		for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
	}

private:
	void Set(const char* name, const std::string& value)
	{
		const char* old = getenv(name);
		fSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
		setenv(name, value.c_str(), 1);
	}

	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

// Where the panel's folder field shows its path, which names the test's
// temporary folder, anew at every run: left out of the comparison.
void
PathFieldFrame(Robot& robot, BFilePanel* panel, BRect* frame)
{
	// The lock covers only the search for the view and is released before the robot asks for its
	// frame. The text view is taken, not the whole field, so the label beside it is still
	// compared.
	ASSERT_TRUE(panel->Window()->Lock());
	auto* pathField = dynamic_cast<BTextControl*>(panel->Window()->FindView("PathField"));
	BView* pathText = pathField != nullptr ? pathField->TextView() : nullptr;
	panel->Window()->Unlock();
	ASSERT_TRUE(robot.ViewFrameInWindow(pathText, frame));
}

}

TEST(Gallery, AListOfPathsInAScrollViewWithASelection)
{
	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	BWindow* window = new BWindow(BRect(100, 100, 499, 319), "Lista", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
	BView* back = new BView(window->Bounds(), "Back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);
	// The list ends at 374 in a window 399 wide, which leaves room for the vertical scroll bar
	// that the scroll view puts beside it.
	BListView* list = new BListView(BRect(10, 10, 374, 208), "FilesList", B_MULTIPLE_SELECTION_LIST,
		B_FOLLOW_ALL_SIDES);
	// Forty rows are more than the list can show, so the scroll bar has a range. Every third path
	// is longer, to show how a row too wide for the list looks.
	for (int32 i = 1; i <= 40; i++) {
		std::string path = "/boot/home/Musica/Concerto di primavera/Traccia " + std::to_string(i)
			+ (i % 3 == 0 ? " - una registrazione dal vivo molto lunga.wav" : ".wav");
		list->AddItem(new BStringItem(path.c_str()));
	}
	back->AddChild(new BScrollView("FilesScroll", list, B_FOLLOW_ALL_SIDES, 0, false, true));
	window->Show();
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(window->Lock());
	list->MakeFocus(true);
	// The first call replaces the selection and the second extends it, so items 3, 5, 6 and 7 are
	// selected and 4 stays plain between them.
	list->Select(3);
	list->Select(5, 7, true);
	list->ScrollTo(BPoint(0, list->ItemFrame(2).top));
	// The frame is taken after the scroll, which changes where the item shows. It goes from list
	// to screen coordinates and then, less the window's corner, to the window coordinates that
	// ReadPixel takes: with the window at 100, 100, the screen point 150, 190 becomes 50, 90.
	BRect selected = list->ConvertToScreen(list->ItemFrame(6));
	selected.OffsetBy(-window->Frame().left, -window->Frame().top);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "list-in-scroll-view.png");

	rgb_color highlight = tint_color(ui_color(B_DOCUMENT_BACKGROUND_COLOR),
		B_HIGHLIGHT_BACKGROUND_TINT);
	rgb_color pixel;
	// Item 6 is "Traccia 7", one of the short paths, so near its right edge there is only
	// background to read.
	ASSERT_TRUE(robot.ReadPixel(window, BPoint(selected.right - 3, selected.top + 2), &pixel));
	EXPECT_EQ(pixel.red, highlight.red);

	ASSERT_TRUE(window->Lock());
	// The list does not own its items, so they are deleted here. Going from the last to the first
	// keeps the remaining indexes valid as items are removed.
	for (int32 i = list->CountItems() - 1; i >= 0; i--)
		delete list->RemoveItem(i);
	// Quit must be called with the window locked. It deletes the window and its lock, so no Unlock
	// follows.
	window->Quit();
	robot.StopApp();
}

TEST(Gallery, EachKindOfFilePanel)
{
	TempDir temp;
	TempDir desktopFolder;
	GalleryDesktop desktop(desktopFolder / "data", desktopFolder / "config");
	std::string folder = std::filesystem::canonical(temp.Path()).string();
	for (const char* name : {"Concerto.wav", "Intervista.wav", "lista dei brani.prl",
			"Sinfonia n. 5.wav", "Note di copertina.txt", "Terzo.wav"})
		std::ofstream(folder + "/" + name) << "x";
	for (const char* name : {"Archivio", "Dal vivo", "mp3"})
		std::filesystem::create_directory(folder + "/" + name);
	std::filesystem::create_directory(folder + "/chiusa");

	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	entry_ref start;
	get_ref_for_path(folder.c_str(), &start);

	struct Case {
		const char* file;
		const char* title;
		file_panel_mode mode;
		uint32 flavors;
		const char* defaultLabel;
		std::vector<std::string> select;
		const char* name;
		bool unreadable;
	};
	const Case cases[] = {
		{"panel-open.png", "Aggiungi file", B_OPEN_PANEL, B_FILE_NODE, "Aggiungi",
			{"Concerto.wav", "Sinfonia n. 5.wav"}, nullptr, false},
		{"panel-save.png", "Salva lista", B_SAVE_PANEL, B_FILE_NODE, nullptr, {},
			"brani scelti", false},
		{"panel-folder.png", "Seleziona cartella di destinazione", B_OPEN_PANEL,
			B_DIRECTORY_NODE, "Seleziona", {"mp3"}, nullptr, false},
		{"panel-unreadable.png", "Cartella illeggibile", B_OPEN_PANEL, B_FILE_NODE, nullptr, {},
			nullptr, true},
	};
	for (const Case& c : cases) {
		auto panel = std::make_unique<BFilePanel>(c.mode, nullptr, &start, c.flavors,
			c.mode == B_OPEN_PANEL, nullptr, nullptr, true, true);
		ASSERT_TRUE(panel->Window()->Lock());
		panel->Window()->SetTitle(c.title);
		panel->Window()->Unlock();
		if (c.defaultLabel != nullptr)
			panel->SetButtonLabel(B_DEFAULT_BUTTON, c.defaultLabel);
		panel->Show();
		ASSERT_NE(robot.FindWindow(c.title), nullptr);
		ASSERT_TRUE(robot.WaitIdle());
		if (!c.select.empty()) {
			ASSERT_TRUE(robot.SelectInPanel(c.title, c.select));
		}
		if (c.name != nullptr)
			panel->SetSaveText(c.name);
		if (c.unreadable) {
			// The folder goes away under the panel, which reads it again.
			panel->SetPanelDirectory((folder + "/chiusa").c_str());
			std::filesystem::remove(folder + "/chiusa");
			panel->Refresh();
		}
		ASSERT_TRUE(robot.WaitDrawn(panel->Window()));
		BRect pathFrame;
		ASSERT_NO_FATAL_FAILURE(PathFieldFrame(robot, panel.get(), &pathFrame));
		SaveAndCompare(robot, panel->Window(), c.file, GalleryFrame::kContent, {pathFrame});
		panel.reset();
	}
	robot.StopApp();
}

// The panel's places menu open, on a home with user folders, a bookmark, a
// removable volume and a recent choice, all made for the picture.
TEST(Gallery, TheFilePanelsPlacesMenu)
{
	TempDir temp;
	std::string home = std::filesystem::canonical(temp.Path()).string();
	for (const char* name : {"Musica/Dal vivo", "Documenti", "Scaricati", "Progetti/Nastri",
			".config/gtk-3.0", "volumi/CHIAVETTA", ".local/state"})
		std::filesystem::create_directories(home + "/" + name);
	for (const char* name : {"Musica/Concerto.wav", "Progetti/Nastri/Lato A.wav",
			"Progetti/Nastri/Lato B.wav"})
		std::ofstream(home + "/" + name) << "x";
	std::ofstream(home + "/.config/user-dirs.dirs")
		<< "XDG_MUSIC_DIR=\"$HOME/Musica\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"
		<< "XDG_DOWNLOAD_DIR=\"$HOME/Scaricati\"\n";
	std::ofstream(home + "/.config/gtk-3.0/bookmarks")
		<< "file://" << home << "/Progetti/Nastri Nastri da riversare\n";
	std::string state = home + "/.local/state/" + program_invocation_short_name;
	std::filesystem::create_directories(state);
	std::ofstream(state + "/cartelle-recenti") << home << "/Musica/Dal vivo\n";
	for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
		unsetenv(variable);
	setenv("HOME", home.c_str(), 1);
	setenv("PENDREL_VOLUME_ROOTS", (home + "/volumi").c_str(), 1);
	GalleryDesktop desktop(home + "/.local/share", home + "/.config");

	Robot robot;
	ASSERT_TRUE(robot.StartTestApp());
	entry_ref start;
	get_ref_for_path((home + "/Musica").c_str(), &start);
	auto panel = std::make_unique<BFilePanel>(B_OPEN_PANEL, nullptr, &start, B_FILE_NODE, true,
		nullptr, nullptr, true, true);
	ASSERT_TRUE(panel->Window()->Lock());
	panel->Window()->SetTitle("Aggiungi file");
	panel->Window()->Unlock();
	panel->Show();
	ASSERT_NE(robot.FindWindow("Aggiungi file"), nullptr);
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.OpenMenu("PlacesField"));
	std::vector<BMenu*> menus = robot.OpenMenus();
	ASSERT_EQ(menus.size(), 1u);
	BWindow* popUp = menus[0]->Window();
	ASSERT_NE(popUp, nullptr);
	ASSERT_TRUE(robot.WaitDrawn(popUp));
	SaveAndCompare(robot, popUp, "panel-places-menu.png");
	ASSERT_TRUE(robot.ClickMenuItem("Nastri da riversare"));
	ASSERT_TRUE(robot.WaitMenusClosed());
	ASSERT_TRUE(robot.WaitDrawn(panel->Window()));
	BRect pathFrame;
	ASSERT_NO_FATAL_FAILURE(PathFieldFrame(robot, panel.get(), &pathFrame));
	SaveAndCompare(robot, panel->Window(), "panel-after-place.png", GalleryFrame::kContent,
		{pathFrame});
	panel.reset();
	robot.StopApp();
}
