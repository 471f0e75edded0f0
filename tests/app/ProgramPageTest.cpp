// The page "Opzioni del programma": its controls and their layout, and
// how each keeps its setting, and so the rest of the program, in step.

#include "PendrelFixture.h"

#include "window/FilesView.h"
#include "window/ProgramView.h"
#include "window/TabView.h"

#include <AppDefs.h>
#include <Button.h>
#include <CheckBox.h>
#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Paths = std::vector<std::string>;

// Each reader here locks the main window first, because the test runs in a thread of its own while
// the window's thread may be changing the same views and settings. When the lock fails, a reader
// returns an empty text or false.
class ProgramPageTest : public PendrelFixture {
protected:
	void StartOnPage()
	{
		Start();
		ClickTab(2);
	}

	ProgramView* Page() { return Window()->fTabView->fProgramView; }

	// Reads the stored setting and not the field, so that a test can compare it with FieldText()
	// and see whether the two agree.
	std::string Location()
	{
		std::string location;
		if (Window()->Lock()) {
			location = App()->AppSettings().Text(Settings::GOGO_LOCATION);
			Window()->Unlock();
		}
		return location;
	}

	std::string FieldText()
	{
		std::string text;
		if (Window()->Lock()) {
			text = Page()->fGogoLocation->Text();
			Window()->Unlock();
		}
		return text;
	}

	// Takes a check box's command code. Only 'DCOA' and 'DCOO' are compared: 'SRMT' is the
	// fallthrough, so a further code needs a branch of its own or it would read
	// SELF_REGISTER_MIME_TYPE.
	bool Setting(uint32 code)
	{
		bool value = false;
		if (Window()->Lock()) {
			value = App()->AppSettings().Switch(code == 'DCOA' ? Settings::DONT_CLOSE_ON_ADD
					: code == 'DCOO'                        ? Settings::DONT_CLEAR_ON_OPEN
															: Settings::SELF_REGISTER_MIME_TYPE);
			Window()->Unlock();
		}
		return value;
	}

	// Selects the field's whole text and pastes text over it, as a person
	// does with the desktop's clipboard.
	void PasteIntoField(const std::string& text)
	{
		fRobot.SetClipboardText(text);
		// The triple click selects the old text, so the paste replaces it instead of being
		// inserted into it.
		ASSERT_TRUE(fRobot.Click(Page()->fGogoLocation->TextView(), 3));
		ASSERT_TRUE(fRobot.KeyPress('v', B_CONTROL_KEY));
		// The setting follows by a message to the window, so callers may compare it only once the
		// program is idle.
		ASSERT_TRUE(fRobot.WaitIdle());
	}
};

