#include <server/DisplayServer.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

// An X protocol error, such as an event sent to a window that has just gone,
// must not end the program: Xlib's default handler would exit on it.
TEST(SdlBackend, AnXProtocolErrorDoesNotEndTheProgram)
{
	const char* display = getenv("DISPLAY");
	if (display == nullptr || *display == 0)
		GTEST_SKIP() << "needs an X display";
	unsetenv("PENDREL_DISPLAY");
	ASSERT_STREQ(server::DisplayServer::Get()->Name(), "sdl");

	Display* connection = XOpenDisplay(nullptr);
	ASSERT_NE(connection, nullptr);
	// A window id that names no window of any client.
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.format = 32;
	XSendEvent(connection, Window(0x1fffff0), False, NoEventMask, &event);
	XSync(connection, False);
	XCloseDisplay(connection);
	SUCCEED();
}
