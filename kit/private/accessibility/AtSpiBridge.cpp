/*
 * Puts the process's windows on the AT-SPI bus through GDBus, so that screen readers can ask about
 * views and hear of changes. Window threads call the hooks at the end, which update a shared
 * registry and queue events; one detached bridge thread sends that queue and answers calls in a
 * GLib main loop. An object path ends in a registry number plus a suffix, which Resolved turns
 * back into a node, with its window locked, before Answer reads it. The first WindowShown decides
 * whether the bridge is started, and most hooks do nothing until gBridgeRunning is set. The
 * registry's mutex is held for table work only, and no window lock is waited for under it.
 */
#include <private/accessibility/AtSpiBridge.h>

#include <private/accessibility/Accessibility.h>
#include <private/accessibility/AccessibleNode.h>

#include <Alert.h>
#include <CheckBox.h>
#include <Handler.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <Message.h>
#include <Messenger.h>
#include <ScrollBar.h>
#include <StatusBar.h>
#include <TabView.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <gio/gio.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <pthread.h>

namespace BPrivate {
namespace accessibility {

// Stored with release order after the bridge is complete and its objects are registered. A hook
// that loads true with acquire order therefore also sees a filled sBridge.
std::atomic<bool> gBridgeRunning{false};

namespace {

// Every node's path is this prefix, a slash and the name that NodeName makes. The subtree is
// registered at the prefix itself, so one registration covers all nodes.
const char* const kPathPrefix = "/org/a11y/atspi/accessible";
const char* const kRootPath = "/org/a11y/atspi/accessible/root";
// Stands for "no object" in replies, for example for a child index out of range.
const char* const kNullPath = "/org/a11y/atspi/null";
const char* const kCachePath = "/org/a11y/atspi/cache";
// In microseconds, so a fifth of a second: how long a call waits for a window's lock before the
// window counts as busy. The single bridge thread waits here, and other callers wait with it.
const bigtime_t kLockWait = 200000;
const uint32 kActionMessage = 'a11a';

// Parsed in RunBridge and used by GDBus to check calls before they arrive, so the handlers can
// unpack parameters without testing types. The reply built for a method must match the signature
// given here; change both together.
const char* const kInterfaces = R"XML(
<node>
  <interface name="org.a11y.atspi.Accessible">
    <property name="Name" type="s" access="read"/>
    <property name="Description" type="s" access="read"/>
    <property name="Parent" type="(so)" access="read"/>
    <property name="ChildCount" type="i" access="read"/>
    <property name="Locale" type="s" access="read"/>
    <property name="AccessibleId" type="s" access="read"/>
    <method name="GetChildAtIndex"><arg direction="in" type="i"/><arg direction="out" type="(so)"/></method>
    <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
    <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
    <method name="GetRelationSet"><arg direction="out" type="a(ua(so))"/></method>
    <method name="GetRole"><arg direction="out" type="u"/></method>
    <method name="GetRoleName"><arg direction="out" type="s"/></method>
    <method name="GetLocalizedRoleName"><arg direction="out" type="s"/></method>
    <method name="GetState"><arg direction="out" type="au"/></method>
    <method name="GetAttributes"><arg direction="out" type="a{ss}"/></method>
    <method name="GetApplication"><arg direction="out" type="(so)"/></method>
    <method name="GetInterfaces"><arg direction="out" type="as"/></method>
  </interface>
  <interface name="org.a11y.atspi.Application">
    <property name="ToolkitName" type="s" access="read"/>
    <property name="Version" type="s" access="read"/>
    <property name="AtspiVersion" type="s" access="read"/>
    <property name="Id" type="i" access="readwrite"/>
    <method name="GetLocale"><arg direction="in" type="u"/><arg direction="out" type="s"/></method>
    <method name="GetApplicationBusAddress"><arg direction="out" type="s"/></method>
  </interface>
  <interface name="org.a11y.atspi.Component">
    <method name="Contains"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="b"/></method>
    <method name="GetAccessibleAtPoint"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="(so)"/></method>
    <method name="GetExtents"><arg direction="in" type="u"/><arg direction="out" type="(iiii)"/></method>
    <method name="GetPosition"><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetSize"><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetLayer"><arg direction="out" type="u"/></method>
    <method name="GetMDIZOrder"><arg direction="out" type="n"/></method>
    <method name="GrabFocus"><arg direction="out" type="b"/></method>
    <method name="GetAlpha"><arg direction="out" type="d"/></method>
  </interface>
  <interface name="org.a11y.atspi.Action">
    <property name="NActions" type="i" access="read"/>
    <method name="GetDescription"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
    <method name="GetName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
    <method name="GetLocalizedName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
    <method name="GetKeyBinding"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
    <method name="GetActions"><arg direction="out" type="a(sss)"/></method>
    <method name="DoAction"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  </interface>
  <interface name="org.a11y.atspi.Text">
    <property name="CharacterCount" type="i" access="read"/>
    <property name="CaretOffset" type="i" access="read"/>
    <method name="GetStringAtOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
    <method name="SetCaretOffset"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="GetTextBeforeOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetTextAtOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetTextAfterOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetCharacterAtOffset"><arg direction="in" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetAttributeValue"><arg direction="in" type="i"/><arg direction="in" type="s"/><arg direction="out" type="s"/></method>
    <method name="GetAttributes"><arg direction="in" type="i"/><arg direction="out" type="a{ss}"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetDefaultAttributes"><arg direction="out" type="a{ss}"/></method>
    <method name="GetDefaultAttributeSet"><arg direction="out" type="a{ss}"/></method>
    <method name="GetAttributeRun"><arg direction="in" type="i"/><arg direction="in" type="b"/><arg direction="out" type="a{ss}"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetCharacterExtents"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetRangeExtents"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetOffsetAtPoint"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/></method>
    <method name="GetNSelections"><arg direction="out" type="i"/></method>
    <method name="GetSelection"><arg direction="in" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
    <method name="AddSelection"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="RemoveSelection"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="SetSelection"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  </interface>
  <interface name="org.a11y.atspi.EditableText">
    <method name="SetTextContents"><arg direction="in" type="s"/><arg direction="out" type="b"/></method>
    <method name="InsertText"><arg direction="in" type="i"/><arg direction="in" type="s"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="CopyText"><arg direction="in" type="i"/><arg direction="in" type="i"/></method>
    <method name="CutText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="DeleteText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
    <method name="PasteText"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  </interface>
  <interface name="org.a11y.atspi.Value">
    <property name="MinimumValue" type="d" access="read"/>
    <property name="MaximumValue" type="d" access="read"/>
    <property name="MinimumIncrement" type="d" access="read"/>
    <property name="CurrentValue" type="d" access="readwrite"/>
    <property name="Text" type="s" access="read"/>
  </interface>
  <interface name="org.a11y.atspi.Cache">
    <method name="GetItems"><arg direction="out" type="a((so)(so)(so)iiassusau)"/></method>
  </interface>
</node>
)XML";

// #pragma mark - What the bridge knows of the process's windows and views

// Each window and view seen gets a number for its object path, for as long
// as it stays in its window: a view leaving it (ViewDetached, on the
// window's thread with its lock held) takes its number along, so a number
// found in the table while the window is locked names a live view.
struct Entry {
	// Kept beside the view so that WindowGone can find all entries of a window without following
	// any view pointer.
	BWindow* window;
	BView* view;  // null for the window itself
};

// What the bridge keeps for a window from its first showing until WindowGone; hiding the window
// only clears a flag.
struct WindowRecord {
	// Zero marks a record that operator[] has just made, since real numbers begin at 1.
	uint32 id = 0;
	// Lets the bridge's thread try for the window's lock with a time limit, without following a
	// window pointer that may be stale by then.
	BMessenger messenger;
	// Made at the first action asked of the window, attached to it as a handler, and removed and
	// deleted in WindowGone.
	BHandler* actions = nullptr;
	bool shown = false;
	// What the window was when last read, for the time its thread holds
	// its lock and waits (in an alert's Go()): a reader still finds it.
	bool read = false;
	std::string name;
	uint32 role = 0;
	uint64 states = 0;
};

class ActionHandler;

// The tables shared by all window threads and the bridge's thread.
class Registry {
public:
	// Guards every member below and is not recursive. NodeName, PathOf and HighlightedEntry take
	// it themselves, as does States for a menu entry, so none of them may be called while it is
	// held.
	std::mutex lock;
	// Starts at 1, because 0 means "no number" both in a WindowRecord and in ParseNode.
	uint32 nextId = 1;
	// This map and the next are inverses of each other, from address to number and from number to
	// window and view; an entry must enter or leave both at once.
	std::unordered_map<const void*, uint32> ids;
	std::unordered_map<uint32, Entry> entries;
	// Ordered by number, so windows are listed in a steady order and a window's index among the
	// shown ones can be counted.
	std::map<uint32, BWindow*> windowsById;
	std::unordered_map<BWindow*, WindowRecord> windows;
	// The last text each text view was seen with, to tell what changed.
	std::unordered_map<BView*, std::string> texts;
	// Each open menu's highlighted entry.
	std::unordered_map<const BMenu*, int32> highlighted;

	// With lock held.
	uint32 IdFor(BWindow* window, BView* view)
	{
		// A window's own entry is filed under the window's address, a view's under the view's.
		const void* key = view != nullptr ? static_cast<const void*>(view) : window;
		auto found = ids.find(key);
		if (found != ids.end())
			return found->second;
		// Numbers count upward and are not given back by Forget. A path that a reader still holds
		// therefore finds nothing, even when a new view is allocated at the old address.
		uint32 id = nextId++;
		ids[key] = id;
		entries[id] = Entry{window, view};
		return id;
	}

