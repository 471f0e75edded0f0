#include <View.h>

#include <Bitmap.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>
#include <private/interface/DragSession.h>

#include <AppDefs.h>

#include <map>
#include <mutex>

// Dragging a message, as R5's views did: DragMessage() is called while a
// mouse button is held (from MouseDown() or MouseMoved()), and the
// mouse-up that follows drops the message on the view under the pointer,
// in this window or any other of the program's; the view gets it in
// MessageReceived() with WasDropped() true and DropPoint() where it was
// dropped. While the button is held, the views of the window under the
// pointer get MouseMoved() with the message. Nothing is drawn for the
// drag, bitmap or rectangle; a drop outside the program's windows is lost.

namespace BPrivate {

namespace {

struct Drag {
	std::shared_ptr<const BMessage> message;
	BPoint offset;
};

struct Drags {
	std::mutex lock;
	std::map<BWindow*, Drag> byWindow;
};

Drags&
drags()
{
	static Drags* sDrags = new Drags();
	return *sDrags;
}

}  // namespace

void
start_drag(BWindow* window, const BMessage& message, BPoint offset, const BMessenger& replyTo)
{
	auto copy = std::make_shared<BMessage>(message);
	copy->RemoveName(kDragReplyField);
	if (replyTo.IsValid())
		copy->AddMessenger(kDragReplyField, replyTo);
	Drags& all = drags();
	std::lock_guard<std::mutex> lock(all.lock);
	all.byWindow[window] = Drag{std::move(copy), offset};
}

std::shared_ptr<const BMessage>
dragged_message(BWindow* window)
{
	Drags& all = drags();
	std::lock_guard<std::mutex> lock(all.lock);
	auto it = all.byWindow.find(window);
	return it == all.byWindow.end() ? nullptr : it->second.message;
}

bool
take_drag(BWindow* window, std::shared_ptr<const BMessage>* message, BPoint* offset)
{
	Drags& all = drags();
	std::lock_guard<std::mutex> lock(all.lock);
	auto it = all.byWindow.find(window);
	if (it == all.byWindow.end())
		return false;
	*message = std::move(it->second.message);
	*offset = it->second.offset;
	all.byWindow.erase(it);
	return true;
}

}  // namespace BPrivate

void
BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	BWindow* window = Window();
	if (message == nullptr || window == nullptr)
		return;
	// Where the pointer was at the press or move being handled, which
	// the window's own record of the pointer may have passed already.
	BPoint pointer = window->_MousePosition() - _OffsetInWindow();
	BPoint screen;
	BMessage* current = window->CurrentMessage();
	if (current != nullptr && (current->what == B_MOUSE_DOWN || current->what == B_MOUSE_MOVED)
		&& current->FindPoint("screen_where", &screen) == B_OK)
		pointer = ConvertFromScreen(screen);
	_StartDrag(message, pointer - dragRect.LeftTop(), replyTo);
}

void
BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

void
BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode, BPoint offset,
	BHandler* replyTo)
{
	// The drag takes the bitmap, as R5's did; nothing shows it here.
	delete bitmap;
	if (message != nullptr && Window() != nullptr)
		_StartDrag(message, offset, replyTo);
}

void
BView::_StartDrag(BMessage* message, BPoint offset, BHandler* replyTo)
{
	BWindow* window = Window();
	// Only a held button drags; its mouse-up drops. The buttons are those
	// of the press or move being handled, which the window's own record
	// may have passed already (to the very mouse-up that is to drop).
	uint32 buttons = window->_MouseButtons();
	BMessage* current = window->CurrentMessage();
	int32 held;
	if (current != nullptr && (current->what == B_MOUSE_DOWN || current->what == B_MOUSE_MOVED)
		&& current->FindInt32("buttons", &held) == B_OK)
		buttons = uint32(held);
	if (buttons == 0)
		return;
	BMessenger reply(replyTo != nullptr ? replyTo : this);
	BPrivate::start_drag(window, *message, offset, reply);
}
