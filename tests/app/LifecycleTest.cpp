// Starting and quitting the program, and the main window as it first
// shows.

#include "PendrelFixture.h"

#include "SoundFiles.h"
#include "model/InstancePlaces.h"

#include "window/FilesList.h"
#include "window/FilesView.h"
#include "window/TabView.h"

#include <Button.h>
#include <File.h>
#include <Font.h>
#include <NodeInfo.h>
#include <TabView.h>
#include <Window.h>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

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

// A person's larger plain font makes "Esci" wider than the least width of
// a button: "Codifica!" moves left by as much, the gap kept.
TEST_F(LifecycleTest, AWiderCloseButtonMovesCodificaLeftByAsMuch)
{
	BFont* plain = const_cast<BFont*>(be_plain_font);
	const float size = plain->Size();
	plain->SetSize(30);
	Start();
	plain->SetSize(size);
	ASSERT_TRUE(Window()->Lock());
	BRect back = Window()->fBackView->Bounds();
	BRect close = Window()->fCloseButton->Frame();
	BRect encode = Window()->fEncodeButton->Frame();
	Window()->Unlock();
	EXPECT_GT(close.Width(), 74);
	EXPECT_EQ(encode.left, back.right - close.Width() - 83);
}

// The window grows as the person drags its edge, never below the size it
// is made at: the list widens, the buttons keep to the corner, and the next
// start opens at the size it had.
TEST_F(LifecycleTest, TheWindowResizesAsItsViewsSayAndKeepsItsSize)
{
	Start();
	auto frames = [this] {
		EXPECT_TRUE(Window()->Lock());
		std::vector<BRect> all = {Window()->fFilesList->Frame(),
			Window()->fEncodeButton->Frame(), Window()->fCloseButton->Frame(),
			Window()->fTabView->fFilesView->fAddButton->Frame(),
			Window()->fTabView->fFilesView->fMoveUpButton->Frame()};
		Window()->Unlock();
		return all;
	};
	ASSERT_TRUE(Window()->Lock());
	float minWidth, maxWidth, minHeight, maxHeight;
	Window()->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_FALSE(Window()->Flags() & B_NOT_RESIZABLE);
	Window()->Unlock();
	EXPECT_EQ(minWidth, 440);
	EXPECT_EQ(minHeight, 280);
	std::vector<BRect> before = frames();

	ASSERT_TRUE(fRobot.ResizeWindow(Window(), 640, 380));
	std::vector<BRect> after = frames();
	// The list by all its sides, the buttons with the right and bottom
	// edges, "Sposta su" with the left and bottom ones.
	EXPECT_EQ(after[0], BRect(before[0].left, before[0].top, before[0].right + 200,
		before[0].bottom + 100));
	for (int i : {1, 2, 3})
		EXPECT_EQ(after[i], before[i].OffsetByCopy(200, 100)) << i;
	EXPECT_EQ(after[4], before[4].OffsetByCopy(0, 100));

	Leave(Road::MenuEsci);
	Start();
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(Window()->Bounds(), BRect(0, 0, 640, 380));
	Window()->Unlock();
}

// A new instance opens where no other instance's window stands: at the
// frame it is made at when that is free, else moved by (20, 20) as often as
// needed; and it tells the next one where it stands.
TEST_F(LifecycleTest, ANewInstanceOpensClearOfTheOthersWindows)
{
	const std::string folder = std::string(getenv("XDG_RUNTIME_DIR")) + "/pendrel/finestre";
	std::filesystem::create_directories(folder);
	// Two other instances, alive (this test's parent stands for them), at
	// the first place and the next; one that has ended counts for nothing.
	const std::string alive = std::to_string(getppid());
	WriteFile(folder + "/" + alive, "100 100 540 380\n");
	pid_t ended = fork();
	if (ended == 0)
		_exit(0);
	waitpid(ended, nullptr, 0);
	WriteFile(folder + "/" + std::to_string(ended), "120 120 560 400\n");
	Start();
	ASSERT_TRUE(Window()->Lock());
	BRect frame = Window()->Frame();
	Window()->Unlock();
	EXPECT_EQ(frame.LeftTop(), BPoint(120, 120));
	EXPECT_EQ(ReadFile(folder + "/" + std::to_string(getpid())), "120 120 560 400\n");
	EXPECT_FALSE(std::filesystem::exists(folder + "/" + std::to_string(ended)));
	Leave(Road::MenuEsci);
	EXPECT_FALSE(std::filesystem::exists(folder + "/" + std::to_string(getpid())));

	const std::vector<BRect> two = {BRect(100, 100, 540, 380), BRect(120, 120, 560, 400)};
	EXPECT_EQ(clear_place(BRect(100, 100, 540, 380), two, BRect(0, 0, 1279, 1023)),
		BRect(140, 140, 580, 420));
	// Never off the screen.
	EXPECT_EQ(clear_place(BRect(900, 700, 1340, 980), {}, BRect(0, 0, 1279, 1023)),
		BRect(839, 700, 1279, 980));
}

TEST_F(LifecycleTest, AListHandedOverAtLaunchOpensAsTheListAndOtherFilesJoinIt)
{
	// A list is known by its first line, its name or its type; then only
	// it counts. Anything else handed over joins the list, in order.
	const std::string header = "# Generated by Pendrel 1.2\n";
	std::string byLine = MakeFile("mix.txt", header + "0;/music/one.wav\n0;/music/two.wav\n");
	std::string byName = MakeFile("brani.PRL", "0;/music/three.wav\n");
	std::string byType = MakeFile("elenco", "0;/music/four.wav\n");
	{
		BFile file(byType.c_str(), B_READ_WRITE);
		ASSERT_EQ(BNodeInfo(&file).SetType(kListMimeType), B_OK);
	}
	// Sound files, one of them holding what a list line looks like.
	std::string song = MakeFile("song.wav", "0;/music/five.wav\n");
	std::string other = MakeFile("other.wav");

	struct Case {
		std::vector<std::string> handed;
		std::vector<std::string> items;
	};
	const std::vector<Case> cases = {
		{{byLine, other}, {"/music/one.wav", "/music/two.wav"}},
		{{byName}, {"/music/three.wav"}},
		{{byType, song}, {"/music/four.wav"}},
		{{song, other}, {song, other}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.handed.front());
		Start(c.handed);
		EXPECT_EQ(Items(), c.items);
		EXPECT_TRUE(IsEnabled("EncodeButton"));
		Leave(Road::FromOutside);
	}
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
	EXPECT_EQ(App()->AppSettings().Text(Settings::GOGO_LOCATION), expected);

	// And a run with the defaults finds it there.
	std::string wave = MakeFile("a.wav");
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {wave}));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(RunOnce(), (std::vector<std::string>{wave}));
}

}  // namespace
