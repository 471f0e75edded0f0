// The accessible objects that a window's views make, read under the
// window's lock as the bridge reads them, and the bridge's silence where no
// accessibility bus can be: the tests run with a session bus address that
// does not exist. What a screen reader reads over the bus is tried from
// outside by tests/accessibility.

#include <private/accessibility/AccessibleNode.h>
#include <private/accessibility/Accessibility.h>
#include <private/accessibility/AtSpiBridge.h>

#include <Button.h>
#include <CheckBox.h>
#include <ListItem.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <TabView.h>
#include <TextControl.h>
#include <Window.h>
#include <robot/Robot.h>

#include <TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace a11y = BPrivate::accessibility;
using a11y::Node;

const uint32 kToggled = 'TTOG';
const uint32 kPressed = 'TPRE';

// Counts what its controls send it.
class CountingWindow : public BWindow {
public:
	CountingWindow()
		:
		BWindow(BRect(100, 100, 500, 400), "Finestra", B_TITLED_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kToggled)
			toggled++;
		else if (message->what == kPressed)
			pressed++;
		else
			BWindow::MessageReceived(message);
	}

	std::atomic<int> toggled{0};
	std::atomic<int> pressed{0};
};

// A list view keeps its items but does not own them, as on R5.
class OwningList : public BListView {
public:
	OwningList(BRect frame, const char* name) : BListView(frame, name) {}
	~OwningList() override
	{
		while (BListItem* item = RemoveItem(int32(0)))
			delete item;
	}
};

// A window of every kind of view the program uses: a button, a menu field
// with its label, a text control, and a tab view whose second page (not
// shown) holds a check box and a list.
struct Views {
	CountingWindow* window = nullptr;
	BButton* button = nullptr;
	BMenuField* field = nullptr;
	BTextControl* text = nullptr;
	BTabView* tabs = nullptr;
	BCheckBox* box = nullptr;
	BListView* list = nullptr;
};

bool
Start(Robot& robot, Views& views)
{
	return robot.StartTestApp([&views] {
		CountingWindow* window = new CountingWindow;
		BView* back = new BView(window->Bounds(), "Fondo", B_FOLLOW_ALL_SIDES, 0);
		window->AddChild(back);
		views.button = new BButton(BRect(10, 10, 90, 34), "Premi", "Premi",
			new BMessage(kPressed));
		back->AddChild(views.button);
		BMenu* menu = new BMenu("Scelte");
		menu->AddItem(new BMenuItem("64 kbps", nullptr));
		menu->AddItem(new BMenuItem("128 kbps", nullptr));
		menu->SetRadioMode(true);
		menu->SetLabelFromMarked(true);
		menu->ItemAt(1)->SetMarked(true);
		views.field = new BMenuField(BRect(10, 40, 300, 60), "Campo", "Bit rate:", menu);
		back->AddChild(views.field);
		views.text = new BTextControl(BRect(10, 70, 300, 90), "Nome", "Nome:", "Pendrel",
			nullptr);
		back->AddChild(views.text);
		views.tabs = new BTabView(BRect(10, 100, 390, 290), "Schede");
		BView* first = new BView(BRect(0, 0, 300, 150), "Prima", B_FOLLOW_ALL_SIDES, 0);
		BView* second = new BView(BRect(0, 0, 300, 150), "Seconda", B_FOLLOW_ALL_SIDES, 0);
		views.box = new BCheckBox(BRect(5, 5, 200, 25), "Spunta", "Spunta",
			new BMessage(kToggled));
		second->AddChild(views.box);
		views.list = new OwningList(BRect(5, 30, 200, 120), "Elenco");
		views.list->AddItem(new BStringItem("uno.wav"));
		views.list->AddItem(new BStringItem("due.wav"));
		second->AddChild(views.list);
		views.tabs->AddTab(first);
		views.tabs->AddTab(second);
		back->AddChild(views.tabs);
		views.window = window;
		window->Show();
	});
}

// Runs use() with the window locked, as the bridge reads it.
template<typename Use>
auto
Locked(BWindow* window, Use use)
{
	window->Lock();
	auto result = use();
	window->Unlock();
	return result;
}

bool
Has(uint64 states, uint32 state)
{
	return (states & (uint64(1) << state)) != 0;
}

std::string
Describe(const Node& node)
{
	return std::to_string(a11y::Role(node)) + " " + a11y::Name(node);
}

