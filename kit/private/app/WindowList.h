#pragma once

// Kit-internal: the windows the application asks before it quits. BWindow's
// constructor calls BPrivate::add_window(this) and its destructor
// BPrivate::remove_window(this); windows may be registered before the
// application exists. The window is asked with a synchronous
// B_QUIT_REQUESTED to itself (not to its preferred handler), which BLooper
// handles for every looper by calling QuitRequested() and, on true, Quit(),
// answering B_REPLY with the bool "result"; a window whose thread has not
// started is locked, asked and quit on the application's thread.

class BLooper;
class BWindow;

namespace BPrivate {

void add_window_looper(BWindow* window, BLooper* looper);
void remove_window_looper(BLooper* looper);

template<typename Window>
void
add_window(Window* window)
{
	add_window_looper(window, window);
}

template<typename Window>
void
remove_window(Window* window)
{
	remove_window_looper(window);
}

}  // namespace BPrivate
