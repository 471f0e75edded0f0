// A folder given to the program, by a drop, at start or in the add panel:
// its sound files join the list, in the order a person reads them.

#include "PendrelFixture.h"

#include "SoundFiles.h"
#include "model/SoundFolder.h"

#include <Alert.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FolderIntakeTest : public PendrelFixture {
protected:
	// A music folder as people have them, and the list it should give.
	void MakeMusic()
	{
		fMusic = fTemp / "Musica";
		fs::create_directories(fMusic + "/CD 2");
		fs::create_directories(fMusic + "/.nascosta");
		fs::create_directories(fTemp / "altrove");
		for (const char* name : {"traccia 10.wav", "traccia 2.wav", "Traccia 1.aiff",
				 "CD 2/01.flac", ".nascosta/x.wav", ".segreta.wav"}) {
			int format = std::string(name).ends_with(".aiff") ? SF_FORMAT_AIFF | SF_FORMAT_PCM_16
				: std::string(name).ends_with(".flac")       ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
															 : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
			ASSERT_TRUE(WriteTone(fMusic + "/" + name, format, 1, 8000, 800)) << name;
		}
		// A wave without a name that says so, and files that are no sound.
		ASSERT_TRUE(WriteTone(fMusic + "/registrazione", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
			8000, 800));
		WriteFile(fMusic + "/copertina.jpg", "\xff\xd8\xff\xe0 not much of a picture");
		WriteFile(fMusic + "/note.txt", "da ascoltare\n");
		// A link to a sound joins by its target; a link to a folder is
		// not followed.
		ASSERT_TRUE(WriteTone(fTemp / "altrove/ospite.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
			8000, 800));
		fs::create_symlink(fTemp / "altrove/ospite.wav", fMusic + "/link.wav");
		fs::create_directory_symlink(fTemp / "altrove", fMusic + "/cartella-link");
		fExpected = {fMusic + "/CD 2/01.flac", fTemp / "altrove/ospite.wav",
			fMusic + "/registrazione", fMusic + "/Traccia 1.aiff", fMusic + "/traccia 2.wav",
			fMusic + "/traccia 10.wav"};
	}

	std::string fMusic;
	std::vector<std::string> fExpected;
};

TEST_F(FolderIntakeTest, ADroppedFolderBringsItsSoundFilesInReadingOrder)
{
	MakeMusic();
	Start();
	std::string before = MakeFile("prima.wav");
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {before, fMusic}));
	ASSERT_TRUE(fRobot.WaitIdle());
	std::vector<std::string> expected = {before};
	expected.insert(expected.end(), fExpected.begin(), fExpected.end());
	EXPECT_EQ(Items(), expected);
	EXPECT_TRUE(IsEnabled("EncodeButton"));
}

TEST_F(FolderIntakeTest, AFolderHandedAtStartOrChosenInTheAddPanelDoesTheSame)
{
	MakeMusic();
	Start({fMusic});
	EXPECT_EQ(Items(), fExpected);
	Leave(Road::FromOutside);

	Start();
	ASSERT_TRUE(fRobot.Click("AddFiles"));
	ASSERT_NE(fRobot.FindWindow("Aggiungi file"), nullptr);
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", {fMusic}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Items(), fExpected);
}

// However deep a tree goes, its files come; where no path can go deeper,
// the folders left are told, and a link to a file the walk takes anyway
// brings it once.
TEST_F(FolderIntakeTest, AnyDepthIsWalkedAndWhatCannotBeEnteredIsTold)
{
	const std::string top = fTemp / "profonda";
	std::string deep = top;
	for (int level = 0; level < 100; level++)
		deep += "/" + std::to_string(level);
	fs::create_directories(deep);
	ASSERT_TRUE(WriteTone(deep + "/fondo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 80));
	ASSERT_TRUE(WriteTone(top + "/01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 80));
	fs::create_symlink(top + "/01.wav", top + "/link01.wav");

	// Folders whose path would pass what the system takes: their files
	// could name nothing.
	std::string tooDeep = fTemp / "troppo";
	fs::create_directories(tooDeep);
	const std::string step(200, 'c');
	int fd = open(tooDeep.c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(fd, 0);
	std::string path = tooDeep;
	while (path.size() + step.size() + 1 <= 4095) {
		ASSERT_EQ(mkdirat(fd, step.c_str(), 0755), 0);
		int below = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY);
		close(fd);
		fd = below;
		path += "/" + step;
	}
	ASSERT_EQ(mkdirat(fd, step.c_str(), 0755), 0);
	close(fd);
	const std::string left = path + "/" + step;

	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {top}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Items(), (std::vector<std::string>{deep + "/fondo.wav", top + "/01.wav"}));

	ASSERT_TRUE(fRobot.DropFiles("FilesList", {tooDeep}));
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, "FoldersNotEntered");
	EXPECT_EQ(info.type, B_WARNING_ALERT);
	EXPECT_EQ(info.text, "Una cartella non è stata aperta, e i suoi file non sono nella "
		"lista:\n\n" + left + ": percorso troppo lungo");
}

TEST(ReadingOrder, DigitsGoByTheirValueAndLettersWithoutCase)
{
	const std::vector<std::string> sorted = {"01 intro", "1 primo", "2 secondo", "10 decimo",
		"Album", "album 2", "album 10", "b", "traccia", "traccia 2", "traccia 10", "traccia10b"};
	for (size_t i = 0; i < sorted.size(); i++) {
		for (size_t j = 0; j < sorted.size(); j++)
			EXPECT_EQ(reads_before(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
	}
}

}  // namespace
