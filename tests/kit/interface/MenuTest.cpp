// Menus as a person uses them: with the mouse (click and click, or press,
// drag and release) and with the keyboard, through the display server.

#include "MenuTestSupport.h"

#include <Application.h>

#include <server/DisplayServer.h>

#include <cstring>
#include <functional>

namespace {

class MenuTest : public MenuWindowTest {
protected:
	void SetUp() override
	{
		MenuWindowTest::SetUp();
		ShowWindow();
	}

	// Waits for `count` messages in the log, then for quiet, and returns
	// the log.
	std::vector<MessageLog::Entry> LogAfter(size_t count)
	{
		EXPECT_TRUE(fRobot.WaitFor([&] { return gLog.Count() >= count; }));
		EXPECT_TRUE(fRobot.WaitIdle());
		return gLog.Entries();
	}

	// An open menu's item centre, in the main window's coordinates (for
	// a drag that the main window follows while the button is held).
	BPoint ItemPointInWindow(const char* label)
	{
		int32 id = 0;
		BPoint point;
		EXPECT_TRUE(fRobot.WaitFor([&] { return fRobot.MenuItemPoint(label, &id, &point); }));
		server::WindowInfo info;
		EXPECT_TRUE(server::DisplayServer::Get()->GetWindowInfo(id, &info));
		BRect frame;
		EXPECT_TRUE(fRobot.WindowFrame(fWindow, &frame));
		return point + info.spec.frame.LeftTop() - frame.LeftTop();
	}

	BPoint TitlePoint(int32 index)
	{
		BPoint point;
		Locked(fWindow, [&] {
			BRect frame = fParts.bar->ItemAt(index)->Frame();
			point = fParts.bar->ConvertToParent(
				BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		});
		return point;
	}

};

TEST_F(MenuTest, AChoiceWithTheMouseReachesTheItemsOwnTarget)
{
	struct Case {
		std::vector<std::string> path;
		const char* target;
		uint32 what;
		int32 index;
	};
	const Case cases[] = {
		{{"Lista", "Apri..."}, "window", kOpen, 2},
		{{"Lista", "Esci"}, "window", kClose, 4},
		{{"?", "Informazioni su..."}, "looper", B_ABOUT_REQUESTED, 2},
		{{"Altro", "Sotto", "Profondo"}, "window", kDeep, 0},
	};
	size_t expected = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path.back());
		ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", test.path));
		std::vector<MessageLog::Entry> log = LogAfter(++expected);
		ASSERT_EQ(log.size(), expected);
		EXPECT_EQ(log.back().target, test.target);
		EXPECT_EQ(log.back().what, test.what);
		EXPECT_EQ(log.back().index, test.index);
		EXPECT_TRUE(fRobot.WaitMenusClosed());
	}
}

TEST_F(MenuTest, PressDragAndReleaseOpensMenusAcrossTheBarAndChooses)
{
	// Pressed on "Lista", the menu opens; dragged over "?", that menu
	// takes its place; released on "Leggimi", it is chosen.
	ASSERT_TRUE(fRobot.MouseMove(fWindow, TitlePoint(0)));
	ASSERT_TRUE(fRobot.MouseDown(fWindow, TitlePoint(0)));
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.lista));

	ASSERT_TRUE(fRobot.MouseMove(fWindow, TitlePoint(1), B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.help));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(fRobot.OpenMenus(), std::vector<BMenu*>{fParts.help});

	BPoint readme = ItemPointInWindow("Leggimi");
	ASSERT_TRUE(fRobot.MouseMove(fWindow, readme, B_PRIMARY_MOUSE_BUTTON));
	ASSERT_TRUE(fRobot.MouseUp(fWindow, readme));
	std::vector<MessageLog::Entry> log = LogAfter(1);
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0].what, kReadme);
	EXPECT_EQ(log[0].target, "window");
	EXPECT_TRUE(fRobot.WaitMenusClosed());
}