	// Needs the lock held as well. A view that was never mentioned to a reader has no number, and
	// then nothing happens.
	void Forget(const void* key)
	{
		auto found = ids.find(key);
		if (found == ids.end())
			return;
		entries.erase(found->second);
		ids.erase(found);
	}
};

// Made once and never destroyed: the bridge's thread may still answer
// while the process ends.
Registry&
TheRegistry()
{
	// A static local is initialised once even when several threads arrive together, so window
	// threads and the bridge need no further care here.
	static Registry* registry = new Registry;
	return *registry;
}

// Everything the bridge's thread sets up for its connection. There is one, and it is not freed.
struct Bridge {
	// The thread's main loop; Send wakes it from other threads.
	GMainContext* context = nullptr;
	GDBusConnection* connection = nullptr;
	GDBusNodeInfo* info = nullptr;
	// The connection's unique bus name, which goes into every object reference together with the
	// path.
	std::string unique;
	std::string desktopName;
	// Stays at the null path until the registry has answered Embed, so the application has no real
	// parent before that.
	std::string desktopPath = kNullPath;
	// Given from outside through the writable Id property, and only handed back when asked.
	int32 applicationId = 0;
};

Bridge* sBridge = nullptr;  // set by the bridge's thread before gBridgeRunning

// Leaves kUndecided once, at the first window shown. kStarting remains even if the thread then
// finds no bus; whether the bridge really runs is told by gBridgeRunning alone.
enum StartState { kUndecided, kOff, kStarting };
std::mutex sStartLock;
StartState sStartState = kUndecided;

// #pragma mark - Node names

std::string
NodeName(const Node& node)
{
	// Builds the last part of a path: window 3 is "3", tab 2 of view 7 is "7_t2", the entry at {1,
	// 0} of menu 9 is "9_e1_0". ParseNode reads the same form back, so a new suffix has to be
	// added in both.
	if (node.kind == Node::kApplication)
		return "root";
	Registry& registry = TheRegistry();
	uint32 id;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		// The first mention of a view gives it its number. Parts of a view share that number and
		// differ only in the suffix.
		id = registry.IdFor(node.window, node.kind == Node::kWindow ? nullptr : node.view);
	}
	std::string name = std::to_string(id);
	auto indices = [&name](const std::vector<int32>& path) {
		// The first index follows the letter directly, the later ones after an underscore.
		for (size_t i = 0; i < path.size(); i++)
			name += (i == 0 ? "" : "_") + std::to_string(path[i]);
	};
	switch (node.kind) {
		case Node::kLabel: name += "_l"; break;
		case Node::kTab: name += "_t"; indices(node.path); break;
		case Node::kItem: name += "_i"; indices(node.path); break;
		case Node::kFieldMenu: name += "_m"; break;
		case Node::kEntry: name += "_e"; indices(node.path); break;
		default: break;
	}
	return name;
}

std::string
PathOf(const Node& node)
{
	return std::string(kPathPrefix) + "/" + NodeName(node);
}

// The node a name stands for, and its window's number; the pointers are
// only safe to follow once that window is locked and the entry is still
// there (see Resolve).
bool
ParseNode(const std::string& name, Node* node, uint32* id)
{
	if (name == "root") {
		node->kind = Node::kApplication;
		*id = 0;
		return true;
	}
	char* end = nullptr;
	errno = 0;
	// The number must be there, be non-zero and fit in 32 bits; strtoul leaves the end pointer at
	// the suffix, which is read below.
	unsigned long number = strtoul(name.c_str(), &end, 10);
	if (errno != 0 || end == name.c_str() || number == 0 || number > UINT32_MAX)
		return false;
	*id = uint32(number);
	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		auto found = registry.entries.find(*id);
		// A number that is no longer in the table belongs to a view that has left its window, or
		// to a window that is gone.
		if (found == registry.entries.end())
			return false;
		node->window = found->second.window;
		node->view = found->second.view;
	}
	std::string rest = end;
	// An entry without a view is a window. A bare number thus needs no letter to tell the two
	// apart.
	node->kind = node->view == nullptr ? Node::kWindow : Node::kView;
	if (rest.empty())
		return true;
	// Suffixes name parts of a view, so a window's number followed by one is refused.
	if (node->view == nullptr || rest.size() < 2 || rest[0] != '_')
		return false;
	char kind = rest[1];
	std::string indices = rest.substr(2);
	switch (kind) {
		// Labels and field menus carry no index, and further characters make the name invalid.
		case 'l': node->kind = Node::kLabel; return indices.empty();
		case 'm': node->kind = Node::kFieldMenu; return indices.empty();
		case 't': node->kind = Node::kTab; break;
		case 'i': node->kind = Node::kItem; break;
		case 'e': node->kind = Node::kEntry; break;
		default: return false;
	}
	const char* cursor = indices.c_str();
	// Reads "1_0" as {1, 0}. Negative numbers, values beyond 32 bits and stray characters end the
	// parse as a failure; whether an index fits the view is left to IsValid.
	while (*cursor != '\0') {
		char* stop = nullptr;
		long index = strtol(cursor, &stop, 10);
		if (stop == cursor || index < 0 || index > INT32_MAX)
			return false;
		node->path.push_back(int32(index));
		cursor = stop;
		if (*cursor == '_')
			cursor++;
		else if (*cursor != '\0')
			return false;
	}
	// A tab, item or entry without an index names nothing.
	return !node->path.empty();
}

// Locks a node's window and checks that the node is still there; unlocks
// when it goes.
class Resolved {
public:
	// Works in steps: parse the name, fetch the window's messenger, lock the window, then look the
	// entry up a second time. Until the lock is held, the pointers in the node serve as keys and
	// are not followed.
	explicit Resolved(const std::string& name)
	{
		uint32 id = 0;
		if (!ParseNode(name, &fNode, &id))
			return;
		// The application node touches no view, so no window is locked for it.
		if (fNode.kind == Node::kApplication) {
			fValid = true;
			return;
		}
		BMessenger messenger;
		Registry& registry = TheRegistry();
		{
			std::lock_guard<std::mutex> guard(registry.lock);
			auto found = registry.windows.find(fNode.window);
			if (found == registry.windows.end())
				return;
			messenger = found->second.messenger;
		}
		// Waits without holding the registry's mutex. A window thread often takes that mutex while
		// it owns its window's lock, so waiting with the mutex held would block both until the
		// time ran out.
		if (messenger.LockTargetWithTimeout(kLockWait) != B_OK) {
			fBusy = true;
			return;
		}
		// Set before the second lookup, so the destructor unlocks the window on the early return
		// below as well.
		fLocked = fNode.window;
		{
			std::lock_guard<std::mutex> guard(registry.lock);
			// The view may have left between the first lookup and the lock. While the lock is held
			// it cannot leave unnoticed, so a match now means that the pointer can be followed.
			auto found = registry.entries.find(id);
			if (found == registry.entries.end() || found->second.window != fNode.window
				|| (fNode.kind != Node::kWindow && found->second.view != fNode.view))
				return;
		}
		// Finally the indices are checked against the view as it is now, which the functions on
		// nodes depend on.
		fValid = IsValid(fNode);
	}

	// The window stays locked for the whole life of this object, so a reference to its node must
	// not be used for reading views afterwards.
	~Resolved()
	{
		if (fLocked != nullptr)
			fLocked->Unlock();
	}

	// A copy would unlock the same window a second time.
	Resolved(const Resolved&) = delete;
	Resolved& operator=(const Resolved&) = delete;

	bool Valid() const { return fValid; }
	// A window whose thread kept its lock (it waits in a dispatch).
	bool Busy() const { return fBusy && fNode.kind == Node::kWindow; }
	const Node& Get() const { return fNode; }

private:
	Node fNode;
	BWindow* fLocked = nullptr;
	bool fValid = false;
	bool fBusy = false;
};

// Keeps what a window says, read with it locked.
void
Remember(const Node& node)
{
	// Called for any node that was answered; only windows are kept, as only they are answered for
	// while busy.
	if (node.kind != Node::kWindow)
		return;
	// The window is read before the mutex is taken, which keeps other threads waiting only for the
	// copying.
	std::string name = Name(node);
	uint32 role = Role(node);
	uint64 states = States(node);
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.windows.find(node.window);
	if (found == registry.windows.end())
		return;
	found->second.read = true;
	found->second.name = name;
	found->second.role = role;
	found->second.states = states;
}

// What a busy window was when last read; false when never read.
bool
Remembered(BWindow* window, WindowRecord* record)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.windows.find(window);
	// A record exists from the first showing, but it holds no role or states before the first
	// Remember, hence the extra flag.
	if (found == registry.windows.end() || !found->second.read)
		return false;
	*record = found->second;
	return true;
}

// Gives the shown windows in the order of their numbers. The windows are not locked, so the
// callers here use the pointers as keys or compare them, and do not follow them.
std::vector<BWindow*>
ShownWindows()
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	std::vector<BWindow*> windows;
	for (const auto& [id, window] : registry.windowsById) {
		auto found = registry.windows.find(window);
		if (found != registry.windows.end() && found->second.shown)
			windows.push_back(window);
	}
	return windows;
}

// Gives names rather than nodes, so that a caller can compare them with the name in a path. Each
// listed child gets a number by this. For anything but the application, the node's window has to
// be locked.
std::vector<std::string>
ChildNames(const Node& node)
{
	std::vector<std::string> names;
	if (node.kind == Node::kApplication) {
		for (BWindow* window : ShownWindows())
			names.push_back(NodeName(WindowNode(window)));
		return names;
	}
	for (const Node& child : Children(node))
		names.push_back(NodeName(child));
	return names;
}

// #pragma mark - Events

struct Event {
	std::string path;
	// This pointer and the next are stored as they are, and the event is sent later on another
	// thread, so they must point to string literals or other constants.
	const char* interface;
	const char* member;
	std::string detail;
	int32 detail1 = 0;
	int32 detail2 = 0;
	GVariant* data = nullptr;  // owned, never floating
};

// Runs on the bridge's thread. The signal goes to no one in particular (a null destination), so
// every listener on the bus that asked for it receives it.
void
EmitEvent(Event* event)
{
	if (sBridge != nullptr && sBridge->connection != nullptr) {
		GVariant* empty = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
		// The data is not floating, so the new tuple takes a reference of its own, and the one
		// that the event holds is still there for DeleteEvent to drop.
		g_dbus_connection_emit_signal(sBridge->connection, nullptr, event->path.c_str(),
			event->interface, event->member,
			g_variant_new("(siiv@a{sv})", event->detail.c_str(), event->detail1, event->detail2,
				event->data, empty),
			nullptr);
	}
}

void
DeleteEvent(Event* event)
{
	if (event->data != nullptr)
		g_variant_unref(event->data);
	delete event;
}

// Events wait here for the bridge's thread, which the hooks wake. Never
// destroyed, as the registry.
struct EventQueue {
	std::mutex lock;
	std::vector<Event*> events;
};

