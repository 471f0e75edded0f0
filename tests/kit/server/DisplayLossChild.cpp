// Started by the display-loss tests as `sdl_display_loss_child RECORD` on
// an X server of the test's own: an application with one window that keeps
// redrawing, as a window with a progress bar does, and a program it
// launched through the roster, as the program launches its encoder. Each
// QuitRequested() appends its name to RECORD, as a program writes its
// settings there. Prints "child TEAM", then "ready" once the window is
// shown, and "ended" after Run() returns.

#include <Application.h>
#include <Entry.h>
#include <OS.h>
#include <Roster.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr uint32 kTick = 'TICK';

void
Record(const std::string& path, const char* what)
{
	std::ofstream(path, std::ios::app) << what << "\n";
}

class BusyView : public BView {
public:
	explicit BusyView(BRect frame)
		:
		BView(frame, "BusyView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(216, 216, 216);
	}

	void Draw(BRect) override
	{
		fRound++;
		SetHighColor(0, 0, 0);
		FillRect(BRect(fRound % 200, 10, fRound % 200 + 20, 30));
		DrawString("Codifica in corso", BPoint(10, 50));
	}

private:
	int32 fRound = 0;
};

class BusyWindow : public BWindow {
public:
	explicit BusyWindow(std::string record)
		:
		BWindow(BRect(100, 100, 339, 179), "Pendrel perdita del display", B_TITLED_WINDOW, 0),
		fRecord(std::move(record))
	{
		fView = new BusyView(Bounds());
		AddChild(fView);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kTick) {
			fView->Invalidate();
			snooze(5000);
			PostMessage(kTick);
			return;
		}
		BWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		Record(fRecord, "window");
		return true;
	}

private:
	std::string fRecord;
	BusyView* fView;
};

class LossApp : public BApplication {
public:
	explicit LossApp(std::string record)
		:
		BApplication("application/x-vnd.Pendrel-display-loss"),
		fRecord(std::move(record))
	{
	}

	void ReadyToRun() override
	{
		entry_ref ref;
		const char* arguments[] = {"30"};
		team_id team = -1;
		if (BEntry("/bin/sleep").GetRef(&ref) == B_OK)
			be_roster->Launch(&ref, 1, arguments, &team);
		printf("child %d\n", int(team));
		BusyWindow* window = new BusyWindow(fRecord);
		window->Show();
		window->PostMessage(kTick);
		printf("ready\n");
	}

	bool QuitRequested() override
	{
		Record(fRecord, "application");
		return BApplication::QuitRequested();
	}

private:
	std::string fRecord;
};

}  // namespace

int
main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	{
		LossApp app(argv[1]);
		app.Run();
	}
	printf("ended\n");
	return 0;
}
