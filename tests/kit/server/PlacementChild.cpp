// Started by the placement tests as `sdl_placement_child` on an X server
// of the test's own. Reads one command a line on stdin and answers each:
//   show NAME X Y  shows a titled window NAME made at BRect(X, Y, ...);
//                  answers "ok"
//   move NAME X Y  moves it with MoveTo; answers "ok"
//   frame NAME     answers its Frame()'s left and top, as "L T"

#include <Application.h>
#include <View.h>
#include <Window.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::map<std::string, BWindow*> gWindows;

void
ReadCommands()
{
	std::string line;
	while (std::getline(std::cin, line)) {
		std::istringstream words(line);
		std::string command, name;
		float x = 0, y = 0;
		words >> command >> name >> x >> y;
		if (command == "show") {
			BWindow* window = new BWindow(BRect(x, y, x + 199, y + 119), name.c_str(),
				B_TITLED_WINDOW, B_NOT_ZOOMABLE);
			BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
			back->SetViewColor(216, 216, 216);
			window->AddChild(back);
			gWindows[name] = window;
			window->Show();
			std::cout << "ok" << std::endl;
		} else if (command == "move" && gWindows.count(name) != 0) {
			BWindow* window = gWindows[name];
			window->Lock();
			window->MoveTo(x, y);
			window->Unlock();
			std::cout << "ok" << std::endl;
		} else if (command == "frame" && gWindows.count(name) != 0) {
			BWindow* window = gWindows[name];
			window->Lock();
			BRect frame = window->Frame();
			window->Unlock();
			std::cout << int(frame.left) << " " << int(frame.top) << std::endl;
		} else
			std::cout << "?" << std::endl;
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
}

class ChildApplication : public BApplication {
public:
	ChildApplication() : BApplication("application/x-vnd.pendrel-placement-test") {}

	void ReadyToRun() override { fCommands = std::thread(ReadCommands); }

	~ChildApplication() override
	{
		if (fCommands.joinable())
			fCommands.join();
	}

private:
	std::thread fCommands;
};

}

int
main()
{
	ChildApplication application;
	application.Run();
	return 0;
}
