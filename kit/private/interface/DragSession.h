#pragma once

// Kit-internal: the message a view of a window is dragging
// (BView::DragMessage), from the call until the mouse-up that drops it.
// One drag per window at most; a new mouse-down forgets one whose
// mouse-up never came. Any thread.

#include <Message.h>
#include <Messenger.h>
#include <Point.h>

#include <memory>

class BWindow;

namespace BPrivate {

// Where the dragged message carries the messenger that replies to a
// dropped message go to, until the window it is dropped on takes it out.
constexpr const char* kDragReplyField = "be:_drag_reply";
// Where the display server's sink puts the drop point (screen
// coordinates) and the offset of the grab, for the window to mark the
// message with.
constexpr const char* kDropPointField = "be:_server_drop_point";
constexpr const char* kDropOffsetField = "be:_server_drop_offset";
// Where a mouse move over one window carries the message that a drag from
// another window brings over it.
constexpr const char* kDraggedOverField = "be:_dragged_over";

void start_drag(BWindow* window, const BMessage& message, BPoint offset,
	const BMessenger& replyTo);
// The message being dragged from the window, or null.
std::shared_ptr<const BMessage> dragged_message(BWindow* window);
// Ends the window's drag and gives what it dragged; false for none.
bool take_drag(BWindow* window, std::shared_ptr<const BMessage>* message, BPoint* offset);

}  // namespace BPrivate
