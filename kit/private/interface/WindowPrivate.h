#pragma once

// Kit-internal: what the pieces of BWindow share, the window's own update
// message, the look and feel a window type stands for, and the record of
// a shortcut, which the window owns (Window.cpp) and the key handling
// reads (WindowInput.cpp).

#include <Message.h>
#include <Window.h>

#include <memory>

namespace BPrivate {
namespace window {

// The window's own update message (BeOS's value).
constexpr uint32 kUpdateMessage = '_UPD';

inline window_look
LookOf(window_type type)
{
	switch (type) {
		case B_TITLED_WINDOW: return B_TITLED_WINDOW_LOOK;
		case B_DOCUMENT_WINDOW: return B_DOCUMENT_WINDOW_LOOK;
		case B_MODAL_WINDOW: return B_MODAL_WINDOW_LOOK;
		case B_FLOATING_WINDOW: return B_FLOATING_WINDOW_LOOK;
		case B_BORDERED_WINDOW: return B_BORDERED_WINDOW_LOOK;
		default: return B_TITLED_WINDOW_LOOK;
	}
}

inline window_feel
FeelOf(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW: return B_MODAL_APP_WINDOW_FEEL;
		case B_FLOATING_WINDOW: return B_FLOATING_APP_WINDOW_FEEL;
		default: return B_NORMAL_WINDOW_FEEL;
	}
}

}  // namespace window
}  // namespace BPrivate

struct BWindow::Shortcut {
	uint32 key;
	uint32 modifiers;
	std::unique_ptr<BMessage> message;
	BHandler* target;
};
