// The page "File" and every way files reach the running program through
// it: the add panel, and files handed to the application (a list file
// among them is opened instead).

#include "PendrelFixture.h"

#include "model/ListMimeType.h"
#include "window/FilesList.h"
#include "window/FilesView.h"
#include "window/TabView.h"

#include <AppDefs.h>
#include <Button.h>
#include <File.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeInfo.h>
#include <ScrollView.h>
#include <Window.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Paths = std::vector<std::string>;

class IntakeTest : public PendrelFixture {
protected:
	void SetDontCloseOnAdd(bool on)
	{
		ASSERT_TRUE(Window()->Lock());
		App()->AppSettings().SetSwitch(Settings::DONT_CLOSE_ON_ADD, on);
		Window()->Unlock();
	}

	BWindow* AddPanel() { return Window()->fTabView->fFilesView->fAddPanel->Window(); }

	bool PanelShown()
	{
		BWindow* panel = AddPanel();
		if (!panel->Lock())
			return false;
		bool shown = !panel->IsHidden();
		panel->Unlock();
		return shown;
	}
};

TEST_F(IntakeTest, ThePageHoldsTheListInItsScrollViewAboveFourButtons)
{
	Start();
	ASSERT_TRUE(Window()->Lock());
	FilesView* page = Window()->fTabView->fFilesView;
	EXPECT_STREQ(page->Name(), "File");
	const float R = page->Bounds().right;
	const float B = page->Bounds().bottom;

	const std::vector<const char*> children
		= {"RemoveFiles", "AddFiles", "MoveUp", "MoveDown", "FilesScroll"};
	ASSERT_EQ(page->CountChildren(), int32(children.size()));
	for (size_t i = 0; i < children.size(); i++)
		EXPECT_STREQ(page->ChildAt(int32(i))->Name(), children[i]);

	struct Row {
		BButton* button;
		const char* label;
		uint32 code;
		float left;
		bool enabled;
	};
	const float upRight = page->fMoveUpButton->Frame().right;
	const std::vector<Row> rows = {
		{page->fRemoveButton, "Rimuovi", 'REMV', R - 74, false},
		{page->fAddButton, "Aggiungi...", 'ADDF', R - 153, true},
		{page->fMoveUpButton, "Sposta su", 'MVUP', -1, false},
		{page->fMoveDownButton, "Sposta giù", 'MVDN', upRight + 5, false},
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(row.label);
		EXPECT_STREQ(row.button->Label(), row.label);
		EXPECT_EQ(row.button->Message()->what, row.code);
		float width, height;
		row.button->GetPreferredSize(&width, &height);
		EXPECT_EQ(row.button->Frame(), BRect(row.left, B - 24, row.left + width, B - 24 + height));
		EXPECT_EQ(row.button->IsEnabled(), row.enabled);
		// "Aggiungi..." is the page's, the others are the list's.
		EXPECT_EQ(row.button->Target(),
			row.code == 'ADDF' ? static_cast<BHandler*>(page) : page->fFilesList);
	}

	// The list, inset by 2 and leaving room for the scroll bar and the
	// buttons, inside its scroll view.
	EXPECT_EQ(page->fFilesList->Parent(), page->fScrollView);
	EXPECT_EQ(page->fFilesList, Window()->fFilesList);
	EXPECT_NE(page->fScrollView->ScrollBar(B_VERTICAL), nullptr);
	EXPECT_EQ(page->fScrollView->ScrollBar(B_HORIZONTAL), nullptr);
	EXPECT_EQ(page->fScrollView->Frame().left, 0);
	EXPECT_EQ(page->fScrollView->Frame().top, 0);
	Window()->Unlock();
}

TEST_F(IntakeTest, TheAddPanelAddsSeveralFilesInOrderAndThenCloses)
{
	Start();
	Paths chosen = {MakeFile("uno.wav"), MakeFile("due.wav"), MakeFile("tre.wav")};
	ASSERT_TRUE(fRobot.Click("AddFiles"));
	ASSERT_NE(fRobot.FindWindow("Aggiungi file"), nullptr);
	EXPECT_EQ(PanelButtonLabel("Aggiungi file", "DefaultButton"), "Aggiungi");
	EXPECT_EQ(PanelButtonLabel("Aggiungi file", "CancelButton"), "Annulla");
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", chosen));
	ASSERT_TRUE(fRobot.WaitFor([&] { return Items().size() == 3; }));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !PanelShown(); }));
	EXPECT_TRUE(IsEnabled("EncodeButton"));
	// The panel lists its folder's entries by name; the reply keeps that
	// order.
	EXPECT_EQ(Items(), (Paths{chosen[1], chosen[2], chosen[0]}));
}

TEST_F(IntakeTest, WithDontCloseOnAddThePanelStaysOpenAndItsCancelButtonSaysChiudi)
{
	Start();
	Paths files = {MakeFile("a.wav"), MakeFile("b.wav")};
	SetDontCloseOnAdd(true);
	ASSERT_TRUE(fRobot.Click("AddFiles"));
	ASSERT_NE(fRobot.FindWindow("Aggiungi file"), nullptr);
	EXPECT_EQ(PanelButtonLabel("Aggiungi file", "CancelButton"), "Chiudi");
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", {files[0]}));
	ASSERT_TRUE(fRobot.WaitFor([&] { return Items().size() == 1; }));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_TRUE(PanelShown());
	// More can be added from it; "Chiudi" closes it.
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", {files[1]}));
	ASSERT_TRUE(fRobot.WaitFor([&] { return Items().size() == 2; }));
	ASSERT_TRUE(fRobot.PressPanelButton("Aggiungi file", B_CANCEL_BUTTON));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !PanelShown(); }));
	EXPECT_EQ(Items(), files);

	// A change of the setting counts from the next showing.
	SetDontCloseOnAdd(false);
	ASSERT_TRUE(fRobot.Click("AddFiles"));
	ASSERT_NE(fRobot.FindWindow("Aggiungi file"), nullptr);
	EXPECT_EQ(PanelButtonLabel("Aggiungi file", "CancelButton"), "Annulla");
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", {files[0]}));
	EXPECT_TRUE(fRobot.WaitFor([&] { return !PanelShown(); }));
	EXPECT_EQ(Items().size(), 3u);
}

