// The keyboard without the mouse, as R5 had it: Tab and Shift+Tab walk
// every control a person can use, in the order of the view tree, past the
// hidden and the disabled ones; Space, Return and the arrows operate the
// control that has the focus; and that control wears the blue focus mark,
// a point wide at any scale, while its window is active.

#include "ControlsFixture.h"
#include "InterfaceTestSupport.h"

#include <Alert.h>
#include <Button.h>
#include <CheckBox.h>
#include <Invoker.h>
#include <ListView.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TabView.h>
#include <TextControl.h>
#include <TextView.h>
#include <server/DisplayServer.h>

#include <GalleryPath.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace controls_test;

namespace {

enum : uint32 {
	kPressed = 'TBUT',
	kDefaultPressed = 'TDEF',
	kToggled = 'TCHK',
	kEntered = 'TTXT',
	// Outside the codes the window records, which take their source for a
	// control: a menu item's source is the item, a list's the list.
	kChosen = 'MNCH',
	kInvoked = 'LSTI',
	kAnswered = 'TALR'
};

constexpr int32 kListItems = 20;

// Every kind of control the kit has, one of each, with a disabled button
// and a hidden check box that navigation must pass by, and views that it
// must never stop at (a label, a status bar, the list's scroll bar). The
// tab view's pages hold a control each; only the shown page's is reached.
RecordingWindow*
BuildKeysWindow()
{
	RecordingWindow* window = new RecordingWindow(BRect(100, 100, 519, 499), "Keys");
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);

	back->AddChild(new BButton(BRect(10, 10, 84, 34), "Button", "Salta file",
		new BMessage(kPressed)));
	BButton* disabled = new BButton(BRect(94, 10, 168, 34), "Disabled", "Sfoglia...",
		new BMessage(kPressed));
	disabled->SetEnabled(false);
	back->AddChild(disabled);
	BButton* standard = new BButton(BRect(180, 7, 260, 37), "Default", "Codifica!",
		new BMessage(kDefaultPressed));
	back->AddChild(standard);
	standard->MakeDefault(true);

	back->AddChild(new BCheckBox(BRect(10, 45, 200, 63), "Check", "Disabilita psico-acustica",
		new BMessage(kToggled)));
	BCheckBox* hidden = new BCheckBox(BRect(210, 45, 400, 63), "HiddenCheck", "Nascosta",
		new BMessage(kToggled));
	hidden->Hide();
	back->AddChild(hidden);

	BPopUpMenu* rates = new BPopUpMenu("Bit rate");
	for (const char* label : {"128", "160", "192"})
		rates->AddItem(new BMenuItem(label, new BMessage(kChosen)));
	rates->ItemAt(0)->SetMarked(true);
	back->AddChild(new BMenuField(BRect(10, 70, 200, 90), "Field", "Bit rate:", rates));

	back->AddChild(new BTextControl(BRect(10, 97, 400, 117), "Text", "Cartella:", "",
		new BMessage(kEntered)));