TEST(AccessibleViews, EachViewIsAnObjectOfItsRoleNamedAsItShows)
{
	Robot robot;
	Views views;
	ASSERT_TRUE(Start(robot, views));
	Node window = a11y::WindowNode(views.window);

	auto tree = Locked(views.window, [&] {
		std::vector<std::string> seen;
		EXPECT_EQ(a11y::Role(window), a11y::role::kFrame);
		EXPECT_EQ(a11y::Name(window), "Finestra");
		std::vector<Node> top = a11y::Children(window);
		EXPECT_EQ(top.size(), 1u);
		for (const Node& node : a11y::Children(top.at(0)))
			seen.push_back(Describe(node));
		return seen;
	});
	using namespace a11y::role;
	std::vector<std::string> expected = {
		std::to_string(kPushButton) + " Premi",
		std::to_string(kLabel) + " Bit rate:",
		// A menu field says its marked item.
		std::to_string(kComboBox) + " 128 kbps",
		std::to_string(kLabel) + " Nome:",
		std::to_string(kEntry) + " Nome:",
		std::to_string(kPageTabList) + " ",
	};
	EXPECT_EQ(tree, expected);

	Locked(views.window, [&] {
		// The labels and what they name point at each other.
		std::vector<Node> controls = a11y::Children(a11y::ViewNode(views.field->Parent()));
		const Node& label = controls.at(1);
		auto forward = a11y::Relations(label);
		EXPECT_EQ(forward.size(), 1u);
		EXPECT_EQ(forward.at(0).first, a11y::relation::kLabelFor);
		EXPECT_EQ(forward.at(0).second, a11y::ViewNode(views.field));
		auto back = a11y::Relations(a11y::ViewNode(views.field));
		EXPECT_EQ(back.size(), 1u);
		EXPECT_EQ(back.at(0).first, a11y::relation::kLabelledBy);
		EXPECT_EQ(back.at(0).second, label);

		// The field's menu holds its items, the marked one checked.
		std::vector<Node> menus = a11y::Children(a11y::ViewNode(views.field));
		EXPECT_EQ(menus.size(), 1u);
		std::vector<Node> items = a11y::Children(menus.at(0));
		EXPECT_EQ(items.size(), 2u);
		EXPECT_EQ(Describe(items.at(1)), std::to_string(kRadioMenuItem) + " 128 kbps");
		EXPECT_TRUE(Has(a11y::States(items.at(1)), a11y::state::kChecked));
		EXPECT_FALSE(Has(a11y::States(items.at(0)), a11y::state::kChecked));
		EXPECT_EQ(a11y::Parent(items.at(0)), menus.at(0));

		// The text control is one object with the text of its text view.
		EXPECT_TRUE(a11y::Children(a11y::ViewNode(views.text)).empty());
		EXPECT_EQ(a11y::ViewNode(views.text->TextView()), a11y::ViewNode(views.text));
		EXPECT_NE(a11y::Interfaces(a11y::ViewNode(views.text)) & a11y::kEditableTextInterface,
			0u);

		// Tabs hold their pages; the hidden page's views are there, not
		// showing.
		std::vector<Node> tabs = a11y::Children(a11y::ViewNode(views.tabs));
		EXPECT_EQ(tabs.size(), 2u);
		EXPECT_EQ(a11y::Role(tabs.at(1)), kPageTab);
		EXPECT_TRUE(Has(a11y::States(tabs.at(0)), a11y::state::kSelected));
		EXPECT_FALSE(Has(a11y::States(tabs.at(1)), a11y::state::kSelected));
		std::vector<Node> page = a11y::Children(tabs.at(1));
		EXPECT_EQ(page.size(), 1u);
		EXPECT_EQ(a11y::Parent(page.at(0)), tabs.at(1));
		Node box = a11y::ViewNode(views.box);
		EXPECT_EQ(a11y::Role(box), kCheckBox);
		EXPECT_FALSE(Has(a11y::States(box), a11y::state::kShowing));
		EXPECT_TRUE(Has(a11y::States(box), a11y::state::kCheckable));
		std::vector<Node> items2 = a11y::Children(a11y::ViewNode(views.list));
		EXPECT_EQ(items2.size(), 2u);
		EXPECT_EQ(Describe(items2.at(0)), std::to_string(kListItem) + " uno.wav");
		return 0;
	});
	ASSERT_TRUE(robot.StopApp());
}

// Every object's parent lists it among its children, as a reader that
// walks up from the focus relies on.
void
ExpectParentsHoldTheirChildren(const Node& node, int depth = 0)
{
	ASSERT_LT(depth, 20);
	for (const Node& child : a11y::Children(node)) {
		EXPECT_EQ(a11y::Parent(child), node) << Describe(child) << " under " << Describe(node);
		ExpectParentsHoldTheirChildren(child, depth + 1);
	}
}

TEST(AccessibleViews, EveryObjectsParentHoldsIt)
{
	Robot robot;
	Views views;
	ASSERT_TRUE(Start(robot, views));
	Locked(views.window, [&] {
		ExpectParentsHoldTheirChildren(a11y::WindowNode(views.window));
		// Views right in the window are the window's children.
		EXPECT_EQ(a11y::Parent(a11y::ViewNode(views.button->Parent())),
			a11y::WindowNode(views.window));
		return 0;
	});
	ASSERT_TRUE(robot.StopApp());
}