TEST_F(IntakeTest, AHandedListFileIsLoadedInsteadAndTheRestOfItsMessageIsLeftAlone)
{
	Start();
	std::string first = MakeFile("first.wav");
	std::string second = MakeFile("second.wav");
	std::string list = MakeList("songs.prl", {"/music/x.wav", "/music/y.wav"});
	HandOver({MakeFile("before.wav")});
	// The first file joins, the list then replaces the whole list, and the
	// file after it is not looked at.
	HandOver({first, list, second});
	EXPECT_EQ(Items(), (Paths{"/music/x.wav", "/music/y.wav"}));

	// Dropped on the list itself, the same list file is not loaded, and
	// as it is no sound it is left out, and said.
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {list}));
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, "FilesLeftOut");
	EXPECT_EQ(info.text, "Un file non è stato aggiunto alla lista:\n\n" + list
		+ ": Gogo non sa leggerlo");
	EXPECT_EQ(Items(), (Paths{"/music/x.wav", "/music/y.wav"}));
}

TEST_F(IntakeTest, OnlyTheListTypeExactlyMakesAListFile)
{
	Start();
	struct Case {
		const char* type;
		bool loaded;
	};
	const std::vector<Case> cases = {
		{kListMimeType, true},
		{"text/x-pendrel-list", false},
		{"text/x-Pendrel-list2", false},
		{"text/x-Pendrel-lis", false},
		{"text/plain", false},
		{nullptr, false},
	};
	int n = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type != nullptr ? c.type : "(no type)");
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Nuova"}));
		ASSERT_TRUE(fRobot.WaitIdle());
		// Without the extension ".prl" or the header, the type alone decides.
		std::string name = "list" + std::to_string(n++) + ".txt";
		std::string file = MakeFile(name, "0;/music/z.wav\n");
		if (c.type != nullptr) {
			BFile node(file.c_str(), B_READ_WRITE);
			ASSERT_EQ(BNodeInfo(&node).SetType(c.type), B_OK);
		}
		if (c.loaded) {
			HandOver({file});
			EXPECT_EQ(Items(), Paths{"/music/z.wav"});
			continue;
		}
		// Not a list, and no sound gogo reads: left out, and said.
		BMessage refs(B_REFS_RECEIVED);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
		refs.AddRef("refs", &ref);
		ASSERT_EQ(BMessenger(be_app).SendMessage(&refs), B_OK);
		EXPECT_EQ(TakeAlert().title, "FilesLeftOut");
		EXPECT_EQ(Items(), Paths{});
	}
}

TEST_F(IntakeTest, ALinkJoinsByItsTargetsPathAndAFileThatIsGoneIsLeftOut)
{
	Start();
	std::string target = MakeFile("real.wav");
	std::string link = fTemp / "link.wav";
	ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
	std::string dangling = fTemp / "dangling.wav";
	ASSERT_EQ(symlink((fTemp / "nothing.wav").c_str(), dangling.c_str()), 0);
	std::string gone = MakeFile("gone.wav");
	std::string folder = fTemp / "folder";
	std::filesystem::create_directory(folder);
	std::string inner = MakeFile("folder/inner.wav");

	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : {link, dangling, gone, folder}) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		refs.AddRef("refs", &ref);
	}
	std::filesystem::remove(gone);
	ASSERT_EQ(BMessenger(be_app).SendMessage(&refs), B_OK);
	// What names nothing is left out, and said.
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, "FilesLeftOut");
	EXPECT_EQ(info.text, "2 file non sono stati aggiunti alla lista:\n\n" + dangling
		+ ": non esiste\n" + gone + ": non esiste");
	// A folder from another sender brings its sound files.
	EXPECT_EQ(Items(), (Paths{target, inner}));
}

// Handed to the running program or at its start, one rule tells a list:
// its type, the extension ".prl" or the header on its first line.
TEST_F(IntakeTest, ByNameOrHeaderAListHandedLaterOpensAsAtStart)
{
	Start();
	std::string byName = MakeFile("senza tipo.prl", "0;/music/a.wav\n");
	std::string byHeader = MakeFile("senza nome", "# Generated by Pendrel 1.2\n0;/music/b.wav\n");
	HandOver({byName});
	EXPECT_EQ(Items(), Paths{"/music/a.wav"});
	HandOver({byHeader});
	EXPECT_EQ(Items(), Paths{"/music/b.wav"});
}

TEST_F(IntakeTest, ADroppedDanglingLinkIsLeftOut)
{
	std::string real = MakeFile("a.wav");
	std::filesystem::create_symlink(fTemp / "nowhere.wav", fTemp / "dangling.wav");
	Start();
	ASSERT_TRUE(fRobot.DropFiles("FilesList", {fTemp / "dangling.wav", real}));
	EXPECT_EQ(TakeAlert().text, "Un file non è stato aggiunto alla lista:\n\n"
		+ (fTemp / "dangling.wav") + ": non esiste");
	EXPECT_EQ(Items(), Paths{real});
}

} // namespace
