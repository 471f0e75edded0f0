#include <Window.h>

#include <AppDefs.h>
#include <Button.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <private/accessibility/Accessibility.h>
#include <private/interface/DragSession.h>
#include <private/interface/WindowPrivate.h>
#include <server/DisplayServer.h>
#include <server/WindowPort.h>

#include <algorithm>
#include <cctype>
#include <cstring>

// Input routing. A mouse-down goes to the deepest visible view under the
// pointer, which then gets every move and the mouse-up until all buttons
// are up; without a button held, moves go to the view under the pointer,
// with entered and exited transits. Keys go to the focus view after the
// window has taken its own: shortcuts, Tab navigation and Enter for the
// default button, and F10 for the menu bar. Files dropped from the desktop come as B_SIMPLE_DATA
// marked as dropped and go to the view under the drop point, as does a
// message a view drags (BView::DragMessage), dropped at the mouse-up. Here too are
// the focus, the default button and the shortcuts that routing reads.
//
// Keyboard navigation is R5's: Tab and Shift+Tab walk the B_NAVIGABLE
// views in the order of the view tree, past hidden ones (and disabled
// controls, which drop the flag). An editable text view of its own takes
// Tab as text, as R5's did; Control+Tab (or Option+Tab) leaves it, and
// walks from anywhere else too. Enter presses the default button unless
// the focus has a use of its own for it (a button presses itself, a menu
// field opens, a list invokes its selection, a text view of several lines
// breaks the line). The B_NAVIGABLE_JUMP groups of R5 are not walked: no
// view of the kit or the program asks for them.

namespace {

// The first shown view that asked for every pointer event
// (BView::SetEventMask(B_POINTER_EVENTS)): an open menu's bar, which
// must see a click anywhere in the window to close the menu.
BView*
PointerGrabber(BView* view)
{
	if (view->IsHidden())
		return nullptr;
	if ((view->EventMask() & B_POINTER_EVENTS) != 0)
		return view;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		if (BView* found = PointerGrabber(view->ChildAt(i)))
			return found;
	}
	return nullptr;
}

// The navigable views below (and with) the root, in the order of adding.
void
CollectNavigable(BView* root, std::vector<BView*>& views)
{
	for (int32 i = 0; BView* child = root->ChildAt(i); i++) {
		if (child->IsHidden())
			continue;
		if ((child->Flags() & B_NAVIGABLE) != 0)
			views.push_back(child);
		CollectNavigable(child, views);
	}
}

// An editable BTextView that is no text control's field: Tab is text there.
bool
TakesTabAsText(BView* focus)
{
	BTextView* text = dynamic_cast<BTextView*>(focus);
	return text != nullptr && text->IsEditable()
		&& dynamic_cast<BTextControl*>(text->Parent()) == nullptr;
}

bool
TakesEnter(BView* focus)
{
	if (BButton* button = dynamic_cast<BButton*>(focus))
		return button->IsEnabled();
	if (dynamic_cast<BMenuField*>(focus) != nullptr)
		return true;
	if (BListView* list = dynamic_cast<BListView*>(focus))
		return list->InvocationMessage() != nullptr;
	return TakesTabAsText(focus);
}

}  // namespace

void
BWindow::_DeliverMouse(BView* view, BMessage* message, BPoint where)
{
	BPoint local = where - view->_OffsetInWindow();
	message->ReplacePoint("where", local);
	if (!message->HasPoint("be:view_where"))
		message->AddPoint("be:view_where", local);
	else
		message->ReplacePoint("be:view_where", local);

	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			view->MouseUp(local);
			break;
		default:
			break;
	}
}

