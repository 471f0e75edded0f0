/*
 * Turns a window's views into a tree of small Node values and answers what each one is, says,
 * holds and does. A node carries a kind, pointers and indices only, so every function looks the
 * object up again through dynamic casts on the view. ViewNode folds inner views into the control
 * they belong to, and Children and Parent walk the resulting tree in opposite directions. Nodes
 * that came from outside have to pass IsValid first, since several functions use the first index
 * and the cast view without testing them. DoAction changes things by imitating a click, or by
 * selecting a tab or invoking a menu item directly.
 */
#include <private/accessibility/AccessibleNode.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <ListItem.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TabView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <cctype>

namespace BPrivate {
namespace accessibility {

namespace {

// Gives null for a null view as well as for a view of another class, so callers can chain it onto
// Parent() or a node's view without a test of their own.
template<typename T>
T*
As(BView* view)
{
	return dynamic_cast<T*>(view);
}

// The control that a view is the inner part of (a text control's text
// view, a menu field's box), or the view itself.
BView*
Outer(BView* view)
{
	// A null view has no parent here and comes straight back as null, which ViewNode then carries
	// into a node that IsValid refuses.
	BView* parent = view != nullptr ? view->Parent() : nullptr;
	if (parent == nullptr)
		return view;
	// Only the text view that the control itself names is folded in; another child of a text
	// control stays a node of its own.
	if (BTextControl* control = As<BTextControl>(parent)) {
		if (control->TextView() == view)
			return control;
	}
	if (As<BMenuField>(parent) != nullptr && As<BMenuBar>(view) != nullptr)
		return parent;
	return view;
}

// A label that a control draws itself, which readers need as an object
// of its own to relate it to the control.
const char*
OwnLabel(BView* view)
{
	const char* label = nullptr;
	if (BMenuField* field = As<BMenuField>(view))
		label = field->Label();
	else if (BTextControl* control = As<BTextControl>(view))
		label = control->Label();
	// An empty label counts as none; otherwise a label node without a name, and a relation
	// pointing at it, would appear.
	return label != nullptr && label[0] != '\0' ? label : nullptr;
}

// The menu whose entries a node lists: a bar's or a menu's own, a menu
// field's pop-up menu.
BMenu*
BaseMenu(BView* view)
{
	// The field is asked first because entry nodes store either the field or a menu as their view,
	// and both have to lead to the menu where their path starts.
	if (BMenuField* field = As<BMenuField>(view))
		return field->Menu();
	return As<BMenu>(view);
}

// The menu that holds the entries below a node of a menu.
BMenu*
MenuBelow(const Node& node)
{
	if (node.kind == Node::kFieldMenu)
		return BaseMenu(node.view);
	if (node.kind == Node::kView)
		return As<BMenuField>(node.view) != nullptr ? nullptr : As<BMenu>(node.view);
	if (node.kind == Node::kEntry) {
		// An entry without a submenu gives null, which makes it a leaf in Children.
		BMenuItem* item = EntryItem(node);
		return item != nullptr ? item->Submenu() : nullptr;
	}
	return nullptr;
}

// Takes the window from the view, so it is null for a view that is not attached; Children puts the
// right window in afterwards.
Node
Make(Node::Kind kind, BView* view, std::vector<int32> path = {})
{
	Node node;
	node.kind = kind;
	node.view = view;
	node.window = view != nullptr ? view->Window() : nullptr;
	node.path = std::move(path);
	return node;
}

void
AddViewChildren(std::vector<Node>& children, BView* parent)
{
	// ChildAt gives null past the last child, which ends the loop. The label goes in just before
	// its control, and this order is what an object's index in its parent is counted by.
	for (int32 i = 0; BView* child = parent->ChildAt(i); i++) {
		if (OwnLabel(child) != nullptr)
			children.push_back(Make(Node::kLabel, child));
		children.push_back(ViewNode(child));
	}
}

// The middle in the rectangle's own coordinates: (0, 0, 10, 20) gives (5, 10).
BPoint
Center(BRect rect)
{
	return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A click at that point of the view: real mouse messages through the
// window when the view shows there, else the view's own mouse hooks, as
// the window would call them (a control on a page not shown, say).
void
Click(BView* view, BPoint where)
{
	BWindow* window = view->Window();
	BPoint screen = view->ConvertToScreen(where);
	BPoint inWindow = window->ConvertFromScreen(screen);
	// The hit test has to find this very view. If another view covers the point, or the view is
	// scrolled out of sight there, a posted click would land elsewhere, so the hooks are called
	// directly instead.
	if (!window->IsHidden() && !view->IsHidden() && window->FindView(inWindow) == view) {
		// Both messages are queued in this order before the window handles either; the view sees
		// the press and the release after this function has returned.
		for (uint32 what : {uint32(B_MOUSE_DOWN), uint32(B_MOUSE_UP)}) {
			BMessage message(what);
			message.AddInt64("when", system_time());
			message.AddPoint("where", inWindow);
			message.AddPoint("screen_where", screen);
			// At the release no button is held any more, so the mask is zero then.
			message.AddInt32("buttons", what == B_MOUSE_DOWN ? int32(B_PRIMARY_MOUSE_BUTTON) : 0);
			message.AddInt32("modifiers", 0);
			if (what == B_MOUSE_DOWN)
				message.AddInt32("clicks", 1);
			window->PostMessage(&message, window);
		}
		return;
	}
	// Unlike the posted messages, these hooks run at once on the calling thread, which therefore
	// has to be the window's own with its lock held.
	view->MouseDown(where);
	view->MouseUp(where);
	// The window lets go of a view's pointer mask at the mouse-up that it
	// routes itself; none came through it here.
	view->SetMouseEventMask(0);
}

// Whether choosing the item would do something by itself: it must exist, be enabled, and be
// neither a separator nor the opener of a submenu.
bool
EntryChoosable(BMenuItem* item)
{
	if (item == nullptr || !item->IsEnabled() || item->Submenu() != nullptr
		|| dynamic_cast<BSeparatorItem*>(item) != nullptr)
		return false;
	// Climbs from the item's menu to the topmost one. An enabled item two levels down is still
	// refused when a menu above it, or the item that opens such a menu, is disabled.
	for (BMenu* menu = item->Menu(); menu != nullptr; menu = menu->Supermenu()) {
		if (!menu->IsEnabled())
			return false;
		if (menu->Superitem() != nullptr && !menu->Superitem()->IsEnabled())
			return false;
	}
	return true;
}

}  // namespace

// The view and path stay empty, so two nodes made for the same window compare equal.
Node
WindowNode(BWindow* window)
{
	Node node;
	node.kind = Node::kWindow;
	node.window = window;
	return node;
}

// Folding happens here, so a text control and its inner text view give equal nodes and share one
// object on the bus.
Node
ViewNode(BView* view)
{
	return Make(Node::kView, Outer(view));
}

Node
FocusNode(BView* view)
{
	return ViewNode(view);
}

// Follows the path down from the base menu: {2, 0} is the third item's submenu and its first item.
// Gives null for other kinds, an empty path, or an index that no longer fits.
BMenuItem*
EntryItem(const Node& node)
{
	if (node.kind != Node::kEntry || node.path.empty())
		return nullptr;
	BMenu* menu = BaseMenu(node.view);
	BMenuItem* item = nullptr;
	for (size_t i = 0; i < node.path.size(); i++) {
		// The path goes on although the last item opened no submenu, as can happen after a menu
		// has changed.
		if (menu == nullptr)
			return nullptr;
		item = menu->ItemAt(node.path[i]);
		if (item == nullptr)
			return nullptr;
		menu = item->Submenu();
	}
	return item;
}

bool
IsValid(const Node& node)
{
	switch (node.kind) {
		case Node::kApplication:
		// Nothing about a window is tested here; that the pointer still names a live window is for
		// the caller to know.
		case Node::kWindow:
			return true;
		case Node::kView:
			return node.view != nullptr;
		case Node::kLabel:
			return OwnLabel(node.view) != nullptr;
		// Exactly one index, within range: with three tabs, 0 to 2 pass. Name, States, ScreenFrame
		// and DoAction rely on this, as they use path[0] and the cast view unchecked.
		case Node::kTab: {
			BTabView* tabs = As<BTabView>(node.view);
			return tabs != nullptr && node.path.size() == 1 && node.path[0] >= 0
				&& node.path[0] < tabs->CountTabs();
		}
		case Node::kItem: {
			BListView* list = As<BListView>(node.view);
			return list != nullptr && node.path.size() == 1 && node.path[0] >= 0
				&& node.path[0] < list->CountItems();
		}
		case Node::kFieldMenu:
			return As<BMenuField>(node.view) != nullptr && BaseMenu(node.view) != nullptr;
		case Node::kEntry:
			return EntryItem(node) != nullptr;
		default:
			return false;
	}
}

// Lists the nodes directly below, in an order that serves as their index. Controls with contents
// of their own list those instead of their child views, so a tab view's container and a text
// control's text view do not show up.
std::vector<Node>
Children(const Node& node)
{
	std::vector<Node> children;
	switch (node.kind) {
		case Node::kWindow:
			for (int32 i = 0; BView* child = node.window->ChildAt(i); i++) {
				if (OwnLabel(child) != nullptr)
					children.push_back(Make(Node::kLabel, child));
				children.push_back(ViewNode(child));
			}
			break;
		case Node::kView: {
			BView* view = node.view;
			if (BTabView* tabs = As<BTabView>(view)) {
				for (int32 i = 0; i < tabs->CountTabs(); i++)
					children.push_back(Make(Node::kTab, view, {i}));
			} else if (BListView* list = As<BListView>(view)) {
				for (int32 i = 0; i < list->CountItems(); i++)
					children.push_back(Make(Node::kItem, view, {i}));
			} else if (As<BMenuField>(view) != nullptr) {
				// A menu field has a single child, the menu, and the entries hang below that;
				// Parent puts the same step back in.
				children.push_back(Make(Node::kFieldMenu, view));
			} else if (As<BTextControl>(view) != nullptr) {
				// Its text view is the control itself.
			} else if (BMenu* menu = As<BMenu>(view)) {
				for (int32 i = 0; i < menu->CountItems(); i++)
					children.push_back(Make(Node::kEntry, view, {i}));
			} else {
				// Reached by plain containers such as boxes and scroll views, and by simple
				// controls, whose children are ordinary views.
				AddViewChildren(children, view);
			}
			break;
		}
		case Node::kTab: {
			BTabView* tabs = As<BTabView>(node.view);
			// A tab without a page simply has no children.
			if (BView* page = tabs->ViewForTab(node.path[0]))
				children.push_back(ViewNode(page));
			break;
		}
		case Node::kFieldMenu:
		case Node::kEntry: {
			BMenu* menu = MenuBelow(node);
			if (menu == nullptr)
				break;
			for (int32 i = 0; i < menu->CountItems(); i++) {
				// Below an entry the path grows, below a field's menu it starts afresh: the third
				// item under entry {1} is {1, 2}, the third item of the field's menu is {2}.
				std::vector<int32> path = node.kind == Node::kEntry ? node.path
																	: std::vector<int32>();
				path.push_back(i);
				children.push_back(Make(Node::kEntry, node.view, path));
			}
			break;
		}
		default:
			break;
	}
	// Make read the window from the view, which gives null for one that is not attached. Taking it
	// from the parent node keeps the whole tree under the window that was asked and locked.
	for (Node& child : children)
		child.window = node.window;
	return children;
}

// The way back up from Children, which has to agree with it: a node whose parent does not list it
// would have no index there.
Node
Parent(const Node& node)
{
	switch (node.kind) {
		case Node::kWindow: {
			Node application;
			application.kind = Node::kApplication;
			return application;
		}
		case Node::kView: {
			// A view added to the window itself has no parent, as on R5.
			BView* parent = node.view->Parent();
			if (parent == nullptr)
				return WindowNode(node.window);
			// A tab's page sits in the tab view's container, so the tab view is the grandparent.
			// The container is skipped and the tab with this page becomes the parent; when no tab
			// matches, the ordinary rule below applies.
			if (BTabView* tabs = As<BTabView>(parent->Parent())) {
				if (tabs->ContainerView() == parent) {
					for (int32 i = 0; i < tabs->CountTabs(); i++) {
						if (tabs->ViewForTab(i) == node.view)
							return Make(Node::kTab, tabs, {i});
					}
				}
			}
			return ViewNode(parent);
		}
		case Node::kLabel: {
			// A label is listed beside its control, not under it, so both have the same parent.
			Node parent = Parent(ViewNode(node.view));
			return parent;
		}
		case Node::kTab:
		case Node::kItem:
		case Node::kFieldMenu:
			return ViewNode(node.view);
		case Node::kEntry: {
			// Dropping the last index gives the entry that opens this submenu: {1, 2} becomes {1}.
			if (node.path.size() > 1) {
				Node parent = node;
				parent.path.pop_back();
				return parent;
			}
			// A first-level entry belongs to the field's menu node when it came from a menu field,
			// else to the menu's own view.
			if (As<BMenuField>(node.view) != nullptr)
				return Make(Node::kFieldMenu, node.view);
			return ViewNode(node.view);
		}
		default:
			return Node();
	}
}

uint32
Role(const Node& node)
{
	switch (node.kind) {
		case Node::kApplication:
			return role::kApplication;
		case Node::kWindow: {
			BWindow* window = node.window;
			// Alerts are tested before modal windows, since an alert can be modal as well and
			// would then be called a dialog.
			if (dynamic_cast<BAlert*>(window) != nullptr)
				return role::kAlert;
			if (window->IsModal() || window->Look() == B_MODAL_WINDOW_LOOK)
				return role::kDialog;
			// A window whose first child is a menu but not a menu bar is the window of an open
			// pop-up menu, so it is not given the role of a frame.
			BView* first = window->ChildAt(0);
			if (first != nullptr && As<BMenu>(first) != nullptr && As<BMenuBar>(first) == nullptr)
				return role::kWindow;
			return role::kFrame;
		}
		// The order of the tests matters where one class derives from another: a menu bar is also
		// a menu and must be tested first. Views that match no class end as a panel or a filler.
		case Node::kView: {
			BView* view = node.view;
			if (As<BButton>(view) != nullptr)
				return role::kPushButton;
			if (As<BCheckBox>(view) != nullptr)
				return role::kCheckBox;
			if (As<BMenuField>(view) != nullptr)
				return role::kComboBox;
			if (As<BMenuBar>(view) != nullptr)
				return role::kMenuBar;
			if (As<BMenu>(view) != nullptr)
				return role::kMenu;
			if (As<BTabView>(view) != nullptr)
				return role::kPageTabList;
			if (As<BListView>(view) != nullptr)
				return role::kList;
			if (As<BTextControl>(view) != nullptr)
				return role::kEntry;
			if (BTextView* text = As<BTextView>(view))
				return text->IsEditable() ? role::kText : role::kLabel;
			if (As<BStringView>(view) != nullptr)
				return role::kLabel;
			if (As<BStatusBar>(view) != nullptr)
				return role::kProgressBar;
			if (As<BScrollView>(view) != nullptr)
				return role::kScrollPane;
			if (As<BScrollBar>(view) != nullptr)
				return role::kScrollBar;
			// A box is a panel even when empty; any other unknown view needs children to count as
			// one.
			return view->CountChildren() > 0 || As<BBox>(view) != nullptr ? role::kPanel
																		  : role::kFiller;
		}
		case Node::kLabel:
			return role::kLabel;
		case Node::kTab:
			return role::kPageTab;
		case Node::kItem:
			return role::kListItem;
		case Node::kFieldMenu:
			return role::kMenu;
		case Node::kEntry: {
			BMenuItem* item = EntryItem(node);
			if (item == nullptr)
				return role::kMenuItem;
			if (dynamic_cast<BSeparatorItem*>(item) != nullptr)
				return role::kSeparator;
			if (item->Submenu() != nullptr)
				return role::kMenu;
			// Radio mode belongs to the menu, so unmarked entries keep the radio role too. In an
			// ordinary menu only a marked entry is known to be a check item, so its role changes
			// with the mark.
			if (item->Menu() != nullptr && item->Menu()->IsRadioMode())
				return role::kRadioMenuItem;
			if (item->IsMarked())
				return role::kCheckMenuItem;
			return role::kMenuItem;
		}
		default:
			return 0;
	}
}

std::string
Name(const Node& node)
{
	// A std::string must not be built from a null pointer, and the labels read below may be null.
	auto text = [](const char* string) { return std::string(string != nullptr ? string : ""); };
	switch (node.kind) {
		case Node::kWindow:
			if (BAlert* alert = dynamic_cast<BAlert*>(node.window)) {
				// An alert's title is a name for the program, never shown.
				switch (alert->Type()) {
					case B_INFO_ALERT: return "Informazione";
					case B_IDEA_ALERT: return "Suggerimento";
					case B_WARNING_ALERT: return "Attenzione";
					case B_STOP_ALERT: return "Errore";
					default: return "";
				}
			}
			return text(node.window->Title());
		case Node::kView: {
			BView* view = node.view;
			// The field's own label is a separate node, so its name is the current choice: the
			// marked entry, else the label of the menu's superitem, else nothing.
			if (BMenuField* field = As<BMenuField>(view)) {
				BMenu* menu = field->Menu();
				BMenuItem* marked = menu != nullptr ? menu->FindMarked() : nullptr;
				if (marked != nullptr)
					return text(marked->Label());
				if (menu != nullptr && menu->Superitem() != nullptr)
					return text(menu->Superitem()->Label());
				return "";
			}
			if (BTextControl* control = As<BTextControl>(view))
				return text(control->Label());
			if (BControl* control = As<BControl>(view))
				return text(control->Label());
			if (BStringView* label = As<BStringView>(view))
				return text(label->Text());
			if (BStatusBar* bar = As<BStatusBar>(view))
				return text(bar->Label());
			if (BBox* box = As<BBox>(view))
				return text(box->Label());
			// Only read-only text is its own name. What an editable view holds is left to the text
			// interface, so typing does not rename the object.
			if (BTextView* textView = As<BTextView>(view)) {
				if (!textView->IsEditable())
					return text(textView->Text());
			}
			return "";
		}
		case Node::kLabel:
			return text(OwnLabel(node.view));
		case Node::kTab: {
			BTab* tab = As<BTabView>(node.view)->TabAt(node.path[0]);
			return tab != nullptr ? text(tab->Label()) : "";
		}
		case Node::kItem: {
			BListItem* item = As<BListView>(node.view)->ItemAt(node.path[0]);
			// Only string items have text that can be read; an item that draws itself stays
			// without a name.
			if (BStringItem* string = dynamic_cast<BStringItem*>(item))
				return text(string->Text());
			return "";
		}
		case Node::kFieldMenu:
			return "";
		case Node::kEntry: {
			BMenuItem* item = EntryItem(node);
			return item != nullptr ? text(item->Label()) : "";
		}
		default:
			return "";
	}
}

std::string
Description(const Node& node)
{
	if (node.kind == Node::kWindow) {
		if (BAlert* alert = dynamic_cast<BAlert*>(node.window)) {
			// The alert's message goes here, since its name tells only the type of alert.
			BTextView* text = alert->TextView();
			return text != nullptr && text->Text() != nullptr ? text->Text() : "";
		}
	}
	if (node.kind == Node::kView) {
		if (BStatusBar* bar = As<BStatusBar>(node.view)) {
			std::string text = bar->Text() != nullptr ? bar->Text() : "";
			// Joins both texts with one space: "Copying" and "3 of 10" give "Copying 3 of 10",
			// while a trailing text alone gets no leading space.
			if (bar->TrailingText() != nullptr && bar->TrailingText()[0] != '\0')
				text += std::string(text.empty() ? "" : " ") + bar->TrailingText();
			return text;
		}
	}
	return "";
}

uint64
States(const Node& node)
{
	uint64 states = 0;
	// State number n becomes bit n, so kEnabled (8) sets 0x100. Numbers such as kIsDefault (39)
	// lie beyond 32 bits, hence the widening before the shift.
	auto add = [&states](uint32 state) { states |= uint64(1) << state; };
	auto enabled = [&add](bool on) {
		if (on) {
			add(state::kEnabled);
			add(state::kSensitive);
		}
	};
	auto shown = [&add](bool on) {
		if (on) {
			add(state::kVisible);
			add(state::kShowing);
		}
	};
	switch (node.kind) {
		case Node::kApplication:
			return states;
		case Node::kWindow: {
			BWindow* window = node.window;
			enabled(true);
			shown(!window->IsHidden());
			if (window->IsActive())
				add(state::kActive);
			if (window->IsModal())
				add(state::kModal);
			if ((window->Flags() & B_NOT_RESIZABLE) == 0)
				add(state::kResizable);
			return states;
		}
		default:
			break;
	}

	BView* view = node.view;
	// A view counts as shown only when its window is shown too, as the view's own flag is combined
	// with the window's below.
	bool windowShown = node.window != nullptr && !node.window->IsHidden();
	bool viewShown = windowShown && view != nullptr && !view->IsHidden();
	switch (node.kind) {
		case Node::kView:
		case Node::kLabel: {
			shown(viewShown);
			// Views that are neither controls nor menu fields have no enabled flag to read here
			// and count as enabled.
			bool on = true;
			if (BControl* control = As<BControl>(view))
				on = control->IsEnabled();
			else if (BMenuField* field = As<BMenuField>(view))
				on = field->IsEnabled();
			enabled(on);
			// A label shares visibility and enabling with its control and stops here; focus and
			// text states belong to the control alone.
			if (node.kind == Node::kLabel)
				break;
			if ((view->Flags() & B_NAVIGABLE) != 0)
				add(state::kFocusable);
			// The window's focus may be a text control's inner view, so it is folded outward
			// before it is compared with this node's view.
			BView* focus = node.window->CurrentFocus();
			if (focus != nullptr && Outer(focus) == view)
				add(state::kFocused);
			if (BButton* button = As<BButton>(view)) {
				if (button->IsDefault())
					add(state::kIsDefault);
			} else if (BCheckBox* box = As<BCheckBox>(view)) {
				add(state::kCheckable);
				if (box->Value() == B_CONTROL_ON)
					add(state::kChecked);
			}
			if (As<BMenuField>(view) != nullptr) {
				add(state::kHasPopup);
				add(state::kExpandable);
			}
			if (BListView* list = As<BListView>(view)) {
				if (list->ListType() == B_MULTIPLE_SELECTION_LIST)
					add(state::kMultiselectable);
			}
			if (BTextView* text = TextViewOf(node)) {
				add(state::kSelectableText);
				add(text->IsEditable() ? state::kEditable : state::kReadOnly);
				add(As<BTextControl>(view) != nullptr ? state::kSingleLine : state::kMultiLine);
				if (focus == text)
					add(state::kFocused);
			}
			break;
		}
		case Node::kTab: {
			BTabView* tabs = As<BTabView>(view);
			BTab* tab = tabs->TabAt(node.path[0]);
			shown(viewShown);
			enabled(tab != nullptr && tab->IsEnabled());
			add(state::kSelectable);
			if (tab != nullptr && tab->IsSelected())
				add(state::kSelected);
			break;
		}
		case Node::kItem: {
			BListView* list = As<BListView>(view);
			shown(viewShown);
			BListItem* item = list->ItemAt(node.path[0]);
			enabled(item != nullptr && item->IsEnabled());
			add(state::kSelectable);
			if (list->IsItemSelected(node.path[0]))
				add(state::kSelected);
			break;
		}
		// A field's menu node is reported as enabled or not, but neither visible nor showing; its
		// entries work out their own visibility.
		case Node::kFieldMenu:
			enabled(As<BMenuField>(view)->IsEnabled());
			break;
		case Node::kEntry: {
			BMenuItem* item = EntryItem(node);
			if (item == nullptr)
				break;
			BMenu* menu = item->Menu();
			// A menu that is not open has no window, so its entries exist in the tree but are not
			// shown.
			shown(menu != nullptr && menu->Window() != nullptr && !menu->IsHidden()
				&& !menu->Window()->IsHidden());
			enabled(item->IsEnabled());
			add(state::kSelectable);
			// The highlight is kept per menu, so it is compared with the last index only, the
			// entry's place in the menu that holds it.
			if (menu != nullptr && menu->Window() != nullptr
				&& HighlightedEntry(menu) == node.path.back()) {
				add(state::kSelected);
				add(state::kFocused);
			}
			if (item->Submenu() != nullptr)
				add(state::kHasPopup);
			else if (menu != nullptr && menu->IsRadioMode()) {
				add(state::kCheckable);
			}
			// Outside radio menus an entry becomes checkable only while it is marked; an unmarked
			// one gives no sign that it could be.
			if (item->IsMarked()) {
				add(state::kCheckable);
				add(state::kChecked);
			}
			break;
		}
		default:
			break;
	}
	return states;
}

// The two directions of one link: a label points to its control, and a control that draws a label
// points back to it.
std::vector<std::pair<uint32, Node>>
Relations(const Node& node)
{
	std::vector<std::pair<uint32, Node>> relations;
	if (node.kind == Node::kLabel)
		relations.push_back({relation::kLabelFor, ViewNode(node.view)});
	else if (node.kind == Node::kView && OwnLabel(node.view) != nullptr)
		relations.push_back({relation::kLabelledBy, Make(Node::kLabel, node.view)});
	return relations;
}

// Limited to view nodes, so a text control's label node does not give the control's contents as
// its own text.
BTextView*
TextViewOf(const Node& node)
{
	if (node.kind != Node::kView)
		return nullptr;
	if (BTextControl* control = As<BTextControl>(node.view))
		return control->TextView();
	return As<BTextView>(node.view);
}

// Leaves the string untouched when it returns false, which ReadText takes as the sign that the
// node has no text at all.
bool
StaticText(const Node& node, std::string* text)
{
	if (node.kind == Node::kLabel
		|| (node.kind == Node::kView && As<BStringView>(node.view) != nullptr)) {
		*text = Name(node);
		return true;
	}
	return false;
}

// Only status bars and scroll bars have a value; for other nodes it returns false and writes none
// of the outputs.
bool
ValueOf(const Node& node, double* minimum, double* maximum, double* current, std::string* text)
{
	if (node.kind != Node::kView)
		return false;
	if (BStatusBar* bar = As<BStatusBar>(node.view)) {
		*minimum = 0;
		*maximum = bar->MaxValue();
		*current = bar->CurrentValue();
		*text = Description(node);
		return true;
	}
	if (BScrollBar* bar = As<BScrollBar>(node.view)) {
		float low, high;
		bar->GetRange(&low, &high);
		*minimum = low;
		*maximum = high;
		*current = bar->Value();
		text->clear();
		return true;
	}
	return false;
}

// Offers only what the other functions here can serve: an action where DoAction acts, text where
// TextViewOf or StaticText finds some, a value where ValueOf has one.
uint32
Interfaces(const Node& node)
{
	uint32 interfaces = 0;
	switch (node.kind) {
		case Node::kView:
			if (As<BButton>(node.view) != nullptr || As<BCheckBox>(node.view) != nullptr)
				interfaces |= kActionInterface;
			if (BTextView* text = TextViewOf(node)) {
				interfaces |= kTextInterface;
				if (text->IsEditable())
					interfaces |= kEditableTextInterface;
			}
			if (As<BStringView>(node.view) != nullptr)
				interfaces |= kTextInterface;
			if (As<BStatusBar>(node.view) != nullptr || As<BScrollBar>(node.view) != nullptr)
				interfaces |= kValueInterface;
			break;
		case Node::kLabel:
			interfaces |= kTextInterface;
			break;
		case Node::kTab:
			interfaces |= kActionInterface;
			break;
		case Node::kEntry: {
			BMenuItem* item = EntryItem(node);
			// Separators and entries that open a submenu offer no action, matching what
			// EntryChoosable refuses.
			if (item != nullptr && item->Submenu() == nullptr
				&& dynamic_cast<BSeparatorItem*>(item) == nullptr)
				interfaces |= kActionInterface;
			break;
		}
		default:
			break;
	}
	return interfaces;
}

BRect
ScreenFrame(const Node& node)
{
	switch (node.kind) {
		case Node::kWindow:
			return node.window->Frame();
		case Node::kView:
		case Node::kFieldMenu:
			return node.view->ConvertToScreen(node.view->Bounds());
		case Node::kLabel: {
			// The label is the part left of the divider: with the divider at 80 its right edge is
			// 79, the last column before the control's own part.
			BRect frame = node.view->Bounds();
			if (BMenuField* field = As<BMenuField>(node.view))
				frame.right = field->Divider() - 1;
			else if (BTextControl* control = As<BTextControl>(node.view))
				frame.right = control->Divider() - 1;
			return node.view->ConvertToScreen(frame);
		}
		case Node::kTab: {
			BTabView* tabs = As<BTabView>(node.view);
			return tabs->ConvertToScreen(tabs->TabFrame(node.path[0]));
		}
		case Node::kItem: {
			BListView* list = As<BListView>(node.view);
			return list->ConvertToScreen(list->ItemFrame(node.path[0]));
		}
		case Node::kEntry: {
			BMenuItem* item = EntryItem(node);
			BMenu* menu = item != nullptr ? item->Menu() : nullptr;
			// An entry of a closed menu has no place on the screen, so the frame of the bar, menu
			// or field it belongs to stands in for it.
			if (menu != nullptr && menu->Window() != nullptr)
				return menu->ConvertToScreen(item->Frame());
			return node.view->ConvertToScreen(node.view->Bounds());
		}
		default:
			return BRect();
	}
}

// Only menu entries with a shortcut have a binding, because EntryItem gives null for every other
// kind.
std::string
ActionKeyBinding(const Node& node)
{
	BMenuItem* item = EntryItem(node);
	if (item == nullptr)
		return "";
	uint32 modifiers = 0;
	char key = item->Shortcut(&modifiers);
	if (key == 0)
		return "";
	// Alt always comes first, and Shift is the only other modifier passed on: Q gives "<Alt>q", S
	// with Shift gives "<Alt><Shift>s".
	std::string binding = "<Alt>";
	if ((modifiers & B_SHIFT_KEY) != 0)
		binding += "<Shift>";
	// The cast keeps a char above 127 from reaching tolower as a negative number, for which its
	// behaviour is undefined.
	binding += char(std::tolower(static_cast<unsigned char>(key)));
	return binding;
}

void
DoAction(const Node& node)
{
	switch (node.kind) {
		case Node::kView:
			if (BControl* control = As<BControl>(node.view)) {
				// A disabled control is left alone here, as the click may go straight to its mouse
				// hooks.
				if (control->IsEnabled())
					Click(control, Center(control->Bounds()));
			}
			break;
		case Node::kTab: {
			BTabView* tabs = As<BTabView>(node.view);
			BRect frame = tabs->TabFrame(node.path[0]);
			BWindow* window = tabs->Window();
			BPoint inWindow = window->ConvertFromScreen(tabs->ConvertToScreen(Center(frame)));
			// The same hit test as in Click, made beforehand because a tab has a better fallback
			// than the mouse hooks: the view can select it directly, shown or not.
			if (!window->IsHidden() && !tabs->IsHidden() && window->FindView(inWindow) == tabs)
				Click(tabs, Center(frame));
			else
				tabs->Select(node.path[0]);
			break;
		}
		case Node::kEntry: {
			// As a shortcut chooses it: marked in a radio menu, then invoked.
			BMenuItem* item = EntryItem(node);
			if (!EntryChoosable(item))
				break;
			if (item->Menu()->IsRadioMode())
				item->SetMarked(true);
			// An entry without a message is still marked in a radio menu but has nothing to
			// invoke.
			if (item->Message() != nullptr)
				item->Invoke();
			break;
		}
		default:
			break;
	}
}

}  // namespace accessibility
}  // namespace BPrivate