EventQueue&
TheEvents()
{
	static EventQueue* queue = new EventQueue;
	return *queue;
}

// Takes the whole list out under the lock and sends it without, so hooks on window threads are not
// held up while signals go out. The order of the events is kept.
void
SendWaitingEvents()
{
	std::vector<Event*> events;
	{
		EventQueue& queue = TheEvents();
		std::lock_guard<std::mutex> guard(queue.lock);
		events.swap(queue.events);
	}
	for (Event* event : events) {
		EmitEvent(event);
		DeleteEvent(event);
	}
}

// Callable from any thread: it copies path and detail, takes over the data and leaves the sending
// to the bridge's thread.
void
Send(const std::string& path, const char* interface, const char* member,
	const std::string& detail, int32 detail1 = 0, int32 detail2 = 0, GVariant* data = nullptr)
{
	if (sBridge == nullptr)
		return;
	Event* event = new Event;
	event->path = path;
	event->interface = interface;
	event->member = member;
	event->detail = detail;
	event->detail1 = detail1;
	event->detail2 = detail2;
	// Turns the floating reference of a fresh variant into one that the event owns. An event
	// without data carries the integer 0, because the signal's variant field cannot be left empty.
	event->data = g_variant_ref_sink(data != nullptr ? data : g_variant_new_int32(0));
	{
		EventQueue& queue = TheEvents();
		std::lock_guard<std::mutex> guard(queue.lock);
		queue.events.push_back(event);
	}
	// If the loop is waiting it returns; if it is not, its next iteration does not block. An event
	// queued just before the loop goes to sleep is therefore still sent.
	g_main_context_wakeup(sBridge->context);
}

const char* const kObjectEvents = "org.a11y.atspi.Event.Object";
const char* const kWindowEvents = "org.a11y.atspi.Event.Window";

void
SendState(const Node& node, const char* state, bool on)
{
	// The first number carries the new value, 1 for set and 0 for cleared.
	Send(PathOf(node), kObjectEvents, "StateChanged", state, on ? 1 : 0);
}

// An AT-SPI object reference: the bus name of this process and the path. The result is floating
// and is taken over by the tuple or builder that it is put into.
GVariant*
Reference(const std::string& path)
{
	const char* name = sBridge != nullptr ? sBridge->unique.c_str() : "";
	return g_variant_new("(so)", name, path.c_str());
}

GVariant*
ReferenceTo(const Node& node)
{
	// No node at all becomes an empty name with the null path.
	if (node.kind == Node::kNone)
		return g_variant_new("(so)", "", kNullPath);
	return Reference(PathOf(node));
}

// #pragma mark - Text in characters

struct TextContent {
	// Text decoded to one element per character. AT-SPI counts characters while text views count
	// bytes of UTF-8, so the offsets in this struct are all characters.
	std::vector<gunichar> characters;
	int32 selectionStart = 0;  // characters
	int32 selectionEnd = 0;

	int32 Count() const { return int32(characters.size()); }
	// Offsets come from the bus, so they are brought into the text's range before use; Count()
	// itself is allowed, as the place after the last character.
	int32 Clamp(int32 offset) const { return std::clamp<int32>(offset, 0, Count()); }

	// The characters from start up to, but not including, end. For "héllo", Slice(1, -1) gives
	// "éllo", and a reversed range gives an empty string.
	std::string Slice(int32 start, int32 end) const
	{
		start = Clamp(start);
		// A negative end means the end of the text, which has to be tested before Clamp would make
		// it 0.
		end = end < 0 ? Count() : Clamp(end);
		if (end <= start)
			return "";
		gchar* text = g_ucs4_to_utf8(characters.data() + start, end - start, nullptr, nullptr,
			nullptr);
		std::string result = text != nullptr ? text : "";
		g_free(text);
		return result;
	}
};

// From a text view's byte offset to a character offset: in "héllo" byte 3 is character 2, as the é
// takes two bytes. Offsets outside the text are clamped.
int32
CharacterOffset(const char* text, int32 length, int32 bytes)
{
	bytes = std::clamp<int32>(bytes, 0, length);
	return int32(g_utf8_strlen(text, bytes));
}

// The way back: character 2 of "héllo" is byte 3. The offset is clamped first, because GLib's step
// through the string does not stop at its end.
int32
ByteOffset(const std::string& text, int32 characters)
{
	int32 count = int32(g_utf8_strlen(text.c_str(), text.size()));
	characters = std::clamp<int32>(characters, 0, count);
	return int32(g_utf8_offset_to_pointer(text.c_str(), characters) - text.c_str());
}

// Text views hold valid UTF-8; anything else is read as far as it is.
std::string
ValidPart(const char* text, int32 length)
{
	const gchar* end = nullptr;
	// Leaves the end pointer at the first byte that does not fit, or at the end of the text. The
	// GLib calls and the string variants used later require valid UTF-8.
	g_utf8_validate(text, length, &end);
	return std::string(text, end - text);
}

// Fills the content for any node with text and returns false for the others, in which case the
// outputs are left alone.
bool
ReadText(const Node& node, TextContent* content, std::string* utf8 = nullptr)
{
	std::string text;
	int32 start = 0, end = 0;
	if (BTextView* view = TextViewOf(node)) {
		const char* raw = view->Text() != nullptr ? view->Text() : "";
		text = ValidPart(raw, view->TextLength());
		view->GetSelection(&start, &end);
		// The selection is converted against the validated text, so if that was cut short, offsets
		// beyond it land on its end.
		start = CharacterOffset(text.c_str(), int32(text.size()), start);
		end = CharacterOffset(text.c_str(), int32(text.size()), end);
	} else if (!StaticText(node, &text)) {
		return false;
	}
	// Static text is not stored; no change events are worked out for it.
	if (BTextView* view = TextViewOf(node)) {
		// What a reader has seen: the next change is told against it.
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.lock);
		registry.texts[view] = text;
	}
	glong count = 0;
	gunichar* characters = g_utf8_to_ucs4_fast(text.c_str(), glong(text.size()), &count);
	content->characters.assign(characters, characters + count);
	g_free(characters);
	content->selectionStart = start;
	content->selectionEnd = end;
	// The setters in Answer need this string to turn characters into byte offsets of the same
	// text.
	if (utf8 != nullptr)
		*utf8 = text;
	return true;
}

enum Unit { kCharacter, kWord, kLine };

Unit
UnitOfBoundary(uint32 boundary)
{
	// AT-SPI's boundaries: 0 character, 1 and 2 word, 3 and 4 sentence, 5
	// and 6 line; sentences are taken as lines.
	if (boundary == 0)
		return kCharacter;
	if (boundary <= 2)
		return kWord;
	// Larger boundary numbers, known or not, end up here as lines.
	return kLine;
}

Unit
UnitOfGranularity(uint32 granularity)
{
	// 0 character, 1 word, 2 sentence, 3 line, 4 paragraph.
	if (granularity == 0)
		return kCharacter;
	if (granularity == 1)
		return kWord;
	return kLine;
}

// Finds the unit around an offset as a range from start up to, but not including, end.
// Neighbouring units join without gaps, which the calls for the text before and after an offset
// make use of.
void
Segment(const TextContent& content, int32 offset, Unit unit, int32* start, int32* end)
{
	const int32 count = content.Count();
	offset = content.Clamp(offset);
	const auto& c = content.characters;
	switch (unit) {
		// At the very end of the text this gives an empty range.
		case kCharacter:
			*start = offset;
			*end = std::min(offset + 1, count);
			return;
		// A word takes the spaces after it along: in "one two", offsets 0 to 3 all give [0, 4), so
		// the space belongs to "one", and offset 5 gives [4, 7).
		case kWord: {
			int32 s = offset;
			while (s > 0 && !g_unichar_isspace(c[s - 1]))
				s--;
			int32 e = offset;
			while (e < count && !g_unichar_isspace(c[e]))
				e++;
			// A line break is not taken into the word, so trailing spaces do not run on into the
			// next line.
			while (e < count && g_unichar_isspace(c[e]) && c[e] != '\n')
				e++;
			*start = s;
			*end = e;
			return;
		}
		// A line includes its line break: in "a\nb", offsets 0 and 1 give [0, 2) and offset 2
		// gives [2, 3).
		case kLine: {
			int32 s = offset;
			while (s > 0 && c[s - 1] != '\n')
				s--;
			int32 e = offset;
			while (e < count && c[e] != '\n')
				e++;
			if (e < count)
				e++;
			*start = s;
			*end = e;
			return;
		}
	}
}

// #pragma mark - Answers

std::string
RoleName(uint32 role)
{
	// Has to keep up with the numbers that Role can return; one that is not listed here is read
	// out as unknown.
	switch (role) {
		case role::kAlert: return "alert";
		case role::kCheckBox: return "check box";
		case role::kCheckMenuItem: return "check menu item";
		case role::kComboBox: return "combo box";
		case role::kDialog: return "dialog";
		case role::kFiller: return "filler";
		case role::kFrame: return "frame";
		case role::kLabel: return "label";
		case role::kList: return "list";
		case role::kListItem: return "list item";
		case role::kMenu: return "menu";
		case role::kMenuBar: return "menu bar";
		case role::kMenuItem: return "menu item";
		case role::kPageTab: return "page tab";
		case role::kPageTabList: return "page tab list";
		case role::kPanel: return "panel";
		case role::kProgressBar: return "progress bar";
		case role::kPushButton: return "push button";
		case role::kRadioMenuItem: return "radio menu item";
		case role::kScrollBar: return "scroll bar";
		case role::kScrollPane: return "scroll pane";
		case role::kSeparator: return "separator";
		case role::kText: return "text";
		case role::kWindow: return "window";
		case role::kApplication: return "application";
		case role::kEntry: return "entry";
		default: return "unknown";
	}
}

// Splits the bits into two words, the low one first: kFocused (12) is in the first word,
// kIsDefault (39) is bit 7 of the second.
GVariant*
StateArray(uint64 states)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("au"));
	g_variant_builder_add(&builder, "u", uint32(states & 0xffffffffu));
	g_variant_builder_add(&builder, "u", uint32(states >> 32));
	return g_variant_builder_end(&builder);
}