void
BWindow::_HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	BView* under = FindView(where);
	if (under == fTopView)
		under = nullptr;
	if (BView* grabber = PointerGrabber(fTopView))
		under = grabber;

	switch (message->what) {
		case B_MOUSE_DOWN: {
			if (!fActive)
				Activate(true);
			// A drag whose mouse-up never came (the window was hidden
			// under it) ends with the next press.
			if (fMouseTarget == nullptr) {
				std::shared_ptr<const BMessage> stale;
				BPoint offset;
				BPrivate::take_drag(this, &stale, &offset);
			}
			BView* target = fMouseTarget != nullptr ? fMouseTarget : under;
			if (target == nullptr)
				return;
			fMouseTarget = target;
			fMouseInsideTarget = true;
			_DeliverMouse(target, message, where);
			break;
		}
		case B_MOUSE_UP: {
			BView* target = fMouseTarget != nullptr ? fMouseTarget : under;
			std::shared_ptr<const BMessage> dragged;
			BPoint offset;
			if (buttons == 0 && BPrivate::take_drag(this, &dragged, &offset)) {
				// Dropped where the pointer is, which may be in another
				// window: the press keeps the pointer's events here.
				server::DisplayServer* server = server::DisplayServer::Get();
				if (fServerWindow != nullptr)
					server->DragOver(fServerWindow->Id(), ConvertToScreen(where), nullptr, 0);
				server->DropMessage(ConvertToScreen(where), dragged, offset);
			}
			if (buttons == 0) {
				fMouseTarget = nullptr;
				for (std::vector<BView*> stack{fTopView}; !stack.empty();) {
					BView* view = stack.back();
					stack.pop_back();
					view->fMouseEventMask = 0;
					for (BView* child : view->fChildren)
						stack.push_back(child);
				}
			}
			if (target != nullptr)
				_DeliverMouse(target, message, where);
			break;
		}
		case B_MOUSE_MOVED: {
			// While a message is dragged, the views under the pointer see
			// it go by, as when no button is held: here, and in the window
			// the pointer is over, which the server tells.
			std::shared_ptr<const BMessage> dragged = BPrivate::dragged_message(this);
			if (dragged != nullptr && fServerWindow != nullptr) {
				server::DisplayServer::Get()->DragOver(fServerWindow->Id(),
					ConvertToScreen(where), dragged, uint32(buttons));
			} else if (message->HasMessage(BPrivate::kDraggedOverField)) {
				auto brought = std::make_shared<BMessage>();
				if (message->FindMessage(BPrivate::kDraggedOverField, brought.get()) == B_OK)
					dragged = brought;
			}
			if (fMouseTarget != nullptr && dragged == nullptr) {
				BView* target = fMouseTarget;
				bool inside = under == target;
				uint32 transit = inside ? (fMouseInsideTarget ? B_INSIDE_VIEW : B_ENTERED_VIEW)
					: (fMouseInsideTarget ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
				fMouseInsideTarget = inside;
				BPoint local = where - target->_OffsetInWindow();
				message->ReplacePoint("where", local);
				target->MouseMoved(local, transit, nullptr);
				break;
			}
			BView* last = fLastMouseMoved;
			fLastMouseMoved = under;
			if (last != nullptr && last != under) {
				BPoint local = where - last->_OffsetInWindow();
				message->ReplacePoint("where", local);
				last->MouseMoved(local, B_EXITED_VIEW, dragged.get());
				// The exited view may have removed the entered one.
				if (fLastMouseMoved != under)
					break;
			}
			if (under != nullptr) {
				BPoint local = where - under->_OffsetInWindow();
				message->ReplacePoint("where", local);
				under->MouseMoved(local, last == under ? B_INSIDE_VIEW : B_ENTERED_VIEW,
					dragged.get());
			}
			break;
		}
	}
}

void
BWindow::_HandleDrop(BMessage* message)
{
	BPoint where = ConvertFromScreen(message->DropPoint());
	BView* view = FindView(where);
	if (view == nullptr || view == fTopView) {
		BLooper::DispatchMessage(message, this);
		return;
	}
	BLooper::DispatchMessage(message, view);
}

void
BWindow::_HandleKeyDown(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		return;
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	uint8 byte = uint8(bytes[0]);

	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && byte != B_TAB) {
		uint32 key = uint32(std::tolower(byte));
		uint32 others = uint32(modifiers) & (B_SHIFT_KEY | B_OPTION_KEY);
		for (const auto& shortcut : fShortcuts) {
			if (shortcut->key == key && (shortcut->modifiers & (B_SHIFT_KEY | B_OPTION_KEY)) == others) {
				BMessage copy(*shortcut->message);
				PostMessage(&copy, shortcut->target != nullptr ? shortcut->target : this);
				return;
			}
		}
		uint32 command = 0;
		switch (key) {
			case 'x': command = B_CUT; break;
			case 'c': command = B_COPY; break;
			case 'v': command = B_PASTE; break;
			case 'a': command = B_SELECT_ALL; break;
			case 'z': command = B_UNDO; break;
			case 'w':
				if ((fFlags & B_NOT_CLOSABLE) == 0)
					PostMessage(B_QUIT_REQUESTED);
				return;
			default: break;
		}
		if (command != 0) {
			if (fFocus != nullptr)
				PostMessage(command, fFocus);
			return;
		}
	}

	// F10 opens the key menu bar's first menu, as the keyboard of most
	// desktops does; a window without one that shows hands the key on.
	int32 rawKey = 0;
	message->FindInt32("key", &rawKey);
	if (byte == B_FUNCTION_KEY && rawKey == B_F10_KEY
		&& (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_SHIFT_KEY)) == 0) {
		if (fKeyMenuBar != nullptr && !fKeyMenuBar->IsHidden() && fKeyMenuBar->_OpenByKeyboard())
			return;
	}

	if (byte == B_TAB && (modifiers & B_COMMAND_KEY) == 0
		&& ((modifiers & (B_CONTROL_KEY | B_OPTION_KEY)) != 0 || !TakesTabAsText(fFocus))) {
		_Navigate((modifiers & B_SHIFT_KEY) == 0);
		return;
	}

	if (byte == B_ENTER && fDefaultButton != nullptr && fDefaultButton != fFocus
		&& !TakesEnter(fFocus) && fDefaultButton->IsEnabled() && !fDefaultButton->IsHidden()) {
		fDefaultButton->KeyDown(bytes, int32(strlen(bytes)));
		return;
	}

	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, int32(strlen(bytes)));
	else
		BLooper::DispatchMessage(message, this);
}

