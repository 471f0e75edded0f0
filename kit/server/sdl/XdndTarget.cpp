#include <server/sdl/XdndTarget.h>

#include <server/sdl/XEventTap.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace server {

namespace {

constexpr long kProtocolVersion = 5;

// A source that stops handing its pieces (it hung, or went) is given up
// after this long without one, as GTK's own selection code gives up.
constexpr std::chrono::seconds kStallTime{30};

// More than any file manager hands over (some four million files): past
// it the source is taken for a faulty one, and the drop refused, rather
// than the program's memory given to it.
constexpr size_t kMostData = size_t(256) << 20;

// The property is read in pieces of this many 32-bit units.
constexpr long kReadUnits = 1 << 18;

XdndTarget* sTarget = nullptr;

int
HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The local path of a file: URI, or "" for any other.
std::string
PathOf(const std::string& uri)
{
	if (uri.size() < 5 || strncasecmp(uri.c_str(), "file:", 5) != 0)
		return "";
	std::string rest = uri.substr(5);
	if (rest.compare(0, 2, "//") == 0) {
		size_t slash = rest.find('/', 2);
		if (slash == std::string::npos)
			return "";
		std::string host = rest.substr(2, slash - 2);
		if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) {
			char name[256] = {};
			if (gethostname(name, sizeof(name) - 1) != 0 || strcasecmp(host.c_str(), name) != 0)
				return ""; // a file of another machine
		}
		rest = rest.substr(slash);
	}
	if (rest.empty() || rest[0] != '/')
		return "";
	std::string path;
	for (size_t i = 0; i < rest.size(); i++) {
		if (rest[i] != '%') {
			path += rest[i];
			continue;
		}
		int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
		int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
		// A broken escape, or a NUL, names no file.
		if (low < 0 || (high == 0 && low == 0))
			return "";
		path += char(high * 16 + low);
		i += 2;
	}
	return path;
}

}	// namespace

XdndTarget::XdndTarget(Display* display, Accepts accepts, Deliver deliver)
	:
	fDisplay(display),
	fAccepts(std::move(accepts)),
	fDeliver(std::move(deliver))
{
	auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
	fAware = atom("XdndAware");
	fEnter = atom("XdndEnter");
	fPosition = atom("XdndPosition");
	fStatus = atom("XdndStatus");
	fLeave = atom("XdndLeave");
	fDrop = atom("XdndDrop");
	fFinished = atom("XdndFinished");
	fSelection = atom("XdndSelection");
	fTypeList = atom("XdndTypeList");
	fActionCopy = atom("XdndActionCopy");
	fUriList = atom("text/uri-list");
	fIncr = atom("INCR");
	fProperty = atom("_KIT_DROPPED_FILES");
	sTarget = this;
	TapEvents(display, ClientMessage, _Take);
	TapEvents(display, SelectionNotify, _Take);
	TapEvents(display, PropertyNotify, _Take);
}

bool
XdndTarget::_Take(const XEvent& event)
{
	// Called by Xlib with its lock held: only the atoms, set before the
	// hook, are read here.
	XdndTarget* target = sTarget;
	if (target == nullptr)
		return false;
	bool taken = false;
	switch (event.type) {
		case ClientMessage: {
			Atom type = event.xclient.message_type;
			taken = type == target->fEnter || type == target->fPosition
				|| type == target->fLeave || type == target->fDrop;
			break;
		}
		case SelectionNotify:
			taken = event.xselection.selection == target->fSelection;
			break;
		case PropertyNotify:
			taken = event.xproperty.atom == target->fProperty;
			break;
		default:
			break;
	}
	if (taken) {
		std::lock_guard<std::mutex> lock(target->fTakenLock);
		target->fTaken.push_back(event);
	}
	return taken;
}

void
XdndTarget::AddWindow(Window window)
{
	fWindows.insert(window);
	long version = kProtocolVersion;
	XChangeProperty(fDisplay, window, fAware, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&version), 1);
	// The pieces of a large drop are announced by changes of the window's
	// property.
	XWindowAttributes attributes;
	if (XGetWindowAttributes(fDisplay, window, &attributes) != 0
		&& (attributes.your_event_mask & PropertyChangeMask) == 0)
		XSelectInput(fDisplay, window, attributes.your_event_mask | PropertyChangeMask);
}

void
XdndTarget::RemoveWindow(Window window)
{
	auto transfer = fTransfers.find(window);
	if (transfer != fTransfers.end()) {
		Window source = transfer->second.source;
		fTransfers.erase(transfer);
		_Finish(window, source, false);
	}
	fHovers.erase(window);
	fWindows.erase(window);
}

bool
XdndTarget::HasEvents() const
{
	std::lock_guard<std::mutex> lock(fTakenLock);
	return !fTaken.empty();
}

