/*
 * Lets a test work the running program as a user would, and steers a fake encoder through files in
 * a temporary folder. The encoder leaves a record run-N for each start, from which its process id
 * and arguments are read, and a file release-N lets it end. The environment that the encoder reads
 * is set before the program starts. Helpers that read a window's state take its lock, and those
 * that go on to click give it back first, then wait until the program is idle so that the next
 * step finds it settled.
 */
#include "PendrelFixture.h"

#include "window/FilesList.h"
#include "window/TabView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <Control.h>
#include <Entry.h>
#include <File.h>
#include <ListItem.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeInfo.h>
#include <StringView.h>
#include <TabView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "window/KelvProgressWindow.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

void
PendrelFixture::SetUp()
{
	ASSERT_FALSE(fTemp.Path().empty());
	fRuns = fTemp / "runs";
	std::filesystem::create_directory(fRuns);
	setenv("PENDREL_FAKE_GOGO_DIR", fRuns.c_str(), 1);
	setenv("PENDREL_FAKE_GOGO_MODE", "wait", 1);
	// No desktop's session bus: a run's end told to the desktop reaches
	// nobody's screen (the notice's own tests bring a bus of their own).
	setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pendrel-test-bus", 1);
}

// The encoders are released before the program is stopped, so that none is left waiting for a file
// that will never come. The disk goes last, when the program no longer uses it.
void
PendrelFixture::TearDown()
{
	// Let any fake encoder still waiting end.
	for (int n = 1; RunExists(n); n++)
		Release(n);
	// A test may have ended the program itself, as Leave does.
	if (fRobot.AppRunning()) {
		EXPECT_TRUE(fRobot.StopApp());
	}
	// Detached lazily: a file still open on the disk does not make the unmount fail as busy.
	if (!fMounted.empty())
		umount2(fMounted.c_str(), MNT_DETACH);
}

void
PendrelFixture::Start(const std::vector<std::string>& startFiles)
{
	// The list is captured by copy, so the function handed to the robot does not depend on the
	// caller's vector.
	ASSERT_TRUE(fRobot.StartApp([startFiles] {
		PendrelApp* app = new PendrelApp();
		// What the platform hands over while the program launches.
		if (!startFiles.empty()) {
			BMessage refs(B_REFS_RECEIVED);
			for (const std::string& path : startFiles) {
				entry_ref ref;
				// A path that gives no ref is left out, and the message is delivered with the
				// others.
				if (get_ref_for_path(path.c_str(), &ref) == B_OK)
					refs.AddRef("refs", &ref);
			}
			// Called directly on the new object before the robot gets it, so the files are there
			// before any message from outside.
			app->RefsReceived(&refs);
		}
		return app;
	}));
	ASSERT_NE(fRobot.FindWindow("Pendrel 1.2"), nullptr);
}

std::string
PendrelFixture::MakeFile(const std::string& name, const std::string& content)
{
	std::string path = fTemp / name;
	// The unnamed stream is destroyed at the end of the statement, so the content is on file
	// before the path is returned. A file of the same name is overwritten.
	std::ofstream(path, std::ios::binary) << content;
	return path;
}

// The result is empty also when the window cannot be locked.
std::vector<std::string>
PendrelFixture::Items()
{
	std::vector<std::string> items;
	if (!Window()->Lock())
		return items;
	FilesList* list = Window()->fFilesList;
	for (int32 i = 0; i < list->CountItems(); i++)
		items.push_back(list->PathAt(i));
	Window()->Unlock();
	return items;
}

void
PendrelFixture::ClickItem(int32 index, bool extend)
{
	BRect listFrame;
	ASSERT_TRUE(fRobot.ViewFrameInWindow(Window()->fFilesList, &listFrame));
	ASSERT_TRUE(Window()->Lock());
	BRect item = Window()->fFilesList->ItemFrame(index);
	Window()->Unlock();
	// The row's frame is in the list's own coordinates, so its middle is added to the list's top:
	// a row from 20 to 38 in a list at 100 is clicked at 129.
	BPoint point(listFrame.left + 20, listFrame.top + (item.top + item.bottom) / 2);
	ASSERT_TRUE(fRobot.ClickAt(Window(), point, 1, B_PRIMARY_MOUSE_BUTTON,
		extend ? B_COMMAND_KEY : 0));
	ASSERT_TRUE(fRobot.WaitIdle());
}