std::string
ApplicationName()
{
	return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

// The node's frame as whole numbers. A BRect includes its right and bottom edge, so left 10 and
// right 19 mean Width() 9 and a reported width of 10. An invalid frame, such as the application's,
// gets the size 0.
void
ExtentsIn(const Node& node, uint32 coordinates, int32* x, int32* y, int32* width,
	int32* height)
{
	BRect frame = node.kind == Node::kApplication ? BRect() : ScreenFrame(node);
	// Zero asks for screen coordinates. For any other value the window's corner is subtracted:
	// with the window at (100, 50), a button at (110, 80) is reported at (10, 30).
	if (coordinates != 0 && node.window != nullptr && node.kind != Node::kApplication) {
		// Window and parent coordinates both count from the window here.
		BPoint origin = node.window->Frame().LeftTop();
		frame.OffsetBy(-origin.x, -origin.y);
	}
	*x = int32(frame.left);
	*y = int32(frame.top);
	*width = frame.IsValid() ? int32(frame.Width() + 1) : 0;
	*height = frame.IsValid() ? int32(frame.Height() + 1) : 0;
}

GVariant*
StringArray(const std::vector<std::string>& strings)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
	for (const std::string& string : strings)
		g_variant_builder_add(&builder, "s", string.c_str());
	return g_variant_builder_end(&builder);
}

// The interfaces an object admits to. The application has no place on the screen, so it gets no
// Component; every other node does, and the rest follows from the flags of Interfaces.
std::vector<std::string>
InterfaceNames(const Node& node)
{
	std::vector<std::string> names = {"org.a11y.atspi.Accessible"};
	if (node.kind == Node::kApplication) {
		names.push_back("org.a11y.atspi.Application");
		return names;
	}
	names.push_back("org.a11y.atspi.Component");
	uint32 interfaces = Interfaces(node);
	if ((interfaces & kActionInterface) != 0)
		names.push_back("org.a11y.atspi.Action");
	if ((interfaces & kTextInterface) != 0)
		names.push_back("org.a11y.atspi.Text");
	if ((interfaces & kEditableTextInterface) != 0)
		names.push_back("org.a11y.atspi.EditableText");
	if ((interfaces & kValueInterface) != 0)
		names.push_back("org.a11y.atspi.Value");
	return names;
}

// Answer uses this as its gate, so a call on an interface that a node does not list is refused
// before any view is cast.
bool
Offers(const Node& node, const char* interface)
{
	for (const std::string& name : InterfaceNames(node)) {
		if (name == interface)
			return true;
	}
	return false;
}

// Carries out actions on the window's own thread. The message holds the node's name instead of
// pointers, so nothing in it can go stale while it waits in the queue.
class ActionHandler : public BHandler {
public:
	ActionHandler() : BHandler("a11y actions") {}

	void MessageReceived(BMessage* message) override
	{
		// Other messages go on to BHandler's own handling.
		if (message->what != kActionMessage) {
			BHandler::MessageReceived(message);
			return;
		}
		const char* name = nullptr;
		if (message->FindString("node", &name) != B_OK)
			return;
		// On the window's thread, the window locked: the node is looked up
		// anew, as the view may have gone since the bus asked.
		Node node;
		uint32 id = 0;
		// The node must belong to the window that runs this handler, since only that window is
		// locked here; its indices are checked again because the view may have changed in the
		// meantime.
		if (!ParseNode(name, &node, &id) || node.window != Looper() || !IsValid(node))
			return;
		DoAction(node);
	}
};

// Sends the action to the node's window's thread; the window is locked.
bool
PostAction(const Node& node, const std::string& name)
{
	// Refuses nodes without an action before a handler is made for the window.
	if ((Interfaces(node) & kActionInterface) == 0)
		return false;
	BHandler* handler = nullptr;
	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		auto found = registry.windows.find(node.window);
		if (found == registry.windows.end())
			return false;
		handler = found->second.actions;
		// Made on first use, so windows that nobody acts on carry no extra handler. The record
		// owns it.
		if (handler == nullptr)
			handler = found->second.actions = new ActionHandler;
	}
	// Done after the mutex is released. Adding a handler needs the window's lock, which the
	// caller's Resolved holds; the test for a looper keeps the handler from being added twice.
	if (handler->Looper() == nullptr)
		node.window->AddHandler(handler);
	BMessage message(kActionMessage);
	message.AddString("node", name.c_str());
	// A true reply means only that the message was queued. The bridge's thread does not wait for
	// the action, which may take long or open an alert that waits for the user.
	return node.window->PostMessage(&message, handler) == B_OK;
}

// Gives null for a property it does not know, which GetProperty turns into an error.
GVariant*
AccessibleProperty(const Node& node, const char* property)
{
	if (strcmp(property, "Name") == 0)
		return g_variant_new_string(
			node.kind == Node::kApplication ? ApplicationName().c_str() : Name(node).c_str());
	if (strcmp(property, "Description") == 0)
		return g_variant_new_string(
			node.kind == Node::kApplication ? "" : Description(node).c_str());
	if (strcmp(property, "Parent") == 0) {
		// The application's parent lives in another process: the desktop object that the registry
		// named in its answer to Embed.
		if (node.kind == Node::kApplication)
			return g_variant_new("(so)", sBridge->desktopName.c_str(),
				sBridge->desktopPath.c_str());
		return ReferenceTo(Parent(node));
	}
	// Counted from the same list that GetChildren answers from, so the two agree.
	if (strcmp(property, "ChildCount") == 0)
		return g_variant_new_int32(int32(ChildNames(node).size()));
	if (strcmp(property, "Locale") == 0)
		return g_variant_new_string("it_IT");
	// The view's internal name, where it has one; windows and parts of views give an empty string.
	if (strcmp(property, "AccessibleId") == 0) {
		std::string id;
		if (node.kind == Node::kView && node.view->Name() != nullptr)
			id = node.view->Name();
		return g_variant_new_string(id.c_str());
	}
	return nullptr;
}

// Called by GDBus on the bridge's thread. It must return either a value or null with the error
// set.
GVariant*
GetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
	const gchar* property, GError** error, gpointer)
{
	// The part after the prefix and its slash. The path of the prefix itself gives an empty name,
	// which ParseNode refuses.
	std::string name = strlen(path) > strlen(kPathPrefix) ? path + strlen(kPathPrefix) + 1 : "";
	Resolved resolved(name);
	WindowRecord record;
	// The window exists but its thread has kept the lock. A few properties of the window itself
	// are then answered from the record, so that it does not seem to have vanished.
	if (!resolved.Valid() && resolved.Busy() && Remembered(resolved.Get().window, &record)
		&& strcmp(interface, "org.a11y.atspi.Accessible") == 0) {
		if (strcmp(property, "Name") == 0)
			return g_variant_new_string(record.name.c_str());
		if (strcmp(property, "Parent") == 0)
			return Reference(kRootPath);
		// Zero, to agree with the empty child list that BusyAnswer gives.
		if (strcmp(property, "ChildCount") == 0)
			return g_variant_new_int32(0);
		if (strcmp(property, "Description") == 0 || strcmp(property, "AccessibleId") == 0)
			return g_variant_new_string("");
		if (strcmp(property, "Locale") == 0)
			return g_variant_new_string("it_IT");
	}
	if (!resolved.Valid()) {
		g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "gone");
		return nullptr;
	}
	const Node& node = resolved.Get();
	GVariant* value = nullptr;
	if (strcmp(interface, "org.a11y.atspi.Accessible") == 0) {
		value = AccessibleProperty(node, property);
	} else if (strcmp(interface, "org.a11y.atspi.Application") == 0) {
		if (strcmp(property, "ToolkitName") == 0)
			value = g_variant_new_string("be");
		else if (strcmp(property, "Version") == 0)
			value = g_variant_new_string("1.0");
		else if (strcmp(property, "AtspiVersion") == 0)
			value = g_variant_new_string("2.1");
		else if (strcmp(property, "Id") == 0)
			value = g_variant_new_int32(sBridge->applicationId);
	} else if (strcmp(interface, "org.a11y.atspi.Action") == 0) {
		if (strcmp(property, "NActions") == 0)
			value = g_variant_new_int32((Interfaces(node) & kActionInterface) != 0 ? 1 : 0);
	} else if (strcmp(interface, "org.a11y.atspi.Text") == 0) {
		// Reading a text property also stores the text as last seen, through ReadText.
		TextContent content;
		if (ReadText(node, &content)) {
			if (strcmp(property, "CharacterCount") == 0)
				value = g_variant_new_int32(content.Count());
			else if (strcmp(property, "CaretOffset") == 0)
				value = g_variant_new_int32(content.selectionEnd);
		}
	} else if (strcmp(interface, "org.a11y.atspi.Value") == 0) {
		double minimum = 0, maximum = 0, current = 0;
		std::string text;
		if (ValueOf(node, &minimum, &maximum, &current, &text)) {
			if (strcmp(property, "MinimumValue") == 0)
				value = g_variant_new_double(minimum);
			else if (strcmp(property, "MaximumValue") == 0)
				value = g_variant_new_double(maximum);
			else if (strcmp(property, "CurrentValue") == 0)
				value = g_variant_new_double(current);
			else if (strcmp(property, "MinimumIncrement") == 0)
				value = g_variant_new_double(0);
			else if (strcmp(property, "Text") == 0)
				value = g_variant_new_string(text.c_str());
		}
	}
	// Covers unknown properties as well as known ones that this node has no value for, such as a
	// character count asked of a button.
	if (value == nullptr)
		g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", property);
	return value;
}

gboolean
SetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
	const gchar* property, GVariant* value, GError** error, gpointer)
{
	// Id on the root object is the one property that can be set; anything else is refused as
	// read-only.
	if (strcmp(path, kRootPath) == 0 && strcmp(interface, "org.a11y.atspi.Application") == 0
		&& strcmp(property, "Id") == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
		sBridge->applicationId = g_variant_get_int32(value);
		return TRUE;
	}
	g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s", property);
	return FALSE;
}

GVariant*
EmptyAttributes()
{
	return g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0);
}