bool
XdndTarget::HandleEvents()
{
	bool handled = false;
	for (;;) {
		XEvent event;
		{
			std::lock_guard<std::mutex> lock(fTakenLock);
			if (fTaken.empty())
				break;
			event = fTaken.front();
			fTaken.pop_front();
		}
		_Handle(event);
		handled = true;
	}
	auto now = std::chrono::steady_clock::now();
	for (auto it = fTransfers.begin(); it != fTransfers.end();) {
		if (it->second.due > now) {
			++it;
			continue;
		}
		Window window = it->first;
		Window source = it->second.source;
		it = fTransfers.erase(it);
		_Finish(window, source, false);
		handled = true;
	}
	return handled;
}

int
XdndTarget::TimeUntilDue() const
{
	if (fTransfers.empty())
		return -1;
	auto due = std::chrono::steady_clock::time_point::max();
	for (const auto& [window, transfer] : fTransfers)
		due = std::min(due, transfer.due);
	auto left = std::chrono::ceil<std::chrono::milliseconds>(
		due - std::chrono::steady_clock::now()).count();
	return int(std::clamp<long long>(left, 0, INT_MAX));
}

void
XdndTarget::_Handle(const XEvent& event)
{
	switch (event.type) {
		case ClientMessage: {
			const XClientMessageEvent& message = event.xclient;
			if (fWindows.count(message.window) == 0 || message.format != 32)
				return;
			if (message.message_type == fEnter)
				_Enter(message);
			else if (message.message_type == fPosition)
				_Position(message);
			else if (message.message_type == fLeave)
				fHovers.erase(message.window);
			else if (message.message_type == fDrop)
				_Dropped(message);
			break;
		}
		case SelectionNotify:
			_Converted(event.xselection);
			break;
		case PropertyNotify:
			_Piece(event.xproperty);
			break;
		default:
			break;
	}
}

void
XdndTarget::_Enter(const XClientMessageEvent& message)
{
	Hover hover;
	hover.source = Window(message.data.l[0]);
	// Up to three types in the message; more in a list on the source.
	if ((message.data.l[1] & 1) == 0) {
		for (int i = 2; i <= 4; i++)
			hover.offered = hover.offered || Atom(message.data.l[i]) == fUriList;
	} else {
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, hover.source, fTypeList, 0, 1024, False, XA_ATOM, &type,
				&format, &count, &after, &data) == Success && data != nullptr) {
			if (format == 32) {
				const Atom* types = reinterpret_cast<const Atom*>(data);
				hover.offered = std::find(types, types + count, fUriList) != types + count;
			}
			XFree(data);
		}
	}
	fHovers[message.window] = hover;
}

bool
XdndTarget::_Takes(Window window, const Hover& hover) const
{
	// One drop at a time reads into a window's property.
	return hover.offered && fTransfers.count(window) == 0 && fAccepts(window);
}

void
XdndTarget::_Position(const XClientMessageEvent& message)
{
	Window source = Window(message.data.l[0]);
	auto it = fHovers.find(message.window);
	bool takes = false;
	if (it != fHovers.end() && it->second.source == source) {
		it->second.rootX = int((message.data.l[2] >> 16) & 0xffff);
		it->second.rootY = int(message.data.l[2] & 0xffff);
		it->second.time = Time(message.data.l[3]);
		takes = _Takes(message.window, it->second);
	}
	// No rectangle to stay quiet in: the source says every move, and the
	// answer follows the window (a modal window may show meanwhile).
	XEvent reply{};
	reply.xclient.type = ClientMessage;
	reply.xclient.display = fDisplay;
	reply.xclient.window = source;
	reply.xclient.message_type = fStatus;
	reply.xclient.format = 32;
	reply.xclient.data.l[0] = long(message.window);
	reply.xclient.data.l[1] = (takes ? 1 : 0) | 2;
	reply.xclient.data.l[4] = takes ? long(fActionCopy) : long(None);
	XSendEvent(fDisplay, source, False, NoEventMask, &reply);
}

void
XdndTarget::_Dropped(const XClientMessageEvent& message)
{
	Window source = Window(message.data.l[0]);
	auto it = fHovers.find(message.window);
	if (it == fHovers.end() || it->second.source != source) {
		_Finish(message.window, source, false);
		return;
	}
	Hover hover = it->second;
	fHovers.erase(it);
	if (!_Takes(message.window, hover)) {
		_Finish(message.window, source, false);
		return;
	}
	Transfer& transfer = fTransfers[message.window];
	transfer.source = source;
	// Where the button was let go. The source says where the pointer is
	// only once the last position was answered, so the last it said may
	// be a move or two behind.
	transfer.rootX = hover.rootX;
	transfer.rootY = hover.rootY;
	Window root, child;
	int windowX, windowY;
	unsigned int buttons;
	XQueryPointer(fDisplay, message.window, &root, &child, &transfer.rootX, &transfer.rootY,
		&windowX, &windowY, &buttons);
	transfer.due = std::chrono::steady_clock::now() + kStallTime;
	Time time = message.data.l[2] != 0 ? Time(message.data.l[2]) : hover.time;
	XConvertSelection(fDisplay, fSelection, fUriList, fProperty, message.window, time);
}