void
PendrelFixture::ClickTab(int32 index)
{
	BView* tabs = Window()->fTabView;
	BRect frame;
	ASSERT_TRUE(fRobot.ViewFrameInWindow(tabs, &frame));
	ASSERT_TRUE(Window()->Lock());
	BRect tab = Window()->fTabView->TabFrame(index);
	Window()->Unlock();
	BPoint point(frame.left + (tab.left + tab.right) / 2, frame.top + (tab.top + tab.bottom) / 2);
	ASSERT_TRUE(fRobot.ClickAt(Window(), point));
	ASSERT_TRUE(fRobot.WaitIdle());
}

void
PendrelFixture::TypeInto(const char* controlName, const std::string& text)
{
	BTextControl* control = dynamic_cast<BTextControl*>(fRobot.FindView(controlName));
	ASSERT_NE(control, nullptr);
	// Three clicks select the text already there, so what is typed replaces it.
	ASSERT_TRUE(fRobot.Click(control->TextView(), 3));
	ASSERT_TRUE(fRobot.WaitIdle());
	if (text.empty()) {
		// Typing nothing would leave the old text selected but in place, so it is deleted.
		ASSERT_TRUE(fRobot.KeyPress(B_BACKSPACE));
	} else {
		ASSERT_TRUE(fRobot.Type(text.c_str()));
	}
	ASSERT_TRUE(fRobot.WaitIdle());
}

void
PendrelFixture::SetCheckBox(const char* name, bool on)
{
	BControl* box = dynamic_cast<BControl*>(fRobot.FindView(name));
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(Window()->Lock());
	bool now = box->Value() == B_CONTROL_ON;
	Window()->Unlock();
	// A click toggles the box, so it is made only when the value differs.
	if (now != on) {
		ASSERT_TRUE(fRobot.Click(box));
		ASSERT_TRUE(fRobot.WaitIdle());
	}
}

// The answer is false also when no control has that name or its window cannot be locked.
bool
PendrelFixture::IsEnabled(const char* viewName)
{
	BControl* control = dynamic_cast<BControl*>(fRobot.FindView(viewName));
	if (control == nullptr || !control->Window()->Lock())
		return false;
	bool enabled = control->IsEnabled();
	control->Window()->Unlock();
	return enabled;
}

void
PendrelFixture::SetGogoLocation(const std::string& path)
{
	ASSERT_LT(path.size(), size_t(Settings::kGogoLocationSize));
	App()->AppSettings().SetText(Settings::GOGO_LOCATION, path);
}

void
PendrelFixture::SetFakeMode(const char* mode)
{
	setenv("PENDREL_FAKE_GOGO_MODE", mode, 1);
}

bool
PendrelFixture::RunExists(int n)
{
	return std::filesystem::exists(fRuns + "/run-" + std::to_string(n));
}

bool
PendrelFixture::WaitForRun(int n)
{
	return fRobot.WaitFor([&] { return RunExists(n); });
}

namespace {

// Splits a record at its NUL bytes, so spaces and line feeds in a file name stay inside their
// field. The nine bytes "12", NUL, "a.wav", NUL give two fields: start goes from 0 to 3 to 9, the
// size, and the loop ends without an empty last field. A file that cannot be read gives no fields.
std::vector<std::string>
read_record(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::string> fields;
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		fields.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return fields;
}

}  // namespace

// The first field is the process id and is dropped. No arguments and no record both give an empty
// result.
std::vector<std::string>
PendrelFixture::RunArguments(int n)
{
	std::vector<std::string> fields = read_record(fRuns + "/run-" + std::to_string(n));
	if (!fields.empty())
		fields.erase(fields.begin());
	return fields;
}

