// The page "Opzioni di Gogo": its controls, their layout and their menus,
// and the menu boxes that must show every choice whole.

#include "PendrelFixture.h"

#include "window/OptionsView.h"
#include "window/TabView.h"

#include <Button.h>
#include <CheckBox.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

class OptionsPageTest : public PendrelFixture {
protected:
	void StartOnPage()
	{
		Start();
		ClickTab(1);
	}

	OptionsView* Page() { return Window()->fTabView->fOptionsView; }
};

// The labels of a menu's items, "-" for a separator, and those marked.
std::vector<std::string>
ItemsOf(BMenu* menu, std::vector<std::string>* marked)
{
	std::vector<std::string> labels;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		bool separator = dynamic_cast<BSeparatorItem*>(item) != nullptr;
		labels.push_back(separator ? "-" : item->Label());
		if (item->IsMarked())
			marked->push_back(labels.back());
	}
	return labels;
}

TEST_F(OptionsPageTest, ItsControlsAreLaidOutAsOnePageWithEveryLabelWhole)
{
	StartOnPage();
	ASSERT_TRUE(Window()->Lock());
	OptionsView* page = Page();
	EXPECT_STREQ(page->Name(), "Opzioni di Gogo");
	const float R = page->Bounds().right;
	float width, height;

	// Each view is where the one before it leaves room, at its preferred
	// size: the menu fields with their dividers already set, the button
	// 21 pixels high, the text control as wide as the button leaves it.
	BMenuField* rate = page->fBitRateField;
	rate->GetPreferredSize(&width, &height);
	const BRect rateFrame(0, 0, width, height);
	BMenuField* mode = page->fOutputModeField;
	mode->GetPreferredSize(&width, &height);
	const BRect modeFrame(0, 25, width, 25 + height);
	const float modeBottom = mode->Frame().bottom;
	BButton* browse = page->fOutputDirButton;
	browse->GetPreferredSize(&width, &height);
	const BRect browseFrame(R - 74, modeBottom + 4, R - 74 + width, modeBottom + 4 + 21);
	BTextControl* folder = page->fOutputDir;
	folder->GetPreferredSize(&width, &height);
	const BRect folderFrame(0, modeBottom + 5, R - 79, modeBottom + 5 + height);
	const float folderBottom = folder->Frame().bottom;
	BCheckBox* psycho = page->fDisablePsycho;
	psycho->GetPreferredSize(&width, &height);
	const BRect psychoFrame(0, folderBottom + 5, width, folderBottom + 5 + height);
	const float psychoBottom = psycho->Frame().bottom;
	BCheckBox* wave = page->fDeleteWave;
	wave->GetPreferredSize(&width, &height);
	const BRect waveFrame(0, psychoBottom + 5, width, psychoBottom + 5 + height);
	// Below them, moving none: the quality with the gain beside it, then
	// the library's two switches side by side.
	const float waveBottom = wave->Frame().bottom;
	BMenuField* quality = page->fQualityField;
	quality->GetPreferredSize(&width, &height);
	const BRect qualityFrame(0, waveBottom + 5, width, waveBottom + 5 + height);
	BCheckBox* gain = page->fReplayGain;
	gain->GetPreferredSize(&width, &height);
	const float gainLeft = quality->Frame().right + 12;
	const BRect gainFrame(gainLeft, waveBottom + 7, gainLeft + width, waveBottom + 7 + height);
	const float qualityBottom = quality->Frame().bottom;
	BCheckBox* keep = page->fKeepFolders;
	keep->GetPreferredSize(&width, &height);
	const BRect keepFrame(0, qualityBottom + 5, width, qualityBottom + 5 + height);
	BCheckBox* skip = page->fSkipDone;
	skip->GetPreferredSize(&width, &height);
	const float skipLeft = keep->Frame().right + 12;
	const BRect skipFrame(skipLeft, qualityBottom + 5, skipLeft + width,
		qualityBottom + 5 + height);

	struct Child {
		BView* view;
		const char* name;
		const std::type_info& type;
		BRect frame;
		const char* label;
		uint32 flags;
		uint32 resizingMode;
	};
	const uint32 kNavigable = B_WILL_DRAW | B_NAVIGABLE;
	// The text control hands keyboard navigation to its text view.
	const std::vector<Child> children = {
		{rate, "BitRateField", typeid(BMenuField), rateFrame, "Bit rate:", kNavigable,
			B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{mode, "OutputModeField", typeid(BMenuField), modeFrame, "Modalità:", kNavigable,
			B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{browse, "OutputDirButton", typeid(BButton), browseFrame, "Sfoglia...", kNavigable,
			B_FOLLOW_RIGHT | B_FOLLOW_TOP},
		{folder, "OutputDirText", typeid(BTextControl), folderFrame, "Cartella di destinazione:",
			B_WILL_DRAW | B_FRAME_EVENTS, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP},
		{psycho, "DisablePsycho", typeid(BCheckBox), psychoFrame, "Disabilita psico-acustica",
			kNavigable, B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{wave, "DeleteWave", typeid(BCheckBox), waveFrame, "Elimina file wave dopo la codifica",
			kNavigable, B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{quality, "QualityField", typeid(BMenuField), qualityFrame, "Qualità:", kNavigable,
			B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{gain, "ReplayGain", typeid(BCheckBox), gainFrame, "ReplayGain", kNavigable,
			B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{keep, "KeepFolders", typeid(BCheckBox), keepFrame, "Mantieni le cartelle", kNavigable,
			B_FOLLOW_LEFT | B_FOLLOW_TOP},
		{skip, "SkipDone", typeid(BCheckBox), skipFrame, "Salta i file già codificati",
			kNavigable, B_FOLLOW_LEFT | B_FOLLOW_TOP},
	};
	// No ASSERT while the window is locked: the program could not quit.
	EXPECT_EQ(page->CountChildren(), int32(children.size()));
	for (size_t i = 0; i < children.size(); i++) {
		const Child& c = children[i];
		SCOPED_TRACE(c.name);
		BView* view = page->ChildAt(int32(i));
		EXPECT_EQ(view, c.view);
		if (view == nullptr)
			continue;
		EXPECT_STREQ(view->Name(), c.name);
		EXPECT_TRUE(typeid(*view) == c.type) << typeid(*view).name();
		EXPECT_EQ(view->Frame(), c.frame);
		EXPECT_EQ(view->Flags(), c.flags);
		EXPECT_EQ(view->ResizingMode(), c.resizingMode);
		if (BControl* control = dynamic_cast<BControl*>(view)) {
			EXPECT_STREQ(control->Label(), c.label);
			// Its whole label shows: inside the page, and for the text
			// control, left of its divider.
			EXPECT_LT(control->StringWidth(c.label), c.frame.Width());
		} else if (BMenuField* field = dynamic_cast<BMenuField*>(view)) {
			EXPECT_STREQ(field->Label(), c.label);
			EXPECT_EQ(field->Divider(), 117);
			EXPECT_LT(field->StringWidth(c.label), field->Divider());
		}
		EXPECT_TRUE(page->Bounds().Contains(view->Frame()));
	}

	EXPECT_EQ(browse->Message()->what, uint32('SLCT'));
	EXPECT_EQ(folder->Divider(), 115);
	EXPECT_LT(folder->StringWidth(folder->Label()), folder->Divider());
	EXPECT_EQ(folder->Message(), nullptr);
	EXPECT_STREQ(folder->Text(), "");
	BTextView* text = folder->TextView();
	EXPECT_EQ(text->Bounds().Width(), R - 203);
	EXPECT_LE(text->Frame().right, folder->Bounds().right);
	EXPECT_EQ(text->MaxBytes(), 1024);
	EXPECT_NE(text->Flags() & B_NAVIGABLE, 0u);
	for (BCheckBox* box : {psycho, wave}) {
		EXPECT_EQ(box->Message(), nullptr) << box->Name();
		EXPECT_EQ(box->Value(), B_CONTROL_OFF) << box->Name();
	}

	// The menus: "Default", marked, a separator, then the choices; the
	// box shows the marked item.
	struct Menu {
		BMenuField* field;
		BMenu* menu;
		const char* name;
		std::vector<std::string> items;
	};
	const std::vector<Menu> menus = {
		{rate, page->fBitRateMenu, "BitRate",
			{"Default", "-", "32 kbps", "40 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps",
				"96 kbps", "112 kbps", "128 kbps", "160 kbps", "192 kbps", "224 kbps", "256 kbps",
				"320 kbps"}},
		{mode, page->fOutputModeMenu, "OutputMode",
			{"Default", "-", "Monofonico", "Stereo", "Joint stereo"}},
	};
	for (const Menu& m : menus) {
		SCOPED_TRACE(m.name);
		EXPECT_EQ(m.field->Menu(), m.menu);
		EXPECT_STREQ(m.menu->Name(), m.name);
		std::vector<std::string> marked;
		EXPECT_EQ(ItemsOf(m.menu, &marked), m.items);
		EXPECT_EQ(marked, std::vector<std::string>{"Default"});
		EXPECT_TRUE(m.menu->IsRadioMode());
		EXPECT_TRUE(m.menu->IsLabelFromMarked());
		EXPECT_STREQ(m.field->MenuItem()->Label(), "Default");
	}
	Window()->Unlock();
}

// The fields take their divider before their size: sized first, a field
// kept the width it had with the divider at its label, and the box that
// the divider then moved right was cut to its first letter. Whatever is
// chosen ("Joint stereo" and "320 kbps" are among the widest), the box
// must lie whole inside its field, and the field inside the page.
TEST_F(OptionsPageTest, EachMenuBoxShowsEveryChoiceWhole)
{
	StartOnPage();
	for (const char* name : {"BitRateField", "OutputModeField"}) {
		SCOPED_TRACE(name);
		BMenuField* field = dynamic_cast<BMenuField*>(fRobot.FindView(name));
		ASSERT_NE(field, nullptr);
		std::vector<std::string> choices;
		ASSERT_TRUE(Window()->Lock());
		for (int32 i = 0; i < field->Menu()->CountItems(); i++) {
			BMenuItem* item = field->Menu()->ItemAt(i);
			if (dynamic_cast<BSeparatorItem*>(item) == nullptr)
				choices.push_back(item->Label());
		}
		Window()->Unlock();

		for (const std::string& choice : choices) {
			SCOPED_TRACE(choice);
			ASSERT_TRUE(fRobot.ChooseFromMenuField(name, choice.c_str()));
			ASSERT_TRUE(fRobot.WaitIdle());
			ASSERT_TRUE(Window()->Lock());
			EXPECT_STREQ(field->MenuItem()->Label(), choice.c_str());
			EXPECT_EQ(field->Divider(), 117);
			BRect box = field->MenuBar()->Frame();
			EXPECT_EQ(box.left, field->Divider());
			EXPECT_GT(box.Width(), field->StringWidth(choice.c_str()));
			EXPECT_TRUE(field->Bounds().Contains(box))
				<< "the box ends at " << box.right << ", the field at " << field->Bounds().right;
			EXPECT_TRUE(Page()->Bounds().Contains(field->Frame()));
			Window()->Unlock();
		}
	}
}

} // namespace