bool
BWindow::_IsNavigable(const BView* view) const
{
	return view != nullptr && (view->Flags() & B_NAVIGABLE) != 0 && !view->IsHidden();
}

void
BWindow::_Navigate(bool forward)
{
	std::vector<BView*> views;
	CollectNavigable(fTopView, views);
	if (views.empty())
		return;
	auto it = std::find(views.begin(), views.end(), fFocus);
	BView* next;
	if (it == views.end())
		next = forward ? views.front() : views.back();
	else if (forward)
		next = it + 1 == views.end() ? views.front() : *(it + 1);
	else
		next = it == views.begin() ? views.back() : *(it - 1);
	next->MakeFocus(true);
}

void
BWindow::_SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		// The old focus is told first, while it still is the focus: a view
		// that overrides MakeFocus (a text view, for its control) sees the
		// change and can act on it.
		BView* old = fFocus;
		if (old != nullptr) {
			old->MakeFocus(false);
			old->Invalidate();
		}
		fFocus = view;
		view->Invalidate();
		BPrivate::accessibility::FocusChanged(this, view, true);
		return;
	}
	if (fFocus == view) {
		fFocus = nullptr;
		view->Invalidate();
		BPrivate::accessibility::FocusChanged(this, view, false);
	}
}

void
BWindow::_ViewRemoved(BView* view, bool detached)
{
	// A view leaving the window (or hidden) takes nothing with it: no
	// pointer of the window may keep it.
	auto inside = [view](BView* candidate) {
		for (BView* v = candidate; v != nullptr; v = v->fParent) {
			if (v == view)
				return true;
		}
		return false;
	};
	if (inside(fFocus))
		fFocus = nullptr;
	if (inside(fMouseTarget))
		fMouseTarget = nullptr;
	if (inside(fLastMouseMoved))
		fLastMouseMoved = nullptr;
	if (detached && fDefaultButton != nullptr && inside(fDefaultButton))
		fDefaultButton = nullptr;
	if (detached)
		BPrivate::accessibility::ViewDetached(view);
}

void
BWindow::_Activated(bool active)
{
	if (fActive == active)
		return;
	fActive = active;
	WindowActivated(active);
	std::vector<BView*> stack{fTopView};
	while (!stack.empty()) {
		BView* view = stack.back();
		stack.pop_back();
		view->WindowActivated(active);
		for (BView* child : view->fChildren)
			stack.push_back(child);
	}
	// The focus mark shows only in the active window.
	if (fFocus != nullptr)
		fFocus->Invalidate();
	BPrivate::accessibility::WindowActivated(this, active);
}

// #pragma mark - Default button and shortcuts

void
BWindow::SetDefaultButton(BButton* button)
{
	// BButton::MakeDefault() calls this, and this tells both buttons
	// through MakeDefault(), which a program's button may override; the
	// calls that come back from them are ignored. IsDefault() answers from
	// fDefaultButton, so it is asked before the new one is assigned.
	if (button == fDefaultButton || fSettingDefault)
		return;
	fSettingDefault = true;
	BButton* old = fDefaultButton;
	const bool tellOld = old != nullptr && old->IsDefault();
	const bool tellNew = button != nullptr && !button->IsDefault();
	fDefaultButton = button;
	if (tellOld)
		old->MakeDefault(false);
	if (tellNew)
		button->MakeDefault(true);
	if (old != nullptr)
		old->Invalidate();
	if (button != nullptr)
		button->Invalidate();
	fSettingDefault = false;
}

BButton*
BWindow::DefaultButton() const
{
	return fDefaultButton;
}

void
BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fKeyMenuBar = bar;
}

BMenuBar*
BWindow::KeyMenuBar() const
{
	return fKeyMenuBar;
}

void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	RemoveShortcut(key, modifiers);
	auto shortcut = std::make_unique<Shortcut>();
	shortcut->key = uint32(std::tolower(int(key)));
	shortcut->modifiers = modifiers;
	shortcut->message.reset(message);
	shortcut->target = target;
	fShortcuts.push_back(std::move(shortcut));
}

void
BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(std::tolower(int(key)));
	uint32 mask = B_SHIFT_KEY | B_OPTION_KEY;
	fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
		[&](const std::unique_ptr<Shortcut>& s) {
			return s->key == key && (s->modifiers & mask) == (modifiers & mask);
		}), fShortcuts.end());
}

bool
BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = uint32(std::tolower(int(key)));
	uint32 mask = B_SHIFT_KEY | B_OPTION_KEY;
	for (const auto& s : fShortcuts) {
		if (s->key == key && (s->modifiers & mask) == (modifiers & mask))
			return true;
	}
	return false;
}