TEST(AccessibleViews, ActionsDoWhatAClickDoesOnPagesShownOrNot)
{
	Robot robot;
	Views views;
	ASSERT_TRUE(Start(robot, views));

	// The check box is on a page not shown: its own click is played.
	Locked(views.window, [&] {
		a11y::DoAction(a11y::ViewNode(views.box));
		return 0;
	});
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(views.window->toggled.load(), 1);
	EXPECT_TRUE(Locked(views.window, [&] {
		return Has(a11y::States(a11y::ViewNode(views.box)), a11y::state::kChecked);
	}));
	// And the check box does not keep the pointer: a click elsewhere still
	// goes where it is made.
	ASSERT_TRUE(robot.Click(views.button));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(views.window->pressed.load(), 1);

	// The button shows: the window gets a real click.
	Locked(views.window, [&] {
		a11y::DoAction(a11y::ViewNode(views.button));
		return 0;
	});
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_EQ(views.window->pressed.load(), 2);

	// A tab's action selects it; a menu entry's marks it.
	Locked(views.window, [&] {
		std::vector<Node> tabs = a11y::Children(a11y::ViewNode(views.tabs));
		a11y::DoAction(tabs.at(1));
		return 0;
	});
	ASSERT_TRUE(robot.WaitIdle());
	Locked(views.window, [&] {
		EXPECT_EQ(views.tabs->Selection(), 1);
		Node menu = a11y::Children(a11y::ViewNode(views.field)).at(0);
		a11y::DoAction(a11y::Children(menu).at(0));
		EXPECT_EQ(a11y::Name(a11y::ViewNode(views.field)), "64 kbps");
		return 0;
	});
	ASSERT_TRUE(robot.StopApp());
}

// #pragma mark - Silence without a bus

class Environment {
public:
	void Set(const char* name, const std::string& value)
	{
		Keep(name);
		setenv(name, value.c_str(), 1);
	}
	void Unset(const char* name)
	{
		Keep(name);
		unsetenv(name);
	}
	~Environment()
	{
		for (const auto& [name, value] : fSaved) {
			if (value)
				setenv(name.c_str(), value->c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}

private:
	void Keep(const char* name)
	{
		if (fSaved.count(name) != 0)
			return;
		const char* value = getenv(name);
		fSaved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
	}

	std::map<std::string, std::optional<std::string>> fSaved;
};

// A socket that listens at that path, as a bus does.
int
Listen(const std::string& path)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	path.copy(address.sun_path, sizeof(address.sun_path) - 1);
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return -1;
	}
	listen(fd, 1);
	return fd;
}

TEST(AccessibilityBridge, LooksForABusOnlyWhereOneCanBe)
{
	TempDir temp;
	std::string socket = temp / "bus";
	int listening = Listen(socket);
	ASSERT_GE(listening, 0);
	std::string plain = temp / "file";
	std::ofstream(plain) << "";
	std::string empty = temp / "empty";
	std::filesystem::create_directory(empty);

	struct Case {
		const char* what;
		std::vector<std::pair<const char*, std::string>> set;
		bool possible;
	};
	const std::vector<Case> cases = {
		{"the tests' bus, which is not there",
			{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pendrel-test-bus"}}, false},
		{"a bus at a socket", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket}}, true},
		{"a bus address at a plain file", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + plain}},
			false},
		{"an address that cannot be looked at",
			{{"DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/tmp/dbus-x,guid=0"}}, true},
		{"no address, the runtime folder's bus", {{"XDG_RUNTIME_DIR", temp.Path()}}, true},
		{"no address, no bus in the runtime folder", {{"XDG_RUNTIME_DIR", empty}}, false},
		{"the accessibility bus named", {{"AT_SPI_BUS_ADDRESS", "unix:path=" + socket},
			{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pendrel-test-bus"}}, true},
		{"turned off", {{"NO_AT_BRIDGE", "1"}, {"AT_SPI_BUS_ADDRESS", "unix:path=" + socket}},
			false},
	};
	for (const Case& c : cases) {
		Environment environment;
		for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
				 "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE"})
			environment.Unset(name);
		for (const auto& [name, value] : c.set)
			environment.Set(name, value);
		EXPECT_EQ(a11y::IsBusPossible(), c.possible) << c.what;
	}
	close(listening);
}

bool
HasThread(const std::string& name)
{
	for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
		std::ifstream comm(task.path() / "comm");
		std::string line;
		std::getline(comm, line);
		if (line == name)
			return true;
	}
	return false;
}

TEST(AccessibilityBridge, StaysSilentWithoutABus)
{
	Environment environment;
	environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pendrel-test-bus");
	environment.Unset("AT_SPI_BUS_ADDRESS");
	Robot robot;
	Views views;
	ASSERT_TRUE(Start(robot, views));
	ASSERT_TRUE(robot.Click(views.button));
	ASSERT_TRUE(robot.WaitIdle());
	EXPECT_FALSE(a11y::gBridgeRunning.load());
	EXPECT_FALSE(HasThread("a11y bridge"));
	ASSERT_TRUE(robot.StopApp());
}

}  // namespace
