// Started by the scale tests as `sdl_scale_child` on an X server of the
// test's own. Shows one resizable window, "Pendrel in scala", its content
// at (50, 40) and 200 x 100 points, and answers on stdout, a line each,
// what it is asked on stdin, one word a line:
//   screen  the screen's frame (BScreen), "left top right bottom"
//   frame   the window's frame, the same way
//   down    where a mouse button last went down in the window, "x y", or
//           "none"
//   grow    makes the window 100 points wider and 50 taller, and says "ok"

#include <Application.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

class TouchView : public BView {
public:
	explicit TouchView(BRect frame)
		:
		BView(frame, "TouchView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(216, 216, 216);
	}

	void MouseDown(BPoint where) override
	{
		fDown = where;
		fPressed = true;
	}

	// Under the window's lock.
	std::string LastDown() const
	{
		if (!fPressed)
			return "none";
		return std::to_string(int(fDown.x)) + " " + std::to_string(int(fDown.y));
	}

private:
	BPoint fDown;
	bool fPressed = false;
};

std::string
Words(BRect frame)
{
	char text[128];
	snprintf(text, sizeof(text), "%g %g %g %g", frame.left, frame.top, frame.right,
		frame.bottom);
	return text;
}

void
Answer(BWindow* window, TouchView* view)
{
	std::string word;
	while (std::getline(std::cin, word)) {
		std::string answer = "?";
		if (word == "screen") {
			answer = Words(BScreen(window).Frame());
		} else if (window->Lock()) {
			if (word == "frame")
				answer = Words(window->Frame());
			else if (word == "down")
				answer = view->LastDown();
			else if (word == "grow")
				window->ResizeBy(100, 50), answer = "ok";
			window->Unlock();
		}
		printf("%s\n", answer.c_str());
		fflush(stdout);
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
}

}

int
main()
{
	BApplication app("application/x-vnd.pendrel-scale-child");
	BWindow* window = new BWindow(BRect(50, 40, 249, 139), "Pendrel in scala", B_TITLED_WINDOW,
		0);
	TouchView* view = new TouchView(window->Bounds());
	window->AddChild(view);
	window->Show();
	std::thread answering(Answer, window, view);
	answering.detach();
	app.Run();
	return 0;
}