// The reply to a method, or null for an error.
GVariant*
Answer(const Node& node, const std::string& nodeName, const char* interface,
	const char* method, GVariant* parameters)
{
	auto is = [method](const char* name) { return strcmp(method, name) == 0; };
	if (strcmp(interface, "org.a11y.atspi.Accessible") == 0) {
		if (is("GetChildAtIndex")) {
			int32 index = 0;
			g_variant_get(parameters, "(i)", &index);
			// The list is built anew for each call, so an index refers to the children as they are
			// now; one out of range gets the null reference.
			std::vector<std::string> children = ChildNames(node);
			if (index < 0 || size_t(index) >= children.size())
				return g_variant_new("((so))", "", kNullPath);
			// The @ puts a ready-made variant into the tuple, which takes over its floating
			// reference.
			return g_variant_new("(@(so))",
				Reference(std::string(kPathPrefix) + "/" + children[index]));
		}
		if (is("GetChildren")) {
			GVariantBuilder builder;
			g_variant_builder_init(&builder, G_VARIANT_TYPE("a(so)"));
			for (const std::string& child : ChildNames(node))
				g_variant_builder_add_value(&builder,
					Reference(std::string(kPathPrefix) + "/" + child));
			return g_variant_new("(@a(so))", g_variant_builder_end(&builder));
		}
		// Found by comparing names: a labelled control's "7_l" comes just before its "7". The
		// application, and a node that its parent does not list, answer -1.
		if (is("GetIndexInParent")) {
			if (node.kind == Node::kApplication)
				return g_variant_new("(i)", -1);
			// A window's parent is the application, whose children come from the registry alone,
			// so no other window needs a lock for this.
			Node parent = Parent(node);
			std::vector<std::string> siblings = ChildNames(parent);
			auto found = std::find(siblings.begin(), siblings.end(), nodeName);
			return g_variant_new("(i)",
				found == siblings.end() ? -1 : int32(found - siblings.begin()));
		}
		if (is("GetRelationSet")) {
			GVariantBuilder builder;
			g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ua(so))"));
			if (node.kind != Node::kApplication) {
				// Each relation has a single target here, but the reply's format wants an array of
				// targets for each type.
				for (const auto& [type, target] : Relations(node)) {
					GVariantBuilder targets;
					g_variant_builder_init(&targets, G_VARIANT_TYPE("a(so)"));
					g_variant_builder_add_value(&targets, ReferenceTo(target));
					g_variant_builder_add(&builder, "(u@a(so))", type,
						g_variant_builder_end(&targets));
				}
			}
			return g_variant_new("(@a(ua(so)))", g_variant_builder_end(&builder));
		}
		if (is("GetRole"))
			return g_variant_new("(u)", Role(node));
		if (is("GetRoleName") || is("GetLocalizedRoleName"))
			return g_variant_new("(s)", RoleName(Role(node)).c_str());
		if (is("GetState"))
			return g_variant_new("(@au)", StateArray(States(node)));
		if (is("GetAttributes")) {
			GVariantBuilder builder;
			g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
			g_variant_builder_add(&builder, "{ss}", "toolkit", "be");
			return g_variant_new("(@a{ss})", g_variant_builder_end(&builder));
		}
		if (is("GetApplication"))
			return g_variant_new("(@(so))", Reference(kRootPath));
		if (is("GetInterfaces"))
			return g_variant_new("(@as)", StringArray(InterfaceNames(node)));
		return nullptr;
	}

	if (strcmp(interface, "org.a11y.atspi.Application") == 0) {
		if (is("GetLocale"))
			return g_variant_new("(s)", "it_IT.UTF-8");
		if (is("GetApplicationBusAddress"))
			return g_variant_new("(s)", "");
		return nullptr;
	}

	// Accessible and Application were handled above without this test; the interfaces below depend
	// on the kind of node and view.
	if (!Offers(node, interface))
		return nullptr;

	if (strcmp(interface, "org.a11y.atspi.Component") == 0) {
		int32 x, y, width, height;
		if (is("GetExtents")) {
			uint32 coordinates = 0;
			g_variant_get(parameters, "(u)", &coordinates);
			ExtentsIn(node, coordinates, &x, &y, &width, &height);
			return g_variant_new("((iiii))", x, y, width, height);
		}
		if (is("GetPosition")) {
			uint32 coordinates = 0;
			g_variant_get(parameters, "(u)", &coordinates);
			ExtentsIn(node, coordinates, &x, &y, &width, &height);
			return g_variant_new("(ii)", x, y);
		}
		if (is("GetSize")) {
			ExtentsIn(node, 0, &x, &y, &width, &height);
			return g_variant_new("(ii)", width, height);
		}
		// The right and bottom edges are outside: with x 10 and width 10, the points 10 to 19 are
		// in. The point and the frame are both in the coordinate system that the caller named.
		if (is("Contains")) {
			int32 px, py;
			uint32 coordinates;
			g_variant_get(parameters, "(iiu)", &px, &py, &coordinates);
			ExtentsIn(node, coordinates, &x, &y, &width, &height);
			return g_variant_new("(b)",
				px >= x && py >= y && px < x + width && py < y + height);
		}
		if (is("GetAccessibleAtPoint"))
			return g_variant_new("((so))", "", kNullPath);
		if (is("GetLayer"))
			return g_variant_new("(u)", node.kind == Node::kWindow ? 7u : 3u);
		if (is("GetMDIZOrder"))
			return g_variant_new("(n)", gint16(0));
		if (is("GrabFocus")) {
			// Only a view that takes part in keyboard navigation is given the focus. MakeFocus
			// needs the window's lock, which is held here.
			if (node.kind == Node::kView && (node.view->Flags() & B_NAVIGABLE) != 0) {
				node.view->MakeFocus(true);
				return g_variant_new("(b)", TRUE);
			}
			return g_variant_new("(b)", FALSE);
		}
		if (is("GetAlpha"))
			return g_variant_new("(d)", 1.0);
		return nullptr;
	}

	if (strcmp(interface, "org.a11y.atspi.Action") == 0) {
		// There is one action at most, with index 0. GetActions has no argument to unpack, so the
		// index keeps its start value.
		int32 index = 0;
		if (!is("GetActions"))
			g_variant_get(parameters, "(i)", &index);
		bool valid = index == 0;
		if (is("GetName"))
			return g_variant_new("(s)", valid ? "click" : "");
		if (is("GetLocalizedName"))
			return g_variant_new("(s)", valid ? "premi" : "");
		if (is("GetDescription"))
			return g_variant_new("(s)", "");
		if (is("GetKeyBinding"))
			return g_variant_new("(s)", valid ? ActionKeyBinding(node).c_str() : "");
		if (is("GetActions")) {
			GVariantBuilder builder;
			g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sss)"));
			g_variant_builder_add(&builder, "(sss)", "premi", "",
				ActionKeyBinding(node).c_str());
			return g_variant_new("(@a(sss))", g_variant_builder_end(&builder));
		}
		// DoAction on a node never runs inside this call; true tells that the action is on its
		// way.
		if (is("DoAction"))
			return g_variant_new("(b)", valid && PostAction(node, nodeName));
		return nullptr;
	}

	if (strcmp(interface, "org.a11y.atspi.Text") == 0) {
		TextContent content;
		// The contents and the selection are read once and serve all the queries below.
		if (!ReadText(node, &content))
			return nullptr;
		if (is("GetText")) {
			int32 start, end;
			g_variant_get(parameters, "(ii)", &start, &end);
			return g_variant_new("(s)", content.Slice(start, end).c_str());
		}
		if (is("GetCharacterAtOffset")) {
			int32 offset;
			g_variant_get(parameters, "(i)", &offset);
			// An offset outside the text gives the character 0 instead of an error.
			int32 character = offset >= 0 && offset < content.Count()
				? int32(content.characters[offset]) : 0;
			return g_variant_new("(i)", character);
		}
		if (is("GetStringAtOffset") || is("GetTextAtOffset") || is("GetTextBeforeOffset")
			|| is("GetTextAfterOffset")) {
			int32 offset;
			uint32 kind;
			g_variant_get(parameters, "(iu)", &offset, &kind);
			// The newer call counts its units by another scale than the three older ones, so the
			// same number can mean different units.
			Unit unit = is("GetStringAtOffset") ? UnitOfGranularity(kind) : UnitOfBoundary(kind);
			int32 start = 0, end = 0;
			Segment(content, offset, unit, &start, &end);
			// The unit before is the one that holds the character just left of start, and the unit
			// after is the one that begins at end. In "one two" at offset 1, the word after is
			// "two" and the word before is an empty range at 0.
			if (is("GetTextBeforeOffset")) {
				if (start > 0)
					Segment(content, start - 1, unit, &start, &end);
				else
					end = start;
			} else if (is("GetTextAfterOffset")) {
				if (end < content.Count())
					Segment(content, end, unit, &start, &end);
				else
					start = end;
			}
			return g_variant_new("(sii)", content.Slice(start, end).c_str(), start, end);
		}
		if (is("GetNSelections"))
			return g_variant_new("(i)",
				content.selectionStart != content.selectionEnd ? 1 : 0);
		if (is("GetSelection")) {
			int32 index;
			g_variant_get(parameters, "(i)", &index);
			// With no selection, or an index other than 0, an empty range is returned.
			if (index != 0 || content.selectionStart == content.selectionEnd)
				return g_variant_new("(ii)", 0, 0);
			return g_variant_new("(ii)", content.selectionStart, content.selectionEnd);
		}
		if (is("GetAttributeValue"))
			return g_variant_new("(s)", "");
		// All of the text is one run without attributes, so the range is the whole text whatever
		// the offset.
		if (is("GetAttributes") || is("GetAttributeRun"))
			return g_variant_new("(@a{ss}ii)", EmptyAttributes(), 0, content.Count());
		if (is("GetDefaultAttributes") || is("GetDefaultAttributeSet"))
			return g_variant_new("(@a{ss})", EmptyAttributes());
		// The frame of the whole node stands in for single characters and ranges; the offsets are
		// only unpacked to reach the coordinate type.
		if (is("GetCharacterExtents") || is("GetRangeExtents")) {
			int32 x, y, width, height;
			uint32 coordinates = 0;
			if (is("GetCharacterExtents")) {
				int32 offset;
				g_variant_get(parameters, "(iu)", &offset, &coordinates);
			} else {
				int32 start, end;
				g_variant_get(parameters, "(iiu)", &start, &end, &coordinates);
			}
			ExtentsIn(node, coordinates, &x, &y, &width, &height);
			return g_variant_new("(iiii)", x, y, width, height);
		}
		if (is("GetOffsetAtPoint"))
			return g_variant_new("(i)", -1);
		// From here on the methods change the selection, which needs a live text view that allows
		// selecting. String views and labels, which have text but no text view, answer false.
		BTextView* view = TextViewOf(node);
		if (view == nullptr || !view->IsSelectable())
			return g_variant_new("(b)", FALSE);
		std::string utf8;
		// Read again to get the UTF-8 form, from which the byte offsets that Select wants are
		// counted.
		ReadText(node, &content, &utf8);
		if (is("SetCaretOffset")) {
			int32 offset;
			g_variant_get(parameters, "(i)", &offset);
			int32 bytes = ByteOffset(utf8, offset);
			view->Select(bytes, bytes);
			return g_variant_new("(b)", TRUE);
		}
		if (is("AddSelection") || is("SetSelection")) {
			int32 index = 0, start, end;
			if (is("AddSelection"))
				g_variant_get(parameters, "(ii)", &start, &end);
			else
				g_variant_get(parameters, "(iii)", &index, &start, &end);
			// A text view has one selection, so only index 0 can be set; AddSelection carries no
			// index and replaces whatever is selected.
			if (index != 0)
				return g_variant_new("(b)", FALSE);
			view->Select(ByteOffset(utf8, start), ByteOffset(utf8, end));
			return g_variant_new("(b)", TRUE);
		}
		// Collapses the selection to its end, the place that is also reported as the caret.
		if (is("RemoveSelection")) {
			int32 caret = ByteOffset(utf8, content.selectionEnd);
			view->Select(caret, caret);
			return g_variant_new("(b)", TRUE);
		}
		return nullptr;
	}

	if (strcmp(interface, "org.a11y.atspi.EditableText") == 0) {
		BTextView* view = TextViewOf(node);
		if (view == nullptr || !view->IsEditable())
			return g_variant_new("(b)", FALSE);
		TextContent content;
		std::string utf8;
		// Gives the text as it is before the change, against which the character offsets from the
		// bus are converted.
		ReadText(node, &content, &utf8);
		if (is("SetTextContents")) {
			const char* text = "";
			// The pointer borrows from the parameters, which outlive the call, so nothing has to
			// be freed.
			g_variant_get(parameters, "(&s)", &text);
			view->SetText(text);
			return g_variant_new("(b)", TRUE);
		}
		if (is("InsertText")) {
			int32 position, length;
			const char* text = "";
			g_variant_get(parameters, "(i&si)", &position, &text, &length);
			std::string inserted = text;
			// The length is taken as characters and cut on a character boundary: "héé" with length
			// 2 keeps 3 bytes. A negative length, or one beyond the text, inserts everything.
			if (length >= 0 && length < int32(g_utf8_strlen(text, -1)))
				inserted.resize(ByteOffset(inserted, length));
			view->Insert(ByteOffset(utf8, position), inserted.c_str(), int32(inserted.size()));
			return g_variant_new("(b)", TRUE);
		}
		if (is("DeleteText")) {
			int32 start, end;
			g_variant_get(parameters, "(ii)", &start, &end);
			// Both offsets become byte offsets first; values outside the text are clamped to its
			// ends.
			view->Delete(ByteOffset(utf8, start), ByteOffset(utf8, end));
			return g_variant_new("(b)", TRUE);
		}
		if (is("CopyText"))
			return g_variant_new("()");
		if (is("CutText") || is("PasteText"))
			return g_variant_new("(b)", FALSE);
		return nullptr;
	}
	return nullptr;
}

