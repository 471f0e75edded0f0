// File panels as a person uses them: each kind of panel sends the reply its
// settings say, with the right fields, to its target or to the application;
// a save panel refuses a bad name; a panel that stays open sends again; the
// entries are sorted folders first, folders open, and a folder that cannot
// be read shows as empty.

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Control.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Looper.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Menu.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TextControl.h>
#include <View.h>
#include <Window.h>
#include <robot/Robot.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path a ref names; for a folder deeper than a BPath holds, the one
// its kept folder and name spell.
std::string
PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	if (path.InitCheck() == B_OK)
		return path.Path();
	if (ref.directory_path() == nullptr || ref.name == nullptr)
		return "";
	return std::string(ref.directory_path()) + "/" + ref.name;
}

// What a reply carried, read on the receiving thread.
struct Reply {
	uint32 what = 0;
	std::vector<std::string> refs; // paths
	std::string directory;
	std::string name;
	int32 kept = 0;
	int32 oldWhat = 0;
};

class Replies {
public:
	void Add(const BMessage* message)
	{
		Reply reply;
		reply.what = message->what;
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			reply.refs.push_back(PathOf(ref));
		if (message->FindRef("directory", &ref) == B_OK)
			reply.directory = PathOf(ref);
		const char* name;
		if (message->FindString("name", &name) == B_OK)
			reply.name = name;
		message->FindInt32("kept", &reply.kept);
		message->FindInt32("old_what", &reply.oldWhat);
		std::lock_guard<std::mutex> lock(fLock);
		fReplies.push_back(reply);
	}
	std::vector<Reply> Get()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fReplies;
	}
	size_t Count()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fReplies.size();
	}

private:
	std::mutex fLock;
	std::vector<Reply> fReplies;
};

constexpr uint32 kTestCodes[] = {'OLPM', 'SLDP', 'SLPM', 'LOGP', B_REFS_RECEIVED,
	B_SAVE_REQUESTED, B_CANCEL};

bool
IsPanelReply(uint32 what)
{
	for (uint32 code : kTestCodes) {
		if (code == what)
			return true;
	}
	return false;
}

class PanelApp : public BApplication {
public:
	explicit PanelApp(Replies* replies)
		:
		BApplication("application/x-vnd.pendrel-panel-test"),
		fReplies(replies)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		if (IsPanelReply(message->what))
			fReplies->Add(message);
		else
			BApplication::MessageReceived(message);
	}
	void RefsReceived(BMessage* message) override { fReplies->Add(message); }

private:
	Replies* fReplies;
};

// A looper of its own that keeps what reaches it.
class Catcher : public BLooper {
public:
	explicit Catcher(Replies* replies) : BLooper("Catcher"), fReplies(replies) {}
	void MessageReceived(BMessage* message) override { fReplies->Add(message); }

private:
	Replies* fReplies;
};

std::string
Canonical(const std::string& path)
{
	return std::filesystem::canonical(path).string();
}

void
Touch(const std::string& path)
{
	std::ofstream(path) << "x";
}

// A running application, a folder of files, and panels made on demand.
class PanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The folders chosen are kept in a state folder of the test's own,
		// not in the person's who runs it.
		setenv("XDG_STATE_HOME", fState.Path().c_str(), 1);
		folder = Canonical(fTemp.Path());
		for (const char* name : {"b.wav", "a.wav", "c.wav", "Notes.txt", ".hidden"})
			Touch(folder + "/" + name);
		for (const char* name : {"sub", "Zeta"})
			std::filesystem::create_directory(folder + "/" + name);
		Touch(folder + "/sub/inside.wav");
		std::filesystem::create_symlink(folder + "/a.wav", folder + "/link");
		ASSERT_TRUE(robot.StartApp([this] { return new PanelApp(&appReplies); }));
	}

	void TearDown() override
	{
		for (BFilePanel* panel : fPanels)
			delete panel;
		robot.StopApp();
	}

	BFilePanel* MakePanel(const char* title, file_panel_mode mode, uint32 flavors,
		bool multiple, BMessage* message, BMessenger* target = nullptr, bool modal = true,
		bool hide = true, BRefFilter* filter = nullptr)
	{
		entry_ref start;
		get_ref_for_path(folder.c_str(), &start);
		BFilePanel* panel = new BFilePanel(mode, target, &start, flavors, multiple, message,
			filter, modal, hide);
		delete message;
		fPanels.push_back(panel);
		if (panel->Window()->Lock()) {
			panel->Window()->SetTitle(title);
			panel->Window()->Unlock();
		}
		return panel;
	}

	bool ShowAndWait(BFilePanel* panel, const char* title,
		bigtime_t timeout = Robot::kDefaultTimeout)
	{
		panel->Show();
		return robot.FindWindow(title) != nullptr && robot.WaitIdle(timeout);
	}

	bool WaitReplies(Replies& replies, size_t count)
	{
		return robot.WaitFor([&] { return replies.Count() >= count; }) && robot.WaitIdle();
	}

	Robot robot;
	Replies appReplies;
	std::string folder;

private:
	TempDir fTemp;
	TempDir fState;
	std::vector<BFilePanel*> fPanels;
};

// A view of a shown window, looked up under the window's lock.
BView*
ViewIn(Robot& robot, const char* title, const char* name)
{
	BWindow* window = robot.FindWindow(title);
	if (window == nullptr || !window->Lock())
		return nullptr;
	BView* view = window->FindView(name);
	window->Unlock();
	return view;
}

BMessage*
WithKeptField(uint32 what)
{
	BMessage* message = new BMessage(what);
	message->AddInt32("kept", 7);
	return message;
}

}

