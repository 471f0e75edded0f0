// Pictures of the program for the eye, written to the build tree's
// gallery folder: the main window with each page in front, a menu field
// open, the progress window, and every alert of these pages.

#include "Gallery.h"

#include "window/KelvProgressWindow.h"

#include <StatusBar.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Menu.h>
#include <Message.h>
#include <Messenger.h>

#include <filesystem>
#include <functional>

namespace {

class GalleryTest : public GalleryFixture {
protected:
	void StartWithFiles()
	{
		Start();
		std::vector<std::string> files;
		for (const char* name : {"Primo brano.wav", "Secondo brano.wav", "Terzo.wav"})
			files.push_back(MakeFile(name));
		ASSERT_TRUE(fRobot.DropFiles("FilesList", files));
		ASSERT_TRUE(fRobot.WaitIdle());
		ClickItem(1);
	}

	void SaveMain(const std::string& name) { SaveWindow(Window(), name); }
};

TEST_F(GalleryTest, TheMainWindowWithEachPageInFront)
{
	StartWithFiles();
	SaveMain("main-files");
	ClickTab(1);
	SaveMain("main-options");
	ClickTab(2);
	SaveMain("main-program");
}

// The README's picture: a list as a person's would read, opened from a
// list file (the paths need not exist), compared with the picture kept in
// docs/ so that a change of the look shows there too.
TEST_F(GalleryTest, TheReadmePicture)
{
	Start({MakeList("Vivaldi.list", {
		"/home/utente/Musica/Vivaldi/La primavera.wav",
		"/home/utente/Musica/Vivaldi/L'estate.wav",
		"/home/utente/Musica/Vivaldi/L'autunno.wav",
		"/home/utente/Musica/Vivaldi/L'inverno.wav"})});
	ClickItem(1);
	SaveMain("readme");
	EXPECT_EQ(Robot::CompareWithReference(Picture("readme"),
		std::string(PENDREL_SOURCE_DIR) + "/docs/pendrel.png"), "");
}

TEST_F(GalleryTest, TheOptionsPageWithAMenuFieldOpen)
{
	StartWithFiles();
	ClickTab(1);
	ASSERT_TRUE(fRobot.OpenMenu("BitRateField"));
	std::vector<BMenu*> menus = fRobot.OpenMenus();
	ASSERT_FALSE(menus.empty());
	BWindow* popUp = menus.back()->Window();
	ASSERT_TRUE(fRobot.WaitDrawn(popUp));
	EXPECT_TRUE(fRobot.SaveWindowPNG(popUp, Picture("bit-rate-menu").c_str()));
	SaveMain("main-options-menu-open");
}

TEST_F(GalleryTest, TheProgressWindowDuringARun)
{
	StartWithFiles();
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	ASSERT_TRUE(fRobot.WaitDrawn(Window()->ProgressWindow()));
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(Window()->ProgressWindow(),
		Picture("progress").c_str()));
}

// Half of the file done, and the time the run still needs beside the bar.
TEST_F(GalleryTest, TheProgressWindowWithItsBarHalfWay)
{
	// Files of some bytes, for the time left to be told by them.
	Start();
	std::vector<std::string> waves;
	for (const char* name : {"Primo brano.wav", "Secondo brano.wav"})
		waves.push_back(MakeFile(name, std::string(40000, 'x')));
	ASSERT_TRUE(fRobot.DropFiles("FilesList", waves));
	ASSERT_TRUE(fRobot.WaitIdle());
	SetFakeMode("progress");
	ASSERT_TRUE(fRobot.Click("EncodeButton"));
	ASSERT_TRUE(WaitForRun(1));
	KelvProgressWindow* progress = Window()->ProgressWindow();
	ASSERT_TRUE(fRobot.WaitFor([&] {
		bool full = false;
		if (progress->Lock()) {
			full = progress->fFileProgress->CurrentValue() == 100;
			progress->Unlock();
		}
		return full;
	}));
	// The fake's last word; then a bar half full, as the eye meets it.
	ASSERT_TRUE(progress->Lock());
	progress->fFileProgress->SetTo(50);
	progress->Unlock();
	ASSERT_TRUE(fRobot.WaitDrawn(progress));
	EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(progress, Picture("progress-half").c_str()));
}

TEST_F(GalleryTest, EveryAlert)
{
	StartWithFiles();
	SaveAlert("encode-failed", [&] {
		SetGogoLocation(fTemp / "missing/gogo");
		ASSERT_TRUE(fRobot.Click("EncodeButton"));
	});
	SaveAlert("launch-failed", [&] {
		std::string folder = fTemp / "folder";
		std::filesystem::create_directory(folder);
		SetGogoLocation(folder);
		ASSERT_TRUE(fRobot.Click("EncodeButton"));
	});
	SaveAlert("open-open-error", [&] {
		ReplyFromOpenPanel(fTemp / "no-such.list");
	});
	SaveAlert("save-open-error", [&] {
		ReplyFromSavePanel(fTemp.Path(), "runs");
	});
}

TEST_F(GalleryTest, TheAlertOfASaveOnAFullDisk)
{
	std::string full = fTemp / "full";
	std::filesystem::create_directory(full);
	MountFullDisk(full, {});
	StartWithFiles();
	SaveAlert("save-write-error", [&] {
		ReplyFromSavePanel(full, "list");
	});
}

}  // namespace