// A busy window's answers, from what it was when last read: itself, as
// an object without children until it is free again.
GVariant*
BusyAnswer(const WindowRecord& record, const Node& node, const char* interface,
	const char* method)
{
	// Works from the copied record and the registry alone. The window's lock is not held here, so
	// the node's window pointer must not be followed.
	if (strcmp(interface, "org.a11y.atspi.Accessible") != 0)
		return nullptr;
	auto is = [method](const char* name) { return strcmp(method, name) == 0; };
	if (is("GetRole"))
		return g_variant_new("(u)", record.role);
	if (is("GetRoleName") || is("GetLocalizedRoleName"))
		return g_variant_new("(s)", RoleName(record.role).c_str());
	if (is("GetState"))
		return g_variant_new("(@au)", StateArray(record.states));
	if (is("GetChildren"))
		return g_variant_new("(@a(so))", g_variant_new_array(G_VARIANT_TYPE("(so)"), nullptr, 0));
	if (is("GetChildAtIndex"))
		return g_variant_new("((so))", "", kNullPath);
	if (is("GetIndexInParent")) {
		// The same list and order as the application's children, so the index agrees with what
		// GetChildren on the root gives.
		std::vector<BWindow*> windows = ShownWindows();
		auto found = std::find(windows.begin(), windows.end(), node.window);
		return g_variant_new("(i)", found == windows.end() ? -1 : int32(found - windows.begin()));
	}
	if (is("GetRelationSet"))
		return g_variant_new("(@a(ua(so)))",
			g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0));
	if (is("GetAttributes"))
		return g_variant_new("(@a{ss})", EmptyAttributes());
	if (is("GetApplication"))
		return g_variant_new("(@(so))", Reference(kRootPath));
	// Only the base interface is listed while the window is busy, as only that one is answered.
	if (is("GetInterfaces"))
		return g_variant_new("(@as)", StringArray({"org.a11y.atspi.Accessible"}));
	return nullptr;
}

void
MethodCall(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
	const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
	// The cache object is registered with this same function but has no node behind it, so it is
	// answered before the path is taken apart. Its list is always empty.
	if (strcmp(path, kCachePath) == 0) {
		g_dbus_method_invocation_return_value(invocation,
			g_variant_new("(@a((so)(so)(so)iiassusau))",
				g_variant_new_array(G_VARIANT_TYPE("((so)(so)(so)iiassusau)"), nullptr, 0)));
		return;
	}
	std::string name = strlen(path) > strlen(kPathPrefix) ? path + strlen(kPathPrefix) + 1 : "";
	GVariant* reply = nullptr;
	{
		// The inner block ends the lock: the window is free again before the reply goes out.
		Resolved resolved(name);
		WindowRecord record;
		if (resolved.Valid()) {
			reply = Answer(resolved.Get(), name, interface, method, parameters);
			// Stores what the window says while it is still locked, for the time when it may not
			// answer. For nodes other than windows this does nothing.
			Remember(resolved.Get());
		} else if (resolved.Busy() && Remembered(resolved.Get().window, &record)) {
			reply = BusyAnswer(record, resolved.Get(), interface, method);
		} else {
			// Each invocation must be answered exactly once, so this branch returns instead of
			// falling through to the replies below.
			g_dbus_method_invocation_return_dbus_error(invocation,
				"org.freedesktop.DBus.Error.UnknownObject", "gone");
			return;
		}
	}
	if (reply == nullptr)
		g_dbus_method_invocation_return_dbus_error(invocation,
			"org.freedesktop.DBus.Error.NotSupported", method);
	else
		g_dbus_method_invocation_return_value(invocation, reply);
}

// One table serves the whole subtree and the cache object; the functions tell the objects apart by
// their path.
const GDBusInterfaceVTable kVTable = {&MethodCall, &GetProperty, &SetProperty, {}};

// Lists only the root. The other nodes are too changeable to list and are reached because the
// subtree is registered to dispatch to paths that are not enumerated.
gchar**
Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer)
{
	// Two zeroed slots, one for the name and one for the null that ends the list. GDBus frees the
	// array and its strings.
	gchar** nodes = g_new0(gchar*, 2);
	nodes[0] = g_strdup("root");
	return nodes;
}

GDBusInterfaceInfo**
Introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node, gpointer)
{
	// A null node means the prefix path itself, which is no accessible object and so has no
	// interfaces.
	if (node == nullptr)
		return nullptr;
	// Every object answers for every interface here; GetInterfaces tells
	// which it really has, which is what AT-SPI's clients ask.
	GDBusInterfaceInfo** interfaces = sBridge->info->interfaces;
	int count = 0;
	while (interfaces[count] != nullptr)
		count++;
	// Zeroed and one longer than needed, so the list still ends in null when the cache interface
	// is left out. GDBus takes over the array and the references in it.
	GDBusInterfaceInfo** result = g_new0(GDBusInterfaceInfo*, count + 1);
	int filled = 0;
	for (int i = 0; i < count; i++) {
		if (strcmp(interfaces[i]->name, "org.a11y.atspi.Cache") == 0)
			continue;
		result[filled++] = g_dbus_interface_info_ref(interfaces[i]);
	}
	return result;
}

const GDBusInterfaceVTable*
Dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
	gpointer*, gpointer)
{
	return &kVTable;
}

const GDBusSubtreeVTable kSubtree = {&Enumerate, &Introspect, &Dispatch, {}};

// #pragma mark - Finding the bus

std::string
SessionBusAddress()
{
	// The environment comes first, then the usual socket in the user's runtime directory, which is
	// accepted only if it exists and is a socket. An empty result means that there is no session
	// bus to try.
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != nullptr && address[0] != '\0')
		return address;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == nullptr || runtime[0] == '\0')
		return "";
	std::string socket = std::string(runtime) + "/bus";
	struct stat info;
	if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
		return "";
	// D-Bus addresses reserve some characters, so the path is escaped; IsBusPossible has to undo
	// this before it looks at the file.
	gchar* escaped = g_dbus_address_escape_value(socket.c_str());
	std::string result = std::string("unix:path=") + escaped;
	g_free(escaped);
	return result;
}

GDBusConnection*
Connect(const std::string& address)
{
	// Opens a private connection, which can be closed without disturbing other users of the bus in
	// this process. The errors are dropped: null is all that the callers need to know.
	return g_dbus_connection_new_for_address_sync(address.c_str(),
		GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
			| G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
		nullptr, nullptr, nullptr);
}