int
PendrelFixture::RunPid(int n)
{
	std::vector<std::string> fields = read_record(fRuns + "/run-" + std::to_string(n));
	return fields.empty() ? -1 : atoi(fields[0].c_str());
}

void
PendrelFixture::Release(int n)
{
	// The file's existence is the whole signal; nothing is written into it.
	std::ofstream(fRuns + "/release-" + std::to_string(n));
}

void
PendrelFixture::MountFullDisk(const std::string& folder,
	const std::vector<std::pair<std::string, std::string>>& files)
{
	// The new mount namespace belongs to the calling thread and to what it starts afterwards, so
	// the disk must be mounted before the program starts for the program to see it. This needs the
	// privilege to mount.
	ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
	// Without this the mount below could propagate back to the system's own namespace, where
	// mounts are often shared.
	ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
	// The size is two pages of 4096 bytes. With one small file on it, the filler's first page fits
	// and the second is refused.
	ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k"), 0) << strerror(errno);
	for (const auto& [name, content] : files)
		std::ofstream(folder + "/" + name, std::ios::binary) << content;
	// Then fill what is left, page by page, until the disk refuses.
	FILE* filler = fopen((folder + "/filler").c_str(), "wb");
	ASSERT_NE(filler, nullptr);
	// Without a buffer fwrite meets the disk's refusal itself; with one it could count bytes that
	// are still in memory.
	setvbuf(filler, nullptr, _IONBF, 0);
	std::string page(4096, 'f');
	while (fwrite(page.data(), 1, page.size(), filler) == page.size()) {
	}
	fclose(filler);
	fMounted = folder;
}

// Reads the alert before pressing its first button, since a closed alert can no longer be read.
// When none comes, the test is marked failed and an empty description is returned.
Robot::AlertInfo
PendrelFixture::TakeAlert()
{
	Robot::AlertInfo info;
	BAlert* alert = fRobot.WaitForAlert();
	EXPECT_NE(alert, nullptr);
	if (alert == nullptr)
		return info;
	info = fRobot.ReadAlert(alert);
	EXPECT_TRUE(fRobot.PressAlertButton(alert, 0));
	EXPECT_TRUE(fRobot.WaitAlertGone(alert));
	EXPECT_TRUE(fRobot.WaitIdle());
	return info;
}

void
PendrelFixture::ExpectStopAlert(const char* title, const std::string& text)
{
	Robot::AlertInfo info = TakeAlert();
	EXPECT_EQ(info.title, title);
	EXPECT_EQ(info.text, text);
	EXPECT_EQ(info.buttons, (std::vector<std::string>{"OK"}));
	EXPECT_EQ(info.type, B_STOP_ALERT);
}

bool
PendrelFixture::ProgressShown()
{
	KelvProgressWindow* progress = Window()->ProgressWindow();
	if (!progress->Lock())
		return false;
	bool shown = !progress->IsHidden();
	progress->Unlock();
	return shown;
}

bool
PendrelFixture::WaitProgressHidden()
{
	// Hidden alone is not enough: messages still queued at that moment are handled before the test
	// goes on.
	return fRobot.WaitFor([&] { return !ProgressShown(); }) && fRobot.WaitIdle();
}

// The text is copied while the lock is held. It is empty also when the view is missing or is not a
// string view.
std::string
PendrelFixture::ProgressText(const char* viewName)
{
	KelvProgressWindow* progress = Window()->ProgressWindow();
	std::string text;
	if (!progress->Lock())
		return text;
	BStringView* view = dynamic_cast<BStringView*>(progress->FindView(viewName));
	if (view != nullptr)
		text = view->Text();
	progress->Unlock();
	return text;
}

bool
PendrelFixture::Encoding()
{
	if (!Window()->Lock())
		return false;
	bool encoding = Window()->fEncoding;
	Window()->Unlock();
	return encoding;
}

