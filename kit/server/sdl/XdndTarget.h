#pragma once

// The sdl backend's windows as targets of the X drag-and-drop protocol
// (XDnD, version 5): files dragged from a file manager and dropped on a
// window.
//
// SDL 2 has a target of its own, and it loses a large drop: it reads the
// selection's property in one piece, and when the source hands the data
// in pieces, as the X selection protocol has it for a large value (GTK
// does from 262,144 bytes on: some 7,000 files from a file manager), the
// property holds only the INCR marker. SDL then drops nothing and tells
// the source that the drop was taken. Its events cannot be kept from it
// either: a SysWM event is sent beside SDL's own handling, not in its
// place. So the kit is the target itself. It takes the protocol's events
// out of Xlib's queue as they are read (XEventTap.h), before SDL sees
// them, answers the source, reads the selection whole, in one piece or in
// many, and tells the source that the drop was taken only once the window
// has it; and that it is not, when the window would not take it (a modal
// window blocks it) or the transfer broke off.
//
// Only text/uri-list is taken, and of it only local files (file: URIs of
// this host). Everything runs on the thread that owns the X connection.

#include <X11/Xlib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace server {

class XdndTarget {
public:
	struct Drop {
		Window window = None;
		int x = 0; // in the window, in device pixels
		int y = 0;
		std::vector<std::string> paths; // absolute, in the order given
	};
	// Whether the window takes a drop now.
	using Accepts = std::function<bool(Window window)>;
	// Hands the drop to the window; whether it took it.
	using Deliver = std::function<bool(const Drop& drop)>;

	// Takes the protocol's events from the display from now on. One per
	// display, made on the thread that owns it; never destroyed.
	XdndTarget(Display* display, Accepts accepts, Deliver deliver);

	XdndTarget(const XdndTarget&) = delete;
	XdndTarget& operator=(const XdndTarget&) = delete;

	// Makes the window a target (XdndAware), before it maps.
	void AddWindow(Window window);
	// Before the window is destroyed: a drop under way on it is refused.
	void RemoveWindow(Window window);

	// Whether events wait to be handled.
	bool HasEvents() const;
	// Handles the events taken so far, and ends transfers that stalled.
	// Whether there was anything to do.
	bool HandleEvents();
	// Milliseconds until a stalled transfer is to be ended (HandleEvents()
	// then), or -1 when no transfer is under way.
	int TimeUntilDue() const;

	// Local paths of a text/uri-list, in order: file: URIs naming this
	// host (or none), percent-decoded; comments and other URIs left out.
	static std::vector<std::string> PathsOf(const std::string& uriList);

private:
	// A drag over one of the windows.
	struct Hover {
		Window source = None;
		bool offered = false; // the source offers text/uri-list
		int rootX = 0;
		int rootY = 0;
		Time time = CurrentTime;
	};
	// A drop whose data is being read.
	struct Transfer {
		Window source = None;
		int rootX = 0;
		int rootY = 0;
		bool incremental = false; // INCR: the data comes in pieces
		std::string data;
		std::chrono::steady_clock::time_point due;
	};

	static bool _Take(const XEvent& event);
	void _Handle(const XEvent& event);
	void _Enter(const XClientMessageEvent& message);
	void _Position(const XClientMessageEvent& message);
	void _Dropped(const XClientMessageEvent& message);
	void _Converted(const XSelectionEvent& selection);
	void _Piece(const XPropertyEvent& property);
	void _Complete(Window window);
	void _Finish(Window window, Window source, bool accepted);
	bool _Takes(Window window, const Hover& hover) const;
	// Reads and deletes the property; false when it cannot be read.
	bool _ReadProperty(Window window, Atom property, Atom* type, int* format,
		std::string* data);

	Display* fDisplay;
	Accepts fAccepts;
	Deliver fDeliver;
	std::set<Window> fWindows;
	std::map<Window, Hover> fHovers;
	std::map<Window, Transfer> fTransfers;

	// Filled by _Take(), on whichever thread reads the connection.
	mutable std::mutex fTakenLock;
	std::deque<XEvent> fTaken;

	Atom fAware;
	Atom fEnter;
	Atom fPosition;
	Atom fStatus;
	Atom fLeave;
	Atom fDrop;
	Atom fFinished;
	Atom fSelection;
	Atom fTypeList;
	Atom fActionCopy;
	Atom fUriList;
	Atom fIncr;
	Atom fProperty; // where the selection's data is put
};

}
