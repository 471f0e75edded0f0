#pragma once

// The accessible objects that a window's views make, as AT-SPI sees them:
// a node is a window, a view, or a part of a view that is no view of its
// own (a control's label, a tab, a list's item, a menu's entry). What a
// node is, says and holds is read from the views each time it is asked,
// never kept: the views are the only truth.
//
// Threads: every function reads views, so the node's window must be
// locked by the caller (nothing for the application node).

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

class BMenu;
class BMenuItem;
class BTextView;
class BView;
class BWindow;

namespace BPrivate {
namespace accessibility {

// AT-SPI's numbers (atspi-constants.h), for what the kit's views are.
namespace role {
enum : uint32 {
	kAlert = 2, kCheckBox = 7, kCheckMenuItem = 8, kComboBox = 11, kDialog = 16, kFiller = 20,
	kFrame = 23, kLabel = 29, kList = 31, kListItem = 32, kMenu = 33, kMenuBar = 34,
	kMenuItem = 35, kPageTab = 37, kPageTabList = 38, kPanel = 39, kProgressBar = 42,
	kPushButton = 43, kRadioMenuItem = 45, kScrollBar = 48, kScrollPane = 49,
	kSeparator = 50, kText = 61, kWindow = 69, kApplication = 75, kEntry = 79
};
}

namespace state {
enum : uint32 {
	kActive = 1, kChecked = 4, kEditable = 7, kEnabled = 8, kExpandable = 9, kFocusable = 11,
	kFocused = 12, kModal = 16, kMultiLine = 17, kMultiselectable = 18, kResizable = 21,
	kSelectable = 22, kSelected = 23, kSensitive = 24, kShowing = 25, kSingleLine = 26,
	kVisible = 30, kSelectableText = 38, kIsDefault = 39, kCheckable = 41, kHasPopup = 42,
	kReadOnly = 43
};
}

namespace relation {
enum : uint32 { kLabelFor = 1, kLabelledBy = 2 };
}

// Which AT-SPI interfaces a node offers beside Accessible and Component.
enum : uint32 {
	kActionInterface = 1 << 0,
	kTextInterface = 1 << 1,
	kEditableTextInterface = 1 << 2,
	kValueInterface = 1 << 3
};

struct Node {
	enum Kind : uint8 {
		kNone,
		kApplication,
		kWindow,
		kView,
		kLabel,      // view: the BMenuField or BTextControl it names
		kTab,        // view: the BTabView; path: the tab's index
		kItem,       // view: the BListView; path: the item's index
		kFieldMenu,  // view: the BMenuField; its pop-up menu
		kEntry       // view: a BMenu (a bar, say) or a BMenuField; path: the
		             // indices down the submenus
	};

	Kind kind = kNone;
	BWindow* window = nullptr;
	BView* view = nullptr;
	std::vector<int32> path;

	bool operator==(const Node& other) const
	{
		return kind == other.kind && window == other.window && view == other.view
			&& path == other.path;
	}
	bool operator!=(const Node& other) const { return !(*this == other); }
};

Node WindowNode(BWindow* window);
Node ViewNode(BView* view);

// Whether the node still names something (its indices in range).
bool IsValid(const Node& node);

// Children of a window or below it; the application's are the bridge's.
std::vector<Node> Children(const Node& node);
Node Parent(const Node& node);

uint32 Role(const Node& node);
std::string Name(const Node& node);
std::string Description(const Node& node);
// Bits by AT-SPI state number.
uint64 States(const Node& node);
std::vector<std::pair<uint32, Node>> Relations(const Node& node);
uint32 Interfaces(const Node& node);
// On the screen, in points.
BRect ScreenFrame(const Node& node);

// The node that a focused view shows as (a text control's inner text view
// is the control).
Node FocusNode(BView* view);

// The highlighted entry of an open menu, as the bridge last heard of it
// (-1 for none).
int32 HighlightedEntry(const BMenu* menu);

// The menu entry, the text view, the menu whose entries a node lists.
BMenuItem* EntryItem(const Node& node);
BTextView* TextViewOf(const Node& node);
// A label's or a string view's text: read-only text.
bool StaticText(const Node& node, std::string* text);

bool ValueOf(const Node& node, double* minimum, double* maximum, double* current,
	std::string* text);

// The one action of a node that has one ("click"), and the key that does
// the same, in AT-SPI's form ("<Alt>q"), or "".
std::string ActionKeyBinding(const Node& node);

// Does the action on the window's thread, with the window locked: what a
// click on the node does.
void DoAction(const Node& node);

}  // namespace accessibility
}  // namespace BPrivate