// The first free number is found before the click, so an older record cannot be taken for the new
// run: with run-1 and run-2 there, it waits for run-3. Only that run is released.
std::vector<std::string>
PendrelFixture::RunOnce()
{
	int n = 1;
	while (RunExists(n))
		n++;
	EXPECT_TRUE(fRobot.Click("EncodeButton"));
	EXPECT_TRUE(WaitForRun(n));
	std::vector<std::string> arguments = RunArguments(n);
	Release(n);
	EXPECT_TRUE(WaitProgressHidden());
	return arguments;
}

void
PendrelFixture::Leave(Road road)
{
	switch (road) {
		case Road::CloseBox:
			ASSERT_TRUE(fRobot.CloseWindow(Window()));
			break;
		case Road::MenuEsci:
			ASSERT_TRUE(fRobot.ChooseMenuItem("MenuBar", {"Lista", "Esci"}));
			break;
		case Road::ButtonEsci:
			ASSERT_TRUE(fRobot.Click("CloseButton"));
			break;
		case Road::FromOutside:
			// The quit request the desktop sends.
			ASSERT_EQ(be_app->PostMessage(B_QUIT_REQUESTED), B_OK);
			break;
	}
	// The road alone ends the program: nothing else asks it to quit. Its
	// thread leaves Run and every window goes, or the road is broken. The
	// wait is long enough for a loaded machine under the sanitizers.
	const bigtime_t timeout = 30000000;
	// The timeout is in microseconds, so 30 seconds for each of the two waits.
	ASSERT_TRUE(fRobot.WaitFor([this] { return !fRobot.AppRunning(); }, timeout))
		<< "the program still runs after the road";
	ASSERT_TRUE(fRobot.WaitLoopersGone(timeout)) << "windows are left after the program ended";
	// Only collects the thread of the application that has ended.
	ASSERT_TRUE(fRobot.StopApp());
}

void
PendrelFixture::HandOver(const std::vector<std::string>& paths)
{
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
		refs.AddRef("refs", &ref);
	}
	// Sent through the application's queue, unlike in Start, because the program is already
	// running and must receive it on its own thread.
	ASSERT_EQ(BMessenger(be_app).SendMessage(&refs), B_OK);
	ASSERT_TRUE(fRobot.WaitIdle());
}

std::string
PendrelFixture::MakeList(const std::string& name, const std::vector<std::string>& paths,
	const char* type)
{
	// The heading matters: a list without the extension is recognized by its first line. Each path
	// follows on a line of its own, such as "0;/tmp/a.wav".
	std::string content = "# Generated by Pendrel 1.2\n";
	for (const std::string& path : paths)
		content += "0;" + path + "\n";
	std::string list = MakeFile(name, content);
	BFile file(list.c_str(), B_READ_WRITE);
	EXPECT_EQ(BNodeInfo(&file).SetType(type), B_OK);
	return list;
}

std::string
PendrelFixture::PanelButtonLabel(const char* panelTitle, const char* buttonName)
{
	std::string label;
	BWindow* panel = fRobot.FindWindow(panelTitle);
	if (panel == nullptr || !panel->Lock())
		return label;
	BButton* button = dynamic_cast<BButton*>(panel->FindView(buttonName));
	if (button != nullptr)
		label = button->Label();
	panel->Unlock();
	return label;
}

// Sends the files list the message of an open panel, with no panel needed. It does not wait for
// the message to be handled; that is left to the caller.
void
PendrelFixture::ReplyFromOpenPanel(const std::string& path)
{
	BMessage reply('OLPM');
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	reply.AddRef("refs", &ref);
	ASSERT_EQ(BMessenger(Window()->fFilesList).SendMessage(&reply), B_OK);
}

void
PendrelFixture::ReplyFromSavePanel(const std::string& folder, const char* name)
{
	BMessage reply('SLPM');
	entry_ref ref;
	// The folder goes as a ref and the name as plain text, so the file to save need not exist yet.
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	reply.AddRef("directory", &ref);
	reply.AddString("name", name);
	ASSERT_EQ(BMessenger(Window()->fFilesList).SendMessage(&reply), B_OK);
}
