// The gallery's menus and tabs: a window laid out as the program's main
// window (a menu bar, a tab view of three pages, the two buttons), with
// the menu fields of the encoder options page, drawn with each tab in
// front, and the open menus of the bar and of a field, hovered, with the
// marked item's check.

#include <Button.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <private/interface/MenuTracker.h>
#include <PopUpMenu.h>
#include <TabView.h>
#include <Window.h>
#include <robot/Robot.h>
#include <server/DisplayServer.h>

#include "GalleryPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The field spans the page's width, and the shared divider lines up the menus of the whole column.
// The field is returned so that a caller can change its state after it joins the page.
BMenuField*
AddField(BView* page, float top, const char* name, const char* label, BMenu* menu)
{
	BMenuField* field = new BMenuField(BRect(0, top, page->Bounds().right, top + 20), name, label,
		menu);
	field->SetDivider(117);
	field->ResizeToPreferred();
	page->AddChild(field);
	return field;
}

// The marked item is found by its label, which must match one built in the loop exactly, as the
// result is used unchecked. A pop-up menu is in radio mode by default, so one item is marked at a
// time and the field shows its label.
BPopUpMenu*
Rates()
{
	BPopUpMenu* menu = new BPopUpMenu("BitRate");
	menu->AddItem(new BMenuItem("Default", nullptr));
	menu->AddSeparatorItem();
	for (int rate : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
		menu->AddItem(new BMenuItem((std::to_string(rate) + " kbps").c_str(), nullptr));
	menu->FindItem("128 kbps")->SetMarked(true);
	menu->SetTriggersEnabled(false);
	return menu;
}

// A label that starts with "-" stands for a separator, which takes an index too: "Monofonico" is
// item 2.
BPopUpMenu*
Modes()
{
	BPopUpMenu* menu = new BPopUpMenu("OutputMode");
	for (const char* label : {"Default", "-", "Monofonico", "Stereo", "Joint stereo"}) {
		if (label[0] == '-')
			menu->AddSeparatorItem();
		else
			menu->AddItem(new BMenuItem(label, nullptr));
	}
	menu->ItemAt(0)->SetMarked(true);
	return menu;
}

BWindow*
BuildMainLikeWindow()
{
	BWindow* window = new BWindow(BRect(100, 100, 540, 380), "Pendrel 1.2", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	// The rectangle is a placeholder: the bar takes its width from the window and its height from
	// its items. Its frame is therefore read only after the items are in and the bar is added, to
	// find where the rest of the window starts.
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar");
	BMenu* lista = new BMenu("Lista");
	lista->AddItem(new BMenuItem("Nuova", new BMessage('NWLS')));
	lista->AddItem(new BMenuItem("Salva...", new BMessage('SVLS')));
	lista->AddItem(new BMenuItem("Apri...", new BMessage('OPLS')));
	lista->AddSeparatorItem();
	lista->AddItem(new BMenuItem("Esci", new BMessage('CLOS')));
	bar->AddItem(lista);
	BMenu* help = new BMenu("?");
	help->AddItem(new BMenuItem("Leggimi", new BMessage('READ')));
	help->AddSeparatorItem();
	help->AddItem(new BMenuItem("Informazioni su...", new BMessage(B_ABOUT_REQUESTED)));
	bar->AddItem(help);
	window->AddChild(bar);

	BRect rest = window->Bounds();
	rest.top = bar->Frame().bottom + 1;
	BView* back = new BView(rest, "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(back);

	BRect bounds = back->Bounds();
	BButton* close = new BButton(BRect(bounds.right - 79, bounds.bottom - 29, bounds.right - 5,
		bounds.bottom - 5), "CloseButton", "Esci", new BMessage('CLOS'),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	close->ResizeToPreferred();
	back->AddChild(close);
	// The second button is placed from the first one's real width. At a width of 74 it would end
	// at right - 83, four pixels before the first, which starts at right - 79.
	float cw = close->Bounds().Width();
	BButton* encode = new BButton(BRect(bounds.right - cw - 83, bounds.bottom - 29,
		bounds.right - cw - 9, bounds.bottom - 5), "EncodeButton", "Codifica!",
		new BMessage('ENCD'), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	encode->ResizeToPreferred();
	back->AddChild(encode);

	// The tab view keeps 5 pixels from each edge and gives up 29 more at the bottom for the row of
	// buttons.
	BRect frame = bounds.InsetByCopy(5, 5);
	frame.bottom -= 29;
	BTabView* tabs = new BTabView(frame, "TabView");
	BRect page = tabs->Bounds().InsetByCopy(10, 10);
	page.right -= 2;
	page.bottom -= tabs->TabHeight() + 3;
	// The tabs are created without a label and show the names of their views, so these names are
	// the visible text. Their order gives the indexes used by ViewForTab and SelectTab, from 0.
	for (const char* name : {"File", "Opzioni di Gogo", "Opzioni del programma"}) {
		BView* view = new BView(page, name, B_FOLLOW_NONE, 0);
		view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		tabs->AddTab(view, new BTab());
	}
	BView* options = tabs->ViewForTab(1);
	AddField(options, 0, "BitRateField", "Bit rate:", Rates());
	AddField(options, 25, "OutputModeField", "Modalità:", Modes());
	BPopUpMenu* off = new BPopUpMenu("Off");
	off->AddItem(new BMenuItem("Joint stereo", nullptr));
	off->ItemAt(0)->SetMarked(true);
	AddField(options, 50, "DisabledField", "Disabilitato:", off)->SetEnabled(false);
	back->AddChild(tabs);
	// Every tab gets the width that the longest label needs.
	tabs->SetTabWidth(B_WIDTH_FROM_WIDEST);
	return window;
}

// The pop-up window of the menu open now.
BWindow*
OpenMenuWindow(Robot& robot)
{
	// Menu windows that are hidden are passed over, so a closed menu's window is not mistaken for
	// the open one. With several open, the first in the robot's list is returned, and with none,
	// null.
	for (BWindow* window : robot.Windows()) {
		if (dynamic_cast<BPrivate::MenuWindow*>(window) != nullptr && !window->IsHidden())
			return window;
	}
	return nullptr;
}

// The item's point is polled for, since the menu may still be opening. The move then goes straight
// to the display server with no button pressed, so the item is highlighted but not chosen. A
// failed ASSERT leaves only this helper, and the test goes on.
void
Hover(Robot& robot, const char* label)
{
	int32 id = 0;
	BPoint point;
	ASSERT_TRUE(robot.WaitFor([&] { return robot.MenuItemPoint(label, &id, &point); }));
	server::InputEvent move;
	move.kind = server::InputEvent::kMouseMoved;
	move.where = point;
	ASSERT_TRUE(server::DisplayServer::Get()->DeliverInput(id, move));
	ASSERT_TRUE(robot.WaitIdle());
}

void
SaveOpenMenu(Robot& robot, const char* name)
{
	BWindow* popUp = OpenMenuWindow(robot);
	ASSERT_NE(popUp, nullptr);
	ASSERT_TRUE(robot.WaitDrawn(popUp));
	SaveAndCompare(robot, popUp, name);
}

void
SelectTab(Robot& robot, BWindow* window, int32 index)
{
	// The lock is released before the wait: the window's thread needs it to draw the new page, so
	// waiting with it held would block both.
	ASSERT_TRUE(window->Lock());
	static_cast<BTabView*>(window->FindView("TabView"))->Select(index);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
}

TEST(Gallery, MenusFieldsAndTabs)
{
	Robot robot;
	BWindow* window = nullptr;
	ASSERT_TRUE(robot.StartTestApp([&] {
		window = BuildMainLikeWindow();
		window->Show();
	}));
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "tabs-first.png", GalleryFrame::kDecorated);

	SelectTab(robot, window, 2);
	SaveAndCompare(robot, window, "tabs-third.png", GalleryFrame::kDecorated);

	// The options page with its fields, the first one focused.
	SelectTab(robot, window, 1);
	ASSERT_TRUE(window->Lock());
	window->FindView("BitRateField")->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "menu-fields.png", GalleryFrame::kDecorated);

	// A field's menu, open over the page: the marked rate checked, the
	// pointer on another.
	ASSERT_TRUE(robot.OpenMenu("BitRateField"));
	// This is not the marked rate, 128, so the picture shows the highlight and the check on
	// different items.
	Hover(robot, "160 kbps");
	SaveOpenMenu(robot, "menu-field-open.png");
	SaveAndCompare(robot, window, "menu-field-open-window.png", GalleryFrame::kDecorated);
	ASSERT_TRUE(robot.KeyPress(B_ESCAPE));
	// The menu must be gone before the next one opens, because OpenMenuWindow takes the first
	// visible menu window and could pick this one again.
	ASSERT_TRUE(robot.WaitMenusClosed());

	// The bar's first menu, open, the pointer on its second item.
	ASSERT_TRUE(robot.OpenMenu("MenuBar", "Lista"));
	// This menu has no marked item, so its picture shows the hover highlight without a check.
	Hover(robot, "Salva...");
	SaveOpenMenu(robot, "menu-bar-open.png");
	ASSERT_TRUE(robot.WaitDrawn(window));
	SaveAndCompare(robot, window, "menu-bar-open-window.png", GalleryFrame::kDecorated);
	ASSERT_TRUE(robot.KeyPress(B_ESCAPE));
	ASSERT_TRUE(robot.WaitMenusClosed());

	EXPECT_TRUE(robot.StopApp());
}

}
