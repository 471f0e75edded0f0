// Pictures for the eye, written to the build tree's gallery folder: the
// add panel and the encoder-location panel, the about box, and every
// alert of the list type and the readme.

#include "Gallery.h"

#include <Alert.h>
#include <Window.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

class DialogsGalleryTest : public GalleryFixture {
protected:
	// Opens the panel by the button, in the test's folder, with entries
	// selected.
	void SavePanel(const char* button, const char* title, const std::vector<std::string>& names,
		const std::string& name)
	{
		ASSERT_TRUE(fRobot.Click(button));
		ASSERT_NE(fRobot.FindWindow(title), nullptr);
		ASSERT_TRUE(fRobot.GoToInPanel(title, fTemp.Path()));
		ASSERT_TRUE(fRobot.SelectInPanel(title, names));
		SaveWindow(fRobot.FindWindow(title), name);
		ASSERT_TRUE(fRobot.PressPanelButton(title, B_CANCEL_BUTTON));
		ASSERT_TRUE(fRobot.WaitIdle());
	}
};

TEST_F(DialogsGalleryTest, TheAddPanelAndTheLocationPanel)
{
	for (const char* name : {"Primo brano.wav", "Secondo brano.wav", "Terzo.wav", "gogo"})
		MakeFile(name);
	std::filesystem::create_directory(fTemp / "Musica");
	Start();
	SavePanel("AddFiles", "Aggiungi file", {"Primo brano.wav", "Terzo.wav"}, "add-panel");
	ClickTab(2);
	SavePanel("SetGogoLocation", "Posizione di Gogo", {"gogo"}, "location-panel");
}

TEST_F(DialogsGalleryTest, TheAboutBoxAndEveryAlertOfTheListTypeAndTheReadme)
{
	Start();
	SaveAlert("about", [&] {
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", "Informazioni su..."}));
	});
	// No readme beside the test's executable.
	SaveAlert("readme-missing", [&] {
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"?", "Leggimi"}));
	});

	ClickTab(2);
	auto press = [&](const char* button) {
		return [this, button] {
			ClickTab(2);
			ASSERT_TRUE(fRobot.Click(button));
		};
	};
	SaveAlert("mime-already-installed", press("RegisterMIMETypeNow"));
	SaveAlert("mime-deleted", press("UnregisterMIMETypeNow"));
	SaveAlert("mime-not-installed", press("UnregisterMIMETypeNow"));
	SaveAlert("mime-installed", press("RegisterMIMETypeNow"));

	// The two failures: a database that cannot be written, and a type
	// that only the system defines.
	std::string data = getenv("XDG_DATA_HOME");
	SaveAlert("mime-delete-error", [&] {
		std::filesystem::remove_all(data + "/mime/packages");
		std::filesystem::create_directories(data + "/mime/packages");
		std::ofstream(data + "/mime/packages/be-text-x-Pendrel-list.xml") << "<mime-info/>\n";
		ClickTab(2);
		ASSERT_TRUE(fRobot.Click("UnregisterMIMETypeNow"));
	});
	SaveAlert("mime-install-error", [&] {
		std::filesystem::remove_all(data + "/mime");
		std::ofstream(data + "/mime") << "not a folder";
		ClickTab(2);
		ASSERT_TRUE(fRobot.Click("RegisterMIMETypeNow"));
	});
}

TEST_F(DialogsGalleryTest, TheAlertsOfARun)
{
	std::filesystem::create_directories(fTemp / "Primo disco");
	std::filesystem::create_directories(fTemp / "Secondo disco");
	std::vector<std::string> waves = {MakeFile("Primo disco/01 Inizio.wav"),
		MakeFile("Secondo disco/01 Inizio.wav"), MakeFile("Secondo disco/02 Fine.wav")};
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", waves));
	ASSERT_TRUE(fRobot.WaitIdle());
	ClickTab(1);
	TypeInto("OutputDirText", fTemp / "MP3");
	SaveAlert("same-output-file", [&] { ASSERT_TRUE(fRobot.Click("EncodeButton")); });

	TypeInto("OutputDirText", "");
	setenv("PENDREL_FAKE_GOGO_REASON", "la cartella di destinazione non esiste", 1);
	SetFakeMode("fail,segv,exit");
	SaveAlert("files-failed", [&] { ASSERT_TRUE(fRobot.Click("EncodeButton")); });
	SaveWindow(Window(), "failed-files-selected");

	// Files that failed for one reason, told together.
	SetFakeMode("fail");
	SaveAlert("files-failed-grouped", [&] { ASSERT_TRUE(fRobot.Click("EncodeButton")); });

	// An output folder that is not there, offered to be made.
	ClickTab(1);
	TypeInto("OutputDirText", fTemp / "Musica/MP3 nuovi");
	ClickTab(0);
	SaveAlert("output-folder-missing", [&] { ASSERT_TRUE(fRobot.Click("EncodeButton")); });
}

// The main window made larger by the person, with paths too long for it
// before: the list widens, the buttons keep to their corners.
TEST_F(DialogsGalleryTest, TheMainWindowResized)
{
	const std::string folder = fTemp / "Artista con un nome lungo/Album del 2024 (edizione "
		"deluxe rimasterizzata)";
	std::filesystem::create_directories(folder);
	std::vector<std::string> waves = {MakeFile(folder.substr(fTemp.Path().size() + 1)
		+ "/07 - Canzone.wav"), MakeFile(folder.substr(fTemp.Path().size() + 1)
		+ "/08 - Un'altra canzone.wav")};
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", waves));
	ASSERT_TRUE(fRobot.WaitIdle());
	SaveWindow(Window(), "main-long-paths");
	ASSERT_TRUE(fRobot.ResizeWindow(Window(), 640, 360));
	SaveWindow(Window(), "main-resized");
}

} // namespace
