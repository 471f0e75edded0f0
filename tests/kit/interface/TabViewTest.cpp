// The tab view as a person uses it: clicking tabs, the arrow keys, and
// what the pages show and take; and the geometry layout code relies on.

#include <TabView.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kLabels[] = {"File", "Opzioni di Gogo", "Opzioni del programma"};

// Notes the mouse-downs and keys that reach it. Read with the window locked.
class Target : public BView {
public:
	Target(BRect frame, const char* name)
		:
		BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE)
	{
	}
	void MouseDown(BPoint) override { fDowns++; }
	int32 fDowns = 0;
};

// The main window's tab view: 440 × 280 with a back view, the tab view
// inset by 5 and clear of the bottom buttons, three pages laid out from
// TabHeight() as the program does, each with a target at the same place.
class TabViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 100, 540, 380), "Tabs", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS);
		BView* back = new BView(fWindow->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
		back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		fWindow->AddChild(back);
		BRect frame = back->Bounds().InsetByCopy(5, 5);
		frame.bottom -= 29;
		fTabs = new BTabView(frame, "TabView");
		BRect page = fTabs->Bounds().InsetByCopy(10, 10);
		page.right -= 2;
		page.bottom -= fTabs->TabHeight() + 3;
		fPageFrame = page;
		for (int32 i = 0; i < 3; i++) {
			BView* view = new BView(page, kLabels[i], B_FOLLOW_NONE, 0);
			view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
			fTargets.push_back(new Target(BRect(20, 20, 120, 60), ("Target" + std::to_string(i)).c_str()));
			view->AddChild(fTargets.back());
			fPages.push_back(view);
			fTabs->AddTab(view, new BTab());
		}
		back->AddChild(fTabs);
		fTabs->SetTabWidth(B_WIDTH_FROM_WIDEST);
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitIdle());
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	template<typename Function>
	void Locked(Function function)
	{
		ASSERT_TRUE(fWindow->Lock());
		function();
		fWindow->Unlock();
	}

	BPoint TabPoint(int32 index)
	{
		BPoint point;
		Locked([&] {
			BRect frame = fTabs->TabFrame(index);
			point = fWindow->ConvertFromScreen(fTabs->ConvertToScreen(
				BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2 + 2)));
		});
		return point;
	}

	std::vector<int32> Downs()
	{
		std::vector<int32> downs;
		Locked([&] {
			for (Target* target : fTargets)
				downs.push_back(target->fDowns);
		});
		return downs;
	}

	Robot fRobot;
	BWindow* fWindow = nullptr;
	BTabView* fTabs = nullptr;
	std::vector<BView*> fPages;
	std::vector<Target*> fTargets;
	BRect fPageFrame;
};

TEST_F(TabViewTest, OnlyTheSelectedPageShowsAndTakesClicks)
{
	// The first page shows at start, without any selection made.
	Locked([&] {
		EXPECT_EQ(fTabs->Selection(), 0);
		EXPECT_FALSE(fPages[0]->IsHidden());
		EXPECT_TRUE(fPages[1]->IsHidden());
		EXPECT_TRUE(fPages[2]->IsHidden());
	});
	// The three targets lie at the same place: a click there reaches the
	// shown page's only.
	ASSERT_TRUE(fRobot.Click(fTargets[0]));
	ASSERT_TRUE(fRobot.WaitIdle());
	EXPECT_EQ(Downs(), (std::vector<int32>{1, 0, 0}));

	for (int32 tab : {2, 1}) {
		SCOPED_TRACE(tab);
		ASSERT_TRUE(fRobot.ClickAt(fWindow, TabPoint(tab)));
		ASSERT_TRUE(fRobot.WaitIdle());
		Locked([&] {
			EXPECT_EQ(fTabs->Selection(), tab);
			for (int32 i = 0; i < 3; i++)
				EXPECT_EQ(fPages[i]->IsHidden(), i != tab) << i;
		});
		// A hidden page's target is found, but clicking where it is does
		// nothing to it.
		std::vector<int32> before = Downs();
		ASSERT_TRUE(fRobot.Click(fTargets[0]));
		ASSERT_TRUE(fRobot.WaitIdle());
		std::vector<int32> after = Downs();
		EXPECT_EQ(after[0], before[0]);
		EXPECT_EQ(after[tab], before[tab] + 1);
	}
}

TEST_F(TabViewTest, PagesLaidOutWithTabHeightSitInsideTheBoxBelowTheTabs)
{
	Locked([&] {
		BView* container = fTabs->ContainerView();
		BRect box = container->Frame();
		for (int32 i = 0; i < fTabs->CountTabs(); i++) {
			BRect page = container->ConvertToParent(fPages[i]->Frame());
			EXPECT_TRUE(box.Contains(page)) << i;
			EXPECT_FALSE(page.Intersects(fTabs->TabFrame(i))) << i;
			EXPECT_EQ(fPages[i]->Parent(), container);
		}
		// The tabs are as tall as TabHeight() says, and it fits the font.
		font_height font;
		be_plain_font->GetHeight(&font);
		EXPECT_GE(fTabs->TabHeight(), font.ascent + font.descent + 4);
		EXPECT_EQ(fTabs->TabFrame(0).Height(), fTabs->TabHeight());
		EXPECT_GE(box.top, fTabs->TabHeight());
	});
}