	BTextView* notes = new BTextView(BRect(10, 125, 190, 215), "Notes", BRect(2, 2, 178, 88),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	back->AddChild(notes);

	BListView* list = new BListView(BRect(0, 0, 170, 88), "List", B_MULTIPLE_SELECTION_LIST);
	for (int32 i = 0; i < kListItems; i++)
		list->AddItem(new BStringItem(("File " + std::to_string(i) + ".wav").c_str()));
	list->SetInvocationMessage(new BMessage(kInvoked));
	BScrollView* scroll = new BScrollView("ListScroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0,
		false, true);
	scroll->MoveTo(210, 125);
	back->AddChild(scroll);

	back->AddChild(new BStringView(BRect(10, 222, 200, 236), "Label", "Non navigabile"));
	BStatusBar* progress = new BStatusBar(BRect(210, 220, 400, 250), "Progress");
	back->AddChild(progress);

	BTabView* tabs = new BTabView(BRect(10, 258, 409, 389), "Tabs");
	BRect page = tabs->Bounds().InsetByCopy(10, 10);
	page.bottom -= tabs->TabHeight() + 3;
	BView* first = new BView(page, "Primo", B_FOLLOW_NONE, 0);
	first->AddChild(new BCheckBox(BRect(10, 10, 200, 28), "PageCheck", "Sovrascrivi",
		new BMessage(kToggled)));
	tabs->AddTab(first, new BTab());
	BView* second = new BView(page, "Secondo", B_FOLLOW_NONE, 0);
	second->AddChild(new BButton(BRect(10, 10, 84, 34), "PageButton", "Prova",
		new BMessage(kPressed)));
	tabs->AddTab(second, new BTab());
	back->AddChild(tabs);
	return window;
}

// The focus as a person names it: a text control's field is the control.
std::string
FocusName(BWindow* window)
{
	BView* focus = window->CurrentFocus();
	if (focus == nullptr)
		return "";
	if (dynamic_cast<BTextControl*>(focus->Parent()) != nullptr)
		focus = focus->Parent();
	return focus->Name();
}

// What the window shows and what reached its target, read at once.
struct Look {
	std::string focus;
	size_t pressed = 0;
	size_t defaultPressed = 0;
	size_t toggled = 0;
	size_t chosen = 0;
	size_t invoked = 0;
	int32 check = -1;
	std::string marked;
	std::string text;
	std::string notes;
	std::vector<int32> selection;
	int32 page = -1;
	size_t menusOpen = 0;

	std::string Describe() const
	{
		std::ostringstream out;
		out << "focus " << focus << ", pressed " << pressed << ", default " << defaultPressed
			<< ", toggled " << toggled << ", chosen " << chosen << ", invoked " << invoked
			<< ", check " << check << ", marked " << marked << ", text \"" << text
			<< "\", notes \"" << notes << "\", page " << page << ", menus " << menusOpen
			<< ", selection";
		for (int32 index : selection)
			out << " " << index;
		return out.str();
	}
};

struct Key {
	uint32 key;
	uint32 modifiers = 0;
};

class NavigationTest : public ::testing::Test {
protected:
	void TearDown() override
	{
		if (fRobot.OpenMenus().size() > 0) {
			fRobot.KeyPress(B_ESCAPE);
			fRobot.WaitMenusClosed();
		}
		Close();
	}

	void Open()
	{
		fWindow = BuildKeysWindow();
		fChosen = 0;
		fInvoked = 0;
		fWindow->SetHandler([this](BMessage* message) {
			if (message->what == kChosen)
				fChosen++;
			else if (message->what == kInvoked)
				fInvoked++;
			else
				return false;
			return true;
		});
		fWindow->Show();
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
	}

	// Each key to the window that has the focus then (an open menu's,
	// once one opens), waiting until nothing moves.
	void Press(const std::vector<Key>& keys)
	{
		for (const Key& key : keys) {
			ASSERT_TRUE(fRobot.KeyPress(key.key, key.modifiers));
			ASSERT_TRUE(fRobot.WaitIdle());
		}
	}

	std::string Focus()
	{
		fWindow->Lock();
		std::string name = FocusName(fWindow);
		fWindow->Unlock();
		return name;
	}

	// Tab (Shift+Tab backwards), or Control+Tab out of the text view that
	// takes Tab as text, as a person walks the window.
	bool Step(bool forward = true)
	{
		uint32 modifiers = forward ? 0 : B_SHIFT_KEY;
		if (Focus() == "Notes")
			modifiers |= B_CONTROL_KEY;
		return fRobot.KeyPress(B_TAB, modifiers, fWindow) && fRobot.WaitIdle();
	}

	// Walks until the view of that name has the focus; false when a whole
	// round of the window never gets there.
	bool TabTo(const char* name)
	{
		for (int i = 0; i < 20; i++) {
			if (Focus() == name)
				return true;
			if (!Step())
				return false;
		}
		return Focus() == name;
	}