TEST_F(PanelTest, EachKindOfPanelSendsTheReplyItsSettingsSayToTheApplication)
{
	struct Case {
		const char* title;
		file_panel_mode mode;
		uint32 flavors;
		bool multiple;
		uint32 message; // 0: the panel's default
		std::vector<std::string> chosen; // leaves of the folder; none: as it opens
		const char* typedName;           // save panels
		uint32 what;
		std::vector<std::string> refs;
	};
	const Case cases[] = {
		{"Add files", B_OPEN_PANEL, B_FILE_NODE, true, 0, {"a.wav", "c.wav"}, nullptr,
			B_REFS_RECEIVED, {"a.wav", "c.wav"}},
		{"Open list", B_OPEN_PANEL, B_FILE_NODE, false, 'OLPM', {"Notes.txt"}, nullptr, 'OLPM',
			{"Notes.txt"}},
		// A link counts as what it points to and is sent as itself.
		{"Add link", B_OPEN_PANEL, B_FILE_NODE, true, 0, {"link"}, nullptr, B_REFS_RECEIVED,
			{"link"}},
		{"Locate", B_OPEN_PANEL, B_FILE_NODE | B_SYMLINK_NODE, false, 'LOGP', {"link"}, nullptr,
			'LOGP', {"link"}},
		{"Folder here", B_OPEN_PANEL, B_DIRECTORY_NODE, false, 'SLDP', {}, nullptr, 'SLDP', {""}},
		{"Folder sub", B_OPEN_PANEL, B_DIRECTORY_NODE, false, 'SLDP', {"sub"}, nullptr, 'SLDP',
			{"sub"}},
		{"Save list", B_SAVE_PANEL, B_FILE_NODE, false, 'SLPM', {}, "lista.txt", 'SLPM', {}},
		{"Save plain", B_SAVE_PANEL, B_FILE_NODE, false, 0, {}, "nuova", B_SAVE_REQUESTED, {}},
	};
	size_t expected = 0;
	for (const Case& c : cases) {
		BFilePanel* panel = MakePanel(c.title, c.mode, c.flavors, c.multiple,
			c.message != 0 ? WithKeptField(c.message) : nullptr);
		ASSERT_TRUE(ShowAndWait(panel, c.title)) << c.title;
		if (c.mode == B_SAVE_PANEL) {
			ASSERT_TRUE(robot.SaveInPanel(c.title, folder, c.typedName)) << c.title;
		} else {
			std::vector<std::string> paths;
			for (const std::string& leaf : c.chosen)
				paths.push_back(folder + "/" + leaf);
			ASSERT_TRUE(robot.ChooseInPanel(c.title, paths)) << c.title;
		}
		ASSERT_TRUE(WaitReplies(appReplies, ++expected)) << c.title;
		Reply reply = appReplies.Get().back();
		EXPECT_EQ(reply.what, c.what) << c.title;
		std::vector<std::string> refs;
		for (const std::string& leaf : c.refs)
			refs.push_back(leaf.empty() ? folder : folder + "/" + leaf);
		EXPECT_EQ(reply.refs, refs) << c.title;
		EXPECT_EQ(reply.kept, c.message != 0 ? 7 : 0) << c.title;
		if (c.mode == B_SAVE_PANEL) {
			EXPECT_EQ(reply.directory, folder) << c.title;
			EXPECT_EQ(reply.name, c.typedName) << c.title;
		}
		// Hidden when done.
		EXPECT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); })) << c.title;
	}
	EXPECT_EQ(appReplies.Count(), expected);
}