TEST_F(ProgramPageTest, ItsControlsShowTheSettingsLaidOutAsOnePageWithEveryLabelWhole)
{
	StartOnPage();
	// Held until the last check, since everything below reads views that the window's thread owns.
	ASSERT_TRUE(Window()->Lock());
	ProgramView* page = Page();
	EXPECT_STREQ(page->Name(), "Opzioni del programma");
	const float R = page->Bounds().right;
	float width, height;

	BButton* browse = page->fBrowseButton;
	EXPECT_STREQ(browse->Name(), "SetGogoLocation");
	EXPECT_STREQ(browse->Label(), "Sfoglia...");
	EXPECT_EQ(browse->Message()->what, uint32('LOCG'));
	browse->GetPreferredSize(&width, &height);
	// Its preferred width, but always 21 pixels high.
	EXPECT_EQ(browse->Frame(), BRect(R - 74, 0, R - 74 + width, 21));

	BTextControl* field = page->fGogoLocation;
	EXPECT_STREQ(field->Name(), "GogoLocation");
	EXPECT_STREQ(field->Label(), "Posizione di Gogo:");
	// Without an invocation message Enter sends nothing; the setting depends on the modification
	// message alone.
	EXPECT_EQ(field->Message(), nullptr);
	EXPECT_EQ(field->ModificationMessage()->what, uint32('LOCM'));
	EXPECT_EQ(field->Divider(), 115);
	EXPECT_LT(field->StringWidth(field->Label()), field->Divider());
	EXPECT_EQ(field->Frame().LeftTop(), BPoint(0, 1));
	EXPECT_EQ(field->Frame().right + 5, browse->Frame().left);
	// The field ends at R - 79, 5 pixels before the button at R - 74. Less the divider's 115 that
	// leaves R - 194, and the text itself gets 9 less.
	EXPECT_EQ(field->TextView()->Bounds().Width(), R - 203);
	EXPECT_EQ(field->TextView()->MaxBytes(), 1024);
	// The defaults of a first start.
	std::string gogo
		= (std::filesystem::canonical("/proc/self/exe").parent_path() / "gogo").string();
	// Only the executable's path is resolved; "gogo" is appended afterwards, so the expected text
	// names the link beside the executable and not the file it leads to.
	EXPECT_EQ(std::string(field->Text()), gogo);

	struct Box {
		BCheckBox* box;
		const char* name;
		const char* label;
		uint32 code;
		int32 value;
	};
	const std::vector<Box> boxes = {
		{page->fDontCloseOnAdd, "DontCloseOnAdd",
			"Non chiudere la finestra \"Aggiungi file\" quando si aggiunge un file", 'DCOA',
			B_CONTROL_OFF},
		{page->fDontClearOnOpen, "DontClearOnOpen",
			"Non cancellare la lista attuale quando se ne apre un'altra", 'DCOO', B_CONTROL_OFF},
		{page->fSelfRegisterMIMEType, "SelfRegisterMIMEType", "Auto installa tipo MIME all'avvio",
			'SRMT', B_CONTROL_ON},
	};
	// The bottom of the row above, carried from box to box. With a field ending at 22 and boxes 18
	// high, the first box spans 27 to 45 and the next starts at 50. After the loop it places the
	// MIME buttons.
	float above = field->Frame().bottom;
	for (const Box& b : boxes) {
		SCOPED_TRACE(b.name);
		EXPECT_STREQ(b.box->Name(), b.name);
		EXPECT_STREQ(b.box->Label(), b.label);
		EXPECT_EQ(b.box->Message()->what, b.code);
		EXPECT_EQ(b.box->Value(), b.value);
		b.box->GetPreferredSize(&width, &height);
		EXPECT_EQ(b.box->Frame(), BRect(0, above + 5, width, above + 5 + height));
		// Its whole label shows on the page.
		EXPECT_LE(b.box->Frame().right, R);
		above = b.box->Frame().bottom;
	}

	// The two MIME buttons side by side, on one row, inside the page.
	BButton* install = dynamic_cast<BButton*>(page->FindView("RegisterMIMETypeNow"));
	BButton* remove = dynamic_cast<BButton*>(page->FindView("UnregisterMIMETypeNow"));
	// The cast gives null both for a missing view and for one that is no button.
	ASSERT_NE(install, nullptr);
	ASSERT_NE(remove, nullptr);
	EXPECT_STREQ(install->Label(), "Installa tipo MIME ora");
	EXPECT_EQ(install->Message()->what, uint32('RMTN'));
	EXPECT_STREQ(remove->Label(), "Cancella tipo MIME ora");
	EXPECT_EQ(remove->Message()->what, uint32('UMTN'));
	install->GetPreferredSize(&width, &height);
	EXPECT_EQ(install->Frame(), BRect(19, above + 5, 19 + width, above + 5 + height));
	const float left = install->Frame().right + 4;
	remove->GetPreferredSize(&width, &height);
	EXPECT_EQ(remove->Frame(), BRect(left, above + 5, left + width, above + 5 + height));
	EXPECT_LE(remove->Frame().right, R);
	// This is the lowest row, so the rows above it fit the page's height too.
	EXPECT_LE(remove->Frame().bottom, page->Bounds().bottom);
	Window()->Unlock();
}

TEST_F(ProgramPageTest, TheSettingFollowsTheFieldAtEveryKeystrokeUpTo1023Bytes)
{
	StartOnPage();
	// Selects the default location, so the first key replaces it and the setting must read "/",
	// then "/o", and so on.
	ASSERT_TRUE(fRobot.Click(Page()->fGogoLocation->TextView(), 3));
	std::string typed;
	for (char c : std::string("/opt/gogo")) {
		typed.push_back(c);
		ASSERT_TRUE(fRobot.Type(std::string(1, c).c_str()));
		ASSERT_TRUE(fRobot.WaitIdle());
		EXPECT_EQ(Location(), typed);
	}
	ASSERT_TRUE(fRobot.KeyPress(B_BACKSPACE));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Location(), "/opt/gog");

	// Cleared, the setting is empty.
	TypeInto("GogoLocation", "");
	EXPECT_EQ(FieldText(), "");
	EXPECT_EQ(Location(), "");

	// The field takes 1024 bytes; the setting their first 1023, and never
	// half a character.
	PasteIntoField(std::string(1030, 'a'));
	EXPECT_EQ(FieldText(), std::string(1024, 'a'));
	EXPECT_EQ(Location(), std::string(1023, 'a'));
	// The "è" is two bytes in UTF-8: 1022 + 2 fills the field's 1024 exactly, but the setting's
	// limit of 1023 falls inside the character, which is dropped whole.
	PasteIntoField(std::string(1022, 'b') + "è");
	EXPECT_EQ(FieldText().size(), 1024u);
	EXPECT_EQ(Location(), std::string(1022, 'b'));
	// One byte less, and 1021 + 2 is exactly 1023: the character fits.
	PasteIntoField(std::string(1021, 'c') + "è");
	EXPECT_EQ(Location(), std::string(1021, 'c') + "è");
}