	Look Read()
	{
		Look look;
		look.pressed = fWindow->Count(kPressed);
		look.defaultPressed = fWindow->Count(kDefaultPressed);
		look.toggled = fWindow->Count(kToggled);
		look.chosen = fChosen;
		look.invoked = fInvoked;
		look.menusOpen = fRobot.OpenMenus().size();
		fWindow->Lock();
		look.focus = FocusName(fWindow);
		look.check = static_cast<BCheckBox*>(fWindow->FindView("Check"))->Value();
		BMenuItem* marked = static_cast<BMenuField*>(fWindow->FindView("Field"))->Menu()
			->FindMarked();
		look.marked = marked != nullptr ? marked->Label() : "";
		look.text = static_cast<BTextControl*>(fWindow->FindView("Text"))->Text();
		look.notes = static_cast<BTextView*>(fWindow->FindView("Notes"))->Text();
		BListView* list = static_cast<BListView*>(fWindow->FindView("List"));
		for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
			look.selection.push_back(list->CurrentSelection(i));
		look.page = static_cast<BTabView*>(fWindow->FindView("Tabs"))->Selection();
		fWindow->Unlock();
		return look;
	}

	// The list owns none of its items, as on R5: they go before the window.
	void Close()
	{
		if (fWindow == nullptr || !fWindow->Lock())
			return;
		BListView* list = static_cast<BListView*>(fWindow->FindView("List"));
		std::vector<BListItem*> items;
		for (int32 i = 0; i < list->CountItems(); i++)
			items.push_back(list->ItemAt(i));
		list->MakeEmpty();
		for (BListItem* item : items)
			delete item;
		fWindow->Quit();
		fWindow = nullptr;
	}

	Robot fRobot;
	RecordingWindow* fWindow = nullptr;
	std::atomic<size_t> fChosen{0};
	std::atomic<size_t> fInvoked{0};
};

}  // namespace

TEST_F(NavigationTest, TabWalksEveryUsableControlInTreeOrderAndShiftTabWalksBack)
{
	ASSERT_NO_FATAL_FAILURE(Open());
	const std::vector<std::string> order = {"Button", "Default", "Check", "Field", "Text",
		"Notes", "List", "Tabs", "PageCheck"};
	EXPECT_EQ(Focus(), "");
	std::vector<std::string> forward;
	for (size_t i = 0; i <= order.size(); i++) {
		ASSERT_TRUE(Step());
		forward.push_back(Focus());
	}
	std::vector<std::string> expected = order;
	expected.push_back(order.front());
	EXPECT_EQ(forward, expected) << "from the last control Tab goes round to the first";

	std::vector<std::string> backward;
	for (size_t i = 0; i < order.size(); i++) {
		ASSERT_TRUE(Step(false));
		backward.push_back(Focus());
	}
	expected.assign(order.rbegin(), order.rend());
	EXPECT_EQ(backward, expected);

	// The other page's control is reached once its page shows, its first
	// page's no more; a control enabled again takes its place again.
	fWindow->Lock();
	static_cast<BTabView*>(fWindow->FindView("Tabs"))->Select(1);
	static_cast<BButton*>(fWindow->FindView("Disabled"))->SetEnabled(true);
	fWindow->FindView("Default")->MakeFocus(true);
	fWindow->Unlock();
	ASSERT_TRUE(Step(false));
	EXPECT_EQ(Focus(), "Disabled");
	ASSERT_TRUE(TabTo("Tabs"));
	ASSERT_TRUE(Step());
	EXPECT_EQ(Focus(), "PageButton");
}

