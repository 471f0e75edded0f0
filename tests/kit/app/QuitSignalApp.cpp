// Started by the quit-signal tests as `quit_signal_app MODE SETTINGS`: an
// application that stores its settings in QuitRequested(), as a BeOS
// program does, and prints one line for each step so that the test knows
// where it is.
//
//   agree        QuitRequested() stores "saved" in SETTINGS and agrees.
//   refuse-once  the first QuitRequested() says no, and "listening" follows
//                once that answer is handled; the second agrees as above.
//   hang         QuitRequested() never returns (a program stuck on its way
//                out); only a second signal ends it.
//   launch       as agree, and first launches `sleep 60` through the
//                roster, printing "child TEAM", as the program launches
//                its encoder.
//   fork         as agree, and first forks a child that only waits,
//                printing "child PID".
//   exit         calls exit(3) from ReadyToRun(), while the application
//                and its relay exist, as a library may end a program.
//   alert        opens a window (offscreen) whose thread waits in an
//                alert's Go(), printing "ready" just before; the
//                application asks its windows as BApplication does, and
//                the window stores "saved" in its QuitRequested(),
//                printing "window, alert answered INDEX".

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <OS.h>
#include <Roster.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const uint32 kListening = 'TLIS';
const uint32 kRaise = 'TRAI';

// A window of the program's that asks whether to overwrite a file, as the
// program's windows do, and stores the settings as it quits.
class AlertingWindow : public BWindow {
public:
	explicit AlertingWindow(std::string settings)
		:
		BWindow(BRect(100, 100, 399, 299), "Alerting", B_TITLED_WINDOW, 0),
		fSettings(std::move(settings))
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kRaise) {
			BWindow::MessageReceived(message);
			return;
		}
		BAlert* alert = new BAlert("Overwrite", "Il file esiste gi\xc3\xa0.", "Annulla", "Salta",
			"Sovrascrivi", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->SetShortcut(0, B_ESCAPE);
		printf("ready\n");
		fAnswer = alert->Go();
	}

	bool QuitRequested() override
	{
		printf("window, alert answered %d\n", int(fAnswer));
		std::ofstream(fSettings) << "saved\n";
		return true;
	}

private:
	std::string fSettings;
	int32 fAnswer = -2;
};

class SettingsApp : public BApplication {
public:
	SettingsApp(std::string mode, std::string settings)
		:
		BApplication("application/x-vnd.Pendrel-quit-signal"),
		fMode(std::move(mode)),
		fSettings(std::move(settings))
	{
	}

	void ReadyToRun() override
	{
		if (fMode == "alert") {
			// The window says when it is ready.
			BWindow* window = new AlertingWindow(fSettings);
			window->Show();
			window->PostMessage(kRaise);
			return;
		}
		if (fMode == "launch") {
			entry_ref ref;
			const char* arguments[] = {"60"};
			team_id team = -1;
			if (BEntry("/bin/sleep").GetRef(&ref) == B_OK)
				be_roster->Launch(&ref, 1, arguments, &team);
			printf("child %d\n", int(team));
		} else if (fMode == "fork") {
			pid_t child = fork();
			if (child == 0) {
				for (;;)
					pause();
			}
			printf("child %d\n", int(child));
		}
		printf("ready\n");
		if (fMode == "exit")
			exit(3);
	}

	bool QuitRequested() override
	{
		fAsked++;
		printf("asked %d\n", fAsked);
		if (fMode == "hang") {
			for (;;)
				snooze(1000000);
		}
		if (fMode == "alert")
			return BApplication::QuitRequested();
		if (fMode == "refuse-once" && fAsked == 1) {
			// Handled once this answer is: the next signal asks again.
			PostMessage(kListening);
			return false;
		}
		std::ofstream(fSettings) << "saved\n";
		return true;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kListening) {
			printf("listening\n");
			return;
		}
		BApplication::MessageReceived(message);
	}

private:
	std::string fMode;
	std::string fSettings;
	int fAsked = 0;
};

}  // namespace

int
main(int argc, char** argv)
{
	if (argc != 3)
		return 2;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	if (strcmp(argv[1], "alert") == 0)
		setenv("PENDREL_DISPLAY", "offscreen", 1);
	{
		SettingsApp app(argv[1], argv[2]);
		app.Run();
	}
	printf("ended\n");
	return 0;
}
