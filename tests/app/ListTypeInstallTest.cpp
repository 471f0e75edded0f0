// The list type in the MIME database: installed silently at start when the
// setting asks, installed and removed on request with their outcome, and
// seen by the desktop once installed. Each test process has a database of
// its own (PrivateExecutable.cpp).

#include "PendrelFixture.h"

#include "model/ListMimeType.h"

#include <Alert.h>
#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <MimeType.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string
read_text(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What a command prints on its standard output, its last line feed gone.
std::string
output_of(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	std::array<char, 256> buffer;
	size_t read;
	while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
		output.append(buffer.data(), read);
	pclose(pipe);
	if (!output.empty() && output.back() == '\n')
		output.pop_back();
	return output;
}

class MimeTypeTest : public PendrelFixture {
protected:
	void SetUp() override
	{
		PendrelFixture::SetUp();
		const char* data = getenv("XDG_DATA_HOME");
		const char* config = getenv("XDG_CONFIG_HOME");
		ASSERT_NE(data, nullptr);
		ASSERT_NE(config, nullptr);
		fData = data;
		fConfig = config;
		const char* dirs = getenv("XDG_DATA_DIRS");
		fHadDataDirs = dirs != nullptr;
		fDataDirs = dirs != nullptr ? dirs : "";
		// xdg-mime asks the desktop's own tool when it knows the desktop;
		// without one it asks shared-mime-info's database directly.
		unsetenv("XDG_CURRENT_DESKTOP");
	}

	void TearDown() override
	{
		PendrelFixture::TearDown();
		if (fHadDataDirs)
			setenv("XDG_DATA_DIRS", fDataDirs.c_str(), 1);
		else
			unsetenv("XDG_DATA_DIRS");
	}

	bool Installed() { return BMimeType(kListMimeType).IsInstalled(); }

	// Presses one of the page's two buttons and returns what the alert it
	// raises said, once it has been closed with "OK".
	Robot::AlertInfo Press(const char* buttonName)
	{
		ClickTab(2);
		EXPECT_TRUE(fRobot.Click(buttonName));
		return TakeAlert();
	}

	void Restart()
	{
		ASSERT_TRUE(fRobot.StopApp());
		Start();
	}

	// No alert came with the start.
	bool StartedSilently() { return fRobot.WaitForAlert(500000) == nullptr; }

	std::string PackageFile() { return fData + "/mime/packages/be-text-x-Pendrel-list.xml"; }
	std::string Mimeapps() { return fConfig + "/mimeapps.list"; }

	std::string fData;
	std::string fConfig;
	bool fHadDataDirs = false;
	std::string fDataDirs;
};

void
expect_outcome(const Robot::AlertInfo& info, const char* title, const char* text)
{
	EXPECT_EQ(info.title, title);
	EXPECT_EQ(info.text, text);
	EXPECT_EQ(info.type, B_INFO_ALERT);
	EXPECT_EQ(info.buttons, (std::vector<std::string>{"OK"}));
}

TEST_F(MimeTypeTest, AFirstStartInstallsTheTypeSilentlyAndTheDesktopSeesIt)
{
	ASSERT_FALSE(Installed());
	Start();
	EXPECT_TRUE(StartedSilently());
	ASSERT_TRUE(Installed());

	BMimeType type(kListMimeType);
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Pendrel list");
	ASSERT_EQ(type.GetLongDescription(text), B_OK);
	EXPECT_STREQ(text, "Pendrel list");
	ASSERT_EQ(type.GetPreferredApp(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.Pendrel");
	BMessage extensions;
	ASSERT_EQ(type.GetFileExtensions(&extensions), B_OK);
	const char* extension = nullptr;
	EXPECT_EQ(extensions.FindString("extensions", &extension), B_OK);
	EXPECT_STREQ(extension, "prl");
	// The one extension, and no other.
	EXPECT_NE(extensions.FindString("extensions", 1, &extension), B_OK);

	// The type's icons are the program's own.
	BFile executable("/proc/self/exe", B_READ_ONLY);
	BAppFileInfo info(&executable);
	for (auto [size, last] : {std::pair{B_LARGE_ICON, 31.0f}, std::pair{B_MINI_ICON, 15.0f}}) {
		BBitmap own(BRect(0, 0, last, last), B_CMAP8);
		BBitmap installed(BRect(0, 0, last, last), B_CMAP8);
		ASSERT_EQ(info.GetIcon(&own, size), B_OK);
		ASSERT_EQ(type.GetIcon(&installed, size), B_OK);
		EXPECT_EQ(memcmp(own.Bits(), installed.Bits(), size_t(own.BitsLength())), 0);
		int pixels = int(last) + 1;
		std::string file = fData + "/icons/hicolor/" + std::to_string(pixels) + "x"
			+ std::to_string(pixels) + "/mimetypes/text-x-Pendrel-list.png";
		EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
	}

	// The desktop: a list the program saves is of the list type, which the
	// program's desktop entry opens.
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {MakeFile("a.wav")}));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Salva..."}));
	ASSERT_NE(fRobot.FindWindow("Salva lista"), nullptr);
	ASSERT_TRUE(fRobot.SaveInPanel("Salva lista", fTemp.Path(), "brani.prl"));
	std::string list = fTemp / "brani.prl";
	ASSERT_TRUE(fRobot.WaitFor([&] { return std::filesystem::exists(list); }));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(output_of("xdg-mime query filetype '" + list + "'"), kListMimeType);
	// A list saved without the extension is known by its first line.
	ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Salva..."}));
	ASSERT_TRUE(fRobot.SaveInPanel("Salva lista", fTemp.Path(), "brani"));
	std::string bare = fTemp / "brani";
	ASSERT_TRUE(fRobot.WaitFor([&] { return std::filesystem::exists(bare); }));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(output_of("xdg-mime query filetype '" + bare + "'"), kListMimeType);
	char id[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(BMimeType::GetDesktopFileId(kPendrelSignature, id, sizeof(id)), B_OK);
	EXPECT_NE(read_text(Mimeapps()).find(std::string(kListMimeType) + "=" + id + "\n"),
		std::string::npos)
		<< read_text(Mimeapps());
}

TEST_F(MimeTypeTest, TheButtonsTellEachOutcomeAndLeaveAnInstalledTypeAsItIs)
{
	Start();
	ASSERT_TRUE(Installed());
	// The user has chosen another program for lists meanwhile.
	std::string mimeapps = read_text(Mimeapps());
	size_t line = mimeapps.find(std::string(kListMimeType) + "=");
	ASSERT_NE(line, std::string::npos);
	mimeapps.replace(line, mimeapps.find('\n', line) - line,
		std::string(kListMimeType) + "=other-editor.desktop");
	std::ofstream(Mimeapps()) << mimeapps;
	const std::string package = read_text(PackageFile());

	expect_outcome(Press("RegisterMIMETypeNow"), "MimeInstalled", "Il tipo MIME è già installato.");
	EXPECT_EQ(read_text(Mimeapps()), mimeapps);
	EXPECT_EQ(read_text(PackageFile()), package);

	expect_outcome(Press("UnregisterMIMETypeNow"), "MimeDeleted", "Tipo MIME cancellato.");
	EXPECT_FALSE(Installed());
	expect_outcome(Press("UnregisterMIMETypeNow"), "MimeDeleted",
		"Impossibile cancellare il tipo MIME; non è installato.");
	expect_outcome(Press("RegisterMIMETypeNow"), "MimeInstalled", "Tipo MIME installato.");
	EXPECT_TRUE(Installed());
}

TEST_F(MimeTypeTest, FailuresAreToldOnlyByTheButtons)
{
	// A database that cannot be written: the start says nothing, the
	// button tells.
	std::filesystem::remove_all(fData + "/mime");
	std::ofstream(fData + "/mime") << "not a folder";
	Start();
	EXPECT_TRUE(StartedSilently());
	EXPECT_FALSE(Installed());
	expect_outcome(Press("RegisterMIMETypeNow"), "MimeInstalled",
		"Errore durante l'installazione del tipo MIME.");
	ASSERT_TRUE(fRobot.StopApp());

	// A type that only the system's database defines cannot be removed.
	std::filesystem::remove(fData + "/mime");
	std::string system = fTemp / "system";
	std::filesystem::create_directories(system + "/mime/text");
	std::ofstream(system + "/mime/text/x-pendrel-list.xml") << "<mime-type/>\n";
	setenv("XDG_DATA_DIRS", (system + ":/usr/share").c_str(), 1);
	Start();
	EXPECT_TRUE(StartedSilently());
	ASSERT_TRUE(Installed());
	expect_outcome(Press("UnregisterMIMETypeNow"), "MimeDeleted",
		"Errore durante la cancellazione del tipo MIME.");
	EXPECT_TRUE(Installed());
}

TEST_F(MimeTypeTest, ARemovedTypeComesBackAtTheNextStartOnlyWhenTheSettingAsks)
{
	Start();
	expect_outcome(Press("UnregisterMIMETypeNow"), "MimeDeleted", "Tipo MIME cancellato.");
	Restart();
	EXPECT_TRUE(StartedSilently());
	EXPECT_TRUE(Installed());

	expect_outcome(Press("UnregisterMIMETypeNow"), "MimeDeleted", "Tipo MIME cancellato.");
	SetCheckBox("SelfRegisterMIMEType", false);
	Restart();
	EXPECT_FALSE(Installed());
}

} // namespace