// Far more files than the panel shows: the robot turns the wheel to the
// last entry and back up to the first, so the list must follow the wheel.
TEST_F(PanelTest, TheWheelScrollsTheListToEntriesOutOfView)
{
	std::vector<std::string> many;
	for (int i = 0; i < 80; i++) {
		std::string name = "z" + std::to_string(100 + i) + ".wav";
		Touch(folder + "/" + name);
		many.push_back(folder + "/" + name);
	}
	BFilePanel* panel = MakePanel("Many", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Many"));
	ASSERT_TRUE(robot.ChooseInPanel("Many", {many.back(), folder + "/a.wav", many[40]}));
	ASSERT_TRUE(WaitReplies(appReplies, 1));
	EXPECT_EQ(appReplies.Get()[0].refs,
		(std::vector<std::string>{folder + "/a.wav", many[40], many.back()}));
}

TEST_F(PanelTest, APanelWithATargetRepliesThereAndNotToTheApplication)
{
	Replies caught;
	Catcher* catcher = new Catcher(&caught);
	catcher->Run();
	BMessenger target(catcher);
	BFilePanel* panel = MakePanel("Targeted", B_OPEN_PANEL, 0, true, nullptr, &target);
	ASSERT_TRUE(ShowAndWait(panel, "Targeted"));
	ASSERT_TRUE(robot.ChooseInPanel("Targeted", {folder + "/b.wav"}));
	ASSERT_TRUE(WaitReplies(caught, 1));
	EXPECT_EQ(caught.Get()[0].what, uint32(B_REFS_RECEIVED));
	EXPECT_EQ(caught.Get()[0].refs, std::vector<std::string>{folder + "/b.wav"});
	EXPECT_EQ(appReplies.Count(), 0u);
	catcher->Lock();
	catcher->Quit();
}

TEST_F(PanelTest, ASavePanelRefusesABadNameWithAnAlertAndSendsNothing)
{
	struct Case {
		const char* name;
		const char* text;
	};
	const Case cases[] = {
		{"a/b", "Il nome non può contenere \"/\"."},
		{"", "Inserire un nome per il file."},
		{"..", "Il nome non è valido."},
		// A path must end in the name.
		{"lista/", "Il nome non può contenere \"/\"."},
		{"/tmp/", "Il nome non può contenere \"/\"."},
	};
	BFilePanel* panel = MakePanel("Salva lista", B_SAVE_PANEL, B_FILE_NODE, false,
		new BMessage('SLPM'));
	ASSERT_TRUE(ShowAndWait(panel, "Salva lista"));
	for (const Case& c : cases) {
		ASSERT_TRUE(robot.SaveInPanel("Salva lista", folder, c.name)) << c.name;
		BAlert* alert = robot.WaitForAlert();
		ASSERT_NE(alert, nullptr) << c.name;
		Robot::AlertInfo info = robot.ReadAlert(alert);
		EXPECT_EQ(info.text, c.text);
		EXPECT_EQ(info.buttons, std::vector<std::string>{"OK"});
		ASSERT_TRUE(robot.PressAlertButton(alert, 0));
		ASSERT_TRUE(robot.WaitAlertGone(alert));
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_TRUE(panel->IsShowing()) << c.name;
	}
	EXPECT_EQ(appReplies.Count(), 0u);
	// The same panel takes a good name afterwards.
	ASSERT_TRUE(robot.SaveInPanel("Salva lista", folder, "buona.txt"));
	ASSERT_TRUE(WaitReplies(appReplies, 1));
	EXPECT_EQ(appReplies.Get()[0].name, "buona.txt");
}

TEST_F(PanelTest, WithHideWhenDoneOffThePanelStaysOpenAndSendsAgain)
{
	BFilePanel* panel = MakePanel("Aggiungi file", B_OPEN_PANEL, B_FILE_NODE, true, nullptr,
		nullptr, true, false);
	panel->SetButtonLabel(B_DEFAULT_BUTTON, "Aggiungi");
	panel->SetButtonLabel(B_CANCEL_BUTTON, "Chiudi");
	ASSERT_TRUE(ShowAndWait(panel, "Aggiungi file"));
	ASSERT_TRUE(robot.ChooseInPanel("Aggiungi file", {folder + "/a.wav"}));
	ASSERT_TRUE(robot.ChooseInPanel("Aggiungi file", {folder + "/b.wav", folder + "/c.wav"}));
	ASSERT_TRUE(WaitReplies(appReplies, 2));
	std::vector<Reply> replies = appReplies.Get();
	EXPECT_EQ(replies[0].refs, std::vector<std::string>{folder + "/a.wav"});
	EXPECT_EQ(replies[1].refs, (std::vector<std::string>{folder + "/b.wav", folder + "/c.wav"}));
	EXPECT_TRUE(panel->IsShowing());

	BWindow* window = panel->Window();
	ASSERT_TRUE(window->Lock());
	auto label = [&](const char* name) {
		BView* view = window->FindView(name);
		auto control = dynamic_cast<BControl*>(view);
		return std::string(control != nullptr ? control->Label() : "");
	};
	EXPECT_EQ(label("DefaultButton"), "Aggiungi");
	EXPECT_EQ(label("CancelButton"), "Chiudi");
	window->Unlock();

	// Cancel hides it and tells the application, as BeOS did.
	ASSERT_TRUE(robot.PressPanelButton("Aggiungi file", B_CANCEL_BUTTON));
	ASSERT_TRUE(WaitReplies(appReplies, 3));
	EXPECT_EQ(appReplies.Get()[2].what, uint32(B_CANCEL));
	EXPECT_EQ(appReplies.Get()[2].oldWhat, int32(B_REFS_RECEIVED));
	EXPECT_FALSE(panel->IsShowing());
}

TEST_F(PanelTest, EntriesAreSortedFoldersFirstAndFoldersOpenByDoubleClickAndEnter)
{
	BFilePanel* panel = MakePanel("Browse", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Browse"));
	EXPECT_EQ(robot.PanelEntries("Browse"), (std::vector<std::string>{"sub", "Zeta", "a.wav",
		"b.wav", "c.wav", "link", "Notes.txt"}));

	BWindow* window = robot.FindWindow("Browse");
	ASSERT_TRUE(robot.SelectInPanel("Browse", {"sub"}));
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Browse"), folder + "/sub");
	EXPECT_EQ(robot.PanelEntries("Browse"), std::vector<std::string>{"inside.wav"});

	ASSERT_TRUE(robot.Click(ViewIn(robot, "Browse", "ParentButton")));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Browse"), folder);
	ASSERT_TRUE(robot.SelectInPanel("Browse", {"sub"}, 2));
	EXPECT_EQ(robot.PanelFolder("Browse"), folder + "/sub");
	ASSERT_TRUE(robot.Click(ViewIn(robot, "Browse", "ParentButton")));
	ASSERT_TRUE(robot.WaitIdle());
	// Going up shows, selected, the folder it came from.
	EXPECT_EQ(robot.PanelFolder("Browse"), folder);

	// The default button, with a folder chosen in a panel of files, opens
	// it rather than sending it.
	ASSERT_TRUE(robot.SelectInPanel("Browse", {"Zeta"}));
	ASSERT_TRUE(robot.PressPanelButton("Browse", B_DEFAULT_BUTTON));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Browse"), folder + "/Zeta");
	EXPECT_EQ(appReplies.Count(), 0u);

	// Escape cancels.
	ASSERT_TRUE(robot.KeyPress(B_ESCAPE, 0, window));
	ASSERT_TRUE(WaitReplies(appReplies, 1));
	EXPECT_EQ(appReplies.Get()[0].what, uint32(B_CANCEL));
	EXPECT_FALSE(panel->IsShowing());
}

TEST_F(PanelTest, AFolderThatCannotBeReadShowsEmptyAndThePanelGoesOn)
{
	std::string closed = folder + "/closed";
	std::filesystem::create_directory(closed);
	Touch(closed + "/secret.wav");
	BFilePanel* panel = MakePanel("Closed", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Closed"));
	ASSERT_TRUE(robot.GoToInPanel("Closed", closed));
	ASSERT_EQ(robot.PanelFolder("Closed"), closed);
	// Without read rights; the super-user reads anything, so for it the
	// folder goes away under the panel instead.
	if (geteuid() != 0) {
		std::filesystem::permissions(closed, std::filesystem::perms::none);
	} else {
		std::filesystem::remove_all(closed);
	}
	panel->Refresh();
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_TRUE(robot.PanelEntries("Closed").empty());
	ASSERT_TRUE(robot.Click(ViewIn(robot, "Closed", "ParentButton")));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Closed"), folder);
	EXPECT_FALSE(robot.PanelEntries("Closed").empty());
	if (geteuid() != 0)
		std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
}

TEST_F(PanelTest, APanelOpensInTheHomeFolderAndAgainWhereItWasLeft)
{
	const char* oldHome = getenv("HOME");
	std::string saved = oldHome != nullptr ? oldHome : "";
	setenv("HOME", folder.c_str(), 1);
	BFilePanel* panel = new BFilePanel(B_OPEN_PANEL);
	setenv("HOME", saved.c_str(), 1);
	if (panel->Window()->Lock()) {
		panel->Window()->SetTitle("Home");
		panel->Window()->Unlock();
	}
	ASSERT_TRUE(ShowAndWait(panel, "Home"));
	EXPECT_EQ(robot.PanelFolder("Home"), folder);
	ASSERT_TRUE(robot.GoToInPanel("Home", folder + "/sub"));
	ASSERT_TRUE(robot.PressPanelButton("Home", B_CANCEL_BUTTON));
	ASSERT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); }));
	// A file that came meanwhile shows when the panel opens again.
	Touch(folder + "/sub/new.wav");
	ASSERT_TRUE(ShowAndWait(panel, "Home"));
	EXPECT_EQ(robot.PanelFolder("Home"), folder + "/sub");
	EXPECT_EQ(robot.PanelEntries("Home"), (std::vector<std::string>{"inside.wav", "new.wav"}));
	delete panel;

	// A home that does not exist leaves a folder panel somewhere it can
	// choose from, not in no folder at all.
	setenv("HOME", (folder + "/missing").c_str(), 1);
	panel = new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_DIRECTORY_NODE, false);
	setenv("HOME", saved.c_str(), 1);
	if (panel->Window()->Lock()) {
		panel->Window()->SetTitle("No home");
		panel->Window()->Unlock();
	}
	ASSERT_TRUE(ShowAndWait(panel, "No home"));
	std::string start = robot.PanelFolder("No home");
	EXPECT_TRUE(std::filesystem::is_directory(start)) << start;
	size_t before = appReplies.Count();
	ASSERT_TRUE(robot.PressPanelButton("No home", B_DEFAULT_BUTTON));
	ASSERT_TRUE(WaitReplies(appReplies, before + 1));
	EXPECT_EQ(appReplies.Get().back().refs, std::vector<std::string>{start});
	delete panel;
}