TEST_F(NavigationTest, TheKeysOperateTheFocusedControlAsOnR5)
{
	const uint32 ctrl = B_CONTROL_KEY;
	struct Case {
		const char* focus;
		std::vector<Key> keys;
		const char* what;
		std::function<bool(const Look&)> happened;
	};
	const Case cases[] = {
		{"Button", {{B_SPACE}}, "Space presses the button",
			[](const Look& l) { return l.pressed == 1 && l.defaultPressed == 0; }},
		{"Button", {{B_ENTER}}, "Return presses the focused button, not the default",
			[](const Look& l) { return l.pressed == 1 && l.defaultPressed == 0; }},
		{"Check", {{B_ENTER}}, "Return elsewhere presses the default button",
			[](const Look& l) { return l.defaultPressed == 1 && l.check == 0; }},
		{"Check", {{B_SPACE}}, "Space ticks the box",
			[](const Look& l) { return l.check == 1 && l.toggled == 1; }},
		{"Check", {{B_SPACE}, {B_SPACE}}, "and clears it again",
			[](const Look& l) { return l.check == 0 && l.toggled == 2; }},
		{"Field", {{B_SPACE}, {B_DOWN_ARROW}, {B_ENTER}}, "Space opens the menu, Return chooses",
			[](const Look& l) {
				return l.marked == "160" && l.chosen == 1 && l.menusOpen == 0 && l.focus == "Field";
			}},
		{"Field", {{B_ENTER}, {B_DOWN_ARROW}, {B_DOWN_ARROW}, {B_ENTER}},
			"Return opens it too, the arrows walk it",
			[](const Look& l) { return l.marked == "192" && l.chosen == 1 && l.menusOpen == 0; }},
		{"Field", {{B_DOWN_ARROW}, {B_DOWN_ARROW}, {B_UP_ARROW}, {B_ENTER}},
			"Down opens it on the marked item",
			[](const Look& l) { return l.marked == "128" && l.chosen == 1 && l.menusOpen == 0; }},
		{"Field", {{B_SPACE}, {B_DOWN_ARROW}, {B_ESCAPE}}, "Escape closes it and changes nothing",
			[](const Look& l) {
				return l.marked == "128" && l.chosen == 0 && l.menusOpen == 0 && l.focus == "Field";
			}},
		{"Text", {{'m'}, {'p'}, {'3'}, {B_TAB}}, "Tab leaves the text control",
			[](const Look& l) { return l.text == "mp3" && l.focus == "Notes"; }},
		{"Notes", {{'a'}, {B_TAB}, {'b'}}, "an editable text view takes Tab as text",
			[](const Look& l) { return l.notes == "a\tb" && l.focus == "Notes"; }},
		{"Notes", {{'a'}, {B_ENTER}}, "and Return as a new line, not the default button's",
			[](const Look& l) { return l.notes == "a\n" && l.defaultPressed == 0; }},
		{"Notes", {{B_TAB, ctrl}}, "Control+Tab leaves it",
			[](const Look& l) { return l.notes.empty() && l.focus == "List"; }},
		{"Notes", {{B_TAB, ctrl | B_SHIFT_KEY}}, "Control+Shift+Tab leaves it backwards",
			[](const Look& l) { return l.notes.empty() && l.focus == "Text"; }},
		{"List", {{B_DOWN_ARROW}}, "Down selects the first item",
			[](const Look& l) { return l.selection == std::vector<int32>{0}; }},
		{"List", {{B_DOWN_ARROW}, {B_DOWN_ARROW}, {B_DOWN_ARROW}, {B_UP_ARROW}}, "Up goes back",
			[](const Look& l) { return l.selection == std::vector<int32>{1}; }},
		{"List", {{B_DOWN_ARROW}, {B_DOWN_ARROW, B_SHIFT_KEY}, {B_DOWN_ARROW, B_SHIFT_KEY}},
			"Shift with the arrows stretches the selection",
			[](const Look& l) { return l.selection == (std::vector<int32>{0, 1, 2}); }},
		{"List", {{B_END}}, "End selects the last item",
			[](const Look& l) { return l.selection == std::vector<int32>{kListItems - 1}; }},
		{"List", {{B_END}, {B_HOME}}, "Home the first",
			[](const Look& l) { return l.selection == std::vector<int32>{0}; }},
		{"List", {{B_HOME}, {B_PAGE_DOWN}}, "Page Down a page further",
			[](const Look& l) {
				return l.selection.size() == 1 && l.selection[0] > 2
					&& l.selection[0] < kListItems - 1;
			}},
		{"List", {{B_END}, {B_PAGE_UP}}, "Page Up a page back",
			[](const Look& l) {
				return l.selection.size() == 1 && l.selection[0] > 0
					&& l.selection[0] < kListItems - 3;
			}},
		{"List", {{B_DOWN_ARROW}, {B_ENTER}}, "Return invokes the selection",
			[](const Look& l) { return l.invoked == 1 && l.defaultPressed == 0; }},
		{"Tabs", {{B_RIGHT_ARROW}}, "Right shows the next page",
			[](const Look& l) { return l.page == 1 && l.focus == "Tabs"; }},
		{"Tabs", {{B_RIGHT_ARROW}, {B_LEFT_ARROW}}, "Left the one before",
			[](const Look& l) { return l.page == 0 && l.focus == "Tabs"; }},
		{"Tabs", {{B_RIGHT_ARROW}, {B_TAB}}, "Tab goes on into the page shown",
			[](const Look& l) { return l.page == 1 && l.focus == "PageButton"; }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.focus) + ": " + c.what);
		ASSERT_NO_FATAL_FAILURE(Open());
		ASSERT_TRUE(TabTo(c.focus)) << "Tab never reached " << c.focus;
		ASSERT_NO_FATAL_FAILURE(Press(c.keys));
		EXPECT_TRUE(fRobot.WaitFor([&] { return c.happened(Read()); }, 3000000))
			<< Read().Describe();
		TearDown();
	}
}

