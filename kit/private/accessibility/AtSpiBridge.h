#pragma once

// The bridge to AT-SPI 2: the process's windows and views as accessible
// objects on the desktop's accessibility bus, spoken to directly through
// GIO's D-Bus (which the kit links already), with no ATK in between.
//
// Why not ATK with atk-bridge: atk-bridge wants every ATK call on the one
// thread that runs GLib's default main context, and connects there
// synchronously; the kit's views live on as many threads as it has
// windows. Speaking the protocol from a thread of the bridge's own, which
// locks each window while it reads it, keeps the windows' threads free of
// any main loop and loads nothing new.
//
// Starting. The first window shown asks IsBusPossible(), which looks only
// at the environment and at most one socket's file: without a session bus
// (or with NO_AT_BRIDGE=1) nothing else ever happens. Otherwise one thread
// starts, asks the session bus for the accessibility bus (without starting
// a launcher that is not running), connects, exports the objects and
// embeds the application in the registry's desktop; only then do the hooks
// of Accessibility.h begin to send events. A bridge that finds no bus ends
// its thread and stays silent.
//
// Threads. Calls from the bus run on the bridge's thread, each locking the
// window it reads (BMessenger::LockTargetWithTimeout, a fifth of a second
// at most) and never holding the bridge's lock while it waits for a
// window's. A window whose thread keeps its lock meanwhile (it waits in an
// alert's Go()) answers as it was when last read, without its children.
// Actions go to the window's thread as a message to a handler of the
// bridge's own in that window. Events are built by the hooks on the
// window's thread and handed to the bridge's thread to send.

#include <string>

namespace BPrivate {
namespace accessibility {

// Whether the environment leaves room for an accessibility bus.
bool IsBusPossible();

// The D-Bus object path of a node's name ("12", "12_t0"), for tests.
std::string ObjectPath(const std::string& node);

}  // namespace accessibility
}  // namespace BPrivate