TEST_F(PanelTest, AModalPanelKeepsTheOtherWindowsFromInput)
{
	BWindow* other = new BWindow(BRect(600, 100, 799, 199), "Other", B_TITLED_WINDOW, 0);
	BView* view = new BView(other->Bounds(), "OtherView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	other->AddChild(view);
	other->Show();
	BFilePanel* panel = MakePanel("Modal", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Modal"));
	EXPECT_FALSE(robot.Click(view));
	EXPECT_TRUE(robot.Click(ViewIn(robot, "Modal", "CancelButton")));
	ASSERT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); }));
	EXPECT_TRUE(robot.Click(view));
	other->Lock();
	other->Quit();
}

TEST_F(PanelTest, TheProgramReadsTheFolderAndTheSelectionAndMovesThePanel)
{
	BFilePanel* panel = MakePanel("Read", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Read"));
	ASSERT_TRUE(robot.SelectInPanel("Read", {"c.wav", "a.wav"}));
	std::vector<std::string> selected;
	entry_ref ref;
	panel->Rewind();
	while (panel->GetNextSelectedRef(&ref) == B_OK)
		selected.push_back(ref.name);
	// In list order, whatever the order of the clicks.
	EXPECT_EQ(selected, (std::vector<std::string>{"a.wav", "c.wav"}));

	panel->GetPanelDirectory(&ref);
	EXPECT_EQ(std::string(BPath(&ref).Path()), folder);
	EXPECT_TRUE(panel->SetPanelDirectory((folder + "/sub").c_str()));
	EXPECT_FALSE(panel->SetPanelDirectory((folder + "/a.wav").c_str()));
	EXPECT_FALSE(panel->SetPanelDirectory((folder + "/missing").c_str()));
	EXPECT_EQ(robot.PanelFolder("Read"), folder + "/sub");
	EXPECT_EQ(robot.PanelEntries("Read"), std::vector<std::string>{"inside.wav"});

	// A typed file takes the panel to its folder with the file selected.
	ASSERT_TRUE(robot.GoToInPanel("Read", folder + "/Notes.txt"));
	EXPECT_EQ(robot.PanelFolder("Read"), folder);
	panel->Rewind();
	ASSERT_EQ(panel->GetNextSelectedRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "Notes.txt");
	EXPECT_NE(panel->GetNextSelectedRef(&ref), B_OK);
}

namespace {

// Keeps the type each entry was offered to it with, and lets all through.
class TypeRecorder : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode* node, struct stat*, const char* mimeType) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fTypes.emplace_back(std::string(ref->name) + "=" + mimeType
			+ (node->InitCheck() == B_OK ? "" : " (no node)"));
		return true;
	}
	std::vector<std::string> Types()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fTypes;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fTypes;
};

}

// A FIFO in the folder, with nothing writing to it: the panel that asks its
// filter about each entry's type must neither wait on it nor read it.
TEST_F(PanelTest, AFifoInTheFolderIsListedWithoutWaitingOnIt)
{
	std::string fifo = folder + "/sub/pipe";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	{
		BNode node((folder + "/sub/inside.wav").c_str());
		ASSERT_EQ(BNodeInfo(&node).SetType("audio/x-wav"), B_OK);
	}
	TypeRecorder filter;
	BFilePanel* panel = MakePanel("Pipe", B_OPEN_PANEL, B_FILE_NODE, true, nullptr, nullptr,
		true, true, &filter);
	ASSERT_TRUE(ShowAndWait(panel, "Pipe"));
	ASSERT_TRUE(robot.GoToInPanel("Pipe", folder + "/sub"));
	EXPECT_EQ(robot.PanelEntries("Pipe"), (std::vector<std::string>{"inside.wav", "pipe"}));
	std::vector<std::string> types = filter.Types();
	EXPECT_NE(std::find(types.begin(), types.end(), "inside.wav=audio/x-wav"), types.end());
	EXPECT_NE(std::find(types.begin(), types.end(), "pipe="), types.end());
	// No reader was left on it either.
	int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
	EXPECT_EQ(writer, -1);
	if (writer >= 0)
		close(writer);
}

