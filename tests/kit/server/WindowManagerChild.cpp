// Started by the window manager tests as `sdl_window_manager_child` on an
// X server of the test's own, with a window manager on it. Shows windows
// of the looks, feels and flags the program uses as it is told on stdin,
// one word a line, and answers each with "ok":
//   main      the main window: titled, not resizable, with a menu bar
//   panel     a resizable window over it, as a file panel, made active
//   alert     an alert, as one opened from where the user is
//   modal     a titled window of modal feel
//   progress  a window of modal feel as the program's progress window
//   floating  a floating window
//   bordered  a window of the bordered look
//   noborder  a window of no border at all
//   chosen    answers, instead of "ok", the label of the main window's
//             menu item chosen last, or "none"
//   names     answers, instead of "ok", the title and the name of the
//             window shown last, as "title|name"

#include <Alert.h>
#include <Application.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr uint32 kChosen = 'CHSN';

// Not to be asked of once it has gone (an alert answered).
BWindow* gShownLast = nullptr;

void
Show(BWindow* window)
{
	gShownLast = window;
	window->Show();
}

// The main window: remembers the item of its menu chosen last.
class MainWindow : public BWindow {
public:
	MainWindow()
		:
		BWindow(BRect(60, 60, 459, 359), "Pendrel principale", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		const char* label = nullptr;
		if (message->what == kChosen && message->FindString("label", &label) == B_OK)
			fChosen = label;
		else
			BWindow::MessageReceived(message);
	}

	// Under the window's lock.
	const std::string& Chosen() const { return fChosen; }

private:
	std::string fChosen = "none";
};

MainWindow* gMainWindow = nullptr;

BMenuItem*
Item(const char* label, char shortcut)
{
	BMessage* message = new BMessage(kChosen);
	message->AddString("label", label);
	return new BMenuItem(label, message, shortcut);
}

BWindow*
Filled(BWindow* window)
{
	BView* back = new BView(window->Bounds(), "BackView", B_FOLLOW_ALL_SIDES, 0);
	back->SetViewColor(216, 216, 216);
	window->AddChild(back);
	return window;
}

void
ReadCommands()
{
	std::string word;
	while (std::getline(std::cin, word)) {
		if (word == "main") {
			gMainWindow = new MainWindow();
			BMenuBar* bar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar");
			BMenu* list = new BMenu("Lista");
			list->AddItem(Item("Nuova", 'N'));
			list->AddItem(Item("Salva...", 'S'));
			list->AddItem(Item("Esci", 'Q'));
			bar->AddItem(list);
			Filled(gMainWindow)->AddChild(bar);
			Show(gMainWindow);
		} else if (word == "chosen") {
			std::string chosen = "none";
			if (gMainWindow != nullptr && gMainWindow->Lock()) {
				chosen = gMainWindow->Chosen();
				gMainWindow->Unlock();
			}
			printf("%s\n", chosen.c_str());
			fflush(stdout);
			continue;
		} else if (word == "names") {
			std::string names = "none";
			if (gShownLast != nullptr && gShownLast->Lock()) {
				names = std::string(gShownLast->Title()) + "|" + gShownLast->Name();
				gShownLast->Unlock();
			}
			printf("%s\n", names.c_str());
			fflush(stdout);
			continue;
		} else if (word == "panel") {
			BWindow* panel = Filled(new BWindow(BRect(160, 120, 559, 419),
				"Pendrel pannello", B_TITLED_WINDOW, 0));
			Show(panel);
			panel->Lock();
			panel->Activate();
			panel->Unlock();
		} else if (word == "alert") {
			BAlert* alert = new BAlert("AlertaInterna", "Cartella non trovata.", "OK");
			gShownLast = alert;
			alert->Go(nullptr);
		} else if (word == "modal") {
			Show(Filled(new BWindow(BRect(200, 200, 399, 299), "Pendrel modale",
				B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE)));
		} else if (word == "progress") {
			Show(Filled(new BWindow(BRect(250, 150, 589, 289), "Pendrel avanzamento",
				B_FLOATING_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
				B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE)));
		} else if (word == "floating") {
			Show(Filled(new BWindow(BRect(500, 60, 599, 159), "Pendrel fluttuante",
				B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, 0)));
		} else if (word == "bordered") {
			Show(Filled(new BWindow(BRect(500, 300, 599, 399), "Pendrel bordata",
				B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE)));
		} else if (word == "noborder") {
			Show(Filled(new BWindow(BRect(650, 300, 749, 399), "Pendrel senza bordo",
				B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE)));
		}
		printf("ok\n");
		fflush(stdout);
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
}

// Takes commands once it runs: a window shown before would wait for it.
class ChildApplication : public BApplication {
public:
	ChildApplication()
		:
		BApplication("application/x-vnd.pendrel-wm-test")
	{
	}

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