TEST_F(TabViewTest, TabWidthsFollowTheSetting)
{
	Locked([&] {
		float widest = 0;
		for (const char* label : kLabels)
			widest = std::max(widest, be_plain_font->StringWidth(label));
		BRect bounds = fTabs->Bounds();

		struct Case {
			button_width setting;
			float width; // the tab view's width
		};
		for (Case test : {Case{B_WIDTH_AS_USUAL, 430}, Case{B_WIDTH_FROM_WIDEST, 430},
				 Case{B_WIDTH_FROM_LABEL, 430}, Case{B_WIDTH_FROM_WIDEST, 800}}) {
			SCOPED_TRACE(int(test.setting));
			SCOPED_TRACE(test.width);
			fTabs->ResizeTo(test.width, bounds.Height());
			fTabs->SetTabWidth(test.setting);
			std::vector<float> widths;
			for (int32 i = 0; i < 3; i++) {
				BRect frame = fTabs->TabFrame(i);
				widths.push_back(frame.Width() + 1);
				// Every label fits its tab whole, the tabs stand side by
				// side, and none reaches past the view.
				EXPECT_GT(frame.Width(), be_plain_font->StringWidth(kLabels[i]) + 8);
				EXPECT_LE(frame.right, fTabs->Bounds().right);
				if (i > 0) {
					EXPECT_EQ(frame.left, fTabs->TabFrame(i - 1).right + 1);
				}
			}
			switch (test.setting) {
				case B_WIDTH_FROM_WIDEST:
					EXPECT_EQ(widths[0], widths[1]);
					EXPECT_EQ(widths[1], widths[2]);
					EXPECT_GT(widths[0], widest);
					break;
				case B_WIDTH_AS_USUAL:
					// Short labels get the usual width, a long one more.
					EXPECT_EQ(widths[0], 100);
					EXPECT_GE(widths[1], 100);
					EXPECT_GT(widths[2], 100);
					break;
				default:
					EXPECT_LT(widths[0], widths[1]);
					EXPECT_LT(widths[1], widths[2]);
					break;
			}
		}
		fTabs->ResizeTo(bounds.Width(), bounds.Height());
	});
}

TEST_F(TabViewTest, ArrowKeysSelectTheNeighbouringTabAndFocusLeavesAHiddenPage)
{
	Locked([&] { fTargets[0]->MakeFocus(true); });
	ASSERT_TRUE(fRobot.ClickAt(fWindow, TabPoint(1)));
	ASSERT_TRUE(fRobot.WaitIdle());
	Locked([&] {
		// The keyboard does not stay on a page nobody sees.
		EXPECT_NE(fWindow->CurrentFocus(), fTargets[0]);
		fTabs->MakeFocus(true);
	});

	struct Step {
		uint32 key;
		int32 selection;
	};
	for (Step step : {Step{B_RIGHT_ARROW, 2}, Step{B_RIGHT_ARROW, 2}, Step{B_LEFT_ARROW, 1},
			 Step{B_LEFT_ARROW, 0}, Step{B_LEFT_ARROW, 0}}) {
		ASSERT_TRUE(fRobot.KeyPress(step.key, 0, fWindow));
		ASSERT_TRUE(fRobot.WaitIdle());
		Locked([&] {
			EXPECT_EQ(fTabs->Selection(), step.selection);
			EXPECT_EQ(fTabs->FocusTab(), step.selection);
			EXPECT_FALSE(fPages[step.selection]->IsHidden());
		});
	}
}

TEST(TabModel, ATabIsLabelledByItsViewAndRemovingHandsItBack)
{
	BTabView tabs(BRect(0, 0, 300, 200), "Tabs");
	BView* first = new BView(BRect(0, 0, 50, 50), "Uno", B_FOLLOW_NONE, 0);
	BView* second = new BView(BRect(0, 0, 50, 50), "Due", B_FOLLOW_NONE, 0);
	tabs.AddTab(first);
	tabs.AddTab(second);
	ASSERT_EQ(tabs.CountTabs(), 2);
	EXPECT_STREQ(tabs.TabAt(0)->Label(), "Uno");
	EXPECT_EQ(tabs.ViewForTab(1), second);
	EXPECT_EQ(tabs.TabAt(2), nullptr);
	tabs.TabAt(1)->SetLabel("Tre");
	EXPECT_STREQ(second->Name(), "Tre");

	tabs.Select(1);
	EXPECT_EQ(tabs.Selection(), 1);
	tabs.Select(7);
	EXPECT_EQ(tabs.Selection(), 1);

	BTab* removed = tabs.RemoveTab(1);
	ASSERT_NE(removed, nullptr);
	EXPECT_EQ(removed->View(), second);
	EXPECT_EQ(second->Parent(), nullptr);
	EXPECT_FALSE(second->IsHidden());
	EXPECT_EQ(tabs.CountTabs(), 1);
	EXPECT_EQ(tabs.Selection(), 0);
	EXPECT_FALSE(first->IsHidden());
	delete removed; // and its view with it
}

}