// The accessibility bus's address, "" when there is none: the launcher is
// asked only when it runs already.
std::string
AccessibilityBusAddress()
{
	// An address in the environment wins and saves the detour over the session bus.
	const char* given = getenv("AT_SPI_BUS_ADDRESS");
	if (given != nullptr && given[0] != '\0')
		return given;
	std::string session = SessionBusAddress();
	if (session.empty())
		return "";
	GDBusConnection* connection = Connect(session);
	if (connection == nullptr)
		return "";
	std::string address;
	// The wait is limited to 3000 milliseconds. On a failure or a time-out the address stays empty
	// and the bridge does not start.
	GVariant* reply = g_dbus_connection_call_sync(connection, "org.a11y.Bus", "/org/a11y/bus",
		"org.a11y.Bus", "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
		G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, nullptr);
	if (reply != nullptr) {
		const char* text = nullptr;
		g_variant_get(reply, "(&s)", &text);
		// Copied before the reply is released, since the pointer belongs to it.
		address = text != nullptr ? text : "";
		g_variant_unref(reply);
	}
	// The session bus was needed for this one question only; the bridge itself talks on the
	// accessibility bus.
	g_dbus_connection_close_sync(connection, nullptr, nullptr);
	g_object_unref(connection);
	return address;
}

// The end of the Embed call, run by the bridge's own loop. When the registry gives no answer, the
// desktop stays unset and the bridge goes on without it.
void
Embedded(GObject* source, GAsyncResult* result, gpointer)
{
	GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
	if (reply == nullptr)
		return;
	const char* name = nullptr;
	const char* path = nullptr;
	g_variant_get(reply, "((&s&o))", &name, &path);
	sBridge->desktopName = name;
	sBridge->desktopPath = path;
	g_variant_unref(reply);
}

// The whole life of the bridge's thread: find the bus, register the objects, announce the
// application, then serve for ever. Without a bus it ends early and leaves gBridgeRunning false,
// so the hooks stay quiet.
void
RunBridge()
{
	pthread_setname_np(pthread_self(), "a11y bridge");
	GMainContext* context = g_main_context_new();
	// GDBus delivers calls and results in the context that was the thread's default when an object
	// was registered or a call was made. This must therefore come before everything below, or the
	// handlers would run elsewhere.
	g_main_context_push_thread_default(context);

	std::string address = AccessibilityBusAddress();
	GDBusConnection* connection = address.empty() ? nullptr : Connect(address);
	if (connection == nullptr) {
		g_main_context_pop_thread_default(context);
		g_main_context_unref(context);
		return;
	}
	// Losing the accessibility bus must not end the program along with it.
	g_dbus_connection_set_exit_on_close(connection, FALSE);

	Bridge* bridge = new Bridge;
	bridge->context = context;
	bridge->connection = connection;
	bridge->unique = g_dbus_connection_get_unique_name(connection);
	bridge->info = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
	// Published only when its fields are filled in, because the handlers and Send use it without
	// further checks.
	sBridge = bridge;

	// The flag lets paths that Enumerate does not list reach the handlers, which is how every
	// object but the root is found.
	g_dbus_connection_register_subtree(connection, kPathPrefix, &kSubtree,
		G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, nullptr, nullptr, nullptr);
	g_dbus_connection_register_object(connection, kCachePath,
		g_dbus_node_info_lookup_interface(bridge->info, "org.a11y.atspi.Cache"), &kVTable,
		nullptr, nullptr, nullptr);
	// From here on hooks send events; by now the objects that those events name can be asked
	// about.
	gBridgeRunning.store(true, std::memory_order_release);

	// Announces the root object to the registry. The call does not wait, so this thread can reach
	// its loop and answer whatever the registry asks back before it replies.
	g_dbus_connection_call(connection, "org.a11y.atspi.Registry", kRootPath,
		"org.a11y.atspi.Socket", "Embed",
		g_variant_new("((so))", bridge->unique.c_str(), kRootPath), G_VARIANT_TYPE("((so))"),
		G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Embedded, nullptr);

	// Windows shown before the bridge ran are told of now.
	for (BWindow* window : ShownWindows()) {
		Send(PathOf(WindowNode(window)), kWindowEvents, "Create", "", 0, 0,
			g_variant_new_string(""));
	}

	// The queue is emptied before each wait. The iteration blocks until there is bus traffic or
	// Send wakes it, and then the queue is looked at again.
	for (;;) {
		SendWaitingEvents();
		g_main_context_iteration(context, TRUE);
	}
}

// Call with the registry's lock held. The pointer is good only while it is, and not past an erase
// of that window.
WindowRecord*
RecordOf(Registry& registry, BWindow* window)
{
	auto found = registry.windows.find(window);
	return found == registry.windows.end() ? nullptr : &found->second;
}

}  // namespace

// #pragma mark - Hooks

bool
IsBusPossible()
{
	// A quick check without connecting, made on the thread of the first window shown, so that a
	// program without a bus never starts the bridge's thread.
	const char* off = getenv("NO_AT_BRIDGE");
	if (off != nullptr && strcmp(off, "1") == 0)
		return false;
	const char* given = getenv("AT_SPI_BUS_ADDRESS");
	if (given != nullptr && given[0] != '\0')
		return true;
	std::string session = SessionBusAddress();
	if (session.empty())
		return false;
	// A bus at a socket that is not there cannot answer; other addresses
	// are tried by the bridge's thread.
	const std::string prefix = "unix:path=";
	if (session.compare(0, prefix.size(), prefix) == 0) {
		std::string path = session.substr(prefix.size());
		// Cuts off further address options after a comma: "/tmp/bus,guid=1" becomes "/tmp/bus".
		// Without a comma the whole string is kept.
		path = path.substr(0, path.find(','));
		// Gives null for a malformed escape, which then counts as no bus.
		gchar* unescaped = g_uri_unescape_string(path.c_str(), nullptr);
		struct stat info;
		bool there = unescaped != nullptr && stat(unescaped, &info) == 0
			&& S_ISSOCK(info.st_mode);
		g_free(unescaped);
		return there;
	}
	return true;
}

// Builds a path from a name that is already known. WindowGone needs this, as PathOf would look the
// window up and give it a new number.
std::string
ObjectPath(const std::string& node)
{
	return std::string(kPathPrefix) + "/" + node;
}

// Runs at each showing of a window: it starts the bridge if that is still undecided, records the
// window, and announces it if the bridge is up.
void
WindowShown(BWindow* window)
{
	{
		std::lock_guard<std::mutex> guard(sStartLock);
		// Decided once for the whole process, under the lock, so that two windows shown together
		// cannot start two threads.
		if (sStartState == kUndecided) {
			if (IsBusPossible()) {
				sStartState = kStarting;
				std::thread(&RunBridge).detach();
			} else {
				sStartState = kOff;
			}
		}
		if (sStartState == kOff)
			return;
	}
	Registry& registry = TheRegistry();
	uint32 index = 0;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		// The record is made even while the bridge is still connecting; RunBridge goes through the
		// recorded windows when it is ready.
		WindowRecord& record = registry.windows[window];
		if (record.id == 0) {
			record.id = registry.IdFor(window, nullptr);
			record.messenger = BMessenger(window);
			registry.windowsById[record.id] = window;
		}
		// Showing a window that is already shown must not announce it twice.
		if (record.shown)
			return;
		record.shown = true;
		// Counts the shown windows with smaller numbers, which is this window's place in
		// ShownWindows. With 1 and 4 shown, 6 hidden and this one 9, the index is 2.
		for (const auto& [id, other] : registry.windowsById) {
			if (other == window)
				break;
			if (registry.windows[other].shown)
				index++;
		}
	}
	if (!gBridgeRunning.load(std::memory_order_acquire))
		return;
	Node node = WindowNode(window);
	std::string path = PathOf(node);
	// The root's new child is told first, so that a reader knows of the window before it hears the
	// window's own events.
	Send(kRootPath, kObjectEvents, "ChildrenChanged", "add", int32(index), 0, Reference(path));
	Send(path, kWindowEvents, "Create", "", 0, 0, g_variant_new_string(Name(node).c_str()));
	if (dynamic_cast<BAlert*>(window) != nullptr)
		SendState(node, "showing", true);
	// A pop-up menu's window holds the menu as its first child. Its highlight was recorded before
	// there was a window to name, so it is announced now; a menu bar is left out, as it belongs to
	// an ordinary window.
	if (BMenu* menu = dynamic_cast<BMenu*>(window->ChildAt(0))) {
		if (dynamic_cast<BMenuBar*>(menu) == nullptr)
			SendMenuSelected(menu, HighlightedEntry(menu));
	}
}

void
WindowHidden(BWindow* window)
{
	if (!gBridgeRunning.load(std::memory_order_acquire))
		return;
	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		WindowRecord* record = RecordOf(registry, window);
		if (record == nullptr || !record->shown)
			return;
		// The record and its number stay, so showing the window again uses the same path.
		record->shown = false;
	}
	Node node = WindowNode(window);
	// The -1 gives no position; the reference in the data says which window left.
	Send(kRootPath, kObjectEvents, "ChildrenChanged", "remove", -1, 0,
		Reference(PathOf(node)));
	SendState(node, "showing", false);
}

void
WindowActivated(BWindow* window, bool active)
{
	if (!gBridgeRunning.load(std::memory_order_acquire))
		return;
	Node node = WindowNode(window);
	std::string path = PathOf(node);
	Send(path, kWindowEvents, active ? "Activate" : "Deactivate", "", 0, 0,
		g_variant_new_string(Name(node).c_str()));
	SendState(node, "active", active);
	// The focused view did not change when the window came to the front, yet a reader has to hear
	// where the keyboard now is, so its focus is announced again.
	if (active) {
		if (BView* focus = window->CurrentFocus())
			FocusChanged(window, focus, true);
	}
}

void
WindowRetitled(BWindow* window)
{
	if (!gBridgeRunning.load(std::memory_order_acquire))
		return;
	{
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.lock);
		// Without this test PathOf would give a number to a window that was never shown.
		if (RecordOf(registry, window) == nullptr)
			return;
	}
	Node node = WindowNode(window);
	Send(PathOf(node), kObjectEvents, "PropertyChange", "accessible-name", 0, 0,
		g_variant_new_string(Name(node).c_str()));
}

