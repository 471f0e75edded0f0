#include "window/PendrelWindow.h"

#include "model/EncodeRun.h"
#include "model/InstancePlaces.h"
#include "model/OutputNames.h"
#include "model/RunNotice.h"
#include "model/RunReport.h"
#include "model/Settings.h"
#include "window/Commands.h"
#include "window/FilesList.h"
#include "window/FilesView.h"
#include "window/KelvProgressWindow.h"
#include "window/OptionsView.h"
#include "window/StopAlert.h"
#include "window/TabView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Directory.h>
#include <Application.h>
#include <Button.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>
#include <Roster.h>
#include <Screen.h>
#include <TextControl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The item takes ownership of the message and deletes it, so neither needs freeing by the caller.
// A shortcut of 0 means no key.
BMenuItem*
make_item(const char* label, uint32 code, char shortcut = 0)
{
	return new BMenuItem(label, new BMessage(code), shortcut);
}

// Two files of the list would make one MP3: the run does not start. The
// user is told which, and how to go on; both are selected.
void
show_shared_output(const std::string& first, const std::string& second,
	const std::string& mp3)
{
	std::string text = "Due file della lista diventerebbero lo stesso MP3, e il secondo "
		"sostituirebbe il primo:\n\n" + first + "\n" + second + "\n\n→ " + mp3
		+ "\n\nScegliete un'altra cartella di destinazione in \"Opzioni di Gogo\" o "
		  "togliete uno dei due file dalla lista.";
	BAlert* alert = new BAlert("SameOutputFile", text.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}

// The output folder is looked at before any file is: one that is missing
// may be made at once, one that takes no file stops the run before it
// starts, rather than every file failing for the same reason.
bool
output_folder_ready(const std::string& folder)
{
	struct stat st;
	if (stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
		std::string text = "La cartella di destinazione " + folder + " non esiste. Crearla?";
		BAlert* alert = new BAlert("OutputFolderMissing", text.c_str(), "Annulla", "Crea",
			nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->SetShortcut(0, B_ESCAPE);
		if (alert->Go() != 1)
			return false;
		status_t made = create_directory(folder.c_str(), 0755);
		if (made != B_OK) {
			std::string reason = "Impossibile creare la cartella di destinazione " + folder
				+ (made == B_PERMISSION_DENIED ? ": non si ha il permesso di crearla."
					: made == B_READ_ONLY_DEVICE ? ": il disco è a sola lettura." : ".");
			show_stop_alert("OutputFolderNotMade", reason.c_str());
			return false;
		}
		return true;
	}
	std::string problem;
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		problem = folder + " non è una cartella.";
	else if (access(folder.c_str(), W_OK | X_OK) != 0)
		problem = "Nella cartella di destinazione " + folder + " non si può scrivere.";
	if (problem.empty())
		return true;
	problem += " Scegliete un'altra cartella di destinazione in \"Opzioni di Gogo\".";
	BAlert* alert = new BAlert("OutputFolderUnusable", problem.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
	return false;
}

}  // namespace

PendrelWindow::PendrelWindow(const entry_ref* startFile, Settings* settings)
	:
	BWindow(BRect(100, 100, 540, 380), "Pendrel 1.2", B_TITLED_WINDOW,
		B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fEncoding(false),
	fSettings(settings),
	fRunDeletes(false),
	fProgressWindow(nullptr)
{

	fMenuBar = new BMenuBar(BRect(0, 0, 10, 10), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);

	BMenu* list = new BMenu("Lista", B_ITEMS_IN_COLUMN);
	list->AddItem(make_item("Nuova", kMsgNewList, 'N'));
	list->AddItem(make_item("Salva...", kMsgSaveList, 'S'));
	list->AddItem(make_item("Apri...", kMsgOpenList, 'O'));
	list->AddSeparatorItem();
	list->AddItem(make_item("Esci", kMsgQuit, 'Q'));
	fMenuBar->AddItem(list);

	BMenu* help = new BMenu("?", B_ITEMS_IN_COLUMN);
	// The readme and the about box are the application's.
	BMenuItem* readme = make_item("Leggimi", kMsgReadme);
	readme->SetTarget(be_app);
	help->AddItem(readme);
	help->AddSeparatorItem();
	BMenuItem* about = make_item("Informazioni su...", B_ABOUT_REQUESTED);
	about->SetTarget(be_app);
	help->AddItem(about);
	fMenuBar->AddItem(help);
	AddChild(fMenuBar);

	BRect backFrame = Bounds();
	backFrame.top = fMenuBar->Frame().bottom + 1;
	fBackView = new BView(backFrame, "BackView", B_FOLLOW_ALL_SIDES, 0);
	fBackView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(fBackView);

	const float R = fBackView->Bounds().right;
	const float B = fBackView->Bounds().bottom;
	const uint32 follow = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;

	BRect closeFrame(1, 1, 75, 25);
	closeFrame.OffsetBy(R - 74 - 6, B - 24 - 6);
	fCloseButton = new BButton(closeFrame, "CloseButton", "Esci", new BMessage(kMsgQuit), follow,
		flags);
	fCloseButton->ResizeToPreferred();
	fBackView->AddChild(fCloseButton);

	const float closeWidth = fCloseButton->Bounds().Width();
	BRect encodeFrame(1, 1, 75, 25);
	encodeFrame.OffsetBy(R - 74 - closeWidth - 10, B - 24 - 6);
	fEncodeButton = new BButton(encodeFrame, "EncodeButton", "Codifica!", new BMessage(kMsgEncode),
		follow, flags);
	fEncodeButton->ResizeToPreferred();
	fEncodeButton->SetEnabled(false);
	fBackView->AddChild(fEncodeButton);

	BRect tabFrame = fBackView->Bounds();
	tabFrame.InsetBy(5, 5);
	tabFrame.bottom -= 29;
	fTabView = new TabView(tabFrame, fEncodeButton, this, settings);
	fBackView->AddChild(fTabView);
	fTabView->SetTabWidth(B_WIDTH_FROM_WIDEST);

	fFilesList = fTabView->fFilesView->fFilesList;

	// The window grows as the person drags it, never below the size it is
	// made at: the views follow their resizing modes. It opens at the size
	// it had when the program last quit.
	SetSizeLimits(Bounds().Width(), 32768, Bounds().Height(), 32768);
	BPoint kept = settings->Size(Settings::WINDOW_SIZE);
	if (kept != BPoint(Bounds().Width(), Bounds().Height()))
		ResizeTo(kept.x, kept.y);

	// Every open from the file manager starts an instance: it opens clear
	// of the others' windows, not over the one the person set up.
	BRect place = clear_place(Frame(), other_instances_frames(), BScreen(this).Frame());
	if (place.LeftTop() != Frame().LeftTop())
		MoveTo(place.LeftTop());
	keep_instance_frame(Frame());

	if (startFile != nullptr) {
		BEntry entry(startFile, true);
		BPath path;
		if (entry.GetPath(&path) == B_OK)
			fFilesList->Open(path.Path());
	}
}

PendrelWindow::~PendrelWindow()
{
	keep_instance_frame(BRect());
}

void
PendrelWindow::FrameMoved(BPoint position)
{
	BWindow::FrameMoved(position);
	keep_instance_frame(Frame());
}

void
PendrelWindow::FrameResized(float width, float height)
{
	BWindow::FrameResized(width, height);
	keep_instance_frame(Frame());
}

KelvProgressWindow*
PendrelWindow::ProgressWindow()
{
	std::lock_guard<std::mutex> guard(fProgressLock);
	if (fProgressWindow == nullptr) {
		fProgressWindow = new KelvProgressWindow();
		fProgressWindow->Run();
	}
	return fProgressWindow;
}

bool
PendrelWindow::QuitRequested()
{
	fSettings->SetSize(Settings::WINDOW_SIZE, BPoint(Bounds().Width(), Bounds().Height()));
	app_info info;
	if (be_app->GetAppInfo(&info) == B_OK)
		fSettings->Write(info.ref);
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void
PendrelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgQuit:
			be_app->PostMessage(B_QUIT_REQUESTED);
			break;
		case kMsgEncode:
			StartEncoding();
			break;
		case kMsgNewList:
			fFilesList->Clear();
			break;
		case kMsgSaveList:
			fFilesList->ShowSave();
			break;
		case kMsgOpenList:
			fFilesList->ShowOpen();
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case kMsgListChanged:
			// A run that goes on takes the files that joined the list, or
			// the list opened anew, as the list stands.
			if (fEncoding) {
				BMessage now(kMsgRunListNow);
				for (int32 i = 0; i < fFilesList->CountItems(); i++)
					now.AddString("path", fFilesList->PathAt(i).c_str());
				fRun.SendMessage(&now);
			}
			break;
		case kMsgRunOver:
			_RunOver(message);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void
PendrelWindow::RefsReceived(BMessage* message)
{
	fFilesList->AddRefs(message, true);
}

void
PendrelWindow::StartEncoding()
{
	const std::string location = fSettings->Text(Settings::GOGO_LOCATION);
	BEntry entry(location.c_str(), true);
	if (!entry.Exists()) {
		std::string text = location
			+ " non trovato. Assicuratevi che il campo \"Posizioni di Gogo\" nel pannello "
			  "\"Opzioni programma\" punti direttamente a Gogo o ad un suo symlink (non alla "
			  "cartella in cui si trova).";
		show_stop_alert("EncodeFailed", text.c_str());
		return;
	}

	EncodeRun::Setup setup;
	entry.GetRef(&setup.encoder);
	OptionsView* options = fTabView->fOptionsView;
	options->Options(&setup.options);
	setup.outputFolder = options->OutputFolder();
	setup.keepFolders = options->KeepFolders();
	setup.skipDone = options->SkipDone();
	if (!setup.outputFolder.empty() && !output_folder_ready(setup.outputFolder))
		return;
	setup.parallel = fSettings->Number(Settings::PARALLEL_ENCODERS);
	setup.paths.reserve(fFilesList->CountItems());
	for (int32 i = 0; i < fFilesList->CountItems(); i++)
		setup.paths.push_back(fFilesList->PathAt(i));

	OutputNames names = setup.keepFolders && !setup.outputFolder.empty()
		? OutputNames(setup.outputFolder, setup.paths) : OutputNames(setup.outputFolder);
	OutputNames::Clash clash;
	if (names.FindClash(setup.paths, &clash)) {
		fFilesList->SelectOnly({clash.first, clash.second});
		show_shared_output(setup.paths[clash.first], setup.paths[clash.second], clash.mp3);
		return;
	}

	fRunDeletes = std::find(setup.options.begin(), setup.options.end(), "-delete")
		!= setup.options.end();
	// The progress window shows the run, and this window hears its end.
	KelvProgressWindow* progress = ProgressWindow();
	setup.observers = {BMessenger(progress), BMessenger(this)};
	fEncoding = true;
	fRun = EncodeRun::Start(std::move(setup));
	progress->ShowAt(Frame().LeftTop() + BPoint(50, 50), fRun);
}

void
PendrelWindow::_RunOver(BMessage* over)
{
	if (!fEncoding)
		return;
	fEncoding = false;
	fRun = BMessenger();
	bool stopped = false;
	over->FindBool("stopped", &stopped);
	int32 total = 0;
	over->FindInt32("total", &total);
	// The person is elsewhere when neither of the program's windows is in
	// front: the desktop tells them the run is over.
	const bool watched = IsActive() || ProgressWindow()->IsFrontWindow();
	ProgressWindow()->HideWindow();

	std::vector<int32> failed;
	std::string text;
	int32 index;
	const char* path;
	const char* reason;
	RunReport report;
	for (int32 i = 0; over->FindInt32("index", i, &index) == B_OK
		 && over->FindString("path", i, &path) == B_OK
		 && over->FindString("reason", i, &reason) == B_OK;
		 i++) {
		report.Failed(index, path, reason);
		// Files only join the list during a run, at its end; a list opened
		// into it replaces its items.
		if (fFilesList->PathAt(index) == path)
			failed.push_back(index);
	}
	// Waves that went to the Trash with their MP3 made are no longer
	// there to encode: their entries leave the list, which keeps what is
	// left to do (the log keeps what was done).
	if (fRunDeletes) {
		std::sort(failed.begin(), failed.end());
		std::vector<int32> kept = fFilesList->RemoveGone(std::min(total,
			fFilesList->CountItems()), failed);
		for (int32& at : failed) {
			auto moved = std::lower_bound(kept.begin(), kept.end(), at);
			at = moved != kept.end() && *moved == at ? int32(moved - kept.begin()) : -1;
		}
		std::erase(failed, -1);
	}
	if (!stopped && !watched)
		notify_run_end(total, int32(report.Failures().size()));
	bool launchFailed = false;
	if (over->FindBool("launch_failed", &launchFailed) == B_OK && launchFailed) {
		show_stop_alert("LaunchFailed",
			"E' avvenuto un errore cercando di lanciare Gogo. Assicuratevi che Gogo si "
			"trovi dove dovrebbe essere e non sia in uso e riprovate.");
	}
	const char* problem = nullptr;
	if (over->FindString("log_problem", &problem) != B_OK)
		problem = nullptr;
	if (stopped || report.Failures().empty()) {
		if (problem != nullptr) {
			BAlert* alert = new BAlert("LogWriteError", problem, "OK", nullptr, nullptr,
				B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			alert->Go(nullptr);
		}
		return;
	}

	// The failed files, selected, are what the user looks at next: to
	// remove them, or to try them again.
	fTabView->Select(0);
	fFilesList->SelectOnly(failed);
	text = report.Text(total);
	if (problem != nullptr)
		text += std::string("\n\n") + problem;
	// Not waited for: neither window should stand still while the user
	// reads.
	BAlert* alert = new BAlert("FilesFailed", text.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_STOP_ALERT);
	alert->Go(nullptr);
}