TEST_F(MenuTest, TheKeyboardWalksTheMenusAndEnterChooses)
{
	struct Case {
		std::vector<uint32> keys;
		const char* target;
		uint32 what;
	};
	const Case cases[] = {
		{{B_DOWN_ARROW, B_DOWN_ARROW, B_DOWN_ARROW, B_ENTER}, "window", kOpen},
		// Up from nothing selected is the last item; the separator is skipped.
		{{B_UP_ARROW, B_UP_ARROW, B_ENTER}, "window", kOpen},
		// Right goes to the next title's menu, its first item selected.
		{{B_RIGHT_ARROW, B_DOWN_ARROW, B_ENTER}, "looper", B_ABOUT_REQUESTED},
		// Enter on a submenu's item opens it, with its first item selected.
		{{B_RIGHT_ARROW, B_RIGHT_ARROW, B_ENTER, B_ENTER}, "window", kDeep},
		// Left from the first title wraps to the last.
		{{B_LEFT_ARROW, B_ENTER, B_ENTER}, "window", kDeep},
	};
	size_t expected = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(expected);
		ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Lista"));
		for (uint32 key : test.keys) {
			// To whichever window has the focus now: the open menu.
			ASSERT_TRUE(fRobot.KeyPress(key));
			ASSERT_TRUE(fRobot.WaitIdle());
		}
		std::vector<MessageLog::Entry> log = LogAfter(++expected);
		ASSERT_EQ(log.size(), expected);
		EXPECT_EQ(log.back().target, test.target);
		EXPECT_EQ(log.back().what, test.what);
		EXPECT_TRUE(fRobot.WaitMenusClosed());
	}
}

TEST_F(MenuTest, EscapeAndClicksThatChooseNothingLeaveEverythingAsItWas)
{
	// Each way ends with the menus closed (Escape where the menu stays
	// open) and no message sent anywhere.
	struct Case {
		const char* name;
		std::function<void()> act;
	};
	const Case cases[] = {
		{"escape", [&] {
			ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Lista"));
			ASSERT_TRUE(fRobot.KeyPress(B_DOWN_ARROW));
			ASSERT_TRUE(fRobot.WaitIdle());
			ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
		}},
		{"escape in a submenu", [&] {
			ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Altro"));
			ASSERT_TRUE(fRobot.ClickMenuItem("Sotto"));
			ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
		}},
		{"a disabled item, then escape", [&] {
			ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Altro"));
			ASSERT_TRUE(fRobot.ClickMenuItem("Spento"));
			ASSERT_TRUE(fRobot.WaitIdle());
			EXPECT_EQ(fRobot.OpenMenus().size(), 1u);
			ASSERT_TRUE(fRobot.KeyPress(B_ESCAPE));
		}},
		{"the title clicked again", [&] {
			ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Lista"));
			ASSERT_TRUE(fRobot.ClickAt(fWindow, TitlePoint(0)));
		}},
		{"a click outside the menus", [&] {
			ASSERT_TRUE(fRobot.OpenMenu("MenuBar", "Lista"));
			BRect frame;
			ASSERT_TRUE(fRobot.ViewFrameInWindow(fParts.back, &frame));
			ASSERT_TRUE(fRobot.ClickAt(fWindow, BPoint(frame.right - 20, frame.bottom - 20)));
		}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		test.act();
		EXPECT_TRUE(fRobot.WaitMenusClosed());
		ASSERT_TRUE(fRobot.WaitIdle());
		EXPECT_EQ(gLog.Count(), 0u);
	}
	// The click that closed the menu went nowhere else.
	Locked(fWindow, [&] { EXPECT_EQ(fParts.back->fDowns, 0); });
}

TEST_F(MenuTest, ARadioPopUpMarksTheChoiceAndItsFieldShowsIt)
{
	ASSERT_TRUE(fRobot.ChooseFromMenuField("BitRateField", "128 kbps"));
	ASSERT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	auto marked = [&] {
		std::vector<std::string> labels;
		Locked(fWindow, [&] {
			for (int32 i = 0; i < fParts.bitRates->CountItems(); i++) {
				if (fParts.bitRates->ItemAt(i)->IsMarked())
					labels.push_back(fParts.bitRates->ItemAt(i)->Label());
			}
		});
		return labels;
	};
	auto shown = [&] {
		std::string label;
		Locked(fWindow, [&] { label = fParts.bitRateField->MenuItem()->Label(); });
		return label;
	};
	EXPECT_EQ(marked(), std::vector<std::string>{"128 kbps"});
	EXPECT_EQ(shown(), "128 kbps");
	// Items without a message only mark.
	EXPECT_EQ(gLog.Count(), 0u);

	// From the keyboard: the focused field opens on Space with its choice
	// selected; Down and Enter choose the next one.
	Locked(fWindow, [&] { fParts.bitRateField->MakeFocus(true); });
	ASSERT_TRUE(fRobot.KeyPress(B_SPACE, 0, fWindow));
	ASSERT_TRUE(fRobot.WaitMenuOpen(fParts.bitRates));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.KeyPress(B_DOWN_ARROW));
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.KeyPress(B_ENTER));
	ASSERT_TRUE(fRobot.WaitMenusClosed());
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(marked(), std::vector<std::string>{"160 kbps"});
	EXPECT_EQ(shown(), "160 kbps");
	EXPECT_EQ(gLog.Count(), 0u);
}