namespace {

// Makes the folders below base, one step at a time from an open folder as
// no single path could, so that the deepest one's path is length bytes
// long; returns that path.
std::string
MakeDeepFolder(const std::string& base, size_t length)
{
	std::string path = base;
	int at = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	while (at >= 0 && path.size() < length) {
		size_t room = length - path.size() - 1;
		// Never leave less than a name of two bytes for the last step.
		size_t size = room <= 200 ? room : std::min<size_t>(200, room - 2);
		std::string name(size, char('a' + path.size() % 26));
		if (mkdirat(at, name.c_str(), 0755) != 0)
			break;
		int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		close(at);
		at = next;
		path += "/" + name;
	}
	if (at >= 0) {
		// A file in it, for the panel to list.
		int file = openat(at, "deep.wav", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
		if (file >= 0)
			close(file);
		close(at);
	}
	return path;
}

// Removes the entry name of the open folder at, and all below it, one
// step at a time as the folders were made.
void
RemoveTree(int at, const char* name)
{
	int folder = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (folder >= 0) {
		if (DIR* listing = fdopendir(dup(folder))) {
			std::vector<std::string> names;
			while (struct dirent* found = readdir(listing)) {
				if (strcmp(found->d_name, ".") != 0 && strcmp(found->d_name, "..") != 0)
					names.push_back(found->d_name);
			}
			closedir(listing);
			for (const std::string& each : names) {
				if (unlinkat(folder, each.c_str(), 0) != 0)
					RemoveTree(folder, each.c_str());
			}
		}
		close(folder);
	}
	unlinkat(at, name, AT_REMOVEDIR);
}

}

// A folder deeper than a BPath holds is gone to when typed, as far as the
// system can name it, and a save there names it in its reply; past that
// the panel says the folder does not exist and stays where it was.
TEST_F(PanelTest, AnyFolderTheSystemCanNameIsGoneToWhenTyped)
{
	BFilePanel* panel = MakePanel("Deep", B_SAVE_PANEL, B_FILE_NODE, false,
		new BMessage('SLPM'));
	const bigtime_t kLongWait = 6 * Robot::kDefaultTimeout;
	// Each below a folder of its own, which the test's end empties.
	struct Case {
		const char* base;
		size_t length;
	};
	const Case cases[] = {{"sub", B_PATH_NAME_LENGTH}, {"Zeta", PATH_MAX - 1}};
	std::string deep;
	for (const Case& c : cases) {
		size_t length = c.length;
		deep = MakeDeepFolder(folder + "/" + c.base, length);
		ASSERT_EQ(deep.size(), length);
		// A panel that shows a path this long has much to draw.
		ASSERT_TRUE(ShowAndWait(panel, "Deep", kLongWait));
		size_t before = appReplies.Count();
		ASSERT_TRUE(robot.SaveInPanel("Deep", deep, "lista")) << length;
		EXPECT_EQ(robot.WaitForAlert(200000), nullptr) << length;
		ASSERT_TRUE(WaitReplies(appReplies, before + 1)) << length;
		EXPECT_EQ(appReplies.Get().back().directory, deep) << length;
		// Shown again, it opens there and lists the folder.
		ASSERT_TRUE(ShowAndWait(panel, "Deep", kLongWait));
		EXPECT_EQ(robot.PanelFolder("Deep"), deep) << length;
		EXPECT_EQ(robot.PanelEntries("Deep"), std::vector<std::string>{"deep.wav"}) << length;
		if (length < PATH_MAX - 1) {
			ASSERT_TRUE(robot.PressPanelButton("Deep", B_CANCEL_BUTTON));
			ASSERT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); }));
		}
	}

	// One step more, typed from there, is past what the system names,
	// although the folder is there.
	int at = open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(at, 0) << strerror(errno);
	ASSERT_EQ(mkdirat(at, "x", 0755), 0);
	close(at);
	ASSERT_TRUE(robot.GoToInPanel("Deep", "x"));
	BAlert* alert = robot.WaitForAlert();
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(robot.ReadAlert(alert).text, "La cartella indicata non esiste.");
	ASSERT_TRUE(robot.PressAlertButton(alert, 0));
	ASSERT_TRUE(robot.WaitAlertGone(alert));
	EXPECT_EQ(robot.PanelFolder("Deep"), deep);

	// Too deep for the test folder's own removal.
	int top = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(top, 0);
	for (const Case& c : cases)
		RemoveTree(top, c.base);
	close(top);
}

namespace {

// A home with user folders, a bookmarks file and removable volumes, for the
// panel's places.
class PlacesTest : public PanelTest {
protected:
	void SetUp() override
	{
		home = Canonical(fHome.Path());
		std::string config = home + "/.config";
		volumes = home + "/volumi";
		// The environment is set before the application starts: its font
		// thread reads the environment, and setenv() beside a getenv() of
		// another thread may crash it.
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_CONFIG_HOME", config.c_str(), 1);
		setenv("PENDREL_VOLUME_ROOTS", (volumes + ":" + home + "/assente").c_str(), 1);
		PanelTest::SetUp();
		for (const std::string& made : {home + "/Musica", home + "/Documenti",
				home + "/Il mio progetto", config + "/gtk-3.0", volumes + "/CHIAVETTA",
				volumes + "/SD 32GB"})
			std::filesystem::create_directories(made);
		Touch(volumes + "/nota");
		std::ofstream(config + "/user-dirs.dirs")
			<< "# Scritto da xdg-user-dirs-update\n"
			<< "XDG_DESKTOP_DIR=\"$HOME/\"\n"
			<< "XDG_MUSIC_DIR=\"$HOME/Musica\"\n"
			<< "XDG_VIDEOS_DIR=\"$HOME/Video\"\n"
			<< "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n"
			<< "XDG_PICTURES_DIR=\"" << folder << "/sub\"\n"
			<< "XDG_TEMPLATES_DIR=$HOME/Musica\n";
		std::ofstream(config + "/gtk-3.0/bookmarks")
			<< "file://" << home << "/Il%20mio%20progetto\n"
			<< "file://" << folder << "/Zeta Brani scelti\n"
			<< "sftp://server/srv Remoto\n"
			<< "file://" << home << "/mancante Mancante\n";
	}