TEST_F(ProgramPageTest, EachCheckBoxSetsItsSettingToItsState)
{
	StartOnPage();
	for (auto [name, code] : std::vector<std::pair<const char*, uint32>>{
			 {"DontCloseOnAdd", 'DCOA'}, {"DontClearOnOpen", 'DCOO'},
			 {"SelfRegisterMIMEType", 'SRMT'}}) {
		SCOPED_TRACE(name);
		// Read and not assumed, because the third switch starts on and the others off.
		bool initial = Setting(code);
		ASSERT_TRUE(fRobot.Click(name));
		ASSERT_TRUE(fRobot.WaitIdle());
		EXPECT_EQ(Setting(code), !initial);
		// The same command again, the box unchanged, changes nothing.
		ASSERT_EQ(BMessenger(Window()).SendMessage(code), B_OK);
		ASSERT_TRUE(fRobot.WaitIdle());
		// A handler that flipped the setting at each command would be back at the initial value
		// here; this one must copy the box's state.
		EXPECT_EQ(Setting(code), !initial);
		ASSERT_TRUE(fRobot.Click(name));
		ASSERT_TRUE(fRobot.WaitIdle());
		EXPECT_EQ(Setting(code), initial);
	}
}

TEST_F(ProgramPageTest, TheLocationPanelTakesFilesAndLinksByTheirOwnPathButNoFolders)
{
	std::string encoder = MakeFile("gogo-real");
	std::string link = fTemp / "gogo-link";
	ASSERT_EQ(symlink(encoder.c_str(), link.c_str()), 0);
	std::string folder = fTemp / "encoders";
	std::filesystem::create_directory(folder);
	StartOnPage();

	ASSERT_TRUE(fRobot.Click("SetGogoLocation"));
	ASSERT_NE(fRobot.FindWindow("Posizione di Gogo"), nullptr);
	EXPECT_EQ(PanelButtonLabel("Posizione di Gogo", "DefaultButton"), "Seleziona");

	// A chosen link gives its own path, not its target's.
	ASSERT_TRUE(fRobot.ChooseInPanel("Posizione di Gogo", {link}));
	ASSERT_TRUE(fRobot.WaitFor([&] { return Location() == link; }));
	EXPECT_EQ(FieldText(), link);

	ASSERT_TRUE(fRobot.Click("SetGogoLocation"));
	ASSERT_NE(fRobot.FindWindow("Posizione di Gogo"), nullptr);
	ASSERT_TRUE(fRobot.ChooseInPanel("Posizione di Gogo", {encoder}));
	// The link's path was stored before, so this wait can end only through the new choice.
	ASSERT_TRUE(fRobot.WaitFor([&] { return Location() == encoder; }));

	// A folder is opened, never chosen.
	ASSERT_TRUE(fRobot.Click("SetGogoLocation"));
	ASSERT_NE(fRobot.FindWindow("Posizione di Gogo"), nullptr);
	ASSERT_TRUE(fRobot.ChooseInPanel("Posizione di Gogo", {folder}));
	// Waiting until the panel shows the folder proves that the choice was acted on; otherwise the
	// unchanged location below could pass too early.
	ASSERT_TRUE(fRobot.WaitFor([&] { return fRobot.PanelFolder("Posizione di Gogo") == folder; }));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Location(), encoder);
	ASSERT_TRUE(fRobot.PressPanelButton("Posizione di Gogo", B_CANCEL_BUTTON));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Location(), encoder);
}

TEST_F(ProgramPageTest, TheSwitchesChangeTheAddPanelAndTheOpeningOfLists)
{
	StartOnPage();
	std::string wave = MakeFile("a.wav");
	std::string list = MakeList("songs.prl", {"/music/x.wav"});

	// Off: an opened list replaces the list. On: it joins the list.
	HandOver({wave, list});
	// The wave file was added first and then cleared by the list that followed it in the same
	// message.
	EXPECT_EQ(Items(), (Paths{"/music/x.wav"}));
	ClickTab(2);
	SetCheckBox("DontClearOnOpen", true);
	HandOver({wave, list});
	// The old entry stays, then come the wave and the list's entry: duplicates are kept.
	EXPECT_EQ(Items(), (Paths{"/music/x.wav", wave, "/music/x.wav"}));

	// On: the add panel stays open after adding, its cancel button
	// reading "Chiudi".
	ClickTab(2);
	SetCheckBox("DontCloseOnAdd", true);
	ClickTab(0);
	ASSERT_TRUE(fRobot.Click("AddFiles"));
	BWindow* panel = fRobot.FindWindow("Aggiungi file");
	ASSERT_NE(panel, nullptr);
	EXPECT_EQ(PanelButtonLabel("Aggiungi file", "CancelButton"), "Chiudi");
	ASSERT_TRUE(fRobot.ChooseInPanel("Aggiungi file", {wave}));
	// The three entries from before and the wave added once more.
	ASSERT_TRUE(fRobot.WaitFor([&] { return Items().size() == 4; }));
	// A panel that closes after adding might do so only after the list has grown, so let
	// everything settle before looking.
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(panel->Lock());
	EXPECT_FALSE(panel->IsHidden());
	panel->Unlock();
}

} // namespace
