// Starting and quitting the program, and the main window as it first
// shows.

#include "PendrelFixture.h"

#include "filelist/FilesList.h"
#include "window/TabView.h"

#include <Button.h>
#include <TabView.h>
#include <Window.h>

#include <filesystem>

namespace {

using LifecycleTest = PendrelFixture;

TEST_F(LifecycleTest, StartsEmptyWithTheFilePageInFrontAndEncodeDisabled)
{
	Start();
	EXPECT_TRUE(Items().empty());
	EXPECT_FALSE(IsEnabled("EncodeButton"));
	EXPECT_FALSE(IsEnabled("RemoveFiles"));
	EXPECT_FALSE(IsEnabled("MoveUp"));
	EXPECT_FALSE(IsEnabled("MoveDown"));
	EXPECT_TRUE(IsEnabled("AddFiles"));

	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(Window()->fTabView->Selection(), 0);
	BRect bounds = Window()->Bounds();
	EXPECT_EQ(bounds.Width(), 440);
	EXPECT_EQ(bounds.Height(), 280);
	EXPECT_STREQ(Window()->fTabView->TabAt(0)->Label(), "File");
	EXPECT_STREQ(Window()->fTabView->TabAt(1)->Label(), "Opzioni di Gogo");
	EXPECT_STREQ(Window()->fTabView->TabAt(2)->Label(), "Opzioni del programma");

	// The two buttons at the bottom right, "Codifica!" left of "Esci" by
	// a gap that follows the close button's preferred width.
	BRect back = Window()->fBackView->Bounds();
	BRect close = Window()->fCloseButton->Frame();
	BRect encode = Window()->fEncodeButton->Frame();
	EXPECT_EQ(close.left, back.right - 79);
	EXPECT_EQ(close.top, back.bottom - 29);
	EXPECT_EQ(encode.left, back.right - close.Width() - 83);
	EXPECT_EQ(encode.top, back.bottom - 29);
	EXPECT_EQ(Window()->fTabView->Frame(), BRect(5, 5, back.right - 5, back.bottom - 34));
	Window()->Unlock();
}

TEST_F(LifecycleTest, AFileHandedOverAtLaunchOpensAsAListWhateverItsType)
{
	// A name and content that say sound, not list: only the list format
	// is read from it. Of several files only the first counts.
	std::string list = MakeFile("song.wav", "0;/music/one.wav\n0;/music/two.wav\n");
	std::string other = MakeFile("other.wav", "0;/music/three.wav\n");
	Start({list, other});
	EXPECT_EQ(Items(), (std::vector<std::string>{"/music/one.wav", "/music/two.wav"}));
	EXPECT_TRUE(IsEnabled("EncodeButton"));
}

class QuitTest : public PendrelFixture, public ::testing::WithParamInterface<Road> {};

TEST_P(QuitTest, EveryRoadEndsTheProgram)
{
	Start();
	Leave(GetParam());
	EXPECT_FALSE(fRobot.AppRunning());
}

INSTANTIATE_TEST_SUITE_P(Roads, QuitTest,
	::testing::Values(Road::CloseBox, Road::MenuEsci, Road::ButtonEsci, Road::FromOutside));

TEST_F(LifecycleTest, TheDefaultEncoderIsTheGogoBesideTheExecutable)
{
	Start();
	std::string expected
		= (std::filesystem::canonical("/proc/self/exe").parent_path() / "gogo").string();
	EXPECT_EQ(std::string(App()->fGogoLocation), expected);

	// And a run with the defaults finds it there.
	std::string wave = MakeFile("a.wav");
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {wave}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(RunOnce(), (std::vector<std::string>{wave}));
}

}  // namespace