	// The places menu of the shown panel: each item's label and the folder
	// it goes to, "-" for a line between groups.
	std::vector<std::pair<std::string, std::string>> Places(const char* title)
	{
		std::vector<std::pair<std::string, std::string>> places;
		BWindow* window = robot.FindWindow(title);
		if (window == nullptr || !window->Lock())
			return places;
		auto field = dynamic_cast<BMenuField*>(window->FindView("PlacesField"));
		BMenu* menu = field != nullptr ? field->Menu() : nullptr;
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			const char* path = nullptr;
			if (dynamic_cast<BSeparatorItem*>(item) != nullptr)
				places.emplace_back("-", "");
			else if (item->Message() != nullptr
				&& item->Message()->FindString("path", &path) == B_OK)
				places.emplace_back(item->Label(), path);
			else
				places.emplace_back(item->Label(), "?");
		}
		window->Unlock();
		return places;
	}

	std::vector<std::pair<std::string, std::string>> FixedPlaces()
	{
		return {{"Cartella Home", home}, {"-", ""}, {"Musica", home + "/Musica"},
			{"Documenti", home + "/Documenti"}, {"sub", folder + "/sub"}, {"-", ""},
			{"Il mio progetto", home + "/Il mio progetto"}, {"Brani scelti", folder + "/Zeta"},
			{"-", ""}, {"CHIAVETTA", volumes + "/CHIAVETTA"}, {"SD 32GB", volumes + "/SD 32GB"}};
	}

	std::string RecentFile()
	{
		const char* state = getenv("XDG_STATE_HOME");
		return std::string(state) + "/" + program_invocation_short_name + "/cartelle-recenti";
	}

	std::string home;
	std::string volumes;

private:
	TempDir fHome;
};

std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}

TEST_F(PlacesTest, ThePlacesMenuListsThePersonsFoldersInGroupsAndGoesToEach)
{
	BFilePanel* panel = MakePanel("Luoghi", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Luoghi"));
	std::vector<std::pair<std::string, std::string>> places = Places("Luoghi");
	ASSERT_EQ(places, FixedPlaces());
	for (const auto& [label, path] : places) {
		if (label == "-")
			continue;
		ASSERT_TRUE(robot.ChooseFromMenuField("PlacesField", label.c_str())) << label;
		ASSERT_TRUE(robot.WaitIdle()) << label;
		EXPECT_EQ(robot.PanelFolder("Luoghi"), path) << label;
	}
	// The menu shows what is there now, when the panel shows again.
	std::filesystem::remove(home + "/Documenti");
	std::filesystem::remove(volumes + "/CHIAVETTA");
	ASSERT_TRUE(robot.PressPanelButton("Luoghi", B_CANCEL_BUTTON));
	ASSERT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); }));
	ASSERT_TRUE(ShowAndWait(panel, "Luoghi"));
	std::vector<std::pair<std::string, std::string>> expected = FixedPlaces();
	expected.erase(expected.begin() + 9);
	expected.erase(expected.begin() + 3);
	EXPECT_EQ(Places("Luoghi"), expected);
}