// The last hook for a window, called while it can still be used: the handler is taken off it
// below. It clears every trace of the window from the tables.
void
WindowGone(BWindow* window)
{
	// Recorded windows exist only once a bridge may start; the lock keeps
	// this from racing the first WindowShown.
	{
		std::lock_guard<std::mutex> guard(sStartLock);
		if (sStartState != kStarting)
			return;
	}
	Registry& registry = TheRegistry();
	BHandler* actions = nullptr;
	uint32 id = 0;
	bool shown = false;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		WindowRecord* record = RecordOf(registry, window);
		if (record == nullptr)
			return;
		// Copied out now, since the record is gone after the erase and the events below still need
		// these values.
		id = record->id;
		shown = record->shown;
		actions = record->actions;
		registry.windowsById.erase(id);
		registry.windows.erase(window);
		// Drops the window and all its views from both maps, so no later lookup can hand out a
		// pointer into the dead window.
		for (auto it = registry.entries.begin(); it != registry.entries.end();) {
			if (it->second.window == window) {
				registry.ids.erase(it->second.view != nullptr
						? static_cast<const void*>(it->second.view) : window);
				it = registry.entries.erase(it);
			} else {
				++it;
			}
		}
	}
	// The handler has to leave its looper before it is deleted. This is done without the
	// registry's mutex, as it concerns the window alone.
	if (actions != nullptr) {
		window->RemoveHandler(actions);
		delete actions;
	}
	if (gBridgeRunning.load(std::memory_order_acquire)) {
		std::string path = ObjectPath(std::to_string(id));
		// A hidden window was already reported as removed by WindowHidden, so only a shown one is
		// reported here.
		if (shown)
			Send(kRootPath, kObjectEvents, "ChildrenChanged", "remove", -1, 0, Reference(path));
		Send(path, kWindowEvents, "Destroy", "", 0, 0, g_variant_new_string(""));
	}
}

void
FocusChanged(BWindow* window, BView* view, bool focused)
{
	// Leaves out a view that has meanwhile moved to another window or to none, whose node would
	// not fit the window given.
	if (!gBridgeRunning.load(std::memory_order_acquire) || view == nullptr
		|| view->Window() != window)
		return;
	Node node = FocusNode(view);
	if (BTextView* text = TextViewOf(node)) {
		// What it holds now, so that the next change can be told apart.
		Registry& registry = TheRegistry();
		// Stored under the inner text view rather than the control, the same key that ReadText and
		// SendViewChanged use.
		std::string contents = ValidPart(text->Text() != nullptr ? text->Text() : "",
			text->TextLength());
		std::lock_guard<std::mutex> guard(registry.lock);
		registry.texts[text] = contents;
	}
	std::string path = PathOf(node);
	SendState(node, "focused", focused);
	// The separate focus event goes out only when focus arrives; its loss is told by the state
	// change alone.
	if (focused)
		Send(path, "org.a11y.atspi.Event.Focus", "Focus", "");
}

// Drops everything filed under the view's address. After this, the second lookup in Resolved fails
// for its number, and a new view at the same address starts clean.
void
ViewDetached(BView* view)
{
	if (!gBridgeRunning.load(std::memory_order_acquire))
		return;
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.Forget(view);
	registry.texts.erase(view);
	// The table is keyed by BMenu pointers, so the view is cast first; for a view that is no menu
	// the key is null.
	registry.highlighted.erase(static_cast<const BMenu*>(dynamic_cast<BMenu*>(view)));
}

// Reports a change anywhere in a menu tree at its topmost menu. For a menu field's bar, ViewNode
// turns this into the field, whose name is the marked entry.
void
SendMenuChanged(BMenu* menu)
{
	BMenu* top = menu;
	while (top->Supermenu() != nullptr)
		top = top->Supermenu();
	// A tree that is in no window cannot be seen by a reader, so nothing is sent.
	if (top->Window() != nullptr)
		SendViewChanged(top, kMenuChanged);
}

// Takes the registry's lock itself, so it must not be called with that lock held.
int32
HighlightedEntry(const BMenu* menu)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.highlighted.find(menu);
	return found != registry.highlighted.end() ? found->second : -1;
}

void
SendMenuSelected(BMenu* menu, int32 index)
{
	// A menu about to open has its entry highlighted before its window
	// shows: the window says it then (WindowShown).
	{
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.lock);
		// Stored in every case, also for -1 when the highlight goes away, because States compares
		// entries with it.
		registry.highlighted[menu] = index;
	}
	// With no window yet, or no entry highlighted, there is nothing to announce.
	if (menu->Window() == nullptr || index < 0 || index >= menu->CountItems())
		return;
	// A menu field's box is the field itself, which says its choice.
	if (dynamic_cast<BMenuField*>(menu->Parent()) != nullptr)
		return;
	// The entry is counted from the open menu itself, so its path has a single index however deep
	// the menu lies in the tree.
	Node entry;
	entry.kind = Node::kEntry;
	entry.view = menu;
	entry.window = menu->Window();
	entry.path = {index};
	std::string path = PathOf(entry);
	SendState(entry, "selected", true);
	SendState(entry, "focused", true);
	Send(path, "org.a11y.atspi.Event.Focus", "Focus", "");
}

// Turns a change of a view into AT-SPI events. It reads the view to fill them in, so the window
// must be locked, and Send drops them if the bridge does not exist.
void
SendViewChanged(BView* view, ViewChange change)
{
	BWindow* window = view->Window();
	if (window == nullptr)
		return;
	Node node = ViewNode(view);
	switch (change) {
		case kValueChanged:
			if (BCheckBox* box = dynamic_cast<BCheckBox*>(view)) {
				SendState(node, "checked", box->Value() == B_CONTROL_ON);
			} else if (dynamic_cast<BStatusBar*>(view) != nullptr
				|| dynamic_cast<BScrollBar*>(view) != nullptr) {
				double minimum, maximum, current;
				std::string text;
				// The outputs are filled only when this succeeds; they are not initialised before.
				if (ValueOf(node, &minimum, &maximum, &current, &text))
					Send(PathOf(node), kObjectEvents, "PropertyChange", "accessible-value", 0, 0,
						g_variant_new_double(current));
			}
			break;
		case kEnabledChanged: {
			// Taken from States, so that the event agrees with what a reader gets when it asks,
			// for controls and menu fields alike.
			bool enabled = (States(node) & (uint64(1) << state::kEnabled)) != 0;
			SendState(node, "enabled", enabled);
			SendState(node, "sensitive", enabled);
			break;
		}
		case kLabelChanged:
		// A changed menu counts as a changed name, because a menu field is named after its marked
		// entry.
		case kMenuChanged:
			Send(PathOf(node), kObjectEvents, "PropertyChange", "accessible-name", 0, 0,
				g_variant_new_string(Name(node).c_str()));
			break;
		case kSelectionChanged: {
			Send(PathOf(node), kObjectEvents, "SelectionChanged", "");
			if (BListView* list = dynamic_cast<BListView*>(view)) {
				// The item the keyboard moved to is the one a reader says.
				Node item = node;
				item.kind = Node::kItem;
				// The first selected item. With nothing selected the index is negative, and
				// IsValid then refuses the node.
				item.path = {list->CurrentSelection(0)};
				if (IsValid(item)) {
					SendState(item, "selected", true);
					Send(PathOf(node), kObjectEvents, "ActiveDescendantChanged", "", 0, 0,
						ReferenceTo(item));
				}
			}
			if (BTabView* tabs = dynamic_cast<BTabView*>(view)) {
				Node tab = node;
				tab.kind = Node::kTab;
				tab.path = {tabs->Selection()};
				if (IsValid(tab))
					SendState(tab, "selected", true);
			}
			break;
		}
		case kChildrenChanged:
			break;
		case kTextChanged:
		// Both changes take the same way: the text is compared with what was last seen, and the
		// caret is reported in either case.
		case kCaretMoved: {
			BTextView* text = TextViewOf(node);
			if (text == nullptr)
				break;
			std::string now = ValidPart(text->Text() != nullptr ? text->Text() : "",
				text->TextLength());
			std::string before;
			bool known = false;
			{
				Registry& registry = TheRegistry();
				std::lock_guard<std::mutex> guard(registry.lock);
				// Text that was neither read nor focused before is not in the table. There is
				// nothing to compare it with, so only the caret event follows.
				auto found = registry.texts.find(text);
				if (found != registry.texts.end()) {
					before = found->second;
					known = true;
					// The new text becomes the base for the next comparison, still under the same
					// lock as the lookup.
					found->second = now;
				}
			}
			std::string path = PathOf(node);
			if (known && before != now) {
				// The stretch that differs, in whole characters.
				size_t head = 0;
				// Length in bytes of the common beginning.
				while (head < before.size() && head < now.size() && before[head] == now[head])
					head++;
				// Steps back from the middle of a character: é and è share their first byte, so
				// head would be 1 between them and goes back to 0. Bytes of the form 10xxxxxx are
				// continuations in UTF-8.
				while (head > 0 && (uint8(now[head]) & 0xc0) == 0x80)
					head--;
				size_t tail = 0;
				// The common end may use only what the beginning left over, or the two would
				// overlap. From "aa" to "aaa", head is 2 and tail stays 0, so one "a" is added at
				// offset 2.
				while (tail < before.size() - head && tail < now.size() - head
					&& before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
					tail++;
				// The end part must begin with a whole character as well, so it shrinks until its
				// first byte starts one.
				while (tail > 0 && (uint8(now[now.size() - tail]) & 0xc0) == 0x80)
					tail--;
				int32 offset = int32(g_utf8_strlen(now.c_str(), head));
				// What lies between the two common parts. From "cat" to "cart", head is 2 and tail
				// is 1, so nothing is removed and "r" is added at offset 2.
				std::string removed = before.substr(head, before.size() - head - tail);
				std::string added = now.substr(head, now.size() - head - tail);
				// The removal goes out before the insertion, both at the same offset, so a
				// replaced stretch can be followed step by step.
				if (!removed.empty())
					Send(path, kObjectEvents, "TextChanged", "delete", offset,
						int32(g_utf8_strlen(removed.c_str(), removed.size())),
						g_variant_new_string(removed.c_str()));
				if (!added.empty())
					Send(path, kObjectEvents, "TextChanged", "insert", offset,
						int32(g_utf8_strlen(added.c_str(), added.size())),
						g_variant_new_string(added.c_str()));
			}
			int32 start = 0, end = 0;
			// The text view gives byte offsets; the end of the selection is converted to
			// characters and reported as the caret, as in the CaretOffset property.
			text->GetSelection(&start, &end);
			Send(path, kObjectEvents, "TextCaretMoved", "",
				CharacterOffset(now.c_str(), int32(now.size()), end));
			break;
		}
	}
}

}  // namespace accessibility
}  // namespace BPrivate