// An alert's buttons: Tab walks them, Space and Return press the one that
// has the focus, and Return with none focused presses the default (the
// last one).
TEST_F(NavigationTest, TabWalksAnAlertsButtonsAndSpaceOrReturnPressesTheFocusedOne)
{
	ASSERT_NO_FATAL_FAILURE(Open());
	struct Case {
		std::vector<Key> keys;
		int32 answer;
	};
	const Case cases[] = {
		{{{B_ENTER}}, 2},
		{{{B_TAB}, {B_SPACE}}, 0},
		{{{B_TAB}, {B_TAB}, {B_ENTER}}, 1},
		{{{B_TAB}, {B_TAB}, {B_TAB}, {B_TAB}, {B_SPACE}}, 0},
		{{{B_TAB, B_SHIFT_KEY}, {B_TAB, B_SHIFT_KEY}, {B_SPACE}}, 1},
	};
	size_t answered = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.answer);
		BAlert* alert = new BAlert("Question", "Sovrascrivere il file?", "Annulla", "No", "Sì");
		alert->Go(new BInvoker(new BMessage(kAnswered), fWindow));
		ASSERT_EQ(fRobot.WaitForAlert(), alert);
		ASSERT_TRUE(fRobot.WaitAlertDrawn(alert));
		for (const Key& key : c.keys)
			ASSERT_TRUE(fRobot.KeyPress(key.key, key.modifiers, alert));
		ASSERT_TRUE(fRobot.WaitAlertGone(alert));
		ASSERT_TRUE(fRobot.WaitFor([&] { return fWindow->Count(kAnswered) == answered + 1; }));
		EXPECT_EQ(fWindow->All(kAnswered).back().index, c.answer);
		answered++;
	}
}

namespace {

constexpr rgb_color kNavigationBlue = {0, 0, 229, 255};

// The focus mark in the window's frame, at the scale the test runs at: the
// window of every control, the focus taken by Tab, and the navigation
// blue looked for in each control's frame.
class FocusMarkTest : public NavigationTest, public ::testing::WithParamInterface<int> {
protected:
	void SetUp() override
	{
		setenv("PENDREL_SCALE", std::to_string(GetParam()).c_str(), 1);
		if (fRobot.Scale() != GetParam())
			GTEST_SKIP() << "the display server was made at another scale before this test: "
				"it runs in a process of its own, as ctest runs it";
	}

	void TearDown() override
	{
		NavigationTest::TearDown();
		unsetenv("PENDREL_SCALE");
	}

	// The blue in the view's frame (the scroll view's, for the list, whose
	// border is its mark): how many pixels, the longest line of it along a
	// row and how thick that line is.
	struct Blue {
		int32 pixels = 0;
		int32 longestRun = 0; // along a row, in pixels
		int32 thickness = 0;  // in rows
	};