TEST_F(PlacesTest, TheFoldersOfTheLastChoicesComeLastMostRecentFirstAndStayAcrossRestarts)
{
	BFilePanel* panel = MakePanel("Recenti", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Recenti"));
	ASSERT_TRUE(robot.ChooseInPanel("Recenti", {folder + "/a.wav"}));
	// A choice in a folder below the home, the second.
	Touch(home + "/Musica/brano.wav");
	ASSERT_TRUE(ShowAndWait(panel, "Recenti"));
	ASSERT_TRUE(robot.ChooseInPanel("Recenti", {home + "/Musica/brano.wav"}));
	ASSERT_TRUE(WaitReplies(appReplies, 2));
	ASSERT_TRUE(ShowAndWait(panel, "Recenti"));
	std::vector<std::pair<std::string, std::string>> expected = FixedPlaces();
	expected.insert(expected.end(), {{"-", ""}, {"~/Musica", home + "/Musica"},
		{folder, folder}});
	EXPECT_EQ(Places("Recenti"), expected);
	EXPECT_EQ(ReadFile(RecentFile()), home + "/Musica\n" + folder + "\n");

	// The same folder again moves to the top, once.
	ASSERT_TRUE(robot.ChooseInPanel("Recenti", {folder + "/b.wav"}));
	ASSERT_TRUE(WaitReplies(appReplies, 3));
	EXPECT_EQ(ReadFile(RecentFile()), folder + "\n" + home + "/Musica\n");

	// A restart of the application keeps them, in a panel made anew.
	ASSERT_TRUE(robot.StopApp());
	ASSERT_TRUE(robot.StartApp([this] { return new PanelApp(&appReplies); }));
	BFilePanel* again = MakePanel("Di nuovo", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(again, "Di nuovo"));
	expected = FixedPlaces();
	expected.insert(expected.end(), {{"-", ""}, {folder, folder},
		{"~/Musica", home + "/Musica"}});
	EXPECT_EQ(Places("Di nuovo"), expected);
	ASSERT_TRUE(robot.ChooseFromMenuField("PlacesField", "~/Musica"));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Di nuovo"), home + "/Musica");
}

// What an earlier run wrote is read when the first panel shows: at most
// five, each once, only folders that are there; a list that cannot be
// written leaves the choices and the menu as they are.
TEST_F(PlacesTest, TheRecentFoldersOfAnEarlierRunAreReadWhenTheFirstPanelShows)
{
	std::string file = RecentFile();
	std::filesystem::create_directories(std::filesystem::path(file).parent_path());
	std::ofstream(file) << folder + "/sub\n" << "relativa\n" << folder + "/sub\n"
		<< home + "/mancante\n" << folder + "\n" << home + "/Musica\n" << home + "\n"
		<< home + "/Documenti\n" << home + "/Il mio progetto\n";
	BFilePanel* panel = MakePanel("Prima", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Prima"));
	std::vector<std::pair<std::string, std::string>> expected = FixedPlaces();
	expected.insert(expected.end(), {{"-", ""}, {folder + "/sub", folder + "/sub"},
		{folder, folder}, {"~/Musica", home + "/Musica"}, {"~", home},
		{"~/Documenti", home + "/Documenti"}});
	EXPECT_EQ(Places("Prima"), expected);

	// The list's folder turned into a file: nothing can be written there.
	std::filesystem::remove_all(std::filesystem::path(file).parent_path());
	Touch(std::filesystem::path(file).parent_path().string());
	Touch(home + "/Documenti/testo.txt");
	ASSERT_TRUE(robot.ChooseInPanel("Prima", {home + "/Documenti/testo.txt"}));
	ASSERT_TRUE(WaitReplies(appReplies, 1));
	EXPECT_EQ(appReplies.Get().back().refs, std::vector<std::string>{home + "/Documenti/testo.txt"});
	ASSERT_TRUE(ShowAndWait(panel, "Prima"));
	expected = FixedPlaces();
	expected.insert(expected.end(), {{"-", ""}, {"~/Documenti", home + "/Documenti"},
		{folder + "/sub", folder + "/sub"}, {folder, folder}, {"~/Musica", home + "/Musica"},
		{"~", home}});
	EXPECT_EQ(Places("Prima"), expected);
}

TEST_F(PlacesTest, BackspaceAndAltUpGoUpAFolderWhereNoTextIsTyped)
{
	BFilePanel* panel = MakePanel("Su", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Su"));
	BWindow* window = robot.FindWindow("Su");
	struct Case {
		uint32 key;
		uint32 modifiers;
	};
	for (const Case& c : {Case{B_BACKSPACE, 0}, Case{B_UP_ARROW, B_COMMAND_KEY}}) {
		ASSERT_TRUE(robot.GoToInPanel("Su", folder + "/sub"));
		ASSERT_TRUE(robot.SelectInPanel("Su", {"inside.wav"}));
		ASSERT_TRUE(robot.KeyPress(c.key, c.modifiers, window));
		ASSERT_TRUE(robot.WaitIdle());
		EXPECT_EQ(robot.PanelFolder("Su"), folder) << c.key;
		// With the folder it came from selected, as "Su" leaves it.
		entry_ref ref;
		panel->Rewind();
		ASSERT_EQ(panel->GetNextSelectedRef(&ref), B_OK);
		EXPECT_STREQ(ref.name, "sub");
	}
	// In the folder field Backspace deletes what is typed, as anywhere.
	BView* pathText = dynamic_cast<BTextControl*>(ViewIn(robot, "Su", "PathField"))->TextView();
	ASSERT_TRUE(robot.Click(pathText));
	ASSERT_TRUE(robot.KeyPress(B_BACKSPACE, 0, window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Su"), folder);
	ASSERT_TRUE(window->Lock());
	std::string typed = dynamic_cast<BTextControl*>(window->FindView("PathField"))->Text();
	window->Unlock();
	EXPECT_NE(typed, folder);

	// And so it does in a save panel's name field, which has the focus.
	BFilePanel* save = MakePanel("Salva qui", B_SAVE_PANEL, B_FILE_NODE, false, nullptr);
	ASSERT_TRUE(ShowAndWait(save, "Salva qui"));
	save->SetSaveText("lista");
	ASSERT_TRUE(robot.KeyPress(B_BACKSPACE, 0, robot.FindWindow("Salva qui")));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Salva qui"), folder);
}

TEST_F(PlacesTest, LettersTypedInTheListSelectTheFirstEntryThatBeginsWithThem)
{
	for (int i = 0; i < 80; i++)
		Touch(folder + "/z" + std::to_string(100 + i) + ".wav");
	BFilePanel* panel = MakePanel("Lettere", B_OPEN_PANEL, B_FILE_NODE, true, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Lettere"));
	BWindow* window = robot.FindWindow("Lettere");
	ASSERT_TRUE(robot.SelectInPanel("Lettere", {"a.wav"}));
	auto selected = [&] {
		std::vector<std::string> names;
		entry_ref ref;
		panel->Rewind();
		while (panel->GetNextSelectedRef(&ref) == B_OK)
			names.push_back(ref.name);
		return names;
	};
	struct Case {
		const char* typed;
		bool pause; // before typing it
		const char* selected;
	};
	const Case cases[] = {
		{"no", false, "Notes.txt"},
		// A prefix that begins nothing leaves the selection.
		{"x", false, "Notes.txt"},
		{"ZE", true, "Zeta"},
		{"t", false, "Zeta"},
		{"z17", true, "z170.wav"},
		{"9", false, "z179.wav"},
		{"S", true, "sub"},
	};
	for (const Case& c : cases) {
		if (c.pause)
			snooze(1300000);
		ASSERT_TRUE(robot.Type(c.typed, window)) << c.typed;
		ASSERT_TRUE(robot.WaitIdle()) << c.typed;
		EXPECT_EQ(selected(), std::vector<std::string>{c.selected}) << c.typed;
		// In view.
		ASSERT_TRUE(window->Lock());
		BListView* list = dynamic_cast<BListView*>(window->FindView("PanelList"));
		BRect row = list->ItemFrame(list->CurrentSelection(0));
		EXPECT_TRUE(list->Bounds().Contains(row)) << c.typed;
		window->Unlock();
	}
}

TEST_F(PlacesTest, ASavePanelsNameMayBeAPathToTheFolderToSaveIn)
{
	struct Case {
		std::string typed;
		std::string directory; // empty: refused with the alert below
		std::string name;
		const char* alert;
	};
	const Case cases[] = {
		{folder + "/sub/lista.prl", folder + "/sub", "lista.prl", nullptr},
		{"~/Musica/lista.prl", home + "/Musica", "lista.prl", nullptr},
		{"/lista.prl", "/", "lista.prl", nullptr},
		{folder + "/mancante/lista.prl", "", "", "La cartella indicata non esiste."},
		{folder + "/sub/..", "", "", "Il nome non è valido."},
		{folder + "/sub/", "", "", "Il nome non può contenere \"/\"."},
	};
	BFilePanel* panel = MakePanel("Salva", B_SAVE_PANEL, B_FILE_NODE, false,
		new BMessage('SLPM'), nullptr, true, false);
	ASSERT_TRUE(ShowAndWait(panel, "Salva"));
	size_t expected = 0;
	for (const Case& c : cases) {
		ASSERT_TRUE(robot.SaveInPanel("Salva", folder + "/Zeta", c.typed)) << c.typed;
		if (c.alert != nullptr) {
			BAlert* alert = robot.WaitForAlert();
			ASSERT_NE(alert, nullptr) << c.typed;
			EXPECT_EQ(robot.ReadAlert(alert).text, c.alert) << c.typed;
			ASSERT_TRUE(robot.PressAlertButton(alert, 0));
			ASSERT_TRUE(robot.WaitAlertGone(alert));
			ASSERT_TRUE(robot.WaitIdle());
			EXPECT_EQ(robot.PanelFolder("Salva"), folder + "/Zeta") << c.typed;
			EXPECT_EQ(appReplies.Count(), expected) << c.typed;
			continue;
		}
		ASSERT_TRUE(WaitReplies(appReplies, ++expected)) << c.typed;
		Reply reply = appReplies.Get().back();
		EXPECT_EQ(reply.directory, c.directory) << c.typed;
		EXPECT_EQ(reply.name, c.name) << c.typed;
		// The panel is where it saved, the name alone in its field.
		EXPECT_EQ(robot.PanelFolder("Salva"), c.directory) << c.typed;
		ASSERT_TRUE(panel->Window()->Lock());
		auto field = dynamic_cast<BTextControl*>(panel->Window()->FindView("NameField"));
		EXPECT_STREQ(field->Text(), c.name.c_str());
		panel->Window()->Unlock();
	}
}

namespace {

// The view that has the keys in the window; a text control's field is the
// control.
std::string
FocusIn(BWindow* window)
{
	if (window == nullptr || !window->Lock())
		return "";
	BView* focus = window->CurrentFocus();
	if (focus != nullptr && dynamic_cast<BTextControl*>(focus->Parent()) != nullptr)
		focus = focus->Parent();
	std::string name = focus != nullptr ? focus->Name() : "";
	window->Unlock();
	return name;
}

}

// Without the mouse: Tab walks the panel as it stands, the folder row, the
// list, the name, then the buttons, from where it opens (the list, or the
// name of a save panel), past "Apri" while nothing is chosen to open; and
// the keys use each part there.
TEST_F(PlacesTest, TabReachesEveryPartOfThePanelAndTheKeysUseEach)
{
	struct Walk {
		file_panel_mode mode;
		const char* title;
		std::vector<std::string> order;
	};
	const Walk walks[] = {
		{B_OPEN_PANEL, "Apri da tastiera",
			{"PanelList", "CancelButton", "ParentButton", "PlacesField", "PathField"}},
		{B_SAVE_PANEL, "Salva da tastiera",
			{"NameField", "CancelButton", "DefaultButton", "ParentButton", "PlacesField",
				"PathField", "PanelList"}},
	};
	for (const Walk& walk : walks) {
		SCOPED_TRACE(walk.title);
		BFilePanel* panel = MakePanel(walk.title, walk.mode, B_FILE_NODE, false, nullptr);
		ASSERT_TRUE(ShowAndWait(panel, walk.title));
		BWindow* window = robot.FindWindow(walk.title);
		std::vector<std::string> seen{FocusIn(window)};
		for (size_t i = 0; i < walk.order.size(); i++) {
			ASSERT_TRUE(robot.KeyPress(B_TAB, 0, window));
			ASSERT_TRUE(robot.WaitIdle());
			seen.push_back(FocusIn(window));
		}
		std::vector<std::string> expected = walk.order;
		expected.push_back(walk.order.front());
		EXPECT_EQ(seen, expected);
		panel->Hide();
		ASSERT_TRUE(robot.WaitIdle());
	}

	BFilePanel* panel = MakePanel("Tasti", B_OPEN_PANEL, B_FILE_NODE, false, nullptr);
	ASSERT_TRUE(ShowAndWait(panel, "Tasti"));
	BWindow* window = robot.FindWindow("Tasti");
	auto tabTo = [&](const char* name) {
		for (int i = 0; i < 10 && FocusIn(window) != name; i++) {
			if (!robot.KeyPress(B_TAB, 0, window) || !robot.WaitIdle())
				return false;
		}
		return FocusIn(window) == name;
	};
	// Space opens the places, Down and Return go to the second.
	ASSERT_TRUE(tabTo("PlacesField"));
	ASSERT_TRUE(robot.KeyPress(B_SPACE, 0, window));
	ASSERT_TRUE(robot.WaitFor([&] { return robot.OpenMenus().size() == 1; }));
	ASSERT_TRUE(robot.KeyPress(B_DOWN_ARROW));
	ASSERT_TRUE(robot.WaitIdle());
	ASSERT_TRUE(robot.KeyPress(B_ENTER));
	ASSERT_TRUE(robot.WaitMenusClosed());
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Tasti"), home + "/Musica");
	// "Su" by Space goes up a folder; "Annulla" by Return closes the panel.
	ASSERT_TRUE(tabTo("ParentButton"));
	ASSERT_TRUE(robot.KeyPress(B_SPACE, 0, window));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(robot.PanelFolder("Tasti"), home);
	ASSERT_TRUE(tabTo("CancelButton"));
	ASSERT_TRUE(robot.KeyPress(B_ENTER, 0, window));
	ASSERT_TRUE(robot.WaitFor([&] { return !panel->IsShowing(); }));
	ASSERT_TRUE(WaitReplies(appReplies, 1));
	std::vector<Reply> replies = appReplies.Get();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, uint32(B_CANCEL));
}