TEST_F(MenuTest, ARadioItemWithAMessageMarksAndSends)
{
	ASSERT_TRUE(fRobot.ChooseFromMenuField("ModeField", "Joint stereo"));
	std::vector<MessageLog::Entry> log = LogAfter(1);
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0].what, kMode);
	EXPECT_EQ(log[0].index, 2);
	Locked(fWindow, [&] {
		EXPECT_STREQ(fParts.modes->FindMarked()->Label(), "Joint stereo");
		EXPECT_FALSE(fParts.modes->ItemAt(0)->IsMarked());
		EXPECT_STREQ(fParts.modeField->MenuItem()->Label(), "Joint stereo");
	});
}

TEST_F(MenuTest, ADisabledFieldDoesNotOpen)
{
	Locked(fWindow, [&] { fParts.bitRateField->SetEnabled(false); });
	ASSERT_TRUE(fRobot.WaitIdle());
	ASSERT_TRUE(fRobot.Click(fParts.bitRateField->MenuBar()));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_TRUE(fRobot.OpenMenus().empty());
	Locked(fWindow, [&] { EXPECT_STREQ(fParts.bitRates->FindMarked()->Label(), "Default"); });
}

TEST_F(MenuTest, TheBarSpansTheWindowAndFieldsFitTheirWidestChoice)
{
	Locked(fWindow, [&] {
		BRect bar = fParts.bar->Frame();
		float width, height;
		fParts.bar->GetPreferredSize(&width, &height);
		EXPECT_EQ(bar.LeftTop(), BPoint(0, 0));
		EXPECT_EQ(bar.Width(), fWindow->Bounds().Width());
		EXPECT_EQ(bar.Height(), height);
		// Tall enough for the menu font, and every title inside it.
		font_height font;
		be_plain_font->GetHeight(&font);
		EXPECT_GE(bar.Height(), font.ascent + font.descent);
		for (int32 i = 0; i < fParts.bar->CountItems(); i++)
			EXPECT_TRUE(fParts.bar->Bounds().Contains(fParts.bar->ItemAt(i)->Frame()));

		// The field kept its corner, starts its box at the divider, and is
		// wide enough for its widest choice with the arrow mark.
		BMenuField* field = fParts.bitRateField;
		EXPECT_EQ(field->Frame().LeftTop(), BPoint(10, 10));
		EXPECT_EQ(field->MenuBar()->Frame().left, 117);
		float widest = be_plain_font->StringWidth("320 kbps");
		EXPECT_GT(field->Frame().Width(), 117 + widest + 10);
		EXPECT_LT(field->Frame().Height(), 25);
	});
}

TEST(MenuModel, ItemsKeepTheirPlacesAndAreFoundByLabelAndCommand)
{
	BMenu menu("Lista");
	BMenuItem* open = new BMenuItem("Apri...", new BMessage(kOpen));
	BMenuItem* save = new BMenuItem("Salva...", new BMessage(kSave));
	ASSERT_TRUE(menu.AddItem(open));
	ASSERT_TRUE(menu.AddItem(save, 0));
	ASSERT_TRUE(menu.AddSeparatorItem());
	BMenu* sub = new BMenu("Sotto");
	BMenuItem* deep = new BMenuItem("Profondo", new BMessage(kDeep));
	sub->AddItem(deep);
	ASSERT_TRUE(menu.AddItem(sub, 1));

	ASSERT_EQ(menu.CountItems(), 4);
	EXPECT_EQ(menu.ItemAt(0), save);
	EXPECT_EQ(menu.ItemAt(1)->Submenu(), sub);
	EXPECT_EQ(menu.ItemAt(2), open);
	EXPECT_EQ(menu.IndexOf(open), 2);
	EXPECT_EQ(menu.IndexOf(sub), 1);
	EXPECT_EQ(menu.ItemAt(4), nullptr);
	EXPECT_EQ(menu.ItemAt(-1), nullptr);
	EXPECT_EQ(sub->Supermenu(), &menu);
	EXPECT_EQ(sub->Superitem(), menu.ItemAt(1));
	EXPECT_STREQ(menu.ItemAt(1)->Label(), "Sotto");

	EXPECT_EQ(menu.FindItem("Profondo"), deep);
	EXPECT_EQ(menu.FindItem(kDeep), deep);
	EXPECT_EQ(menu.FindItem(kOpen), open);
	EXPECT_EQ(menu.FindItem("Nessuno"), nullptr);
	EXPECT_EQ(deep->Menu(), sub);

	// An item in a menu is refused elsewhere, and so is a bad index.
	BMenu other("Altro");
	EXPECT_FALSE(other.AddItem(open));
	BMenuItem* stray = new BMenuItem("x", nullptr);
	EXPECT_FALSE(other.AddItem(stray, 5));
	delete stray;
	EXPECT_FALSE(menu.AddItem(static_cast<BMenuItem*>(nullptr)));

	// Removing hands the item back, and the rest close up.
	EXPECT_EQ(menu.RemoveItem(int32(0)), save);
	EXPECT_EQ(save->Menu(), nullptr);
	EXPECT_EQ(menu.IndexOf(open), 1);
	EXPECT_TRUE(other.AddItem(save));
}