	Blue BlueIn(const char* name)
	{
		Blue blue;
		BRect frame;
		BView* view = fRobot.FindView(name);
		if (view == nullptr)
			return blue;
		fWindow->Lock();
		if (std::string(name) == "List")
			view = view->Parent();
		BRect bounds = view->Bounds();
		frame = view->ConvertToScreen(bounds);
		frame = fWindow->ConvertFromScreen(frame);
		fWindow->Unlock();

		server::Frame picture;
		if (!server::DisplayServer::Get()->CopyFrame(Robot::ServerId(fWindow), &picture))
			return blue;
		const int32 scale = GetParam();
		const int32 left = int32(frame.left) * scale;
		const int32 top = int32(frame.top) * scale;
		const int32 right = std::min(int32(picture.width), (int32(frame.right) + 1) * scale);
		const int32 bottom = std::min(int32(picture.height), (int32(frame.bottom) + 1) * scale);
		auto isBlue = [&](int32 x, int32 y) {
			return (picture.pixels[size_t(y) * picture.width + size_t(x)] & 0xffffff)
				== (uint32(kNavigationBlue.red) << 16 | uint32(kNavigationBlue.green) << 8
					| kNavigationBlue.blue);
		};
		// The longest horizontal run, and how many rows of blue its middle
		// has from there down: a line's thickness, or a frame's top edge's.
		int32 runY = 0;
		int32 runEnd = 0;
		for (int32 y = top; y < bottom; y++) {
			int32 run = 0;
			for (int32 x = left; x < right; x++) {
				if (isBlue(x, y)) {
					blue.pixels++;
					run++;
				} else {
					run = 0;
				}
				if (run > blue.longestRun) {
					blue.longestRun = run;
					runY = y;
					runEnd = x;
				}
			}
		}
		if (blue.longestRun > 0) {
			int32 middle = runEnd - blue.longestRun / 2;
			while (runY + blue.thickness < bottom && isBlue(middle, runY + blue.thickness))
				blue.thickness++;
		}
		return blue;
	}

	void SaveFocus(const char* name)
	{
		std::string file = "focus-" + std::string(name) + "-scale" + std::to_string(GetParam())
			+ ".png";
		EXPECT_TRUE(fRobot.SaveWindowPNG(fWindow, GalleryPath(file).c_str()));
	}
};

}  // namespace

TEST_P(FocusMarkTest, TheFocusedControlWearsABlueMarkAPointWideOnlyWhileItsWindowIsActive)
{
	ASSERT_NO_FATAL_FAILURE(Open());
	const int32 scale = GetParam();
	const char* const controls[] = {"Button", "Default", "Check", "Field", "Text", "List",
		"Tabs"};
	for (const char* name : controls) {
		SCOPED_TRACE(name);
		EXPECT_EQ(BlueIn(name).pixels, 0) << "blue before it has the focus";
	}
	// Another window, made active by turns: the mark goes with the
	// activation, and comes back with it.
	BWindow* other = MakeWindow(BRect(600, 100, 700, 200), "Other");
	other->Show();
	auto activate = [&](BWindow* window) {
		window->Lock();
		window->Activate(true);
		window->Unlock();
		return fRobot.WaitFor([&] { return window->IsActive(); }) && fRobot.WaitDrawn(fWindow);
	};
	const char* previous = nullptr;
	for (const char* name : controls) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(activate(fWindow));
		ASSERT_TRUE(TabTo(name));
		ASSERT_TRUE(fRobot.WaitDrawn(fWindow));
		Blue blue = BlueIn(name);
		// A line under the label (a frame, for the field and the list), as
		// long as some characters and exactly a point thick.
		EXPECT_GE(blue.longestRun, 12 * scale);
		EXPECT_EQ(blue.thickness, scale);
		if (previous != nullptr) {
			EXPECT_EQ(BlueIn(previous).pixels, 0) << "the mark stayed on " << previous;
		}
		SaveFocus(name);
		previous = name;

		ASSERT_TRUE(activate(other));
		EXPECT_EQ(BlueIn(name).pixels, 0) << "the mark in an inactive window";
	}
	ASSERT_TRUE(activate(fWindow));
	EXPECT_EQ(BlueIn(previous).thickness, scale);
	CloseWindow(other);
}

INSTANTIATE_TEST_SUITE_P(Scales, FocusMarkTest, ::testing::Values(1, 2),
	[](const ::testing::TestParamInfo<int>& info) { return "Scale" + std::to_string(info.param); });