void
XdndTarget::_Converted(const XSelectionEvent& selection)
{
	auto it = fTransfers.find(selection.requestor);
	if (it == fTransfers.end() || it->second.incremental)
		return;
	Window window = selection.requestor;
	Transfer& transfer = it->second;
	Atom type = None;
	int format = 0;
	std::string data;
	if (selection.property == None
		|| !_ReadProperty(window, selection.property, &type, &format, &data)) {
		Window source = transfer.source;
		fTransfers.erase(it);
		_Finish(window, source, false);
		return;
	}
	if (type == fIncr) {
		// Deleting the marker (the read did) asks for the first piece.
		transfer.incremental = true;
		transfer.due = std::chrono::steady_clock::now() + kStallTime;
		return;
	}
	transfer.data = std::move(data);
	if (format != 8)
		transfer.data.clear();
	_Complete(window);
}

void
XdndTarget::_Piece(const XPropertyEvent& property)
{
	// Our own deletions are announced too.
	if (property.state != PropertyNewValue)
		return;
	auto it = fTransfers.find(property.window);
	if (it == fTransfers.end() || !it->second.incremental)
		return;
	Window window = property.window;
	Transfer& transfer = it->second;
	Atom type = None;
	int format = 0;
	std::string piece;
	bool read = _ReadProperty(window, fProperty, &type, &format, &piece);
	if (!read || format != 8 || transfer.data.size() + piece.size() > kMostData) {
		Window source = transfer.source;
		fTransfers.erase(it);
		_Finish(window, source, false);
		return;
	}
	// An empty piece ends the data.
	if (piece.empty()) {
		_Complete(window);
		return;
	}
	transfer.data += piece;
	transfer.due = std::chrono::steady_clock::now() + kStallTime;
}

void
XdndTarget::_Complete(Window window)
{
	auto it = fTransfers.find(window);
	if (it == fTransfers.end())
		return;
	Transfer transfer = std::move(it->second);
	fTransfers.erase(it);
	Drop drop;
	drop.window = window;
	drop.paths = PathsOf(transfer.data);
	Window child;
	if (!XTranslateCoordinates(fDisplay, DefaultRootWindow(fDisplay), window, transfer.rootX,
			transfer.rootY, &drop.x, &drop.y, &child)) {
		drop.x = drop.y = 0;
	}
	bool taken = !drop.paths.empty() && fDeliver(drop);
	_Finish(window, transfer.source, taken);
}

void
XdndTarget::_Finish(Window window, Window source, bool accepted)
{
	XEvent finished{};
	finished.xclient.type = ClientMessage;
	finished.xclient.display = fDisplay;
	finished.xclient.window = source;
	finished.xclient.message_type = fFinished;
	finished.xclient.format = 32;
	finished.xclient.data.l[0] = long(window);
	finished.xclient.data.l[1] = accepted ? 1 : 0;
	finished.xclient.data.l[2] = accepted ? long(fActionCopy) : long(None);
	XSendEvent(fDisplay, source, False, NoEventMask, &finished);
}

bool
XdndTarget::_ReadProperty(Window window, Atom property, Atom* type, int* format,
	std::string* data)
{
	// In pieces of a bounded size; the last read deletes the property.
	data->clear();
	long offset = 0;
	for (;;) {
		Atom actualType;
		int actualFormat;
		unsigned long count, after;
		unsigned char* bytes = nullptr;
		if (XGetWindowProperty(fDisplay, window, property, offset, kReadUnits, True,
				AnyPropertyType, &actualType, &actualFormat, &count, &after, &bytes) != Success)
			return false;
		*type = actualType;
		*format = actualFormat;
		if (bytes != nullptr) {
			// Xlib hands 32-bit items as longs.
			size_t size = actualFormat == 32 ? sizeof(long) : size_t(actualFormat / 8);
			if (actualFormat == 8 && data->size() + count > kMostData) {
				XFree(bytes);
				return false;
			}
			data->append(reinterpret_cast<const char*>(bytes), count * size);
			XFree(bytes);
		}
		if (actualType == None || after == 0)
			return true;
		if (actualFormat != 8)
			return false;
		offset += long(count / 4);
	}
}

std::vector<std::string>
XdndTarget::PathsOf(const std::string& uriList)
{
	std::vector<std::string> paths;
	size_t start = 0;
	while (start < uriList.size()) {
		size_t end = uriList.find('\n', start);
		if (end == std::string::npos)
			end = uriList.size();
		std::string line = uriList.substr(start, end - start);
		start = end + 1;
		while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
			line.pop_back();
		if (line.empty() || line[0] == '#')
			continue;
		std::string path = PathOf(line);
		if (!path.empty())
			paths.push_back(std::move(path));
	}
	return paths;
}

}