TEST(MenuModel, RadioModeKeepsOneMarkAndTheSuperitemShowsIt)
{
	BMenuBar bar(BRect(0, 0, 100, 20), "Bar");
	BPopUpMenu* menu = new BPopUpMenu("BitRate");
	BMenuItem* items[3] = {new BMenuItem("Default", nullptr), new BMenuItem("32 kbps", nullptr),
		new BMenuItem("64 kbps", nullptr)};
	for (BMenuItem* item : items)
		menu->AddItem(item);
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	EXPECT_EQ(menu->FindMarked(), nullptr);

	bar.AddItem(menu);
	BMenuItem* superitem = bar.ItemAt(0);
	EXPECT_STREQ(superitem->Label(), "BitRate");

	struct Step {
		int mark;
		const char* shown;
	};
	for (Step step : {Step{0, "Default"}, Step{2, "64 kbps"}, Step{1, "32 kbps"}}) {
		items[step.mark]->SetMarked(true);
		EXPECT_EQ(menu->FindMarked(), items[step.mark]);
		int marks = 0;
		for (BMenuItem* item : items)
			marks += item->IsMarked() ? 1 : 0;
		EXPECT_EQ(marks, 1);
		EXPECT_STREQ(superitem->Label(), step.shown);
	}

	// Out of radio mode, marks are independent.
	BMenu plain("Plain");
	BMenuItem* a = new BMenuItem("a", nullptr);
	BMenuItem* b = new BMenuItem("b", nullptr);
	plain.AddItem(a);
	plain.AddItem(b);
	a->SetMarked(true);
	b->SetMarked(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());

	// A disabled menu disables its items.
	menu->SetEnabled(false);
	EXPECT_FALSE(items[0]->IsEnabled());
	EXPECT_FALSE(superitem->IsEnabled());
}


// An item aimed at the application (as "Informazioni su..." is) reaches
// its AboutRequested(), chosen with the mouse or the keyboard, and the
// window it was chosen from gets nothing.
class AboutApp : public BApplication {
public:
	AboutApp() : BApplication("application/x-vnd.Pendrel-menus-test") {}

	void ReadyToRun() override
	{
		MenuWindowParts parts = BuildMenuWindow(nullptr);
		parts.about->SetTarget(be_app);
		parts.window->Show();
	}

	void AboutRequested() override
	{
		BMessage about(B_ABOUT_REQUESTED);
		gLog.Add("application", &about);
	}
};

TEST(MenuApplication, AnItemAimedAtTheApplicationReachesIt)
{
	gLog.Clear();
	Robot robot;
	ASSERT_TRUE(robot.StartApp([] { return new AboutApp(); }));

	ASSERT_TRUE(robot.ChooseMenuItem("MenuBar", {"?", "Informazioni su..."}));
	ASSERT_TRUE(robot.WaitFor([] { return gLog.Count() >= 1; }));
	ASSERT_TRUE(robot.WaitMenusClosed());

	ASSERT_TRUE(robot.OpenMenu("MenuBar", "?"));
	for (uint32 key : {B_DOWN_ARROW, B_DOWN_ARROW, B_ENTER}) {
		ASSERT_TRUE(robot.KeyPress(key));
		ASSERT_TRUE(robot.WaitIdle());
	}
	ASSERT_TRUE(robot.WaitFor([] { return gLog.Count() >= 2; }));
	ASSERT_TRUE(robot.WaitIdle());

	std::vector<MessageLog::Entry> log = gLog.Entries();
	ASSERT_EQ(log.size(), 2u);
	for (const MessageLog::Entry& entry : log) {
		EXPECT_EQ(entry.target, "application");
		EXPECT_EQ(entry.what, uint32(B_ABOUT_REQUESTED));
	}
	EXPECT_TRUE(robot.StopApp());
}

}
