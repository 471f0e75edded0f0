// Pictures for the eye, written to the build tree's gallery folder: the
// add panel and the encoder-location panel, the about box, and every
// alert of the list type and the readme.

#include "PendrelFixture.h"

#include <Alert.h>
#include <Window.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

std::string
picture(const std::string& name)
{
	std::filesystem::path folder = std::filesystem::path(PENDREL_BUILD_DIR) / "gallery";
	std::filesystem::create_directories(folder);
	return (folder / ("pendrel-" + name + ".png")).string();
}

class DialogsGalleryTest : public PendrelFixture {
protected:
	void SaveWindow(BWindow* window, const std::string& name)
	{
		ASSERT_NE(window, nullptr);
		ASSERT_TRUE(fRobot.WaitDrawn(window));
		EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(window, picture(name).c_str()));
	}

	// Raises an alert by the action, saves it and closes it. The alert
	// holds the thread that raised it, so the program never goes idle
	// meanwhile: the alert is drawn once its stripe, darker than the
	// panel, shows on the screen.
	void SaveAlert(const std::string& name, const std::function<void()>& raise)
	{
		raise();
		BAlert* alert = fRobot.WaitForAlert();
		ASSERT_NE(alert, nullptr);
		ASSERT_TRUE(fRobot.WaitFor([&] {
			rgb_color stripe;
			return fRobot.ReadPixel(alert, BPoint(4, 50), &stripe) && stripe.red < 200;
		}));
		EXPECT_TRUE(fRobot.SaveDecoratedWindowPNG(alert, picture("alert-" + name).c_str()));
		ASSERT_TRUE(fRobot.PressAlertButton(alert, 0));
		ASSERT_TRUE(fRobot.WaitAlertGone(alert));
		ASSERT_TRUE(fRobot.WaitIdle());
	}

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

} // namespace
