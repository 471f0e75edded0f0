/*
 * Keeps a menu entry's state, draws it and turns a choice into a message. The setters for label,
 * enabled state, mark and shortcut store the new value and then tell the owning menu through
 * fMenu; an item in no menu just keeps the value. Label and shortcut changes ask for a new layout,
 * while the other two report the changed item. Draw() sets the colours, lets the overridable
 * DrawContent() put down the label, and adds mark, arrow or shortcut outside row layouts. Invoke()
 * sends a copy of the message, falling back on the window at the top of the menu chain.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/MenuPrivate.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <cstring>

using namespace BPrivate::menu;

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? label : ""),
	fSubmenu(nullptr),
	fMenu(nullptr),
	fShortcut(shortcut),
	fModifiers(modifiers),
	fTrigger(0),
	fMarked(false),
	fEnabled(true),
	fSeparator(false)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	:
	BInvoker(message, nullptr),
	fLabel(submenu != nullptr && submenu->Name() != nullptr ? submenu->Name() : ""),
	fSubmenu(submenu),
	fMenu(nullptr),
	fShortcut(0),
	fModifiers(0),
	fTrigger(0),
	fMarked(false),
	fEnabled(true),
	fSeparator(false)
{
	if (fSubmenu != nullptr)
		fSubmenu->_SetSuper(this);
}

BMenuItem::~BMenuItem()
{
	// An item still in a menu takes itself out first, so that the menu is not left with a pointer
	// to a deleted item.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	if (fSubmenu != nullptr) {
		// The link back is cleared before the delete, so that the submenu's destructor cannot
		// reach this half-destroyed item through it.
		fSubmenu->_SetSuper(nullptr);
		delete fSubmenu;
	}
}

void
BMenuItem::SetLabel(const char* label)
{
	std::string text = label != nullptr ? label : "";
	// Null was turned into an empty label above, so null on an item without a label also ends here
	// and costs no layout.
	if (text == fLabel)
		return;
	fLabel = text;
	if (fMenu != nullptr)
		fMenu->_Relayout();
}

void
BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this);
}

void
BMenuItem::SetMarked(bool marked)
{
	// This comes before the test for an unchanged mark, so marking an already marked item still
	// clears the others. They are cleared directly, without SetMarked(false), so a subclass's
	// override does not run for them.
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		for (BMenuItem* other : fMenu->fItems) {
			if (other != this && other->fMarked) {
				other->fMarked = false;
				fMenu->_ItemChanged(other);
			}
		}
	}
	if (fMarked == marked)
		return;
	fMarked = marked;
	if (fMenu != nullptr) {
		fMenu->_ItemChanged(this);
		// Only a gained mark is passed on this way; losing one merely reports the item as changed.
		if (marked)
			fMenu->_MarkedChanged(this);
		BPrivate::accessibility::MenuChanged(fMenu);
	}
}

void
BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}

void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	// The window's shortcut follows the item's: the old one goes, the new
	// one comes.
	BWindow* window = fMenu != nullptr ? fMenu->_ShortcutWindow() : nullptr;
	// The call gets the item and not a key, so it has to run while fShortcut and fModifiers still
	// hold the old values.
	if (window != nullptr)
		BMenu::_SetShortcuts(window, fMenu->_Top(), this, false);
	fShortcut = shortcut;
	fModifiers = modifiers;
	if (window != nullptr)
		BMenu::_SetShortcuts(window, fMenu->_Top(), this, true);
	// The shortcut's text takes room beside the label, so the menu's width may change with it.
	if (fMenu != nullptr)
		fMenu->_Relayout();
}

const char*
BMenuItem::Label() const
{
	return fLabel.c_str();
}

// Combines the item's own flag with the state of the menu it is in and of its submenu. Invoke()
// and Draw() ask this method, so disabling a menu greys and blocks its items without touching
// their fEnabled.
bool
BMenuItem::IsEnabled() const
{
	if (!fEnabled || fSeparator)
		return false;
	if (fMenu != nullptr && !fMenu->IsEnabled())
		return false;
	if (fSubmenu != nullptr && !fSubmenu->IsEnabled())
		return false;
	return true;
}

bool
BMenuItem::IsMarked() const
{
	return fMarked;
}

char
BMenuItem::Trigger() const
{
	return fTrigger;
}

char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu*
BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu*
BMenuItem::Menu() const
{
	return fMenu;
}

BRect
BMenuItem::Frame() const
{
	return fFrame;
}

status_t
BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_ERROR;
	BMessage* base = message != nullptr ? message : Message();
	if (base == nullptr)
		return B_BAD_VALUE;

	// The Add calls append values, so without a copy the item's own message would hold two "when"
	// entries after the second choice.
	BMessage copy(*base);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	// The index is -1 for an item in no menu.
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);

	BMessenger target = Messenger();
	if (!target.IsValid()) {
		// No target of its own: the window the menu hangs in, found by
		// climbing to the bar (or field) at the top of the menu chain.
		BMenu* top = fMenu;
		while (top != nullptr && top->Supermenu() != nullptr)
			top = top->Supermenu();
		BWindow* window = top != nullptr ? top->Window() : nullptr;
		// An item in no menu, or in a chain whose top is in no window, has nowhere to send to.
		if (window == nullptr)
			return B_BAD_PORT_ID;
		target = BMessenger(window);
	}
	return target.SendMessage(&copy, HandlerForReply());
}

void
BMenuItem::GetContentSize(float* width, float* height)
{
	// The plain font serves an item in no menu; otherwise the menu's font decides, as it does in
	// DrawContent().
	BFont font(be_plain_font);
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	if (width != nullptr)
		*width = std::ceil(font.StringWidth(fLabel.c_str()));
	if (height != nullptr)
		*height = FontHeight(font);
}

BPoint
BMenuItem::ContentLocation() const
{
	// A row has no column for marks, so its labels start after the padding alone. The y here is
	// the frame's top; DrawContent() replaces it with the baseline.
	if (fMenu != nullptr && fMenu->_Layout() == B_ITEMS_IN_ROW)
		return BPoint(fFrame.left + kRowItemPadding, fFrame.top);
	return BPoint(fFrame.left + kMarkSpace, fFrame.top);
}

bool
BMenuItem::IsSelected() const
{
	return fMenu != nullptr && fMenu->_Selected() >= 0
		&& fMenu->ItemAt(fMenu->_Selected()) == this;
}

// The argument is not needed: Draw() asks the menu for the selection, so a repaint of the frame
// shows the current state.
void
BMenuItem::Highlight(bool)
{
	if (fMenu != nullptr)
		fMenu->Invalidate(fFrame);
}

void
BMenuItem::DrawContent()
{
	if (fMenu == nullptr)
		return;
	BFont font;
	fMenu->GetFont(&font);
	BPoint where = ContentLocation();
	where.y = Baseline(font, fFrame.top, fFrame.bottom);
	fMenu->DrawString(fLabel.c_str(), where);
}

void
BMenuItem::Draw()
{
	BMenu* menu = fMenu;
	if (menu == nullptr)
		return;
	// A disabled item keeps the plain background even while the menu has it selected.
	bool selected = IsSelected() && IsEnabled();
	rgb_color background = selected ? SelectedBackground() : Background();

	menu->SetDrawingMode(B_OP_COPY);
	menu->SetHighColor(background);
	menu->FillRect(fFrame);

	// The low colour matches the fill because text edges are blended towards it. An overriding
	// DrawContent() starts with these colours too.
	menu->SetLowColor(background);
	menu->SetHighColor(IsEnabled() ? ui_color(selected ? B_MENU_SELECTED_ITEM_TEXT_COLOR
		: B_MENU_ITEM_TEXT_COLOR) : DisabledText());
	DrawContent();

	if (menu->_Layout() == B_ITEMS_IN_ROW)
		return;

	if (fMarked)
		_DrawMark(menu, fFrame);

	BFont font;
	menu->GetFont(&font);
	float baseline = Baseline(font, fFrame.top, fFrame.bottom);
	// The arrow and the shortcut share the right edge, so an item with a submenu shows no
	// shortcut.
	if (fSubmenu != nullptr) {
		_DrawSubmenuArrow(menu, fFrame);
	} else if (fShortcut != 0) {
		std::string text = _ShortcutText();
		float width = font.StringWidth(text.c_str());
		// Taking off the text's width makes shortcuts of different lengths end at the same column.
		menu->DrawString(text.c_str(), BPoint(fFrame.right - kColumnRightMargin + 4 - width, baseline));
	}
}

void
BMenuItem::_DrawMark(BView* view, BRect frame)
{
	// A heavy tick, two strokes two pixels wide, as R5 drew it.
	float middle = std::floor((frame.top + frame.bottom) / 2);
	float left = frame.left + 4;
	view->SetPenSize(1);
	// With middle 10 and left 4, the first pass draws (4,9) to (6,11) and (7,10) to (11,6), the
	// second the same one pixel lower. The single point after the loop, (7,12), fills the corner
	// below them.
	for (float dy = 0; dy < 2; dy++) {
		view->StrokeLine(BPoint(left, middle - 1 + dy), BPoint(left + 2, middle + 1 + dy));
		view->StrokeLine(BPoint(left + 3, middle + dy), BPoint(left + 7, middle - 4 + dy));
	}
	view->StrokeLine(BPoint(left + 3, middle + 2), BPoint(left + 3, middle + 2));
}

void
BMenuItem::_DrawSubmenuArrow(BView* view, BRect frame)
{
	float middle = std::floor((frame.top + frame.bottom) / 2);
	float right = frame.right - 6;
	view->FillTriangle(BPoint(right - 3, middle - 4), BPoint(right - 3, middle + 4),
		BPoint(right + 1, middle));
}

std::string
BMenuItem::_ShortcutText() const
{
	std::string text;
	if ((fModifiers & B_CONTROL_KEY) != 0)
		text += "Ctrl+";
	if ((fModifiers & B_SHIFT_KEY) != 0)
		text += "Shift+";
	if ((fModifiers & B_OPTION_KEY) != 0)
		text += "Opt+";
	// "Alt+" is added whatever the modifiers are: 's' with B_SHIFT_KEY gives "Shift+Alt+S".
	text += "Alt+";
	// The cast to uint8 matters, since toupper() is undefined for negative char values.
	char key[2] = {char(std::toupper(uint8(fShortcut))), 0};
	text += key;
	return text;
}

void
BMenuItem::_SetMenu(BMenu* menu)
{
	fMenu = menu;
}

// #pragma mark - BSeparatorItem

BSeparatorItem::BSeparatorItem()
	:
	BMenuItem("", nullptr)
{
	fSeparator = true;
	// The call is qualified because the separator's own SetEnabled() ignores its argument.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void
BSeparatorItem::SetEnabled(bool)
{
}

void
BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = 0;
	if (height != nullptr)
		*height = kSeparatorHeight;
}

void
BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	menu->SetHighColor(Background());
	menu->FillRect(frame);
	// A dark line with a light one directly below it looks like a groove.
	float middle = std::floor((frame.top + frame.bottom) / 2);
	menu->SetHighColor(Shadow());
	menu->StrokeLine(BPoint(frame.left + 1, middle), BPoint(frame.right - 1, middle));
	menu->SetHighColor(Shine());
	menu->StrokeLine(BPoint(frame.left + 1, middle + 1), BPoint(frame.right - 1, middle + 1));
}
